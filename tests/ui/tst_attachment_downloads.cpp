/*
 * Drives the real window against a throttled local HTTP server and a fixture database to check
 * that a download belongs to the shared download manager and not to the screen that started it.
 * Each test opens a fixture post's attachment sheet, clicks buttons found by object name, and
 * reads the card's state back. One test leaves the post mid-transfer and returns to it; the other
 * cancels. Setup and teardown run around each test, and their order matters because the database
 * rows hold the server's address.
 */
#include "app_startup.h"
#include "category_fixture.h"
#include "fixture_database.h"
#include "locale_provider.h"
#include "pages/post_detail_controller.h"
#include "root_window.h"
#include "services/download_folder.h"
#include "services/download_manager.h"
#include "test_env.h"
#include "test_http_server.h"

#include <QDir>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// A statically linked QML plugin has to be imported by name, or the linker may drop it and the
// module's types go missing.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

namespace {
// Depth-first search through the visual children, which QObject's own child lookup can miss
// because it follows object ownership. The root must not be null and is not itself compared; the
// first match wins.
QQuickItem *item(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = item(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

// A download started from a post's attachment sheet outlives the sheet
// and the post: reading the post again shows it running (no second
// "Download File"), and its cancel button stops it and leaves no file.
class TestAttachmentDownloads : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QString folder;

    QQuickItem *top() { return RootWindow::currentScreen(window); }
    // The post read from the home page, its sheet open and its group
    // expanded; the attachment's card.
    QQuickItem *openPostCard()
    {
        QQmlExpression push(qmlContext(window), window,
            u"app.stack.push('qrc:/qt/qml/Velorin/PostDetailScreen.qml', "
            "{postId: 120, pageType: 'Post', initialScrollPosition: 0}, StackView.Immediate)"_s);
        auto *screen = push.evaluate().value<QQuickItem *>();
        if (!screen)
            return nullptr;
        QQuickItem *card = nullptr;
        // On failure QTRY_VERIFY executes a plain return, which only a void function allows, hence
        // the lambda. A failed wait leaves card null, so callers have to check the result.
        [&] {
            QTRY_VERIFY(!screen->property("controller").value<PostDetailController *>()->loading());
            QMetaObject::invokeMethod(screen, "_showAttachmentsModal");
            QTRY_VERIFY(item(screen, u"fileManagerModal"_s));
            QMetaObject::invokeMethod(item(screen, u"fileManagerModal"_s), "expandAll");
            QTRY_VERIFY(item(screen, u"fileCard"_s));
            card = item(screen, u"fileCard"_s);
        }();
        return card;
    }
    // A missing item counts as not shown, so a negated check also passes when no item has that
    // name. isVisible() also takes hidden ancestors into account.
    static bool shown(QQuickItem *card, const QString &name)
    {
        QQuickItem *found = item(card, name);
        return found && found->isVisible();
    }

private slots:
    void initTestCase()
    {
        AppStartup::prepare();
        LocaleProvider::instance()->setLocale(u"en"_s);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->start());
        // About four seconds to arrive.
        TestHttpServer::Response slow;
        // 256 KiB in 8 KiB chunks makes 32 chunks; at 120 ms each that is about 3.8 s, long enough
        // to leave the post and reopen it mid-transfer.
        slow.body = QByteArray(256 * 1024, 'm');
        slow.chunkSize = 8 * 1024;
        slow.delayPerChunkMs = 120;
        server->route(u"/files/long.mp3"_s, slow);
        folder = env->filePath(u"Documents/Velorin"_s);
        DownloadFolder::setPathOverride(folder);
        // The server must already be running here, since its URL goes into the row. arg() binds
        // tighter than +, so it fills %1 in this last literal only. Post 120 is the id
        // openPostCard() pushes.
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + CategoryFixture::sql() + uR"(
INSERT INTO Post VALUES (120, 'A talk', 10, 'The text of the post.', '2024-01-01T00:00:00', NULL, 2, 0, 1, 3, 0);
INSERT INTO PostFile VALUES (1, 120, 1, 'Recitation', '%1');
)"_s.arg(server->url(u"/files/long.mp3"_s).toString()));
        engine = std::make_unique<QQmlApplicationEngine>();
        window = RootWindow::open(*engine, {1000, 700});
        QVERIFY(window);
        RootWindow::showScreen(window, u"qrc:/qt/qml/Velorin/HomePage.qml"_s);
    }
    void cleanup()
    {
        // Transfers are stopped first, while the server and the target folder still exist.
        DownloadManager::instance()->cancelAll();
        engine.reset();
        QTest::qWait(50);
        DownloadFolder::setPathOverride({});
        FixtureDatabase::uninstall();
        server.reset();
        env.reset();
    }

