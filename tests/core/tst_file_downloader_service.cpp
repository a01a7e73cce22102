/*
 * Runs a downloader service against a local HTTP server and checks what lands on disk and which
 * callbacks fire. Each case sets up routes on the server, builds a Run for an address, calls
 * startDownload and spins the event loop until an outcome has been recorded. It then compares the
 * recorded callbacks with the bytes and file lists found under the test's own directory. The
 * download folder is a process-wide override, set before every test and cleared after it, so the
 * cases do not depend on one another.
 */
#include "services/download_folder.h"
#include "services/file_downloader_service.h"
#include "test_env.h"
#include "test_http_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Marks every translated piece, so the tests see what was translated and
// what was not.
QString translate(const QString &key)
{
    return QStringLiteral("T<") + key + QLatin1Char('>');
}

// Fills a buffer with letters whose 26-step cycle slips by one every 251 bytes, so lost, doubled
// or swapped chunks change the content. Byte 0 is 'a' and byte 1 is 'h'; byte 251 gives (1757 + 1)
// % 26 = 16, 'q', where the unshifted cycle would give 'p'.
QByteArray pattern(int size)
{
    // The buffer starts uninitialized, so the loop has to write every byte before it is returned.
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char('a' + (i * 7 + i / 251) % 26);
    return b;
}

// One download with its callbacks recorded.
struct Run
{
    // Pairs of bytes received so far and the total, in the order reported.
    QList<QPair<qint64, qint64>> progress;
    QStringList completed;
    QStringList errors;
    // Declared last, so it is destroyed first: the lists above still exist if a callback fires
    // while the service goes down. Being a pointer, it can also be dropped early, as droppedMidway
    // does.
    std::unique_ptr<FileDownloaderService> service;

    // Passes the address on fully encoded, so escapes such as %20 reach the service still as
    // escapes.
    explicit Run(const QUrl &url) : Run(url.toString(QUrl::FullyEncoded)) { }
    explicit Run(const QString &url)
    {
        // The callbacks capture this, so a Run has to stay where it was built; moving it would
        // leave them writing to the old object.
        service = std::make_unique<FileDownloaderService>(
            translate,
            [this](qint64 r, qint64 t) {
                progress.append({r, t});
            },
            [this](const QString &f) { completed.append(f); }, [this](const QString &m) { errors.append(m); },
            url);
    }
    // Counts completions and errors together. Tests wait for 1 and then look at which list grew,
    // so an unexpected error ends the wait at once instead of running into the timeout.
    int outcomes() const { return int(completed.size() + errors.size()); }
};

// A file that cannot be opened reads as empty, so a missing file fails any comparison with
// non-empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists files as paths relative to root. Hidden files are included so that leftover partial files
// show up, and the list is sorted because directory order is not fixed. A missing root gives an
// empty list.
QStringList filesUnder(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}
} // namespace

