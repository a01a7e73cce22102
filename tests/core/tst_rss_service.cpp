/*
 * Serves feeds from a local HTTP server and checks what RssService makes of them: the items, or
 * the text of the failure. Tests of the whole path go through fetch(), which waits for the future
 * and folds result, error and timeout into one Outcome. Tests of the XML reading alone go through
 * parse() or parseBody() and need no network. The server is shared by all tests and started once
 * in initTestCase(), so each test adds its routes under paths of its own before it fetches.
 */
#include "feed_fixtures.h"
#include "future_result.h"
#include "future_wait.h"
#include "services/rss_service.h"
#include "test_http_server.h"

#include <QStringEncoder>
#include <QTcpServer>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

// Fetching and reading feeds served on 127.0.0.1, as real sites write them.
class TestRssService : public QObject
{
    Q_OBJECT
    TestHttpServer server;

    // What a fetch ended in. When failure is set, items stays empty; an empty list without a
    // failure means a feed that was read and had no items.
    struct Outcome
    {
        QList<RssItem> items;
        std::optional<QString> failure;
    };

    static Outcome fetch(const QString &address, const RssService::Options &options = {})
    {
        const QFuture<QList<RssItem>> future = RssService::fetchRssFeed(address, options);
        // A timeout becomes an ordinary failure text, so the calling test reports it instead of
        // asking an unfinished future for its result, which would block.
        if (!waitForFuture(future))
            return {{}, u"timed out"_s};
        Outcome o;
        o.failure = FutureResult::failure(future);
        // QFuture::result() rethrows an exception stored in the future, so it is asked only once
        // failure() has found none.
        if (!o.failure)
            o.items = future.result();
        return o;
    }

    // Reads bytes without a server or a Content-Type header. Malformed XML leaves here as an
    // AppError, which malformedDocumentYieldsNoPartialList() catches.
    static QList<RssItem> parse(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        return RssService::_parseRss(reader);
    }

    static QByteArray arabicWithDeclaration()
    {
        QByteArray body = FeedFixtures::read(u"arabic-windows-1256.xml"_s);
        // Only the label changes; the bytes are windows-1256 already. The fixture has to begin
        // with exactly this declaration, because replace() leaves the body as it is when nothing
        // matches.
        body.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"windows-1256\"?>");
        return body;
    }

