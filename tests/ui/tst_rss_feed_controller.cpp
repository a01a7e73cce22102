/*
 * Drives RssFeedController with no screen, against a local HTTP server whose routes are set up
 * once for the whole run. Fetches are asynchronous: a test starts one, spins the event loop until
 * settled() holds, then checks the state, the error text and the model rows. The two static text
 * helpers are checked from data tables without a fetch. For link opening, the desktop handlers of
 * http, https and mailto point at one shared catcher, which is emptied before each test function
 * and data row.
 */
#include "feed_fixtures.h"
#include "rss_feed_controller.h"
#include "test_env.h"
#include "test_http_server.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Receives the addresses the controller hands to the system.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot with this name: the URL handlers find it through the meta-object by the
    // string "open".
    void open(const QUrl &url) { opened << url; }
};

// The feed screen's state: what it fetches, what it shows, what it opens.
class TestRssFeedController : public QObject
{
    Q_OBJECT
    TestHttpServer server;
    UrlCatcher catcher;

    QString url(const QString &path) const { return server.url(path).toString(); }

    // True for both ends of a fetch, so a failed one stops the wait at once and the state check
    // after it reports the failure instead of a timeout.
    static bool settled(const RssFeedController &c)
    {
        return c.fetchState() == RssFeedController::Finished || c.fetchState() == RssFeedController::Failed;
    }

    // Reads a row as a view would, through the model's index and data(), so the mapping from role
    // to value is tested too.
    static QVariant role(RssFeedController &c, int row, RssItemsModel::Role r)
    {
        return c.items()->data(c.items()->index(row), r);
    }

private slots:
    void initTestCase()
    {
        // If the server does not start, the setup ends here and Qt Test runs none of the test
        // functions.
        QVERIFY(server.start());
        FeedFixtures::serve(server, u"/fa/feed"_s, u"persian.xml"_s);
        FeedFixtures::serve(server, u"/en/feed/"_s, u"blog.xml"_s);
        FeedFixtures::serve(server, u"/atom/feed"_s, u"atom.xml"_s, "application/atom+xml");
        FeedFixtures::serve(server, u"/empty/feed"_s, u"empty.xml"_s, "application/rss+xml");
        server.routeStatus(u"/missing/feed"_s, 404);
        server.routeText(
            u"/malformed/feed"_s, "<rss><channel><item><title>x</item></channel></rss>", "text/xml");
        // Handlers are process-wide and keyed by scheme. The file and javascript schemes have none
        // here, so links() also checks the return value and the signal, not just the catcher.
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    void init() { catcher.opened.clear(); }

    // A text that is read as an ISO date is shown as year/month/day, taken in UTC when it carries
    // an offset; other text comes back unchanged.
    void formatDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("RSS form unchanged")
            << u"Tue, 05 Mar 2024 10:00:00 +0000"_s << u"Tue, 05 Mar 2024 10:00:00 +0000"_s;
        QTest::newRow("UTC") << u"2024-03-05T10:00:00Z"_s << u"2024/03/05"_s;
        // 01:30 at +03:30 is 22:00 UTC on the day before, 4 March.
        QTest::newRow("offset moves the day back in UTC")
            << u"2024-03-05T01:30:00+03:30"_s << u"2024/03/04"_s;
        // 22:00 at -05:00 is 03:00 UTC on the next day, 6 March.
        QTest::newRow("negative offset moves it on") << u"2024-03-05T22:00:00-05:00"_s << u"2024/03/06"_s;
        QTest::newRow("date only") << u"2024-03-05"_s << u"2024/03/05"_s;
        QTest::newRow("local time keeps its day") << u"2024-12-31 23:59:59"_s << u"2024/12/31"_s;
        QTest::newRow("basic form") << u"20240305T100000Z"_s << u"2024/03/05"_s;
        // 30 February must not roll over into March; the text is returned as it came.
        QTest::newRow("no real date") << u"2024-02-30"_s << u"2024-02-30"_s;
        QTest::newRow("Persian digits") << u"۱۴۰۳-۰۱-۰۱"_s << u"۱۴۰۳-۰۱-۰۱"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void formatDate()
    {
        QFETCH(QString, text);
        // QTEST fetches the expected value from the named column itself, so just the input needs
        // QFETCH.
        QTEST(RssFeedController::_formatDate(text), "shown");
    }

    // Tags are dropped, each run of white space becomes one space and the ends are trimmed; the
    // rows below mark the limits of that.
    void cleanHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("spaced, tagged, broken") << u"  Seven <b>courtesies</b> of\nasking,\n\ndrawn here.  "_s
                                                << u"Seven courtesies of asking, drawn here."_s;
        // Once the tag and the line break are gone nothing is left. A null and an empty QString
        // compare equal, so either result passes.
        QTest::newRow("markup only") << u"<p><img src=\"https://a.example/x.jpg\" /></p>\n"_s << QString();
        QTest::newRow("entities stay") << u"Q&amp;A&nbsp;today"_s << u"Q&amp;A&nbsp;today"_s;
        // "<b" has no closing bracket, so it counts as text and must not swallow the rest.
        QTest::newRow("unclosed tag stays") << u"<p>text <b"_s << u"text <b"_s;
        QTest::newRow("no-break spaces and tabs") << u"a\u00a0\u00a0b\t\tc"_s << u"a b c"_s;
        // The double space shrinks to one, but the zero-width non-joiner inside the second word is
        // part of its spelling and has to survive.
        QTest::newRow("Persian keeps its joiners")
            << u"<p>دعا  گفت‌وگوی <strong>بنده</strong></p>"_s
            << u"دعا گفت‌وگوی بنده"_s;
    }
    void cleanHtml()
    {
        QFETCH(QString, text);
        QTEST(RssFeedController::_cleanHtml(text), "plain");
    }

