/*
 * Loads a QML image widget in a real engine, points it at a local HTTP server, and checks the
 * status it settles on, its failure view, its retry badge and the number of requests made. The
 * server and the engine last for the whole run, while the environment, the content server
 * preference and the cache files are renewed around each test. A test sets its route or cache
 * entry first and builds the widget after, since loading begins at creation. Results arrive
 * through the event loop, so final states are polled with the QTRY macros.
 */
#include "app_startup.h"
#include "cached_image_item.h"
#include "config/preferences.h"
#include "services/image_cache_manager.h"
#include "test_env.h"
#include "test_http_server.h"
#include "test_image.h"

#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Refers to the statically linked plugin so that the linker keeps it; without it the inline QML
// could not import the module.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

// A picture inside a text: cache first, one download when the content
// server's host answers a lookup, the failure view with its retry.
class TestCachedImage : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    TestHttpServer server;
    QQmlEngine *engine = nullptr;
    // Cache paths of the addresses given to widget(); cleanup() deletes them so that a later run
    // or test cannot be served from an old file.
    QStringList cacheFiles;

    // Width and height differ, so a swapped size would show up in the QSize(6, 3) comparison.
    static QByteArray png() { return TestImage::png(QSize(6, 3), Qt::darkGreen); }

    // Returns null, after logging the QML errors, when the component cannot be built, so callers
    // check the result first. The caller owns the item and must drop it before the engine goes.
    std::unique_ptr<QQuickItem> widget(const QString &url)
    {
        cacheFiles << ImageCacheManager::localFilePath(url);
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Velorin\nCachedImageWidget { width: 300; height: 150 }",
            QUrl(QStringLiteral("memory:/widget.qml")));
        // Loading may be asynchronous, so events are pumped for up to 5 seconds; a component still
        // loading then counts as not ready.
        QDeadlineTimer deadline(5000);
        while (component.isLoading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!component.isReady()) {
            qWarning() << component.errors();
            return nullptr;
        }
        // The address is set before creation completes, so the widget never starts without it.
        auto *item = qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("url"), url}}));
        if (!item)
            qWarning() << component.errors();
        return std::unique_ptr<QQuickItem>(item);
    }
    static CachedImageItem *picture(QQuickItem *w) { return w->findChild<CachedImageItem *>(); }
    static bool failureShown(QQuickItem *w)
    {
        // isVisible() also takes the parents into account, so an item inside a hidden parent
        // counts as not shown.
        return w->findChild<QQuickItem *>(QStringLiteral("cachedImageFailure"))->isVisible();
    }
    static bool badgeShown(QQuickItem *w)
    {
        return w->findChild<QQuickItem *>(QStringLiteral("retryBadge"))->isVisible();
    }

    void route(const QString &path, int status, const QByteArray &body)
    {
        TestHttpServer::Response r;
        r.status = status;
        r.body = body;
        server.route(path, r);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        AppStartup::prepare();
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        ImageCacheManager::clearMemoryForTesting();
        Preferences::setValue(Preferences::kContentServerKey, server.url(QStringLiteral("/")).toString());
    }
    void cleanup()
    {
        for (const QString &f : std::as_const(cacheFiles))
            QFile::remove(f);
        cacheFiles.clear();
        env.reset();
    }

    void downloadsOnceThenServesFromCache()
    {
        route(QStringLiteral("/img/ok.png"), 200, png());
        const QString url = server.url(QStringLiteral("/img/ok.png")).toString();
        auto first = widget(url);
        QVERIFY(first);
        QCOMPARE(picture(first.get())->status(), CachedImageItem::Loading);
        QTRY_COMPARE(picture(first.get())->status(), CachedImageItem::Ready);
        QCOMPARE(picture(first.get())->imageSize(), QSize(6, 3));
        QVERIFY(!failureShown(first.get()));
        // Checked without polling: the file must already be on disk once Ready is seen.
        QVERIFY(QFile::exists(ImageCacheManager::localFilePath(url)));

        auto second = widget(url);
        QVERIFY(second);
        QTRY_COMPARE(picture(second.get())->status(), CachedImageItem::Ready);
        QCOMPARE(server.requestCount(QStringLiteral("/img/ok.png")), 1);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("badge");
        QTest::newRow("404") << 404 << QByteArray("missing") << int(CachedImageItem::Failed) << true;
        QTest::newRow("500") << 500 << QByteArray() << int(CachedImageItem::Failed) << true;
        // Bytes that are no picture: the failure view alone.
        QTest::newRow("not an image")
            << 200 << QByteArray("<html>") << int(CachedImageItem::Undecodable) << false;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, badge);
        // Hashing the row's tag gives each row its own address, so no row can meet another's route
        // or cached file.
        const QString path = QStringLiteral("/img/fail-%1.png")
                                 .arg(QString::number(qHash(QByteArray(QTest::currentDataTag()))));
        route(path, status, body);
        auto w = widget(server.url(path).toString());
        QVERIFY(w);
        // Waits for any final status, so a wrong one fails at once with both values printed
        // instead of timing out.
        QTRY_VERIFY(picture(w.get())->status() != CachedImageItem::Loading);
        QTEST(int(picture(w.get())->status()), "expected");
        QVERIFY(failureShown(w.get()));
        QCOMPARE(badgeShown(w.get()), badge);
    }

    void emptyAddressFails()
    {
        auto w = widget(QString());
        QVERIFY(w);
        QTRY_COMPARE(picture(w.get())->status(), CachedImageItem::Failed);
        QVERIFY(badgeShown(w.get()));
    }

    void offlineShowsRetryAndOneTapLoads()
    {
        route(QStringLiteral("/img/later.png"), 200, png());
        const QString url = server.url(QStringLiteral("/img/later.png")).toString();
        // No host to look up: offline, and no request is made.
        Preferences::setValue(Preferences::kContentServerKey, QStringLiteral("http://"));
        auto w = widget(url);
        QVERIFY(w);
        QTRY_COMPARE(picture(w.get())->status(), CachedImageItem::Failed);
        QVERIFY(badgeShown(w.get()));
        // The route already exists, so a count of 0 shows that no request was sent.
        QCOMPARE(server.requestCount(QStringLiteral("/img/later.png")), 0);

        // The network is back; one retry (a tap) loads it.
        Preferences::setValue(Preferences::kContentServerKey, server.url(QStringLiteral("/")).toString());
        // Called by name because the method belongs to the QML root. It runs directly, so Loading
        // can be checked before any event is processed.
        QMetaObject::invokeMethod(w.get(), "retry");
        QCOMPARE(picture(w.get())->status(), CachedImageItem::Loading);
        QVERIFY(!failureShown(w.get())); // the placeholder again
        QTRY_COMPARE(picture(w.get())->status(), CachedImageItem::Ready);
        QCOMPARE(server.requestCount(QStringLiteral("/img/later.png")), 1);
    }

    void freshCacheNeedsNoNetwork()
    {
        const QString url = QStringLiteral("http://127.0.0.1:9/never/served.png");
        QVERIFY(ImageCacheManager::cacheImage(url, png()).isStarted());
        // Leaves the widget only the file on disk to load from; the write may still be running,
        // hence the wait below.
        ImageCacheManager::clearMemoryForTesting();
        QTRY_VERIFY(QFile::exists(ImageCacheManager::localFilePath(url)));
        Preferences::setValue(Preferences::kContentServerKey, QStringLiteral("http://"));
        auto w = widget(url);
        QVERIFY(w);
        QTRY_COMPARE(picture(w.get())->status(), CachedImageItem::Ready);
    }
};

QTEST_MAIN(TestCachedImage)
#include "tst_cached_image.moc"