// Qt Test calls init and cleanup around every test function, and once per row where a matching
// _data slot supplies rows, so each row gets a fresh server and directory.
class TestFileDownloaderService : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestHttpServer> server;
    QString folder;

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->start());
        // The download folder sits two levels down, so an escape upwards
        // would still land inside the test's own directory.
        folder = env->filePath(QStringLiteral("Documents/Velorin"));
        // Only the path is set here; tests that plant files in the folder create it themselves
        // with mkpath.
        DownloadFolder::setPathOverride(folder);
    }
    // Undoes init in reverse order. Resetting the server is harmless even when unreachableServer
    // has already done so.
    void cleanup()
    {
        DownloadFolder::setPathOverride({});
        server.reset();
        env.reset();
    }

    void defaultFolderIsTheProgramsOwnInsideDocuments()
    {
        // Removes the override made by init, so that path() has to work out its default.
        DownloadFolder::setPathOverride({});
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(DownloadFolder::path(), QDir(documents).filePath(QStringLiteral("Velorin")));
    }

    // An address with no path or just "/" gets the fallback name, while a deeper path ending in a
    // slash gives an empty one. Escapes are decoded before the last segment is taken:
    // "..%2F..%2Fevil.txt" becomes "../../evil.txt" and yields "evil.txt". Backslashes count as
    // separators too, and a bare ".." yields nothing.
    void fileNameFromUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("no path") << "http://h.example"
                                 << "downloaded_file";
        QTest::newRow("root only") << "http://h.example/"
                                   << "downloaded_file";
        QTest::newRow("plain") << "https://h.example/DataFiles/file/a/b.pdf"
                               << "b.pdf";
        QTest::newRow("query dropped") << "https://h.example/b.pdf?v=2#top"
                                       << "b.pdf";
        QTest::newRow("encoded blank") << "https://h.example/my%20file.pdf"
                                       << "my file.pdf";
        QTest::newRow("Persian") << "https://h.example/%D8%B5%D9%88%D8%AA.mp3" << QStringLiteral("صوت.mp3");
        QTest::newRow("trailing slash") << "https://h.example/dir/"
                                        << "";
        QTest::newRow("encoded slashes") << "https://h.example/x/..%2F..%2Fevil.txt"
                                         << "evil.txt";
        QTest::newRow("encoded backslashes") << "https://h.example/..%5C..%5Cevil.txt"
                                             << "evil.txt";
        QTest::newRow("encoded dots") << "https://h.example/a/%2E%2E"
                                      << "";
        QTest::newRow("control characters") << "https://h.example/a%0A%00b%7F.txt"
                                            << "ab.txt";
    }
    void fileNameFromUrl()
    {
        QFETCH(QString, address);
        QTEST(FileDownloaderService::_getFileNameFromUrl(address), "name");
    }

    // Every chunk is reported with the announced length, or 0 without one.
    void progressPerChunk_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::newRow("with length") << true;
        QTest::newRow("no length") << false;
    }
    void progressPerChunk()
    {
        QFETCH(bool, announce);
        // 300 KiB in 32 KiB chunks makes nine full chunks and one of 12 KiB. The delay between
        // them keeps them from all arriving in one read.
        const QByteArray body = pattern(300 * 1024);
        TestHttpServer::Response r;
        r.body = body;
        r.sendContentLength = announce;
        r.chunkSize = 32 * 1024;
        r.delayPerChunkMs = 5;
        server->route(QStringLiteral("/files/clip.mp4"), r);

        Run run(server->url(QStringLiteral("/files/clip.mp4")));
        run.service->startDownload();
        QTRY_COMPARE(run.outcomes(), 1);
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.completed, QStringList{QDir(folder).filePath(QStringLiteral("clip.mp4"))});
        QCOMPARE(readAll(run.completed.first()), body);

        // Two reports are enough, since the network may join several chunks into one read.
        QVERIFY(run.progress.size() >= 2);
        qint64 previous = 0;
        for (const auto &[received, total] : run.progress) {
            // Strictly greater: a repeated count, or a first report of 0, fails.
            QVERIFY(received > previous);
            previous = received;
            QCOMPARE(total, announce ? qint64(body.size()) : 0);
        }
        QCOMPARE(previous, qint64(body.size()));
        // Looks from the parent directory, so a stray file beside the download folder would be
        // found as well.
        QCOMPARE(filesUnder(env->path() + QStringLiteral("/Documents")),
            QStringList{QStringLiteral("Velorin/clip.mp4")});
    }

    void savedName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no segment") << ""
                                    << "downloaded_file";
        QTest::newRow("encoded blank") << "/files/my%20file.pdf"
                                       << "my file.pdf";
        QTest::newRow("hostile") << "/files/..%2F..%2F..%2Fevil.txt"
                                 << "evil.txt";
    }
    void savedName()
    {
        QFETCH(QString, path);
        QFETCH(QString, saved);
        // An address without a path is requested as "/", so that is the route to serve.
        server->routeText(path.isEmpty() ? QStringLiteral("/") : path, "payload");
        Run run(server->url(path));
        run.service->startDownload();
        QTRY_COMPARE(run.outcomes(), 1);
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(run.completed.first(), QDir(folder).filePath(saved));
        QCOMPARE(readAll(run.completed.first()), QByteArray("payload"));
        // Nothing anywhere else in the test's tree.
        QCOMPARE(filesUnder(env->path()).filter(QStringLiteral(".ini"), Qt::CaseInsensitive).size() + 1,
            filesUnder(env->path()).size());
    }

    // A second start while the first runs is refused; the first goes on.
    void secondStartWhileRunning()
    {
        // Eight chunks of 8 KiB, 30 ms apart, keep the body flowing for roughly a quarter of a
        // second, long enough to try the second start.
        const QByteArray body = pattern(64 * 1024);
        TestHttpServer::Response r;
        r.body = body;
        r.chunkSize = 8 * 1024;
        r.delayPerChunkMs = 30;
        server->route(QStringLiteral("/a.mp3"), r);

        Run run(server->url(QStringLiteral("/a.mp3")));
        QFuture<void> started = run.service->startDownload();
        // The future finishes once the download is under way, not when the file is complete, as
        // the next two checks show.
        QTRY_VERIFY(started.isFinished());
        QVERIFY(run.service->isDownloading());
        QCOMPARE(run.outcomes(), 0); // the body is still flowing

        run.service->startDownload();
        // Compared without waiting: the refusal is reported before startDownload returns.
        QCOMPARE(run.errors, QStringList{QStringLiteral("T<Downloading is in progress.>")});
        QTRY_COMPARE(run.completed.size(), 1);
        QCOMPARE(run.errors.size(), 1);
        QCOMPARE(readAll(run.completed.first()), body);
        // One request proves that the refused start never reached the server.
        QCOMPARE(server->requestCount(QStringLiteral("/a.mp3")), 1);
        QVERIFY(!run.service->isDownloading());

        // Finished, the same object may start again.
        run.service->startDownload();
        QTRY_COMPARE(run.completed.size(), 2);
    }

    void replacesAnEarlierDownload()
    {
        QDir().mkpath(folder);
        QFile old(QDir(folder).filePath(QStringLiteral("doc.pdf")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the new body on purpose: writing over it without truncating would leave its
        // tail behind, and the comparison would fail.
        old.write("an older and longer copy of the file");
        old.close();
        server->routeText(QStringLiteral("/doc.pdf"), "new copy", "application/pdf");

        Run run(server->url(QStringLiteral("/doc.pdf")));
        run.service->startDownload();
        QTRY_COMPARE(run.outcomes(), 1);
        QCOMPARE(readAll(old.fileName()), QByteArray("new copy"));
        // Also shows that no temporary file stays beside the finished one.
        QCOMPARE(filesUnder(folder), QStringList{QStringLiteral("doc.pdf")});
    }

    // Failures: the message as written, and nothing new in the folder; an
    // earlier file of the same name stays as it was.
    void failures_data()
    {
        // The prefix tells the stage that failed: a bad status is reported as a failure to start,
        // a broken body or redirect chain as a failure while downloading, and an empty file name
        // as a failure to save. The status number follows the marked text, so it is not part of
        // the translated string.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message"); // exact, or a prefix when it ends in "…"
        QTest::newRow("404")
            << "/gone.pdf"
            << "T<Error starting download>: Exception: T<Error receiving file: Status code> 404";
        QTest::newRow("500")
            << "/broken.pdf"
            << "T<Error starting download>: Exception: T<Error receiving file: Status code> 500";
        QTest::newRow("cut off") << "/cut.pdf"
                                 << "T<Error downloading>: …";
        QTest::newRow("too many redirects") << "/r0"
                                            << "T<Error downloading>: Too many redirects";
        QTest::newRow("trailing slash") << "/dir/"
                                        << "T<Error saving file>: …";
    }
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        server->routeStatus(QStringLiteral("/broken.pdf"), 500);
        TestHttpServer::Response cut;
        // The connection ends after 50 KiB of 200, inside the fourth 16 KiB chunk, so some data
        // has already arrived when it fails.
        cut.body = pattern(200 * 1024);
        cut.cutAfter = 50 * 1024;
        cut.chunkSize = 16 * 1024;
        server->route(QStringLiteral("/cut.pdf"), cut);
        // /r0 to /r5 each point to the next, so reaching /r6 takes six redirects, more than the
        // service follows.
        for (int i = 0; i < 6; ++i)
            server->routeRedirect(QStringLiteral("/r%1").arg(i), QStringLiteral("/r%1").arg(i + 1));
        server->routeText(QStringLiteral("/r6"), "never reached");
        server->routeText(QStringLiteral("/dir/"), "a listing");

        QDir().mkpath(folder);
        // Empty for "/dir/", so that row plants no earlier file.
        const QString name = QFileInfo(path).fileName();
        if (!name.isEmpty()) {
            // The block closes the file, which flushes "earlier" to disk before the listing and
            // the download.
            QFile earlier(QDir(folder).filePath(name));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        const QStringList before = filesUnder(folder);

        Run run(server->url(path));
        run.service->startDownload();
        QTRY_COMPARE(run.outcomes(), 1);
        QCOMPARE(run.completed, QStringList());
        // The text after the prefix varies, so it is not compared, but the size check requires
        // that some follows.
        if (message.endsWith(QChar(0x2026))) {
            message.chop(1);
            QVERIFY2(run.errors.first().startsWith(message), qPrintable(run.errors.first()));
            QVERIFY(run.errors.first().size() > message.size());
        } else {
            QCOMPARE(run.errors.first(), message);
        }
        QVERIFY(!run.service->isDownloading());
        // Leaves time for a late second callback, which the next line would count.
        QTest::qWait(50);
        QCOMPARE(run.outcomes(), 1);
        QCOMPARE(filesUnder(folder), before);
        if (!name.isEmpty())
            QCOMPARE(readAll(QDir(folder).filePath(name)), QByteArray("earlier"));
    }

    void unreachableServer()
    {
        // Taken while the server still runs, since the address comes from it.
        const QUrl url = server->url(QStringLiteral("/a.pdf"));
        server.reset(); // nobody listens on that port any more
        Run run(url);
        run.service->startDownload();
        QTRY_COMPARE(run.outcomes(), 1);
        QVERIFY2(run.errors.first().startsWith(QStringLiteral("T<Error starting download>: ")),
            qPrintable(run.errors.first()));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("a.pdf"))));
    }

    void followsARedirect()
    {
        // Both addresses end in b.png, so the test holds whichever of them names the file.
        server->routeRedirect(QStringLiteral("/short/b.png"), QStringLiteral("/long/b.png"));
        server->routeText(QStringLiteral("/long/b.png"), "image bytes", "image/png");
        Run run(server->url(QStringLiteral("/short/b.png")));
        run.service->startDownload();
        QTRY_COMPARE(run.outcomes(), 1);
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("b.png"))), QByteArray("image bytes"));
    }

    // Dropping the service mid-way cancels quietly and leaves no file.
    void droppedMidway()
    {
        TestHttpServer::Response r;
        r.body = pattern(256 * 1024);
        r.chunkSize = 8 * 1024;
        r.delayPerChunkMs = 20;
        server->route(QStringLiteral("/slow.webm"), r);
        Run run(server->url(QStringLiteral("/slow.webm")));
        run.service->startDownload();
        // Waits for the first progress report, so the service is dropped with data already
        // received and most of the 32 chunks still to come.
        QTRY_VERIFY(!run.progress.isEmpty());
        run.service.reset();
        // Gives a stray callback time to arrive; the lists in run outlive the service, so it would
        // be recorded.
        QTest::qWait(100);
        QCOMPARE(run.outcomes(), 0);
        QCOMPARE(filesUnder(folder), QStringList());
    }

    // A name too long for the file system is cut, keeping its extension.
    void shortFileName_data()
    {
        // The limit is in UTF-8 bytes, not characters: the Persian row takes 296 * 2 + 4 = 596
        // bytes and the emoji row 99 + 60 * 4 + 4 = 343. In the last row the 40 letters after the
        // dot are too many to count as an extension, so the name is cut like one without.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension"); // kept; "" when none is to be kept
        QTest::newRow("short, untouched") << QStringLiteral("report.pdf") << QStringLiteral(".pdf");
        QTest::newRow("300 ASCII characters")
            << QString(296, u'a') + QStringLiteral(".pdf") << QStringLiteral(".pdf");
        QTest::newRow("300 Persian characters")
            << QString(296, QChar(0x0635)) + QStringLiteral(".mp3") << QStringLiteral(".mp3");
        QTest::newRow("emoji at the cut") << QString(99, u'a') + QString::fromUcs4(U"\U0001F600").repeated(60)
                + QStringLiteral(".png") << QStringLiteral(".png");
        QTest::newRow("no extension") << QString(300, u'b') << QString();
        QTest::newRow("extension too long to be one")
            << QString(250, u'c') + u'.' + QString(40, u'd') << QString();
    }
    // Checks properties instead of fixed results, so it holds if the limit changes. The final
    // check adds the next two UTF-16 units, enough for a whole emoji, and expects the name to
    // exceed the limit.
    void shortFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        const QString shortened = FileDownloaderService::shortFileName(name);
        QVERIFY(shortened.toUtf8().size() <= FileDownloaderService::kMaxNameBytes);
        // A name that already fits must come back unchanged.
        if (name.toUtf8().size() <= FileDownloaderService::kMaxNameBytes) {
            QCOMPARE(shortened, name);
            return;
        }
        QVERIFY(shortened.endsWith(extension));
        const QString base = shortened.left(shortened.size() - extension.size());
        QVERIFY(!base.isEmpty());
        QVERIFY(name.startsWith(base));
        // An emoji takes two UTF-16 units, so a base ending in the first of them was cut through
        // the middle.
        QVERIFY(!base.back().isHighSurrogate()); // never half a character
        // As long as it may be: one more character would not fit.
        QVERIFY((base + name.mid(base.size(), 2) + extension).toUtf8().size()
            > FileDownloaderService::kMaxNameBytes);
    }

    // The server is asked for the full 304-character name; shortening applies just to the file on
    // disk.
    void longNameDownloadsUnderTheShortName()
    {
        const QString name = QString(300, u'n') + QStringLiteral(".pdf");
        const QByteArray body = pattern(10 * 1024);
        server->routeText(QLatin1Char('/') + name, body, "application/pdf");
        Run run(server->url(QLatin1Char('/') + name));
        run.service->startDownload();
        QTRY_COMPARE(run.outcomes(), 1);
        // value(0) rather than first(), because the list is empty on success and the message may
        // be evaluated even then.
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.value(0)));
        QCOMPARE(QFileInfo(run.completed.first()).fileName(), FileDownloaderService::shortFileName(name));
        QCOMPARE(readAll(run.completed.first()), body);
    }

    // A download folder on a small file system that fills up: the failure
    // says the disk is full and no partial file is left. Needs a tmpfs
    // mount (root); skipped elsewhere.
    void fullDisk()
    {
        const QString small = env->filePath(QStringLiteral("small"));
        QDir().mkpath(small);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=256k"),
                QStringLiteral("tmpfs"), small});
        // waitForFinished also returns false when the mount program cannot be started, so that
        // case is skipped too.
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit
            || mount.exitCode() != 0)
            QSKIP("a small file system cannot be mounted here (needs root and tmpfs)");
        // Created only once the mount has succeeded, and run on every way out of the function,
        // including a failed check, so the mount is gone before cleanup removes the directory.
        auto unmount = qScopeGuard([small] { QProcess::execute(QStringLiteral("umount"), {small}); });
        DownloadFolder::setPathOverride(small);
        server->routeText(QStringLiteral("/big.bin"), pattern(1024 * 1024), "application/octet-stream");
        {
            // The inner block destroys the Run before the folder is listed and unmounted, so the
            // service holds no file open there.
            Run run(server->url(QStringLiteral("/big.bin")));
            run.service->startDownload();
            // Allows 20 seconds, longer than the default wait.
            QTRY_COMPARE_WITH_TIMEOUT(run.outcomes(), 1, 20000);
            QCOMPARE(run.completed, QStringList());
            QVERIFY2(run.errors.first().startsWith(
                         QStringLiteral("T<Error saving file>: No space left on the disk")),
                qPrintable(run.errors.first()));
        }
        QCOMPARE(filesUnder(small), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFileDownloaderService)
#include "tst_file_downloader_service.moc"
