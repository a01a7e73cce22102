// The catalogue records on their own: attachment addresses, types and names,
// date-time texts, the readers' checks and the map forms.
#include "config/preferences.h"
#include "helper/app_error.h"
#include "helper/iso_date_time.h"
#include "models/author.h"
#include "models/book.h"
#include "models/book_category.h"
#include "models/book_file.h"
#include "models/mafatih_content.h"
#include "models/mafatih_section.h"
#include "models/mafatih_topic.h"
#include "models/post.h"
#include "models/post_category.h"
#include "models/post_file.h"
#include "models/text_entity.h"
#include "test_env.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Gives a row that the PostFile reader accepts as it stands, so a test can spoil or remove one
// column and know that this column caused the result. The address comes in as a QVariant because
// null is one of the values under test.
Row fileRow(const QVariant &url)
{
    Row r{{QStringLiteral("Id"), qint64(1)},
          {QStringLiteral("PostId"), qint64(2)},
          {QStringLiteral("DisplayOrder"), qint64(3)},
          {QStringLiteral("Title"), QStringLiteral("T")}};
    r.insert(QStringLiteral("UrlAddress"), url);
    return r;
}

// Anchored at both ends, so nothing may follow the digits. Present-day milliseconds since 1970
// have 13 digits, while a count in seconds would have 10 and fail here.
const QRegularExpression kFallback(QStringLiteral("^file_[0-9]{13}$"));
}

