// Transfers that go wrong on the way, served by the local test server: a
// body cut off (reset or closed) before its announced length, a stall, a
// redirect loop, error statuses, bodies past their ceiling. Every service
// that downloads must report a failure and keep nothing under the final
// name (an earlier file of that name stays as it was).
#include "future_result.h"
#include "future_wait.h"
#include "helper/console_log.h"
#include "services/download_folder.h"
#include "services/file_downloader_service.h"
#include "services/http_fetch.h"
#include "services/image_resolver_service.h"
#include "services/rss_service.h"
#include "services/transfer.h"
#include "test_env.h"
#include "test_http_server.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

namespace {
using AtCut = TestHttpServer::Response::AtCut;

// The markup around the filler is 86 bytes, so the result is size + 6 for any size from 80 up:
// 102400 gives 102406. Smaller sizes give the bare 86-byte feed, because qMax keeps the filler
// count from going negative. Callers need a parsable feed of roughly this size, not an exact
// length.
QByteArray feedOfSize(qsizetype size)
{
    QByteArray feed = "<rss><channel><item><title>t</title><description>";
    feed += QByteArray(qMax<qsizetype>(0, size - 80), 'x');
    feed += "</description></item></channel></rss>";
    return feed;
}

// A file that can't be opened reads as empty, the same as an empty file. The comparisons in
// faults() expect non-empty content, so a missing file still fails them.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Common shape for the four services, which report failure through callbacks, a future or the log,
// so that faults() can judge them with the same checks.
struct Outcome
{
    bool ok = false;
    QString message; // the failure as the service reports or logs it
};
} // namespace