private slots:
    // Qt Test runs this once before the other slots and their data functions, so failures_data()
    // can already build addresses from the running server.
    void initTestCase()
    {
        QVERIFY(server.start());
        FeedFixtures::serve(
            server, u"/blog/feed/"_s, u"blog.xml"_s, "application/rss+xml; charset=UTF-8");
        server.routeStatus(u"/missing/feed"_s, 404);
        server.routeStatus(u"/broken/feed"_s, 500);
    }

    void blogFeed()
    {
        const Outcome o = fetch(server.url(u"/blog/feed/"_s).toString());
        // value_or() supplies a string for the message even when there is no failure, so building
        // it never touches an empty optional.
        QVERIFY2(!o.failure, qPrintable(o.failure.value_or(QString())));
        QCOMPARE(o.items.size(), 3);

        const RssItem &first = o.items.at(0);
        QCOMPARE(first.title, u"The Etiquette of Supplication"_s);
        QCOMPARE(first.link, u"https://notes.example.org/2024/03/etiquette-of-supplication/"_s);
        QCOMPARE(first.pubDate, u"Tue, 05 Mar 2024 10:00:00 +0000"_s);
        // The image enclosure wins over the picture in the description.
        QCOMPARE(first.imageUrl, u"https://notes.example.org/uploads/2024/03/dua.jpg"_s);
        // A description in CDATA is its raw markup, trimmed.
        QVERIFY(first.description.startsWith(u"<p><img width=\"300\" height=\"200\" src="_s));
        QVERIFY(first.description.endsWith(u"manuals.</p>"_s));

        // An audio enclosure: the description's picture; entities decoded.
        const RssItem &second = o.items.at(1);
        QCOMPARE(second.imageUrl, u"https://notes.example.org/uploads/2024/02/lecture-12.png"_s);
        QVERIFY(second.description.endsWith(u"winter series &amp; its notes."_s));
        // Dates are passed on as written: this one is in ISO form with an offset, the first item's
        // in the mail style, and neither is converted.
        QCOMPARE(second.pubDate, u"2024-02-28T18:30:00+03:30"_s);

        // content:encoded wins over the description's picture.
        QCOMPARE(o.items.at(2).imageUrl,
            u"https://notes.example.org/uploads/2024/02/garden-cover.jpg"_s);
    }

    // The rows vary where the character set is named: in the header, in the XML declaration, by a
    // byte order mark, or nowhere.
    void characterSets_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("lastDescription");

        const QByteArray persian = FeedFixtures::read(u"persian.xml"_s);
        const QByteArray arabic = FeedFixtures::read(u"arabic-windows-1256.xml"_s);
        const QString arabicTitle = u"آداب طلب العلم"_s;
        const QString arabicLast = u"قراءة في سند الحديث ومتنه."_s;
        const QString persianTitle = u"آداب دعا در ماه رمضان"_s;
        const QString persianLast
            = u"<div class=\"summary\">گزیده‌ای از خطبه‌ها، نامه‌ها و حکمت‌ها.</div>"_s;

        QTest::newRow("Persian, UTF-8, no charset in the header")
            << persian << QByteArray("application/rss+xml") << persianTitle << persianLast;
        QTest::newRow("Persian, no Content-Type at all")
            << persian << QByteArray() << persianTitle << persianLast;
        // A set the program does not know is no error; the fetch goes on as if the header had
        // named none.
        QTest::newRow("Persian, unknown charset: the document decides")
            << persian << QByteArray("text/xml; charset=x-no-such-set") << persianTitle << persianLast;
        QTest::newRow("Persian, UTF-8 with a byte order mark, charset named")
            << QByteArray("\xEF\xBB\xBF") + persian << QByteArray("text/xml; charset=utf-8") << persianTitle
            << persianLast;
        // This body's XML declaration names no encoding, and XML without one is taken as UTF-8, so
        // the header alone tells how to read the bytes.
        QTest::newRow("Arabic, windows-1256 named in the header")
            << arabic << QByteArray("application/rss+xml; charset=windows-1256") << arabicTitle << arabicLast;
        // Parameter names and character set names ignore case, the value may stand in quotes, and
        // the space after the semicolon may be missing.
        QTest::newRow("Arabic, quoted alias in capitals")
            << arabic << QByteArray("text/xml;Charset=\"CP1256\"") << arabicTitle << arabicLast;
        QTest::newRow("Arabic, declared only in the document")
            << arabicWithDeclaration() << QByteArray("application/rss+xml") << arabicTitle << arabicLast;
        // The declaration still says windows-1256 after the header has been obeyed. Decoding once
        // for each of them would garble the text.
        QTest::newRow("the header wins over the declaration")
            << arabicWithDeclaration() << QByteArray("text/xml; charset=windows-1256") << arabicTitle
            << arabicLast;
    }
    void characterSets()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        TestHttpServer::Response r;
        r.body = body;
        // For the row without a Content-Type the test sets no header at all, rather than one with
        // an empty value.
        if (!contentType.isEmpty())
            r.headers = {{"Content-Type", contentType}};
        // The counter outlives the calls, so each row gets a fresh route: /charset/1/feed, then
        // /charset/2/feed and so on. No row can be answered with the body of an earlier one.
        static int served = 0;
        const QString route = u"/charset/%1/feed"_s.arg(++served);
        server.route(route, r);

        const Outcome o = fetch(server.url(route).toString());
        QVERIFY2(!o.failure, qPrintable(o.failure.value_or(QString())));
        // With two items or more, the first and the last are different ones, so the text is
        // checked near both ends of the body.
        QVERIFY(o.items.size() >= 2);
        QTEST(o.items.first().title, "firstTitle");
        QTEST(o.items.last().description, "lastDescription");
    }

    void persianFeedEndToEnd()
    {
        FeedFixtures::serve(server, u"/fa/feed"_s, u"persian.xml"_s);
        const Outcome o = fetch(server.url(u"/fa/feed"_s).toString());
        QVERIFY2(!o.failure, qPrintable(o.failure.value_or(QString())));
        QCOMPARE(o.items.size(), 3);
        QCOMPARE(o.items.at(0).imageUrl, u"https://ketab.example.ir/uploads/ramadan.jpg"_s);
        QCOMPARE(o.items.at(1).title, u"شرح دعای کمیل – بخش نخست"_s);
        QCOMPARE(o.items.at(1).pubDate, u"2024-03-05T10:00:00Z"_s);
        QCOMPARE(o.items.at(1).description, u"نگاهی به فرازهای آغازین دعای کمیل و معنای «رحمت» در آن."_s);
        QCOMPARE(o.items.at(1).imageUrl, u"https://ketab.example.ir/uploads/komeil.png"_s);
        QCOMPARE(o.items.at(2).title, u"معرفی کتاب: نهج‌البلاغه"_s);
        // A missing date or picture has to come out as an empty optional, not as an empty string.
        QVERIFY(!o.items.at(2).pubDate);
        QVERIFY(!o.items.at(2).imageUrl);
    }

    // An Atom feed reads like an RSS one: entries into the same fields.
    void atomFeedReadsLikeRss()
    {
        FeedFixtures::serve(server, u"/atom/feed"_s, u"atom.xml"_s, "application/atom+xml");
        const Outcome o = fetch(server.url(u"/atom/feed"_s).toString());
        QVERIFY2(!o.failure, qPrintable(o.failure.value_or(QString())));
        QCOMPARE(o.items.size(), 3);

        QCOMPARE(o.items.at(0).title, u"An entry, not an item"_s);
        QCOMPARE(o.items.at(0).link, u"https://atom.example.com/2024/03/05/entry"_s);
        QCOMPARE(o.items.at(0).description, u"Atom feeds name their entries differently."_s);
        QCOMPARE(o.items.at(0).pubDate, u"2024-03-05T10:00:00Z"_s);
        QVERIFY(!o.items.at(0).imageUrl);

        // The first alternate link (not "self", not the enclosure); the
        // content stands in for a missing summary and gives the picture.
        QCOMPARE(o.items.at(1).link, u"https://atom.example.com/2024/03/06/second"_s);
        QCOMPARE(o.items.at(1).description, u"<p>The whole text <img src=\"https://atom.example.com/p.png\"></p>"_s);
        QCOMPARE(o.items.at(1).pubDate, u"2024-03-06T08:00:00+03:30"_s);
        QCOMPARE(o.items.at(1).imageUrl, u"https://atom.example.com/p.png"_s);

        // The summary before the content, the update before the publication,
        // a picture enclosure before the text's pictures; no title reads as
        // an untitled item does in RSS.
        QCOMPARE(o.items.at(2).description, u"Short."_s);
        QCOMPARE(o.items.at(2).pubDate, u"2024-03-07T00:00:00Z"_s);
        QCOMPARE(o.items.at(2).imageUrl, u"https://atom.example.com/cover.jpg"_s);
        // Compared with what an empty map gives, so the check follows the placeholder title if its
        // wording changes.
        QCOMPARE(o.items.at(2).title, RssItem::fromXml({}).title);
    }

    // Only an Atom document's entries are items: an <entry> inside an RSS
    // feed is just an unknown element.
    void entryOutsideAtomIsNotAnItem()
    {
        // Both elements have the same shape and differ in name only, so the title x would show up
        // if entries were accepted outside Atom.
        const QList<RssItem> items = RssService::parseBody(
            "<rss><channel><entry><title>x</title></entry><item><title>y</title></item></channel></rss>", {});
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().title, u"y"_s);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("exact"); // false: the message starts with it

        QTest::newRow("404") << server.url(u"/missing/feed"_s).toString()
                             << u"Connection error: Exception: Error receiving feed: 404"_s << true;
        QTest::newRow("500") << server.url(u"/broken/feed"_s).toString()
                             << u"Connection error: Exception: Error receiving feed: 500"_s << true;
        // Only the beginning is compared, since the line, the column and the parser's own words
        // follow it.
        QTest::newRow("malformed XML") << server.url(u"/malformed/feed"_s).toString()
                                       << u"Connection error: XML error at line "_s << false;
        QTest::newRow("empty body") << server.url(u"/empty/feed"_s).toString()
                                    << u"Connection error: XML error at line "_s << false;
        // A known set that the bytes do not fit is an error, unlike the unknown set in
        // characterSets_data(), which is passed over. The bytes FF and FE cannot occur in UTF-8.
        QTest::newRow("bytes that are not the named set")
            << server.url(u"/bad-utf8/feed"_s).toString()
            << u"Connection error: The feed is not valid utf-8 text"_s << true;
        QTest::newRow("no scheme")
            << u"notes.example.org/feed"_s
            << u"Connection error: Unsupported scheme '' in URI notes.example.org/feed"_s << true;
        QTest::newRow("file address")
            << QUrl::fromLocalFile(FeedFixtures::path(u"persian.xml"_s)).toString()
            << u"Connection error: Unsupported scheme 'file' in URI file://"_s << false;
        // The space in the host name keeps this from being a valid address.
        QTest::newRow("unparsable") << u"http://exa mple.org/feed"_s
                                    << u"Connection error: Invalid address: "_s << false;
        QTest::newRow("empty address") << QString() << u"Connection error: "_s << false;
    }
    void failures()
    {
        FeedFixtures::serve(server, u"/malformed/feed"_s, u"blog.xml"_s);
        QByteArray cut = FeedFixtures::read(u"blog.xml"_s);
        // Misspells the closing title tag where a link from 2024/02 follows. The first item's link
        // is from 2024/03, so that item stays whole and the error comes after it, yet the result
        // must hold no items. The line break and tabs have to match the fixture exactly for the
        // replacement to happen.
        cut.replace("</title>\n\t\t<link>https://notes.example.org/2024/02/",
            "</titel>\n\t\t<link>https://notes.example.org/2024/02/");
        server.routeText(u"/malformed/feed"_s, cut, "application/rss+xml");
        server.routeText(u"/empty/feed"_s, QByteArray(), "application/rss+xml");
        server.routeText(u"/bad-utf8/feed"_s,
            "<rss><channel><item><title>\xff\xfe</title></item></channel></rss>", "text/xml; charset=utf-8");

        QFETCH(QString, address);
        QFETCH(QString, message);
        QFETCH(bool, exact);
        const Outcome o = fetch(address);
        QVERIFY(o.failure);
        if (exact)
            QCOMPARE(*o.failure, message);
        else
            QVERIFY2(o.failure->startsWith(message), qPrintable(*o.failure));
        // A failed fetch hands over no items, not even those read before the error.
        QVERIFY(o.items.isEmpty());
    }

    void unreachablePort()
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. Closing the socket again leaves a number on
        // which nothing is expected to listen, so the connection is refused at once.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        const Outcome o = fetch(u"http://127.0.0.1:%1/feed"_s.arg(port));
        QVERIFY(o.failure);
        QCOMPARE(*o.failure, u"Connection error: Connection refused"_s);
    }

    void redirectIsFollowed()
    {
        FeedFixtures::serve(server, u"/new/feed/"_s, u"persian.xml"_s);
        // The target is a path without scheme or host, which has to be resolved against the
        // address first asked for.
        server.routeRedirect(u"/old/feed/"_s, u"/new/feed/"_s, 301);
        const Outcome o = fetch(server.url(u"/old/feed/"_s).toString());
        QVERIFY2(!o.failure, qPrintable(o.failure.value_or(QString())));
        QCOMPARE(o.items.size(), 3);
    }

    void localFileOnlyWhenTheProgramAllowsIt()
    {
        const QString address = QUrl::fromLocalFile(FeedFixtures::path(u"persian.xml"_s)).toString();
        RssService::Options options;
        // Off by default: failures_data() expects this very address to be refused when the option
        // is not set.
        options.allowLocalFile = true;
        const Outcome o = fetch(address, options);
        QVERIFY2(!o.failure, qPrintable(o.failure.value_or(QString())));
        QCOMPARE(o.items.size(), 3);
        QCOMPARE(o.items.first().title, u"آداب دعا در ماه رمضان"_s);

        // Allowing local files does not soften their errors: a file that is not there gives a
        // failure with the usual beginning, not an empty list.
        const Outcome missing = fetch(address + u".gone"_s, options);
        QVERIFY(missing.failure);
        QVERIFY2(missing.failure->startsWith(u"Connection error: "_s), qPrintable(*missing.failure));
    }

    void documentReading_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("descriptions");

        // Nesting does not matter for finding items: b sits two elements deeper than a and c and
        // still comes between them.
        QTest::newRow("items at any depth, in document order")
            << QByteArray("<root><item><title>a</title></item><x><y><item><title>b</title></item></y></x>"
                          "<item><title>c</title></item></root>")
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u""_s, u""_s, u""_s};
        // Its text belongs to the innermost item only: handing every text to
        // every open item made deeply nested feeds cost quadratic memory.
        QTest::newRow("an item inside an item's child counts too")
            << QByteArray("<rss><item><title>outer</title><description>x<item><title>inner</title></item>y"
                          "</description></item></rss>")
            << QStringList{u"outer"_s, u"inner"_s} << QStringList{u"xy"_s, u""_s};
        // Each text goes to the item open at that moment. Item 1 gets a, then e once item 2 has
        // closed; item 2 gets b and d around item 3; item 3 gets c.
        QTest::newRow("items nested three deep")
            << QByteArray("<rss><item><title>1</title><description>a<item><title>2</title><description>b"
                          "<item><title>3</title><description>c</description></item>d</description></item>e"
                          "</description></item></rss>")
            << QStringList{u"1"_s, u"2"_s, u"3"_s} << QStringList{u"ae"_s, u"bd"_s, u"c"_s};
        // The title inside group is not a child of the item itself, so the item counts as
        // untitled. The description gathers its text through all levels: a, b, c and d join to
        // abcd.
        QTest::newRow("only direct children, inner text at any depth")
            << QByteArray("<rss><item><group><title>deep</title></group><description>a<b>b<i>c</i></b>d"
                          "</description></item></rss>")
            << QStringList{RssItem::kUntitled} << QStringList{u"abcd"_s};
        QTest::newRow("a later duplicate wins")
            << QByteArray("<rss><item><title>first</title><title>second</title></item></rss>")
            << QStringList{u"second"_s} << QStringList{u""_s};
        // Inside CDATA the characters &amp; are plain text and stay as they are, while the text on
        // either side is joined on without a break.
        QTest::newRow("CDATA read raw, mixed with text")
            << QByteArray(
                   "<rss><item><description>A <![CDATA[<b>bold</b> &amp;]]> B</description></item></rss>")
            << QStringList{RssItem::kUntitled} << QStringList{u"A <b>bold</b> &amp; B"_s};
        // The numbers 1587 and hexadecimal 644 are the Arabic letters seen and lam. Names such as
        // nbsp are not defined by XML itself, so they are kept as written instead of failing the
        // document.
        QTest::newRow("entities: the five and numeric decoded, others kept")
            << QByteArray("<rss><item><title>&lt;&amp;&gt;&quot;&apos;&#1587;&#x644;</title>"
                          "<description>a&nbsp;b&hellip;</description></item></rss>")
            << QStringList{u"<&>\"'سل"_s} << QStringList{u"a&nbsp;b&hellip;"_s};
        // A reader that processes namespaces rejects an undeclared prefix as an error, so this
        // document must be read without that. The prefixed title is a different name and does not
        // count as the title.
        QTest::newRow("prefixed names without a namespace declaration")
            << QByteArray("<rss><item><dc:title>no</dc:title><title>yes</title></item></rss>")
            << QStringList{u"yes"_s} << QStringList{u""_s};
        // Names are compared with case and prefix included. A well-formed document without items
        // gives an empty list, not an error.
        QTest::newRow("only elements named exactly item")
            << QByteArray("<rss><Item><title>x</title></Item><rss:item><title>y</title></rss:item></rss>")
            << QStringList{} << QStringList{};
    }
    void documentReading()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, descriptions);
        const QList<RssItem> items = parse(xml);
        QStringList gotTitles, gotDescriptions;
        for (const RssItem &i : items) {
            gotTitles << i.title;
            gotDescriptions << i.description;
        }
        // Comparing whole lists also catches a missing, extra or misplaced item.
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotDescriptions, descriptions);
    }

    void enclosureAttributes()
    {
        // The first item's enclosure has both attributes, and its inner text must not displace
        // them. The second has an image type but no url, which ends the search with no picture.
        // The third has a url but no type, so the description is searched; its img tag is written
        // with entities, which must be decoded before the search can find it.
        const QList<RssItem> items = parse(
            "<rss><item><enclosure url=\"https://a.example/1.jpg\" type=\"image/jpeg\">text</enclosure>"
            "<description>&lt;img src=\"https://a.example/d.jpg\"&gt;</description></item>"
            "<item><enclosure type=\"image/png\"/><description>&lt;img "
            "src=\"https://a.example/d.jpg\"&gt;</description></item>"
            "<item><enclosure url=\"https://a.example/a.mp3\"/><description>&lt;img "
            "src=\"https://a.example/d.jpg\"&gt;</description></item></rss>");
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).imageUrl, u"https://a.example/1.jpg"_s);
        QCOMPARE(items.at(1).imageUrl, std::nullopt);
        QCOMPARE(items.at(2).imageUrl, u"https://a.example/d.jpg"_s);
    }

    void malformedDocumentYieldsNoPartialList()
    {
        bool failed = false;
        try {
            // The first item is complete and the second leaves its title open. The whole call must
            // throw, so the caller never sees a list holding just a.
            parse("<rss><item><title>a</title></item><item><title>b</item></rss>");
        } catch (const AppError &e) {
            // Set before the message is checked, because a failing QVERIFY2 returns at once.
            // Without the flag, a parse that throws nothing would pass unnoticed.
            failed = true;
            // The document is a single line, so the line number is fixed; the column is left to
            // the parser.
            QVERIFY2(e.message().startsWith(u"XML error at line 1, column "_s), qPrintable(e.message()));
        }
        QVERIFY(failed);
    }
};

// Runs the tests under a QCoreApplication, which gives the network code an event loop without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestRssService)
#include "tst_rss_service.moc"
