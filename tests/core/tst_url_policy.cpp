/*
 * Checks two yes-or-no rules of UrlPolicy against tables of addresses. The data slots fill the
 * rows, and the slots of the same base name run once per row and compare the answer with the row's
 * last column. Links are judged as a parsed QUrl, feed addresses as plain text, so for feeds both
 * letter case and whatever follows the path count.
 */
#include "helper/url_policy.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Which links may leave the program, and which open the feed screen.
class TestUrlPolicy : public QObject
{
    Q_OBJECT
private slots:
    void safeToOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https") << u"https://example.org/a?b=c#d"_s << true;
        QTest::newRow("http, capital scheme") << u"HTTP://example.org/"_s << true;
        QTest::newRow("mailto") << u"mailto:info@example.org"_s << true;
        // Three slashes leave the host empty and make /etc/passwd the path, so an http scheme by
        // itself must not be enough.
        QTest::newRow("http without host") << u"http:///etc/passwd"_s << false;
        QTest::newRow("empty mailto") << u"mailto:"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("custom scheme") << u"ms-settings:privacy"_s << false;
        QTest::newRow("relative") << u"/posts/12"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("ftp") << u"ftp://example.org/a"_s << false;
    }
    void safeToOpen()
    {
        QFETCH(QString, url);
        QTEST(UrlPolicy::isSafeToOpen(QUrl(url)), "safe");
    }

    void feedAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("feed");
        QTest::newRow("/feed") << u"https://example.org/feed"_s << true;
        QTest::newRow("/feed/") << u"https://example.org/category/news/feed/"_s << true;
        // This text ends in x=1, not in /feed or /feed/, the two endings the accepted rows have.
        QTest::newRow("query after") << u"https://example.org/feed?x=1"_s << false;
        QTest::newRow("feeds") << u"https://example.org/feeds"_s << false;
        QTest::newRow("no slash") << u"https://example.org/newsfeed"_s << false;
        QTest::newRow("capitals") << u"https://example.org/FEED"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void feedAddress()
    {
        QFETCH(QString, address);
        QTEST(UrlPolicy::isFeedAddress(address), "feed");
    }
};

QTEST_GUILESS_MAIN(TestUrlPolicy)
#include "tst_url_policy.moc"
