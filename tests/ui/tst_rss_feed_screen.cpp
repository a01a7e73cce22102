/*
 * Opens the program's QML window once and works the feed screen in it with mouse and key events,
 * against a local HTTP server. Each test calls open() first: it unwinds the stack, pushes a new
 * screen for one feed address and stores it in a member that the lookup helpers, controller() and
 * settled() read. Items are found by object name in the visual tree, and their visibility and text
 * are checked along with the controller's state. Routes and request counts last for the whole run,
 * so a test either has a route to itself or compares counts with an earlier value.
 */
#include "app_startup.h"
#include "root_window.h"
#include "feed_fixtures.h"
#include "locale_provider.h"
#include "rss_feed_controller.h"
#include "test_env.h"
#include "test_http_server.h"
#include "test_image.h"

#include <QDesktopServices>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Refers to the QML module's plugin class so that a static build links it in and its types can be
// found.
Q_IMPORT_QML_PLUGIN(VelorinPlugin)

using namespace Qt::StringLiterals;

// Stands in for the browser on https links; the handler calls its slot by name, so the slot must
// stay "open".
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept from test to test; tappingCards() clears it before use.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// The feed screen as the user meets it, pushed on the root's stack with
// feeds served on 127.0.0.1.
class TestRssFeedScreen : public QObject
{
    Q_OBJECT
    TestEnv env;
    TestHttpServer server;
    LinkCatcher links;
    QQmlApplicationEngine *engine = nullptr;
    QQuickWindow *window = nullptr;
    // Set by open() and owned by the stack, so it must not be used once the screen has been
    // popped.
    QQuickItem *screen = nullptr;