// init() and cleanup() run around every data row, so each row has its own environment and server.
// The rounds inside one row share them.
class TestTransferFaults : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestHttpServer> server;
    QString folder;

    // Routes `path` for a fault; `body` is the whole body the server means.
    void routeFault(const QString &path, const QString &fault, const QByteArray &body)
    {
        // A fault name that matches no branch leaves this response as it is, so the names in
        // faults_data() must be spelled exactly as they are here.
        TestHttpServer::Response r;
        r.body = body;
        r.chunkSize = 4096;
        if (fault == QLatin1String("reset mid-body")) {
            // For a 102400-byte body this is 20480 bytes, or five chunks of 4096, so part of the
            // body has already arrived when the connection breaks.
            r.cutAfter = body.size() / 5;
            r.atCut = AtCut::Reset;
        } else if (fault == QLatin1String("closed mid-body")) {
            // Sets only the cut position; atCut keeps its default, unlike in the reset and stall
            // branches.
            r.cutAfter = body.size() / 5;
        } else if (fault == QLatin1String("length larger than body")) {
            // The whole body is sent, but 102400 bytes are announced as 204800. Only a comparison
            // with the announced length shows that something is missing.
            r.announcedLength = body.size() * 2;
        } else if (fault == QLatin1String("stall")) {
            // Some data arrives first, so the stall happens in the middle of a body and not while
            // waiting for the response.
            r.cutAfter = 1000;
            r.atCut = AtCut::Stall;
        } else if (fault == QLatin1String("redirect loop")) {
            // The path redirects to itself, so following it never reaches a body. The early return
            // keeps the route() call at the end from registering an ordinary response for the same
            // path.
            server->routeRedirect(path, path);
            return;
        } else if (fault == QLatin1String("404")) {
            r.status = 404;
        } else if (fault == QLatin1String("500")) {
            r.status = 500;
        } else if (fault == QLatin1String("no length, whole")) {
            // With no announced length there is nothing to check the received size against, so a
            // body that ends normally has to count as complete. This is the one fault that is
            // expected to succeed.
            r.sendContentLength = false;
        } else if (fault == QLatin1String("beyond ceiling")) {
            r.announcedLength = Transfer::kMaxPictureBytes + 1;
        }
        server->route(path, r);
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->start());
        folder = env->filePath(QStringLiteral("Documents/Velorin"));
        // The override and the stall timeout are set through static calls and don't belong to this
        // object, so cleanup() has to undo both. The override must be in place before a test asks
        // a service for its save path.
        DownloadFolder::setPathOverride(folder);
        // A stall is noticed after this long instead of 30 s.
        Transfer::setStallTimeoutMs(400);
    }
    // Qt Test calls this even when a check in the test has failed, so a failing row doesn't leave
    // its timeout or folder to the next one.
    void cleanup()
    {
        Transfer::setStallTimeoutMs(0);
        DownloadFolder::setPathOverride({});
        server.reset();
        env.reset();
    }

    // Crosses four services with eight faults into 32 rows, named like "feed, stall". A new
    // service needs a branch in faults(), where any unknown name is treated as a feed.
    void faults_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("reason"); // part of the reported failure
        const QStringList services{QStringLiteral("download"), QStringLiteral("fetch"),
            QStringLiteral("picture"), QStringLiteral("feed")};
        struct Fault
        {
            const char *name;
            bool succeeds;
            // Empty where no particular wording is required. Every string contains the empty
            // string, so such rows only demand that the transfer fails.
            const char *reason;
        };
        const Fault faults[] = {
            {"reset mid-body", false, ""},
            {"closed mid-body", false, ""},
            {"length larger than body", false, ""},
            {"stall", false, "No data received"},
            {"redirect loop", false, "Too many redirects"},
            {"404", false, "404"},
            {"500", false, "500"},
            {"no length, whole", true, ""},
        };
        for (const QString &service : services)
            for (const Fault &f : faults)
                QTest::addRow("%s, %s", qPrintable(service), f.name)
                    << service << QString::fromLatin1(f.name) << f.succeeds << QString::fromLatin1(f.reason);
    }
    // Each round routes the fault, runs one service to its end, reduces the result to an Outcome,
    // and then checks what is left on disk. A failed check returns from the function at once, so
    // later rounds are skipped.
    void faults()
    {
        QFETCH(QString, service);
        QFETCH(QString, fault);
        QFETCH(bool, succeeds);
        QFETCH(QString, reason);
        // The feed service has to parse what it receives for the succeeding row to pass; the other
        // services take any bytes.
        const QByteArray body
            = service == QLatin1String("feed") ? feedOfSize(102400) : QByteArray(102400, 'p');
        // A reset sometimes ends without an error in the network layer:
        // repeat it so that a missing length check shows.
        const int rounds = fault == QLatin1String("reset mid-body") ? 8 : 1;
        for (int round = 0; round < rounds; ++round) {
            // The round number changes only the directory part. The last segment stays file.bin,
            // which is the name the picture branch expects on disk.
            const QString path = QStringLiteral("/r%1/file.bin").arg(round);
            routeFault(path, fault, body);
            const QUrl url = server->url(path);
            Outcome out;
            QString saved;
            // Must exist before the service starts, because the picture branch takes its failure
            // text from the captured lines.
            ConsoleLog::Capture log;
            if (service == QLatin1String("download")) {
                // Declared before the downloader because its callbacks hold references to both
                // lists, which therefore outlive it.
                QStringList done, errors;
                FileDownloaderService d([](const QString &k) { return k; }, nullptr,
                    [&](const QString &f) { done << f; }, [&](const QString &m) { errors << m; },
                    url.toString(QUrl::FullyEncoded));
                // The path is asked for before the download starts, so that an earlier file can be
                // planted there for the later check to find untouched.
                saved = d._getSavePath();
                QDir().mkpath(folder);
                QFile old(saved);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("earlier file");
                old.close();
                d.startDownload();
                // Waits with the event loop running until one callback has fired. A service that
                // reports neither success nor error fails here after 20 seconds.
                QTRY_VERIFY_WITH_TIMEOUT(done.size() + errors.size() == 1, 20000);
                out = {errors.isEmpty(), errors.value(0)};
                if (!succeeds)
                    QVERIFY2(out.message.startsWith(QStringLiteral("Error downloading: "))
                            || out.message.startsWith(QStringLiteral("Error starting download: ")),
                        qPrintable(out.message));
            } else if (service == QLatin1String("fetch")) {
                // A directory of its own, so that the listing further down can expect exactly one
                // file.
                saved = env->filePath(QStringLiteral("fetched/file.bin"));
                QDir().mkpath(QFileInfo(saved).absolutePath());
                QFile old(saved);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("earlier file");
                old.close();
                const QFuture<QString> f = HttpFetch::toFile(url, saved);
                QVERIFY(waitForFuture(f, 20000));
                const std::optional<QString> failure = FutureResult::failure(f);
                out = {!failure, failure.value_or(QString())};
            } else if (service == QLatin1String("picture")) {
                const QFuture<ImagePathResult> f
                    = ImageResolverService::resolve(url.toString(QUrl::FullyEncoded));
                QVERIFY(waitForFuture(f, 20000));
                // The result only tells whether there is a path; the reason for a failure is
                // looked for in the log.
                out = {f.result().hasPath(), log.lines().join(u'\n')};
                saved = QDir(ImageResolverService::imagesDirectory()).filePath(QStringLiteral("file.bin"));
                if (out.ok)
                    QCOMPARE(f.result().path, saved);
            } else {
                const QFuture<QList<RssItem>> f = RssService::fetchRssFeed(url.toString(QUrl::FullyEncoded));
                QVERIFY(waitForFuture(f, 20000));
                const std::optional<QString> failure = FutureResult::failure(f);
                out = {!failure, failure.value_or(QString())};
                // The prefix is checked here and the specific reason further down, so the message
                // has to carry both.
                if (failure)
                    QVERIFY2(failure->startsWith(RssService::kConnectionError), qPrintable(*failure));
            }
            QVERIFY2(
                out.ok == succeeds, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(out.message)));
            if (!succeeds)
                QVERIFY2(out.message.contains(reason), qPrintable(out.message));
            if (service == QLatin1String("download") || service == QLatin1String("fetch")) {
                // The whole body, or the earlier file untouched; nothing else beside it.
                QCOMPARE(readAll(saved), succeeds ? body : QByteArray("earlier file"));
                // Hidden files are listed too, so a partial or temporary file left beside the
                // target makes this fail.
                QCOMPARE(QDir(QFileInfo(saved).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                    QStringList{QFileInfo(saved).fileName()});
                QFile::remove(saved);
            } else if (service == QLatin1String("picture")) {
                // A cut picture is never kept for the next time.
                QCOMPARE(QFile::exists(saved), succeeds);
                if (succeeds)
                    QCOMPARE(readAll(saved), body);
                QFile::remove(saved);
            }
        }
    }

    // Bodies held in memory have a ceiling: an announced length beyond it
    // ends the transfer before the body is read.
    void ceilings_data()
    {
        QTest::addColumn<QString>("service");
        QTest::newRow("picture") << "picture";
        QTest::newRow("feed") << "feed";
    }
    void ceilings()
    {
        QFETCH(QString, service);
        TestHttpServer::Response r;
        // Each service is held to its own limit, and one byte more is the smallest announced
        // length that must be refused.
        const qint64 ceiling
            = service == QLatin1String("feed") ? Transfer::kMaxFeedBytes : Transfer::kMaxPictureBytes;
        // The real body is only 4102 bytes, so the announced length alone can trigger the ceiling.
        // The body is also shorter than announced, which is why the checks look for "larger than"
        // and don't accept just any failure.
        r.body = feedOfSize(4096);
        r.announcedLength = ceiling + 1;
        server->route(QStringLiteral("/big.bin"), r);
        const QString address = server->url(QStringLiteral("/big.bin")).toString();
        ConsoleLog::Capture log;
        if (service == QLatin1String("feed")) {
            const QFuture<QList<RssItem>> f = RssService::fetchRssFeed(address);
            QVERIFY(waitForFuture(f, 20000));
            const std::optional<QString> failure = FutureResult::failure(f);
            QVERIFY(failure);
            QVERIFY2(failure->startsWith(RssService::kConnectionError), qPrintable(*failure));
            QVERIFY2(failure->contains(QStringLiteral("larger than")), qPrintable(*failure));
        } else {
            const QFuture<ImagePathResult> f = ImageResolverService::resolve(address);
            QVERIFY(waitForFuture(f, 20000));
            QVERIFY(!f.result().hasPath());
            QVERIFY2(log.lines().join(u'\n').contains(QStringLiteral("larger than")),
                qPrintable(log.lines().join(u'\n')));
        }
    }

    // A feed without a length that grows past the ceiling is cut off too.
    void feedWithoutLengthPastCeiling()
    {
        TestHttpServer::Response r;
        // One mebibyte past the ceiling. Since no length is announced, only counting the bytes as
        // they arrive can stop this transfer.
        r.body = feedOfSize(Transfer::kMaxFeedBytes + 1024 * 1024);
        r.sendContentLength = false;
        r.chunkSize = 1024 * 1024;
        server->route(QStringLiteral("/huge.xml"), r);
        const QFuture<QList<RssItem>> f
            = RssService::fetchRssFeed(server->url(QStringLiteral("/huge.xml")).toString());
        // Allows more time than the other tests, because some 20 MB have to pass through the local
        // server before the limit is reached.
        QVERIFY(waitForFuture(f, 60000));
        const std::optional<QString> failure = FutureResult::failure(f);
        QVERIFY(failure);
        // The text includes the limit itself, so a change to kMaxFeedBytes or to how the message
        // formats it has to be repeated here.
        QVERIFY2(failure->contains(QStringLiteral("larger than 20 MB")), qPrintable(*failure));
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop the waits need without
// requiring a display.
QTEST_GUILESS_MAIN(TestTransferFaults)
#include "tst_transfer_faults.moc"