    void loadsAFeed()
    {
        RssFeedController c;
        // Attached before start(), because loading is switched on inside that call; the two
        // signals counted below are on and off.
        QSignalSpy loading(&c, &RssFeedController::loadingChanged);
        c.start(url(u"/fa/feed"_s));
        QCOMPARE(c.address(), url(u"/fa/feed"_s));
        QVERIFY(c.loading());
        QCOMPARE(c.fetchState(), RssFeedController::Running);
        QTRY_VERIFY(settled(c));
        QCOMPARE(c.fetchState(), RssFeedController::Finished);
        QVERIFY(!c.loading());
        QCOMPARE(loading.count(), 2);

        QCOMPARE(c.items()->count(), 3);
        QCOMPARE(role(c, 0, RssItemsModel::TitleRole).toString(), u"آداب دعا در ماه رمضان"_s);
        QCOMPARE(role(c, 0, RssItemsModel::SummaryRole).toString(),
            u"دعا گفت‌وگوی بنده با پروردگار است؛ در این نوشتار هفت ادب آن را مرور می‌کنیم."_s);
        QCOMPARE(role(c, 0, RssItemsModel::DateTextRole).toString(), u"Tue, 12 Mar 2024 09:30:00 +0330"_s);
        QCOMPARE(role(c, 0, RssItemsModel::ImageUrlRole).toString(),
            u"https://ketab.example.ir/uploads/ramadan.jpg"_s);
        QCOMPARE(role(c, 1, RssItemsModel::DateTextRole).toString(), u"2024/03/05"_s);
        // The third item lacks both date and picture; it still gets a row, with its link intact.
        QCOMPARE(role(c, 2, RssItemsModel::HasDateRole).toBool(), false);
        QCOMPARE(role(c, 2, RssItemsModel::ImageUrlRole).toString(), QString());
        QCOMPARE(role(c, 2, RssItemsModel::LinkRole).toString(), u"https://ketab.example.ir/books/nahj/"_s);
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error"); // the start of the error text
        QTest::newRow("no items") << u"/empty/feed"_s << int(RssFeedController::Finished) << 0 << QString();
        QTest::newRow("404") << u"/missing/feed"_s << int(RssFeedController::Failed) << 0
                             << u"Exception: Connection error: Exception: Error receiving feed: 404"_s;
        QTest::newRow("malformed") << u"/malformed/feed"_s << int(RssFeedController::Failed) << 0
                                   << u"Exception: Connection error: XML error at line 1"_s;
        // An empty path makes outcomes() use the file address of a fixture instead of a server
        // route.
        QTest::newRow("a local file, not allowed")
            << QString() << int(RssFeedController::Failed) << 0
            << u"Exception: Connection error: Unsupported scheme 'file'"_s;
    }
    void outcomes()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        RssFeedController c;
        c.start(path.isEmpty() ? QUrl::fromLocalFile(FeedFixtures::path(u"persian.xml"_s)).toString()
                               : url(path));
        QTRY_VERIFY(settled(c));
        QTEST(int(c.fetchState()), "state");
        QTEST(c.items()->count(), "count");
        // Every text starts with an empty string, so for the row without an error this check
        // proves nothing; the next one demands that the text is really empty.
        QVERIFY2(c.errorText().startsWith(error), qPrintable(c.errorText()));
        QCOMPARE(c.errorText().isEmpty(), error.isEmpty());
        QVERIFY(!c.loading());
    }

    void localFileWhenTheProgramAllowsIt()
    {
        RssFeedController c;
        c.setAllowLocalFile(true);
        // The same address that outcomes() sees refused, so the flag set before start() is what
        // makes the difference.
        c.start(QUrl::fromLocalFile(FeedFixtures::path(u"persian.xml"_s)).toString());
        QTRY_VERIFY(settled(c));
        QCOMPARE(c.fetchState(), RssFeedController::Finished);
        QCOMPARE(c.items()->count(), 3);
    }

    void anEditedAddressLoadsTheNewFeed()
    {
        RssFeedController c;
        c.start(url(u"/fa/feed"_s));
        QTRY_VERIFY(settled(c));
        // Other tests may have used this route, so the count is compared with its value here, not
        // with a fixed number.
        const int before = server.requestCount(u"/en/feed/"_s);

        c.setAddress(url(u"/en/feed/"_s)); // typed into the field
        c._refreshFeed();
        QVERIFY(c.loading());
        QCOMPARE(c.items()->count(), 0); // the previous outcome is dropped
        QTRY_VERIFY(settled(c));
        QCOMPARE(server.requestCount(u"/en/feed/"_s), before + 1);
        QCOMPARE(c.address(), url(u"/en/feed/"_s));
        QCOMPARE(c.items()->count(), 3);
        QCOMPARE(role(c, 0, RssItemsModel::TitleRole).toString(), u"The Etiquette of Supplication"_s);
    }

    void theAddressIsFetchedAsTyped()
    {
        RssFeedController c;
        c.start(u" "_s + url(u"/fa/feed"_s)); // not trimmed: not an address
        QTRY_VERIFY(settled(c));
        QCOMPARE(c.fetchState(), RssFeedController::Failed);
        QCOMPARE(c.address(), u" "_s + url(u"/fa/feed"_s));
    }

    void aLateOutcomeOfAnEarlierFetchIsDropped()
    {
        TestHttpServer::Response slow;
        slow.body = FeedFixtures::read(u"blog.xml"_s);
        slow.headers = {{"Content-Type", "application/rss+xml"}};
        slow.chunkSize = 512;
        // 800 ms of waiting at 60 ms a chunk covers about 13 chunks of 512 bytes, some 6.5 kB; a
        // larger fixture needs a longer wait below.
        slow.delayPerChunkMs = 60;
        server.route(u"/slow/feed"_s, slow);

        RssFeedController c;
        c.start(url(u"/slow/feed"_s));
        c.setAddress(url(u"/empty/feed"_s));
        // Starts the second fetch while the first is still receiving. The slow feed has three
        // items and this one none, so the row count tells whose outcome is shown.
        c._loadRssFeed();
        QTRY_VERIFY(settled(c));
        QCOMPARE(c.items()->count(), 0); // the empty feed's outcome
        // The slow feed ends later and must not replace it.
        QTest::qWait(800);
        QCOMPARE(c.fetchState(), RssFeedController::Finished);
        QCOMPARE(c.items()->count(), 0);
        QVERIFY(!c.loading());
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web address") << u"https://ketab.example.ir/posts/komeil-1/"_s << true;
        QTest::newRow("plain http") << u"http://ketab.example.ir/a"_s << true;
        QTest::newRow("mail") << u"mailto:editor@ketab.example.ir"_s << true;
        QTest::newRow("no link") << QString() << false;
        QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("relative") << u"/posts/komeil-1/"_s << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        RssFeedController c;
        QSignalSpy refused(&c, &RssFeedController::linkCannotBeOpened);
        QCOMPARE(c._launchUrl(link), opened);
        QCOMPARE(refused.count(), opened ? 0 : 1);
        // Compares the whole list, which works because init() empties it before each row. A
        // refused link must leave it empty.
        QCOMPARE(catcher.opened, opened ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    }
};

QTEST_MAIN(TestRssFeedController)
#include "tst_rss_feed_controller.moc"
