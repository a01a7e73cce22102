/*
 * Checks which image address AppUtils::findFirstUrlFromHtml takes from a piece of HTML. Each data
 * row pairs the markup with the expected address, and the test function compares first whether one
 * was found and then its text.
 */
#include "helper/app_utils.h"

#include <QtTest>

// The first picture of a category's description stands in for its own.
class TestAppUtils : public QObject
{
    Q_OBJECT
private slots:
    void findFirstUrlFromHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QVariant>("expected"); // invalid: nothing

        QTest::newRow("empty") << QString() << QVariant();
        QTest::newRow("plain text") << QStringLiteral("no markup at all") << QVariant();
        QTest::newRow("no img") << QStringLiteral("<p>text <b>bold</b></p>") << QVariant();
        QTest::newRow("img without src") << QStringLiteral("<p><img alt='x'></p>") << QVariant();
        // The address ends like a picture's, but only an img element counts.
        QTest::newRow("anchor with href")
            << QStringLiteral("<a href='/uploads/images/a.png' />") << QVariant();
        QTest::newRow("one image") << QStringLiteral("<p><img src=\"/u/a.png\"></p>")
                                   << QVariant(QStringLiteral("/u/a.png"));
        // A search level by level would return 2.png here, since that image sits at the top.
        QTest::newRow("first of two, nested first")
            << QStringLiteral("<div><p><span><img src='1.png'></span></p></div><img src='2.png'>")
            << QVariant(QStringLiteral("1.png"));
        QTest::newRow("document order, not depth")
            << QStringLiteral("<img src='top.png'><div><img src='deep.png'></div>")
            << QVariant(QStringLiteral("top.png"));
        QTest::newRow("unclosed tags, upper case")
            << QStringLiteral("<P>text<DIV><IMG SRC='x.jpg' ALT=y>more") << QVariant(QStringLiteral("x.jpg"));
        // A QVariant made from a string is valid whatever the string holds, so the search has to
        // stop at the first src and not go on to b.png.
        QTest::newRow("empty src is a src")
            << QStringLiteral("<img src=''><img src='b.png'>") << QVariant(QStringLiteral(""));
        QTest::newRow("entities decoded")
            << QStringLiteral("<img src='/a.png?x=1&amp;y=2'>") << QVariant(QStringLiteral("/a.png?x=1&y=2"));
        QTest::newRow("non-latin") << QStringLiteral("<p>متن <img src='/تصویر.png'></p>")
                                   << QVariant(QStringLiteral("/تصویر.png"));
    }
    void findFirstUrlFromHtml()
    {
        QFETCH(QString, html);
        QFETCH(QVariant, expected);
        const std::optional<QString> url = AppUtils::findFirstUrlFromHtml(html);
        // Compared apart from the text because toString() of an invalid QVariant is also empty and
        // would hide the difference.
        QCOMPARE(url.has_value(), expected.isValid());
        if (url)
            QCOMPARE(*url, expected.toString());
    }
};

QTEST_GUILESS_MAIN(TestAppUtils)
#include "tst_app_utils.moc"
