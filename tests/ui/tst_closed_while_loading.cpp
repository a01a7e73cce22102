// Screens closed before their data arrives: the database worker (or the
// picture server) is held back, the controller starts loading, the screen
// closes, and only then does the answer come. Nothing may run for the
// closed screen, nothing may warn, and the program goes on working.
#include "book_details_controller.h"
#include "bookmark_button_controller.h"
#include "category_detail_controller.h"
#include "category_fixture.h"
#include "data/database_helper.h"
#include "data/database_worker.h"
#include "fixture_database.h"
#include "home_controller.h"
#include "library_controller.h"
#include "locale_provider.h"
#include "pages/mafatih_content_controller.h"
#include "pages/mafatih_page_controller.h"
#include "post_category_card_controller.h"
#include "post_detail_controller.h"
#include "services/network.h"
#include "test_env.h"
#include "test_http_server.h"

#include <QQmlParserStatus>
#include <QSemaphore>
#include <QtTest>
#include <memory>

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

class TestClosedWhileLoading : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TestHttpServer> server;

    std::unique_ptr<QObject> make(const QString &screen)
    {
        if (screen == QLatin1String("home"))
            return std::make_unique<HomeController>();
        if (screen == QLatin1String("category")) {
            auto c = std::make_unique<CategoryDetailController>();
            c->setCategory(
                QVariantMap{{QStringLiteral("Id"), 3}, {QStringLiteral("Name"), QStringLiteral("ج")},
                    {QStringLiteral("Description"), QString()}, {QStringLiteral("ParentId"), 2}});
            return c;
        }
        if (screen == QLatin1String("post")) {
            auto c = std::make_unique<PostDetailController>();
            c->setProperty("postId", 1);
            return c;
        }
        if (screen == QLatin1String("bookmark button")) {
            auto c = std::make_unique<BookmarkButtonController>();
            c->setProperty("pageId", QStringLiteral("1"));
            return c;
        }
        if (screen == QLatin1String("library"))
            return std::make_unique<LibraryController>();
        if (screen == QLatin1String("book")) {
            auto c = std::make_unique<BookDetailsController>();
            c->setProperty("bookId", 1);
            return c;
        }
        if (screen == QLatin1String("prayer sections"))
            return std::make_unique<MafatihPageController>();
        if (screen == QLatin1String("prayer topic")) {
            auto c = std::make_unique<MafatihContentController>();
            c->setProperty("topicId", 1);
            return c;
        }
        auto c = std::make_unique<PostCategoryCardController>(); // "category card"
        c->setCategory(QVariantMap{{QStringLiteral("Id"), 9}, {QStringLiteral("Name"), QStringLiteral("x")},
            {QStringLiteral("UrlAddress"), server->url(QStringLiteral("/slow/picture.png")).toString()}});
        return c;
    }

private slots:
    void initTestCase() { g_previous = qInstallMessageHandler(collect); }
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previous);
        // The program's network manager goes, with what is left of the cut
        // transfers, while the event loop still runs: the leak check at
        // exit then finds none of it half torn down.
        delete Network::manager();
        QTest::qWait(200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void init()
    {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->start());
        FixtureDatabase::install(env->path(), FixtureDatabase::languages() + CategoryFixture::sql());
        LocaleProvider::instance()->setLocale(QStringLiteral("fa"));
        g_warnings.clear();
    }
    void cleanup()
    {
        FixtureDatabase::uninstall();
        server.reset();
        // A transfer the server's end has cut winds down on the network's
        // own thread, which frees its objects from its event loop: let it,
        // so that they are gone before the next case and before the leak
        // check at exit.
        QTest::qWait(200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
    }

    void closedBeforeTheAnswer_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *screen : {"home", "category", "post", "bookmark button", "category card", "library",
                 "book", "prayer sections", "prayer topic"})
            QTest::newRow(screen) << QString::fromLatin1(screen);
    }
    void closedBeforeTheAnswer()
    {
        QFETCH(QString, screen);
        // The picture arrives only when released; the database is held by
        // a task queued first on its one worker.
        TestHttpServer::Response picture;
        picture.body = QByteArray(2048, 'p');
        picture.cutAfter = 0;
        picture.atCut = TestHttpServer::Response::AtCut::Stall;
        server->route(QStringLiteral("/slow/picture.png"), picture);
        QSemaphore hold;
        QFuture<void> held = DatabaseHelper::instance().run<void>([&hold](sqlite3 *) { hold.acquire(); });

        std::unique_ptr<QObject> controller = make(screen);
        QPointer<QObject> watch = controller.get();
        dynamic_cast<QQmlParserStatus *>(controller.get())->componentComplete();
        QCoreApplication::processEvents();
        controller.reset(); // the screen closes
        QVERIFY(!watch);

        hold.release();
        DatabaseWorker::waitForIdle();
        server.reset(); // the picture connection ends now
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QVERIFY(held.isFinished());
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));

        // The program goes on: the same screen opened again loads.
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->start());
        std::unique_ptr<QObject> again = make(screen);
        dynamic_cast<QQmlParserStatus *>(again.get())->componentComplete();
        if (screen == QLatin1String("home"))
            QTRY_VERIFY(!again->property("loading").toBool());
        else if (screen == QLatin1String("category"))
            QTRY_VERIFY(!again->property("pageLoading").toBool());
    }
};

QTEST_MAIN(TestClosedWhileLoading)
#include "tst_closed_while_loading.moc"