    void readingThePostAgainShowsTheRunningDownload()
    {
        QPointer<QQuickItem> card = openPostCard();
        QVERIFY(card);
        QTRY_VERIFY(shown(card, u"downloadFileButton"_s));
        QMetaObject::invokeMethod(item(card, u"downloadFileButton"_s), "clicked");
        QTRY_VERIFY(shown(card, u"fileCardProgress"_s));
        QPointer<QQuickItem> firstScreen = top();
        QTest::keyClick(window, Qt::Key_Escape); // the sheet
        QTest::keyClick(window, Qt::Key_Escape); // the post
        QTRY_COMPARE(RootWindow::depth(window), 1);
        // The guarded pointer turns null only once the first screen is destroyed, so what follows
        // can't be read from the old sheet.
        QTRY_VERIFY(!firstScreen);

        card = openPostCard();
        QVERIFY(card);
        QVERIFY(top() != nullptr);
        QVERIFY(shown(card, u"fileCardProgress"_s));
        QVERIFY(shown(card, u"cancelDownloadButton"_s));
        QVERIFY(!shown(card, u"downloadFileButton"_s));
        QVERIFY(!shown(card, u"viewFileButton"_s));
        // The bar moves on in the new sheet.
        const double before = card->property("card").toMap().value(u"progress"_s).toDouble();
        QTRY_VERIFY(card->property("card").toMap().value(u"progress"_s).toDouble() > before);
        // The transfer alone takes nearly four seconds, too close to the default five-second
        // limit.
        QTRY_VERIFY_WITH_TIMEOUT(shown(card, u"viewFileButton"_s), 15000);
        QVERIFY(!shown(card, u"cancelDownloadButton"_s));
        QCOMPARE(server->methods(u"/files/long.mp3"_s).count("GET"), 1); // one download, HEADs aside
        QCOMPARE(QFileInfo(QDir(folder).filePath(u"long.mp3"_s)).size(), 256 * 1024);
    }

    void cancelButtonStopsTheDownload()
    {
        QQuickItem *card = openPostCard();
        QVERIFY(card);
        QTRY_VERIFY(shown(card, u"downloadFileButton"_s));
        QMetaObject::invokeMethod(item(card, u"downloadFileButton"_s), "clicked");
        // Waiting for progress above zero makes sure data has arrived before the cancel.
        QTRY_VERIFY(card->property("card").toMap().value(u"progress"_s).toDouble() > 0);
        QVERIFY(shown(card, u"cancelDownloadButton"_s));
        QMetaObject::invokeMethod(item(card, u"cancelDownloadButton"_s), "clicked");
        QTRY_VERIFY(shown(card, u"downloadFileButton"_s));
        QVERIFY(!shown(card, u"fileCardProgress"_s));
        QVERIFY(!shown(card, u"cancelDownloadButton"_s));
        // Longer than two chunk delays (240 ms), so a transfer still running would have time to
        // write again.
        QTest::qWait(300);
        // Hidden and system entries are listed too, so a leftover partial file with a dot name
        // would also fail the test.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        QVERIFY(DownloadManager::instance()->running().isEmpty());
    }
};

QTEST_MAIN(TestAttachmentDownloads)
#include "tst_attachment_downloads.moc"