    // Walks down depth first, adding matches in child order; the starting item itself is not
    // tested. It follows visual children because items made by a view's delegate need not be
    // QObject children of the screen.
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(screen, name, out);
        return out;
    }
    // Gives null for no match and also for several, so a name that turns up twice fails a check
    // instead of picking one at random.
    QQuickItem *one(const QString &name) const
    {
        const QList<QQuickItem *> found = all(name);
        return found.size() == 1 ? found.first() : nullptr;
    }
    // Visibility includes that of the parents. A null item counts as not shown, so a view that has
    // not been created passes as hidden.
    static bool shown(QQuickItem *item) { return item && item->isVisible(); }
    // Hidden items are included, so the list keeps one entry per card and its positions match the
    // rows.
    QStringList texts(const QString &name) const
    {
        QStringList out;
        for (QQuickItem *item : all(name))
            out << item->property("text").toString();
        return out;
    }

    // Runs in the window's own QML context, where names such as app resolve. An error is logged
    // and gives an invalid value, which the callers' checks then catch.
    QVariant evaluate(const QString &js)
    {
        QQmlExpression expression(qmlContext(window), window, js);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error();
        return value;
    }

    // Opens the screen on top of the home page, as a followed link does.
    void open(const QString &address)
    {
        evaluate(u"app.stack.pop(null, StackView.Immediate)"_s);
        // The address goes into a single-quoted script string as it is, so it must not hold a
        // quote. Without a transition the new screen is in place when the call returns.
        const QVariant pushed = evaluate(
            u"app.stack.push('qrc:/qt/qml/Velorin/RssFeedScreen.qml', {feedAddress: '%1'}, StackView.Immediate)"_s
                .arg(address));
        screen = pushed.value<QQuickItem *>();
        QVERIFY(screen);
        QCOMPARE(screen->objectName(), u"rssFeedScreen"_s);
    }
    RssFeedController *controller() const
    {
        return screen->property("controller").value<RssFeedController *>();
    }
    bool settled() const
    {
        const auto state = controller()->fetchState();
        return state == RssFeedController::Finished || state == RssFeedController::Failed;
    }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // Mouse events go to the window, not to the item, so the item's centre is first converted
        // to scene coordinates.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    static QByteArray png(const QColor &colour)
    {
        return TestImage::png(QSize(8, 8), colour, QImage::Format_RGB32);
    }

    // A fixture whose pictures live on the local server, so the screen never
    // reaches out: only ramadan.jpg is there, the others are missing.
    QByteArray localBody(const QString &fixture) const
    {
        QByteArray body = FeedFixtures::read(fixture);
        // Holds the server's actual address, so the server must be started before a body is made.
        const QByteArray uploads = server.url(u"/uploads/"_s).toString().toUtf8();
        body.replace("https://ketab.example.ir/uploads/", uploads);
        body.replace("https://notes.example.org/uploads/", uploads);
        return body;
    }
    void serveLocal(const QString &route, const QString &fixture)
    {
        server.routeText(route, localBody(fixture), "application/rss+xml");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        serveLocal(u"/fa/feed"_s, u"persian.xml"_s);
        // Just the route ends in .jpg; the body is a real PNG and is served as one.
        server.routeText(u"/uploads/ramadan.jpg"_s, png(Qt::darkGreen), "image/png");
        serveLocal(u"/en/feed/"_s, u"blog.xml"_s);
        FeedFixtures::serve(server, u"/atom/feed"_s, u"atom.xml"_s, "application/atom+xml");
        FeedFixtures::serve(server, u"/empty/feed"_s, u"empty.xml"_s, "application/rss+xml");
        // The order matters: tappingCards() expects the web link first, then the item without a
        // link, then the script.
        server.routeText(u"/links/feed"_s,
            "<rss><channel>"
            "<item><title>web</title><link>https://ketab.example.ir/posts/1/</link></item>"
            "<item><title>none</title></item>"
            "<item><title>script</title><link>javascript:alert(1)</link></item>"
            "</channel></rss>",
            "text/xml");
        QDesktopServices::setUrlHandler(u"https"_s, &links, "open");

        AppStartup::prepare();
        // Set before the window is made, as tappingCards() compares an English message.
        LocaleProvider::instance()->setLocale(u"en"_s);
        engine = new QQmlApplicationEngine(this);
        window = RootWindow::open(*engine, {420, 900});
        QVERIFY(window);
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"https"_s); }

    void persianFeedReadsEndToEnd()
    {
        open(server.url(u"/fa/feed"_s).toString());
        QTRY_VERIFY(settled());
        QTRY_VERIFY(shown(one(u"rssFeedList"_s)));
        QVERIFY(!shown(one(u"rssEmptyState"_s)));
        QVERIFY(!shown(one(u"rssErrorState"_s)));
        QVERIFY(!shown(one(u"rssLoadingIndicator"_s)));

        QCOMPARE(texts(u"rssItemTitle"_s),
            (QStringList{u"آداب دعا در ماه رمضان"_s, u"شرح دعای کمیل – بخش نخست"_s,
                u"معرفی کتاب: نهج‌البلاغه"_s}));
        QCOMPARE(texts(u"rssItemSummary"_s).first(),
            u"دعا گفت‌وگوی بنده با پروردگار است؛ در این نوشتار هفت ادب آن را مرور می‌کنیم."_s);
        // The undated third card still has a date item in the list, so only the first two texts
        // are compared.
        QCOMPARE(texts(u"rssItemDate"_s).mid(0, 2),
            (QStringList{u"Tue, 12 Mar 2024 09:30:00 +0330"_s, u"2024/03/05"_s}));
        // The third item has no date: its row is hidden.
        QVERIFY(!all(u"rssItemDate"_s).at(2)->isVisible());

        // Pictures: loaded, missing on the server, none at all.
        const QList<QQuickItem *> pictures = all(u"rssItemPicture"_s);
        QCOMPARE(pictures.size(), 3);
        // Reads the property anew on each call, so the QTRY checks can poll it.
        const auto failed = [&](int i) { return pictures.at(i)->property("failed").toBool(); };
        QTRY_VERIFY(!failed(0)
            && pictures.at(0)->property("image").value<QQuickItem *>()->property("status").toInt() == 1);
        QTRY_VERIFY(failed(1));
        // No waiting here: an item without a picture address has nothing to fetch, while the
        // missing file above must first get its answer from the server.
        QVERIFY(failed(2));
        const QList<QQuickItem *> fallbacks = all(u"rssItemFallbackIcon"_s);
        QTRY_VERIFY(
            !fallbacks.at(0)->isVisible() && fallbacks.at(1)->isVisible() && fallbacks.at(2)->isVisible());
    }

    void whileLoadingTheButtonsWait()
    {
        TestHttpServer::Response slow;
        slow.body = localBody(u"blog.xml"_s);
        slow.headers = {{"Content-Type", "application/rss+xml"}};
        slow.chunkSize = 1024;
        // The pause between chunks keeps the fetch running while the checks right after open()
        // look at the loading state.
        slow.delayPerChunkMs = 150;
        server.route(u"/slow/feed"_s, slow);

        open(server.url(u"/slow/feed"_s).toString());
        QVERIFY(shown(one(u"rssLoadingIndicator"_s)));
        QVERIFY(shown(one(u"rssContentProgress"_s)));
        QVERIFY(!one(u"rssSearchButton"_s)->isEnabled());
        QVERIFY(!one(u"rssRefreshButton"_s)->isEnabled());
        QTRY_VERIFY(settled());
        QTRY_VERIFY(one(u"rssSearchButton"_s)->isEnabled());
        QVERIFY(one(u"rssRefreshButton"_s)->isEnabled());
        QVERIFY(!shown(one(u"rssLoadingIndicator"_s)));
        QVERIFY(!shown(one(u"rssContentProgress"_s)));
        QCOMPARE(controller()->items()->count(), 3);
    }

    void returnAndSearchButtonLoadAnEditedAddress()
    {
        open(server.url(u"/fa/feed"_s).toString());
        QTRY_VERIFY(settled());
        QQuickItem *field = one(u"rssAddressField"_s);
        QVERIFY(field);
        const QString edited = server.url(u"/en/feed/"_s).toString();

        // Key events go to the item with focus; the old address is then selected and deleted so
        // that typing replaces it.
        field->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar c : edited)
            QTest::keyClick(window, c.toLatin1());
        QCOMPARE(field->property("text").toString(), edited);
        // Return in the field loads it, as the button does.
        QTest::keyClick(window, Qt::Key_Return);
        // An exact count works because no other test here fetches this route. Waiting for the
        // request first makes settled() speak of this fetch, not of the one from open().
        QTRY_COMPARE(server.requestCount(u"/en/feed/"_s), 1);
        QTRY_VERIFY(settled());
        // value(0) gives an empty string while no card exists yet, so the check can keep polling;
        // first() would need a filled list.
        QTRY_COMPARE(texts(u"rssItemTitle"_s).value(0), u"The Etiquette of Supplication"_s);

        click(one(u"rssSearchButton"_s));
        QTRY_COMPARE(server.requestCount(u"/en/feed/"_s), 2);
        QTRY_VERIFY(settled());
        QTRY_COMPARE(texts(u"rssItemTitle"_s).value(0), u"The Etiquette of Supplication"_s);
        QCOMPARE(field->property("text").toString(), edited);
        QCOMPARE(controller()->address(), edited);
    }

    void emptyFeedShowsNoContent()
    {
        open(server.url(u"/empty/feed"_s).toString());
        QTRY_VERIFY(shown(one(u"rssEmptyState"_s)));
        QVERIFY(!shown(one(u"rssFeedList"_s)));
        QVERIFY(!shown(one(u"rssErrorState"_s)));
    }

    void errorViewAndRetry()
    {
        server.routeStatus(u"/later/feed"_s, 500);
        open(server.url(u"/later/feed"_s).toString());
        QTRY_VERIFY(shown(one(u"rssErrorState"_s)));
        // The whole text is compared, so the screen must show the controller's message without
        // adding to it.
        QCOMPARE(one(u"rssErrorText"_s)->property("text").toString(),
            u"Exception: Connection error: Exception: Error receiving feed: 500"_s);
        QVERIFY(!shown(one(u"rssFeedList"_s)));

        // The server recovers; "Retry" fetches the same address again.
        serveLocal(u"/later/feed"_s, u"persian.xml"_s);
        click(one(u"rssRetryButton"_s));
        QTRY_VERIFY(shown(one(u"rssFeedList"_s)));
        QVERIFY(!shown(one(u"rssErrorState"_s)));
        // One failed request and one retry. Replacing the route for the same path does not reset
        // its count.
        QCOMPARE(server.requestCount(u"/later/feed"_s), 2);
    }

    void refreshButtonFetchesAgain()
    {
        open(server.url(u"/empty/feed"_s).toString());
        QTRY_VERIFY(settled());
        // emptyFeedShowsNoContent() has used this route already, so only the difference counts.
        const int before = server.requestCount(u"/empty/feed"_s);
        click(one(u"rssRefreshButton"_s));
        QTRY_COMPARE(server.requestCount(u"/empty/feed"_s), before + 1);
        QTRY_VERIFY(shown(one(u"rssEmptyState"_s)));
    }

    void tappingCards()
    {
        links.opened.clear();
        open(server.url(u"/links/feed"_s).toString());
        QTRY_VERIFY(shown(one(u"rssFeedList"_s)));
        // Looked up from the window, not with one(), which searches below the feed screen only.
        QQuickItem *bar = window->findChild<QQuickItem *>(u"snackBar"_s);
        QVERIFY(bar);
        const QList<QQuickItem *> cards = all(u"rssItemTap"_s);
        QCOMPARE(cards.size(), 3);

        click(cards.at(0));
        QCOMPARE(links.opened, QList<QUrl>{QUrl(u"https://ketab.example.ir/posts/1/"_s)});
        QVERIFY(!bar->isVisible());

        for (int i : {1, 2}) {
            click(cards.at(i));
            QTRY_VERIFY(bar->isVisible());
            QCOMPARE(window->findChild<QQuickItem *>(u"snackBarText"_s)->property("text").toString(),
                u"The link cannot be opened."_s);
            // The bar must be gone before the next click, or the one left from the second card
            // would pass for the third card's.
            QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 4000);
        }
        QCOMPARE(links.opened.size(), 1);
    }

    void backReturnsToTheScreenBelow()
    {
        open(server.url(u"/atom/feed"_s).toString());
        // The home page and the feed screen; open() unwinds the stack first, so earlier tests add
        // nothing to the depth.
        QCOMPARE(evaluate(u"app.stack.depth"_s).toInt(), 2);
        QQuickItem *back = one(u"rssBackButton"_s);
        QVERIFY(shown(back));
        click(back);
        QTRY_COMPARE(evaluate(u"app.stack.depth"_s).toInt(), 1);
    }
};

QTEST_MAIN(TestRssFeedScreen)
#include "tst_rss_feed_screen.moc"
