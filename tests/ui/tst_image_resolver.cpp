/*
 * Calls ImageResolverService::resolve with bundled pictures, pictures served by a local HTTP
 * server and addresses on a dead loopback port, then checks the path, the asset flag, the console
 * lines and the files on disk. Every test gets a new TestEnv and starts without the images
 * directory, while one server and its request counts last for the whole run. Tests that may have
 * to wait go through the resolve helper; those that demand an immediate answer call the service
 * themselves and look at isFinished. Slots ending in _data supply rows to the slot of the same
 * name.
 */
#include "config/preferences.h"
#include "future_wait.h"
#include "helper/console_log.h"
#include "services/image_resolver_service.h"
#include "test_env.h"
#include "test_http_server.h"
#include "test_image.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QtTest>

// Category pictures: the program's own asset first, then the kept file,
// then one download into the program's picture folder.
class TestImageResolver : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    TestHttpServer server;

    // On a timeout the answer is the path "timeout" marked as an asset, which matches no expected
    // value here. The test then fails on a comparison instead of blocking in result(), which waits
    // for an unfinished future.
    ImagePathResult resolve(const QString &url)
    {
        auto future = ImageResolverService::resolve(url);
        if (!waitForFuture(future))
            return {QStringLiteral("timeout"), true};
        return future.result();
    }

private slots:
    void initTestCase() { QVERIFY(server.start()); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        // A picture kept by an earlier test or run would answer without a request, and
        // twoCallsDownloadOnce would count 0 requests instead of 1.
        QDir(ImageResolverService::imagesDirectory()).removeRecursively();
    }
    void cleanup()
    {
        // The directory is asked for while env is still alive, so the removal has to stay ahead of
        // the reset.
        QDir(ImageResolverService::imagesDirectory()).removeRecursively();
        env.reset();
    }

    void emptyAddressAnswersAtOnce()
    {
        ConsoleLog::Capture log;
        // Called without the helper, since waiting would hide an answer that comes late.
        auto future = ImageResolverService::resolve(QString());
        QVERIFY(future.isFinished()); // no I/O to wait for
        QCOMPARE(future.result(), ImagePathResult());
        QVERIFY(!future.result().isAsset);
        QVERIFY(log.lines().isEmpty());
        // init removed the directory, so finding it here would mean that resolve had created it.
        QVERIFY(!QFileInfo::exists(ImageResolverService::imagesDirectory()));
    }

    void assetMatchNeedsNoNetwork_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("asset");
        // Port 9 on loopback answers nothing: any download would fail.
        QTest::newRow("library tile") << "http://127.0.0.1:9/uploads/images/velorin/library-white.png"
                                      << "assets/images/library-white.png";
        QTest::newRow("prayer-book tile") << "http://127.0.0.1:9/uploads/images/velorin/mafatih.png"
                                          << "assets/images/mafatih.png";
        QTest::newRow("root category") << "http://127.0.0.1:9/uploads/images/categories/cat-quran.png"
                                       << "assets/images/cat-quran.png";
        // The empty segment after the final slash is skipped, so the name looked up is
        // cat-ethics.png.
        QTest::newRow("trailing slash ignored") << "http://127.0.0.1:9/uploads/cat-ethics.png/"
                                                << "assets/images/cat-ethics.png";
    }
    void assetMatchNeedsNoNetwork()
    {
        QFETCH(QString, url);
        QFETCH(QString, asset);
        auto future = ImageResolverService::resolve(url);
        QVERIFY(future.isFinished());
        QCOMPARE(future.result(), (ImagePathResult{asset, true}));
        // The ":/" prefix reads from the compiled-in Qt resources, so a path that names no
        // decodable picture fails here even if the strings match.
        QVERIFY(!QImage(QStringLiteral(":/") + asset).isNull());
    }

    void twoCallsDownloadOnce()
    {
        const QByteArray png = TestImage::png(QSize(4, 4), Qt::darkGreen);
        TestHttpServer::Response ok;
        ok.body = png;
        server.route(QStringLiteral("/uploads/images/categories/new-picture.png"), ok);
        const QString url
            = server.url(QStringLiteral("/uploads/images/categories/new-picture.png")).toString();
        // The kept file takes the last segment of the address as its name; the folders before it
        // are dropped.
        const QString expected
            = QDir(ImageResolverService::imagesDirectory()).filePath(QStringLiteral("new-picture.png"));

        const ImagePathResult first = resolve(url);
        QCOMPARE(first, (ImagePathResult{expected, false}));
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes must match exactly: the download is stored as received, not decoded and saved
        // again.
        QCOMPARE(file.readAll(), png);
        QCOMPARE(server.requestCount(QStringLiteral("/uploads/images/categories/new-picture.png")), 1);

        // The same path comes back and the count stays at 1, so the second answer needed no
        // request.
        const ImagePathResult second = resolve(url);
        QCOMPARE(second, first);
        QCOMPARE(server.requestCount(QStringLiteral("/uploads/images/categories/new-picture.png")), 1);
        // Kept in the program's own folder, never in the user's documents.
        QVERIFY(expected.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        QVERIFY(!QFileInfo::exists(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                       .filePath(QStringLiteral("new-picture.png"))));
    }

    void failedDownloadWritesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("404") << 404 << "Failed to download image: 404";
        QTest::newRow("500") << 500 << "Failed to download image: 500";
    }
    void failedDownloadWritesNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, line);
        // Each status has its own path, such as /uploads/missing-404.png, so the rows share
        // neither a route nor a file name.
        const QString path = QStringLiteral("/uploads/missing-%1.png").arg(status);
        TestHttpServer::Response failure;
        failure.status = status;
        // A body is sent with the error so that saving it without regard to the status would leave
        // a file for the last check to find.
        failure.body = "not here";
        server.route(path, failure);
        ConsoleLog::Capture log;
        QCOMPARE(resolve(server.url(path).toString()), ImagePathResult());
        QCOMPARE(log.lines(), QStringList{line});
        QVERIFY(!QFileInfo::exists(
            QDir(ImageResolverService::imagesDirectory()).filePath(QFileInfo(path).fileName())));
    }

    void unreachableServerLogsTheError()
    {
        ConsoleLog::Capture log;
        QCOMPARE(resolve(QStringLiteral("http://127.0.0.1:9/uploads/unreachable.png")), ImagePathResult());
        // Only the start of the line is compared, as the rest depends on the error text.
        QCOMPARE(log.countStartingWith(QStringLiteral("Error resolving image path: ")), 1);
    }

    void namesThatWouldLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("url");
        // Percent codes count in their decoded form: %2E%2E is "..", and ..%2F..%2Fescape.png
        // becomes ../../escape.png, which would climb two folders. %5C is a backslash, a separator
        // on Windows.
        QTest::newRow("dot dot") << "http://127.0.0.1:9/a/..";
        QTest::newRow("encoded dot dot") << "http://127.0.0.1:9/a/%2E%2E";
        QTest::newRow("encoded slash") << "http://127.0.0.1:9/a/..%2F..%2Fescape.png";
        QTest::newRow("backslash") << "http://127.0.0.1:9/a/..%5Cescape.png";
        QTest::newRow("no path") << "http://127.0.0.1:9";
    }
    void namesThatWouldLeaveTheFolder()
    {
        QFETCH(QString, url);
        ConsoleLog::Capture log;
        QCOMPARE(resolve(url), ImagePathResult());
        QCOMPARE(log.countStartingWith(QStringLiteral("Error resolving image path: ")), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/a/..")), 0);
    }
};

QTEST_MAIN(TestImageResolver)
#include "tst_image_resolver.moc"
