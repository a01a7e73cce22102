/*
 * Feeds hand-built maps of child elements to RssItem::fromXml and RssItem::_extractImageUrl and
 * checks the fields and picture address that come back. Qt Test runs each _data slot first and
 * then calls the slot it is named after once per row. An expected value that should be absent
 * travels as an invalid QVariant, so it stays distinct from an empty string. The picture test asks
 * the extractor directly and then requires fromXml to agree with it.
 */
#include "models/rss_item.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// How one item's fields and picture come out of the map of its children.
class TestRssItem : public QObject
{
    Q_OBJECT

    static QVariantMap enclosure(const QVariant &url, const QVariant &type)
    {
        QVariantMap m;
        // An invalid value leaves its key out of the map, which stands for an attribute the
        // element does not carry.
        if (url.isValid())
            m.insert(QStringLiteral("@url"), url);
        if (type.isValid())
            m.insert(QStringLiteral("@type"), type);
        return m;
    }

private slots:
    void fields_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QVariant>("pubDate"); // invalid: absent

        // Only the outer white space goes: the space between the two words of the title stays, and
        // the date keeps even its outer blanks.
        QTest::newRow("all trimmed but the date")
            << QVariantMap{{u"title"_s, u"\n  آداب دعا \t"_s}, {u"description"_s, u"  <p>x</p>\n"_s},
                   {u"link"_s, u" https://a.example/p/1 "_s},
                   {u"pubDate"_s, u" Tue, 05 Mar 2024 10:00:00 +0000 "_s}}
            << QStringLiteral("آداب دعا") << u"<p>x</p>"_s << u"https://a.example/p/1"_s
            << QVariant(u" Tue, 05 Mar 2024 10:00:00 +0000 "_s);
        QTest::newRow("no title") << QVariantMap{{u"link"_s, u"https://a.example/"_s}}
                                  << QStringLiteral("بدون عنوان") << u""_s << u"https://a.example/"_s
                                  << QVariant();
        // The placeholder title is for a missing key only. A title that is present but blank is
        // trimmed to an empty string and stays empty.
        QTest::newRow("blank title") << QVariantMap{{u"title"_s, u"   \n "_s}} << u""_s << u""_s << u""_s
                                     << QVariant();
        // QVariant(QString()) is valid although its string is null, so the row expects a date that
        // is present and empty.
        QTest::newRow("empty date is present") << QVariantMap{{u"title"_s, u"t"_s}, {u"pubDate"_s, u""_s}}
                                               << u"t"_s << u""_s << u""_s << QVariant(QString());
    }
    void fields()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QVariant, pubDate);
        const RssItem item = RssItem::fromXml(map);
        QTEST(item.title, "title");
        QTEST(item.description, "description");
        QTEST(item.link, "link");
        // QCOMPARE leaves the function on failure, so the optional is dereferenced below only when
        // it holds a value.
        QCOMPARE(item.pubDate.has_value(), pubDate.isValid());
        if (pubDate.isValid())
            QCOMPARE(*item.pubDate, pubDate.toString());
    }

    void picture_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QVariant>("imageUrl"); // invalid: absent

        const QString descImg = u"<p><img class=\"x\" src=\"https://a.example/desc.jpg\"></p>"_s;
        QTest::newRow("image enclosure beats the description") << QVariantMap{
            {u"enclosure"_s, enclosure(u"https://a.example/enc.jpg"_s, u"image/jpeg"_s)},
            {u"description"_s, descImg}} << QVariant(u"https://a.example/enc.jpg"_s);
        QTest::newRow("audio enclosure: description image") << QVariantMap{
            {u"enclosure"_s, enclosure(u"https://a.example/a.mp3"_s, u"audio/mpeg"_s)},
            {u"description"_s, descImg}} << QVariant(u"https://a.example/desc.jpg"_s);
        // An image type settles the choice even without an address, so the picture in the
        // description must not be used instead.
        QTest::newRow("image enclosure without url: nothing, text not tried") << QVariantMap{
            {u"enclosure"_s, enclosure(QVariant(), u"image/png"_s)},
            {u"description"_s, descImg}} << QVariant();
        QTest::newRow("enclosure without type: text rules") << QVariantMap{
            {u"enclosure"_s, enclosure(u"https://a.example/x"_s, QVariant())},
            {u"description"_s, descImg}} << QVariant(u"https://a.example/desc.jpg"_s);
        QTest::newRow("type is case-sensitive")
            << QVariantMap{{u"enclosure"_s, enclosure(u"https://a.example/e.jpg"_s, u"Image/JPEG"_s)}}
            << QVariant();
        QTest::newRow("content:encoded beats the description") << QVariantMap{
            {u"content:encoded"_s, u"<img src=\"https://a.example/content.png\"/>"_s},
            {u"description"_s, descImg}} << QVariant(u"https://a.example/content.png"_s);
        // The mere presence of content:encoded shuts out the description, whether or not it holds
        // a picture.
        QTest::newRow("content:encoded without image: nothing")
            << QVariantMap{{u"content:encoded"_s, u"<p>text</p>"_s}, {u"description"_s, descImg}}
            << QVariant();
        QTest::newRow("first image of several") << QVariantMap{{u"description"_s,
            u"<img src=\"https://a.example/1.jpg\"><img src=\"https://a.example/2.jpg\">"_s}}
                                                << QVariant(u"https://a.example/1.jpg"_s);
        QTest::newRow("tag and attribute in capitals")
            << QVariantMap{{u"description"_s, u"<IMG ALT=\"\" SRC=\"https://a.example/C.JPG\">"_s}}
            << QVariant(u"https://a.example/C.JPG"_s);
        QTest::newRow("single-quoted src is not found")
            << QVariantMap{{u"description"_s, u"<img src='https://a.example/s.jpg'>"_s}} << QVariant();
        QTest::newRow("no text at all") << QVariantMap{{u"title"_s, u"t"_s}} << QVariant();
    }
    void picture()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QVariant, imageUrl);
        const std::optional<QString> found = RssItem::_extractImageUrl(map);
        QCOMPARE(found.has_value(), imageUrl.isValid());
        if (imageUrl.isValid())
            QCOMPARE(*found, imageUrl.toString());
        // Comparing the optionals whole covers the rows without a picture too.
        QCOMPARE(RssItem::fromXml(map).imageUrl, found);
    }
};

QTEST_GUILESS_MAIN(TestRssItem)
#include "tst_rss_item.moc"