class TestDatabaseRecords : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    // Qt Test runs this before each test function and again before each data row, so a setting
    // changed by one test, as in postFileMapForm, is put back for the next.
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Must be set before a record is read, since the reader builds the full address from it at
        // that moment.
        Preferences::setValue(Preferences::kFileServerKey, QStringLiteral("https://files.test"));
    }
    void cleanup() { env.reset(); }

    // A stored text with an http or https scheme is kept as it is; other non-empty text is put
    // behind the base folder without its first slash. The type follows the end of the whole
    // address, while the name follows the decoded last segment, so the two can disagree for one
    // address.
    void postFileAddresses_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name"); // empty: the time-based fallback
        const QString base = QStringLiteral("https://files.test/DataFiles/file/");
        // Null and empty both give an empty address, not the bare base folder.
        QTest::newRow("null") << QVariant() << "" << "other" << "";
        QTest::newRow("empty") << QVariant(QString()) << "" << "other" << "";
        // The scheme is recognised in capitals, yet the address keeps its letters. The extension
        // is compared without regard to case, so JPG is an image, and the name stays "A.JPG".
        QTest::newRow("capital scheme and extension")
            << QVariant(QStringLiteral("HTTP://Media.Example/Pics/A.JPG")) << "HTTP://Media.Example/Pics/A.JPG"
            << "image" << "A.JPG";
        QTest::newRow("https kept") << QVariant(QStringLiteral("https://x.org/a/b.pdf")) << "https://x.org/a/b.pdf"
                                    << "pdf" << "b.pdf";
        QTest::newRow("leading slash") << QVariant(QStringLiteral("/media/clip.MP4")) << base + u"media/clip.MP4"_s
                                       << "video" << "clip.MP4";
        QTest::newRow("relative") << QVariant(QStringLiteral("docs/a.pdf")) << base + u"docs/a.pdf"_s << "pdf"
                                  << "a.pdf";
        QTest::newRow("slashed relative") << QVariant(QStringLiteral("/docs/a.pdf")) << base + u"docs/a.pdf"_s
                                          << "pdf" << "a.pdf";
        // The base ends in a slash and one of the two stored slashes remains, so the result holds
        // "file//docs/a.ogg".
        QTest::newRow("only the first slash goes") << QVariant(QStringLiteral("//docs/a.ogg"))
                                                   << base + u"/docs/a.ogg"_s << "audio" << "a.ogg";
        // The type looks at what follows the last dot, here "pdf?x=1", which is no known
        // extension. The name is cut at the question mark and keeps "a.pdf".
        QTest::newRow("query after the name") << QVariant(QStringLiteral("https://x.org/a.pdf?x=1"))
                                              << "https://x.org/a.pdf?x=1" << "other" << "a.pdf";
        // The dot in the host name does not count: the last segment "readme" has none, so the
        // time-based name is used.
        QTest::newRow("no dot in the last segment") << QVariant(QStringLiteral("https://x.org/files/readme"))
                                                    << "https://x.org/files/readme" << "other" << "";
        QTest::newRow("folder address") << QVariant(QStringLiteral("https://x.org/files/"))
                                        << "https://x.org/files/" << "other" << "";
        // Only the name is decoded, as UTF-8; the address keeps its percent escapes so that it can
        // still be requested.
        QTest::newRow("encoded Persian name")
            << QVariant(QStringLiteral("https://x.org/%D9%81%D8%A7%DB%8C%D9%84.mp3"))
            << "https://x.org/%D9%81%D8%A7%DB%8C%D9%84.mp3" << "audio" << QStringLiteral("فایل.mp3");
        // The segment is decoded before it is cut at the question mark: "a.b%3Fc" becomes "a.b?c"
        // and then "a.b".
        QTest::newRow("encoded question mark") << QVariant(QStringLiteral("https://x.org/a.b%3Fc"))
                                               << "https://x.org/a.b%3Fc" << "other" << "a.b";
        // Decoded and cut, "ab?c.webm" leaves "ab", which has no dot, so the fallback name
        // applies. The type still sees ".webm" at the end of the address.
        QTest::newRow("encoded question mark hides the dot") << QVariant(QStringLiteral("https://x.org/ab%3Fc.webm"))
                                                             << "https://x.org/ab%3Fc.webm" << "video" << "";
        QTest::newRow("two dots") << QVariant(QStringLiteral("a/file.name.webp")) << base + u"a/file.name.webp"_s
                                  << "image" << "file.name.webp";
    }
    void postFileAddresses()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, name);
        const PostFile f = PostFile::fromJson(fileRow(stored));
        QTEST(f.UrlAddress, "address");
        QTEST(f.fileType(), "type");
        if (name.isEmpty()) {
            // Both names are taken back to back, quite possibly within one millisecond, and must
            // still differ.
            const QString first = f.fileName();
            const QString second = f.fileName();
            QVERIFY2(kFallback.match(first).hasMatch(), qPrintable(first));
            QVERIFY(kFallback.match(second).hasMatch());
            QVERIFY(first != second); // computed anew at each use
            // Skips the five characters of "file_"; the digits left must lie within 60000 ms, one
            // minute, of the present clock.
            const qint64 ms = first.mid(5).toLongLong();
            QVERIFY(qAbs(ms - QDateTime::currentMSecsSinceEpoch()) < 60000);
        } else {
            QCOMPARE(f.fileName(), name);
        }
    }

    // An absent key is not the same as a null value, which fileRow would store. For the address
    // both are accepted, whereas a row without its Id is refused in badFileRows.
    void postFileWithoutAddressKey()
    {
        Row r = fileRow(QVariant());
        r.remove(QStringLiteral("UrlAddress"));
        QCOMPARE(PostFile::fromJson(r).UrlAddress, QString());
    }

    void fileTypes_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("type");
        // Qt Test turns a streamed const char* into a QString, which is what lets these literals
        // fill QString columns. The extension also serves as the row's name in the test output.
        for (const char *e : {"jpg", "jpeg", "png", "gif", "bmp", "webp"})
            QTest::newRow(e) << e << "image";
        QTest::newRow("pdf") << "pdf" << "pdf";
        for (const char *e : {"mp4", "mov", "avi", "wmv", "flv", "webm"})
            QTest::newRow(e) << e << "video";
        for (const char *e : {"mp3", "wav", "ogg", "aac", "m4a"})
            QTest::newRow(e) << e << "audio";
        // The near misses matter: "jpg2" begins with a known extension and "p df" has a space
        // inside, so only a match of the whole extension may count.
        for (const char *e : {"svg", "doc", "mkv", "tiff", "jpg2", "p df"})
            QTest::newRow(e) << e << "other";
    }
    void fileTypes()
    {
        QFETCH(QString, extension);
        PostFile f;
        // The address is set on the field directly, so fromJson plays no part. Upper case comes
        // first, then lower case: "JPG" and "jpg" must both give "image".
        f.UrlAddress = QStringLiteral("https://x.org/f.") + extension.toUpper();
        QTEST(f.fileType(), "type");
        f.UrlAddress = QStringLiteral("https://x.org/f.") + extension;
        QTEST(f.fileType(), "type");
    }

    // An invalid QVariant tells the test to remove the column; a valid one replaces the column's
    // good value.
    void badFileRows_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Id missing") << "Id" << QVariant();
        // Values are not converted: the text "1" is refused for an integer column, and so is the
        // real 2.0 below, though both hold whole numbers.
        QTest::newRow("Id a text") << "Id" << QVariant(QStringLiteral("1"));
        QTest::newRow("PostId real") << "PostId" << QVariant(2.0);
        QTest::newRow("DisplayOrder null") << "DisplayOrder" << QVariant();
        QTest::newRow("Title null") << "Title" << QVariant();
        QTest::newRow("Title an integer") << "Title" << QVariant(qint64(4));
        QTest::newRow("UrlAddress an integer") << "UrlAddress" << QVariant(qint64(4));
    }
    void badFileRows()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        Row bad = fileRow(QStringLiteral("a.pdf"));
        if (value.isValid())
            bad.insert(column, value);
        else
            bad.remove(column);
        QVERIFY_THROWS_EXCEPTION(AppError, PostFile::fromJson(bad));
        // One bad row fails the whole list.
        QVERIFY_THROWS_EXCEPTION(AppError, PostFile::fromMap({fileRow(QStringLiteral("b.pdf")), bad}));
    }

    void postFileMapForm()
    {
        const PostFile f = PostFile::fromJson(fileRow(QStringLiteral("/x.png")));
        // List comparison is ordered, so this fixes the order of the keys as well as their names.
        QCOMPARE(f.toJson().keys(), (QStringList{u"Id"_s, u"PostId"_s, u"DisplayOrder"_s, u"Title"_s, u"UrlAddress"_s}));
        // Adjacent literals are joined by the compiler and take the u prefix and _s suffix of
        // their neighbours, so this is one QString.
        const QString expected = u"{\"Id\":1,\"PostId\":2,\"DisplayOrder\":3,\"Title\":\"T\","
                                 "\"UrlAddress\":\"https://files.test/DataFiles/file/x.png\"}"_s;
        QCOMPARE(f.toJson().toJsonText(), expected);
        // The base address is a setting, read when the record is made.
        Preferences::setValue(Preferences::kFileServerKey, QStringLiteral("https://mirror.test"));
        QCOMPARE(PostFile::fromJson(fileRow(QStringLiteral("x.png"))).UrlAddress,
                 QStringLiteral("https://mirror.test/DataFiles/file/x.png"));
    }

    void textEntityMapForm()
    {
        // The initialiser follows the order of the struct's fields, with the name "Post" before
        // the entity id 5. The map form puts entityId first, so neither order can be copied from
        // the other.
        TextEntity e{7, QStringLiteral("Post"), 5, QStringLiteral("link"), 10, 4, QStringLiteral("https://a/feed")};
        const QString expected = u"{\"id\":7,\"entityId\":5,\"entityName\":\"Post\",\"type\":\"link\","
                                 "\"offset\":10,\"length\":4,\"url\":\"https://a/feed\"}"_s;
        QCOMPARE(e.toJson().toJsonText(), expected);
        // Without a value the url key disappears from the map. This differs from Book below, whose
        // unset editedOn and urlAddress stay as null.
        e.Url.reset();
        QCOMPARE(e.toJson().keys(), (QStringList{u"id"_s, u"entityId"_s, u"entityName"_s, u"type"_s, u"offset"_s, u"length"_s}));
    }

    // The records are default-constructed, so the keys must be there even when no field has been
    // filled.
    void mapFormKeys()
    {
        QCOMPARE(Book().toMap().keys(), (QStringList{u"id"_s, u"authorId"_s, u"name"_s, u"description"_s, u"createdOn"_s, u"editedOn"_s,
                                                     u"releaseDate"_s, u"languageId"_s, u"isMain"_s, u"displayOrder"_s,
                                                     u"urlAddress"_s}));
        QCOMPARE(BookCategory().toMap().keys(),
                 (QStringList{u"id"_s, u"name"_s, u"description"_s, u"languageId"_s, u"parentId"_s, u"displayOrder"_s}));
        QCOMPARE(Author().toMap().keys(),
                 (QStringList{u"id"_s, u"firstName"_s, u"lastName"_s, u"createdOn"_s, u"editedOn"_s, u"bio"_s, u"academy"_s, u"birthDate"_s,
                              u"nationality"_s, u"religion"_s, u"gender"_s, u"languageId"_s, u"displayOrder"_s, u"urlAddress"_s}));
        QCOMPARE(BookFile().toMap().keys(), (QStringList{u"id"_s, u"name"_s, u"createdOn"_s, u"editedOn"_s, u"displayOrder"_s,
                                                         u"bookId"_s, u"type"_s, u"urlAddress"_s, u"version"_s}));
        QCOMPARE(MafatihSection().toMap().keys(), (QStringList{u"id"_s, u"text"_s, u"languageId"_s}));
        QCOMPARE(MafatihTopic().toMap().keys(), (QStringList{u"id"_s, u"text"_s, u"mafatihSectionId"_s, u"type"_s, u"displayOrder"_s}));
        QCOMPARE(MafatihContent().toMap().keys(),
                 (QStringList{u"id"_s, u"mafatihTopicId"_s, u"text"_s, u"translate"_s, u"displayOrder"_s, u"type"_s}));
        // Only two fields are set, which shows the defaults: numbers give 0, plain texts give "",
        // and editedOn and urlAddress give null. isMain is written as the number 0, not as false.
        Book b;
        b.Id = 3;
        b.Name = QStringLiteral("N");
        const QString expected = u"{\"id\":3,\"authorId\":0,\"name\":\"N\",\"description\":\"\","
                                 "\"createdOn\":\"\",\"editedOn\":null,\"releaseDate\":\"\",\"languageId\":0,"
                                 "\"isMain\":0,\"displayOrder\":0,\"urlAddress\":null}"_s;
        QCOMPARE(b.toMap().toJsonText(), expected);
    }

    void categoryRowNeedsAllTwelveColumns()
    {
        // EditedOn, ParentId and UrlAddress are null here and the row is still accepted: the
        // column has to be present, but these three may be without a value.
        Row row{{QStringLiteral("Id"), qint64(1)},          {QStringLiteral("Name"), QStringLiteral("N")},
                {QStringLiteral("Description"), QString()}, {QStringLiteral("CreatedOn"), QStringLiteral("2024-01-01")},
                {QStringLiteral("EditedOn"), QVariant()},   {QStringLiteral("DisplayOrder"), qint64(1)},
                {QStringLiteral("Deleted"), qint64(0)},     {QStringLiteral("Publish"), qint64(1)},
                {QStringLiteral("ParentId"), QVariant()},   {QStringLiteral("UrlAddress"), QVariant()},
                {QStringLiteral("LanguageId"), qint64(1)},  {QStringLiteral("Flags"), qint64(0)}};
        // The complete row has to pass first; otherwise the refusals in the loop would prove
        // nothing about the removed column.
        QCOMPARE(PostCategory::fromMap(row).Name, QStringLiteral("N"));
        for (const QString &column : row.keys()) {
            Row missing = row;
            missing.remove(column);
            try {
                PostCategory::fromMap(missing);
                QFAIL(qPrintable(QStringLiteral("accepted a row without ") + column));
            } catch (const AppError &e) {
                // The quotes around the name are needed for the check: "Id" also occurs inside
                // "ParentId" and "LanguageId", so a bare search could accept a message about
                // another column.
                QVERIFY2(e.message().contains(u'\'' + column + u'\''), qPrintable(e.message()));
            }
        }
    }

    void dateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("iso"); // the program's ISO form
        QTest::newRow("date") << "2024-03-05" << true << "2024-03-05T00:00:00.000";
        QTest::newRow("T time") << "2024-03-05T10:20:30" << true << "2024-03-05T10:20:30.000";
        QTest::newRow("space time") << "2024-03-05 10:20" << true << "2024-03-05T10:20:00.000";
        QTest::newRow("milliseconds") << "2024-04-01T08:30:00.250" << true << "2024-04-01T08:30:00.250";
        QTest::newRow("microseconds") << "2024-04-01T08:30:00.250125" << true << "2024-04-01T08:30:00.250125";
        // The seventh digit is dropped, not rounded: .2501259 gives .250125 and not .250126.
        QTest::newRow("more digits cut") << "2024-04-01T08:30:00.2501259" << true << "2024-04-01T08:30:00.250125";
        QTest::newRow("zero microseconds hidden") << "2024-04-01T08:30:00.250000" << true << "2024-04-01T08:30:00.250";
        QTest::newRow("Z") << "2024-03-05T10:00:00Z" << true << "2024-03-05T10:00:00.000Z";
        // 10:00 at +03:30 is 06:30 UTC. A text with a zone comes out with a Z, one without a zone
        // has none.
        QTest::newRow("offset to UTC") << "2024-03-05T10:00:00+03:30" << true << "2024-03-05T06:30:00.000Z";
        // The offset may lack its colon. 22:00 at -0300 is 01:00 UTC of the following day, so the
        // date moves too.
        QTest::newRow("negative offset") << "2024-03-05T22:00:00-0300" << true << "2024-03-06T01:00:00.000Z";
        QTest::newRow("compact") << "20240305T1000" << true << "2024-03-05T10:00:00.000";
        QTest::newRow("not a date") << "05/03/2024" << false << "";
        // The shape is right but the calendar has no such month; the same goes for February 30
        // below.
        QTest::newRow("month 13") << "2024-13-01" << false << "";
        QTest::newRow("February 30") << "2024-02-30" << false << "";
        QTest::newRow("trailing text") << "2024-03-05 morning" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void dateTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<IsoDateTime::Value> v = IsoDateTime::parse(text);
        QCOMPARE(v.has_value(), valid);
        // The value may be taken out of the optional only for valid texts; the iso column of the
        // other rows is not read.
        if (valid)
            QTEST(IsoDateTime::format(*v), "iso");
    }

    void postKeepsItsCreationTime()
    {
        Row row{{QStringLiteral("Id"), qint64(1)},        {QStringLiteral("Title"), QStringLiteral("T")},
                {QStringLiteral("CategoryId"), qint64(2)}, {QStringLiteral("Body"), QStringLiteral("B")},
                {QStringLiteral("CreatedOn"), QStringLiteral("2024-03-05T10:00:00.123456+01:00")},
                {QStringLiteral("EditedOn"), QVariant()},  {QStringLiteral("DisplayOrder"), qint64(1)},
                {QStringLiteral("Deleted"), qint64(0)},    {QStringLiteral("Publish"), qint64(1)},
                {QStringLiteral("LanguageId"), qint64(1)}, {QStringLiteral("Flags"), qint64(0)}};
        const Post p = Post::fromMap(row);
        // QDateTime holds milliseconds, so .123456 becomes 123 here, and 10:00 at +01:00 becomes
        // 09:00 UTC. The next check shows that the remaining 456 microseconds are still known to
        // the record.
        QCOMPARE(p.CreatedOn, QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0, 123), Qt::UTC));
        QCOMPARE(p.createdOnIso8601(), QStringLiteral("2024-03-05T09:00:00.123456Z"));
        // Null was accepted for EditedOn above, but a text that is present has to parse.
        row.insert(QStringLiteral("EditedOn"), QStringLiteral("later"));
        QVERIFY_THROWS_EXCEPTION(AppError, Post::fromMap(row));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseRecords)
#include "tst_database_records.moc"
