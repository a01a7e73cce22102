// The post catalogue: which categories and posts each operation yields, in
// which order, the neighbours of a post, and how bad rows fail a list.
#include "config/preferences.h"
#include "data/database_helper.h"
#include "fixture_database.h"
#include "future_result.h"
#include "test_env.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Categories (fa unless said): 1 root, 2 root later in order, 3 deleted
// root, 4 unpublished root, 5 child of 1, 6 child of 1 in ar, 7 en root,
// 8 deleted child of 1.
const QString kCategories = QStringLiteral(R"(
INSERT INTO PostCategory VALUES
  (1, 'First', '<p>a</p>', '2024-01-01T10:00:00', NULL, 2, 0, 1, NULL, 'https://c/x.png', 1, 0),
  (2, 'Second', '<p>b</p>', '2024-01-01', '2024-02-01 08:00:00.5', 5, 0, 1, NULL, NULL, 1, 0),
  (3, 'Deleted', '', '2024-01-01', NULL, 1, 1, 1, NULL, NULL, 1, 0),
  (4, 'Draft', '', '2024-01-01', NULL, 0, 0, 0, NULL, NULL, 1, 0),
  (5, 'Child', '', '2024-01-01', NULL, 3, 0, 1, 1, NULL, 1, 0),
  (6, 'Arabic child', '', '2024-01-01', NULL, 1, 0, 1, 1, NULL, 2, 0),
  (7, 'English', '', '2024-01-01', NULL, 1, 0, 1, NULL, NULL, 3, 0),
  (8, 'Deleted child', '', '2024-01-01', NULL, 0, 1, 1, 1, NULL, 1, 0);
)");

// Posts of category 10: (Id, DisplayOrder) = (5,1), (3,2), (7,3), plus a
// deleted (4, 0) and an unpublished (6, 4); post 9 sits in category 11.
const QString kPosts = QStringLiteral(R"(
INSERT INTO Post VALUES
  (5, 'Five', 10, 'Body of five', '2024-03-05T10:00:00', NULL, 1, 0, 1, 1, 0),
  (3, 'Three', 10, 'Body of three', '2024-03-04T10:00:00Z', '2024-04-01', 2, 0, 1, 1, 0),
  (7, 'Seven', 10, 'Body of seven', '2024-03-06', NULL, 3, 0, 1, 1, 0),
  (4, 'Deleted', 10, 'Gone', '2024-03-01', NULL, 0, 1, 1, 1, 0),
  (6, 'Draft', 10, 'Not yet', '2024-03-01', NULL, 4, 0, 0, 1, 0),
  (9, 'Elsewhere', 11, 'Other', '2024-03-01', NULL, 1, 0, 1, 1, 0);
INSERT INTO PostFile VALUES
  (1, 5, 2, 'Recitation', 'audio/a.mp3'),
  (2, 5, 1, 'Text', 'https://other.example/t.pdf'),
  (3, 7, 1, 'Elsewhere', NULL);
INSERT INTO TextEntity VALUES
  (1, 'Post', 5, 'bold', 0, 4, NULL),
  (2, 'Post', 5, 'link', 5, 2, 'https://example.org/feed'),
  (3, 'Book', 5, 'bold', 0, 1, NULL);
)");

// Names in list order, so a comparison checks the sorting as well as the selection.
QStringList names(const QList<PostCategory> &list)
{
    QStringList n;
    for (const auto &c : list)
        n << c.Name;
    return n;
}

// Ids in list order; the fixture's ids and DisplayOrder disagree on purpose of the order checks,
// as 5, 3, 7 shows.
QList<qint64> ids(const QList<Post> &list)
{
    QList<qint64> n;
    for (const auto &p : list)
        n << p.Id;
    return n;
}

// The Id of a post is a plain number, so it is wrapped here to let "no post" be compared as
// nullopt.
std::optional<qint64> idOf(const std::optional<Post> &p)
{
    return p ? std::optional(p->Id) : std::nullopt;
}
}

// Each test starts from the categories and posts that init() installs and may call install() again
// for other data. Every operation is waited for through result(), which rethrows a failure; where
// an error is expected, FutureResult::failure() turns it into text instead.
class TestDatabasePosts : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Holds the directory of the installed database and deletes it when reset, so it is released
    // after uninstall().
    std::unique_ptr<QTemporaryDir> tmp;
    DatabaseHelper &db = DatabaseHelper::instance();

    // Replaces the whole database, not just adds rows: a test that calls it has to pass
    // kCategories or kPosts again if it needs them.
    void install(const QString &sql) { FixtureDatabase::install(tmp->path(), FixtureDatabase::languages() + sql); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        tmp = std::make_unique<QTemporaryDir>();
        install(kCategories + kPosts);
    }
    // The reverse of init(), so that the directory is deleted only once the database is no longer
    // installed.
    void cleanup()
    {
        FixtureDatabase::uninstall();
        tmp.reset();
        env.reset();
    }

    // Of the Persian rows only 1 and 2 are live roots, at orders 2 and 5. The deleted 3 and the
    // draft 4 have lower orders and would stand in front if they were let through; 5 and 8 have a
    // parent.
    void rootCategories()
    {
        const QList<PostCategory> roots = db.getRootCategories(QStringLiteral("fa")).result();
        QCOMPARE(names(roots), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
        QCOMPARE(roots.at(0).Id, 1);
        QCOMPARE(roots.at(0).Description, QStringLiteral("<p>a</p>"));
        QCOMPARE(roots.at(0).UrlAddress, std::optional(QStringLiteral("https://c/x.png")));
        QCOMPARE(roots.at(0).ParentId, std::nullopt);
        QCOMPARE(roots.at(1).UrlAddress, std::nullopt);
        QCOMPARE(names(db.getRootCategories(QStringLiteral("en")).result()), QStringList{QStringLiteral("English")});
        // A language without root categories gives an empty list, not an error.
        QVERIFY(db.getRootCategories(QStringLiteral("de")).result().isEmpty());
    }

    // No filter but the language applies here: deleted rows, drafts and children all count, which
    // makes six for Persian.
    void allCategoriesIncludeEveryRowOfTheLanguage()
    {
        QStringList all = names(db.getAllCategories(QStringLiteral("fa")).result());
        // Sorted by the test, so the comparison says nothing about the order in which the
        // operation returns the rows.
        all.sort();
        QCOMPARE(all, (QStringList{QStringLiteral("Child"), QStringLiteral("Deleted"),
                                   QStringLiteral("Deleted child"), QStringLiteral("Draft"),
                                   QStringLiteral("First"), QStringLiteral("Second")}));
        QCOMPARE(names(db.getAllCategories(QStringLiteral("ar")).result()),
                 QStringList{QStringLiteral("Arabic child")});
    }

    // Children are chosen by parent alone, whatever their language: the Arabic one at order 1
    // comes before the Persian one at order 3. Child 8 is deleted and stays out despite its order
    // 0. A category without children yields an empty list.
    void subcategoriesOfAnyLanguage()
    {
        const QList<PostCategory> children = db.getSubcategories(1).result();
        QCOMPARE(names(children), (QStringList{QStringLiteral("Arabic child"), QStringLiteral("Child")}));
        QCOMPARE(children.at(1).ParentId, std::optional<qint64>(1));
        QVERIFY(db.getSubcategories(5).result().isEmpty());
    }

    void postsByCategoryCarryNoBodies()
    {
        const QList<Post> posts = db.getPostsByCategory(10).result();
        // Sorted by DisplayOrder 1, 2, 3 and not by id. The deleted 4 and the draft 6 are left
        // out.
        QCOMPARE(ids(posts), (QList<qint64>{5, 3, 7}));
        for (const Post &p : posts) {
            // A single space stands in for the body in lists; the text itself has to be fetched
            // through the details.
            QCOMPARE(p.Body, QStringLiteral(" "));
            QCOMPARE(p.CategoryId, 10);
            // An absent list means that files and annotations were not read, which differs from a
            // post that has none.
            QVERIFY(!p.postFiles.has_value());
            QVERIFY(!p.textEntities.has_value());
        }
        QCOMPARE(posts.at(1).Title, QStringLiteral("Three"));
        // A zoned stored time is kept in UTC, an unzoned one in local time.
        QCOMPARE(posts.at(1).CreatedOn.timeSpec(), Qt::UTC);
        QCOMPARE(posts.at(1).CreatedOn, QDateTime(QDate(2024, 3, 4), QTime(10, 0), Qt::UTC));
        // The time stored without a zone is taken as local, so the expected value is built without
        // a zone too.
        QCOMPARE(posts.at(0).CreatedOn, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // Checked separately because QDateTime compares instants: on a machine running in UTC the
        // comparison above could not tell the two kinds apart.
        QCOMPARE(posts.at(0).CreatedOn.timeSpec(), Qt::LocalTime);
    }

    void neighbours_data()
    {
        QTest::addColumn<qint64>("post");
        // An empty optional means that no neighbour is expected on that side.
        QTest::addColumn<std::optional<qint64>>("next");
        QTest::addColumn<std::optional<qint64>>("previous");
        // Chosen by Id, ordered by DisplayOrder; deleted 4 and draft 6 never.
        QTest::newRow("5") << qint64(5) << std::optional<qint64>(7) << std::optional<qint64>(3);
        // The lower ids are 5 at order 1 and 3 at order 2. The one with the highest order wins, so
        // the previous post is 3 and not 5.
        QTest::newRow("7") << qint64(7) << std::optional<qint64>() << std::optional<qint64>(3);
        // The higher ids are 5 at order 1 and 7 at order 3, and the lowest order wins. Nothing has
        // an id below 3.
        QTest::newRow("3") << qint64(3) << std::optional<qint64>(5) << std::optional<qint64>();
        // The starting post need not be visible itself: from id 4 the search still finds 5 above
        // and 3 below.
        QTest::newRow("deleted 4") << qint64(4) << std::optional<qint64>(5) << std::optional<qint64>(3);
    }
    // Checks the full neighbours against the table and then the links against the full neighbours,
    // so both kinds of lookup have to keep the same selection rule.
    void neighbours()
    {
        QFETCH(qint64, post);
        const std::optional<Post> next = db.getNextPost(post, 10).result();
        const std::optional<Post> previous = db.getPreviousPost(post, 10).result();
        QTEST(idOf(next), "next");
        QTEST(idOf(previous), "previous");
        // The links read only the id and title of the same neighbours.
        const std::optional<PostLink> nextLink = db.getNextPostLink(post, 10).result();
        const std::optional<PostLink> previousLink = db.getPreviousPostLink(post, 10).result();
        // Presence is compared first, because the links are dereferenced below wherever the full
        // post exists.
        QCOMPARE(nextLink.has_value(), next.has_value());
        QCOMPARE(previousLink.has_value(), previous.has_value());
        if (next)
            QCOMPARE(*nextLink, (PostLink{next->Id, next->Title}));
        if (previous)
            QCOMPARE(*previousLink, (PostLink{previous->Id, previous->Title}));
        // Neighbours attach no lists.
        if (next) {
            // Neighbours lie between list entries and details: they have their real body, but the
            // file and annotation lists stay unset.
            QVERIFY(!next->postFiles && !next->textEntities);
            QVERIFY(next->Body.startsWith(QStringLiteral("Body of")));
        }
    }

    void neighboursStayInTheCategory()
    {
        // There is no post 1; the id only marks a position. Posts 3, 5 and 7 also lie above it,
        // but they belong to category 10, so 9 is the answer.
        QCOMPARE(idOf(db.getNextPost(1, 11).result()), std::optional<qint64>(9));
        QCOMPARE(idOf(db.getNextPost(9, 11).result()), std::nullopt);
    }

    // Lists and neighbours hide deleted posts and drafts, while a lookup by id returns them like
    // the others.
    void detailsOfAnyPost_data()
    {
        QTest::addColumn<qint64>("post");
        QTest::addColumn<QString>("title");
        QTest::newRow("published") << qint64(7) << "Seven";
        QTest::newRow("deleted") << qint64(4) << "Deleted";
        QTest::newRow("unpublished") << qint64(6) << "Draft";
    }
    void detailsOfAnyPost()
    {
        QFETCH(qint64, post);
        const std::optional<Post> p = db.getPostDetailsById(post).result();
        QVERIFY(p.has_value());
        QTEST(p->Title, "title");
        // Rules out the single space that lists put in place of the body.
        QVERIFY(p->Body != QStringLiteral(" "));
        QVERIFY(p->postFiles.has_value());
        QVERIFY(p->textEntities.has_value());
        // The list is present but empty: annotations were read and these three posts have none.
        QVERIFY(p->textEntities->isEmpty());
    }

    void detailsCarryFilesAndAnnotations()
    {
        // Set before the details are read, because the address of a stored relative path is built
        // from this server.
        Preferences::setValue(Preferences::kFileServerKey, QStringLiteral("https://files.test"));
        const std::optional<Post> p = db.getPostDetailsById(5).result();
        QVERIFY(p.has_value());
        QCOMPARE(p->Body, QStringLiteral("Body of five"));
        QCOMPARE(p->postFiles->size(), 2);
        // A relative path gets the server and the fixed folder in front of it.
        QCOMPARE(p->postFiles->at(0).UrlAddress, QStringLiteral("https://files.test/DataFiles/file/audio/a.mp3"));
        // An address that is already complete is passed on unchanged.
        QCOMPARE(p->postFiles->at(1).UrlAddress, QStringLiteral("https://other.example/t.pdf"));
        // Only the post's own annotations, not those of a book with the same id.
        QCOMPARE(p->textEntities->size(), 2);
        QCOMPARE(p->textEntities->at(1).Type, QStringLiteral("link"));
        QCOMPARE(p->textEntities->at(1).Url, std::optional(QStringLiteral("https://example.org/feed")));
        QCOMPARE(p->textEntities->at(0).Url, std::nullopt);
        // An unknown id succeeds with an empty optional.
        QCOMPARE(db.getPostDetailsById(1000).result(), std::nullopt);
    }

    // The start of a post: its title, annotations and first whole lines
    // (counted in UTF-8 bytes, never more units than asked), and whether
    // that was all of it.
    void openingOfAPost_data()
    {
        // A maxUnits below the length of the body cuts it back to a line end; whole tells whether
        // the text is the entire body.
        QTest::addColumn<qint64>("post");
        QTest::addColumn<int>("maxUnits");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("entities");
        QTest::newRow("short enough: whole") << qint64(5) << 100 << true << u"Body of five"_s << true << 2;
        // The body is 12 bytes long, so a limit of 12 still counts as whole.
        QTest::newRow("exactly as long") << qint64(5) << 12 << true << u"Body of five"_s << true << 2;
        // The first two lines take 11 and 4 bytes with a line break between them, 16 in all. The
        // limit of 20 falls in the third line, which is dropped together with the break before it.
        // Counted in UTF-16 units the body has only 17 and would have passed as whole.
        QTest::newRow("cut at the last whole line")
            << qint64(12) << 20 << true << u"سطر یک\nدو"_s << false << 0;
        // The first line alone needs 11 bytes, so nothing fits into 8. The text is empty but the
        // post counts as found, unlike in the next row.
        QTest::newRow("no whole line within the limit") << qint64(12) << 8 << true << QString() << false << 0;
        QTest::newRow("no such post") << qint64(1000) << 100 << false << QString() << false << 0;
        // Four bytes each, two UTF-16 units: the limit falls inside the third.
        QTest::newRow("a character outside the basic plane cut")
            << qint64(13) << 14 << true << u"\U0001F600\U0001F600"_s << false << 0;
        // The first 7 bytes end behind the second CR, before its LF. The last complete break is
        // therefore the first one, and the cut is made at the LF, so the CR before it stays in the
        // text.
        QTest::newRow("lines ending in CR LF") << qint64(14) << 7 << true << u"ab\r"_s << false << 0;
    }
    void openingOfAPost()
    {
        QFETCH(qint64, post);
        QFETCH(int, maxUnits);
        // The escapes are resolved by C++, so the SQL strings hold real line breaks. Posts 12 to
        // 14 are added to the usual ones because the table also uses post 5.
        install(kCategories + kPosts
            + u"INSERT INTO Post VALUES (12, 'Lines', 10, 'سطر یک\nدو\nسه چهار', '2024-03-05', NULL, 9, 0, 1, 1, 0),"
              "(13, 'Faces', 10, '\U0001F600\U0001F600\n\U0001F600\U0001F600\nx', '2024-03-05', NULL, 10, 0, 1, 1, 0),"
              "(14, 'CR LF', 10, 'ab\r\ncd\r\nef', '2024-03-05', NULL, 11, 0, 1, 1, 0);"_s);
        const PostOpening opening = db.getPostOpening(post, maxUnits).result();
        QTEST(opening.found, "found");
        QTEST(opening.text, "text");
        QTEST(opening.wholeText, "whole");
        // The column holds an int while size() returns a wider type, and QTEST needs both to be
        // the same.
        QTEST(int(opening.textEntities.size()), "entities");
        // Skipped when nothing was found, since the details of an unknown post are empty and could
        // not be dereferenced.
        if (opening.found)
            QCOMPARE(opening.title, db.getPostDetailsById(post).result()->Title);
    }

    // The separate reads give what the details attach: two annotations for post 5, without the one
    // that belongs to a book, and none for post 3.
    void annotationsAndFilesAlone()
    {
        QCOMPARE(db.getTextEntitiesForPost(5).result().size(), 2);
        QVERIFY(db.getTextEntitiesForPost(3).result().isEmpty());
        const QList<PostFile> files = db.getPostFiles(7).result();
        QCOMPARE(files.size(), 1);
        // A file stored without an address yields an empty string; no server address is put in
        // front of nothing.
        QCOMPARE(files.at(0).UrlAddress, QString());
        QCOMPARE(files.at(0).PostId, 7);
    }

    void badRowFailsTheWholeList_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("column");
        // A valid Persian root row. Each case below copies it and spoils one column, so the error
        // can only come from that column. The replaced piece must occur once in the row, because
        // replace() changes every occurrence.
        const QString good = QStringLiteral("(20, 'Bad', '', '2024-01-01', NULL, 9, 0, 1, NULL, NULL, 1, 0)");
        QTest::newRow("null Name") << QString(good).replace(QStringLiteral("'Bad'"), QStringLiteral("NULL")) << "Name";
        QTest::newRow("Name an integer") << QString(good).replace(QStringLiteral("'Bad'"), QStringLiteral("12"))
                                         << "Name";
        // The start of the date is included in the pattern to pin down the empty Description.
        QTest::newRow("null Description") << QString(good).replace(QStringLiteral("'', '2024"), QStringLiteral("NULL, '2024"))
                                          << "Description";
        QTest::newRow("CreatedOn not a date")
            << QString(good).replace(QStringLiteral("'2024-01-01'"), QStringLiteral("'yesterday'")) << "CreatedOn";
        // The NULL followed by 9 is EditedOn, the column just before DisplayOrder. The value has
        // the shape of a date but a month 13.
        QTest::newRow("EditedOn not a date")
            << QString(good).replace(QStringLiteral("NULL, 9"), QStringLiteral("'2024-13-01', 9")) << "EditedOn";
        QTest::newRow("DisplayOrder a text")
            << QString(good).replace(QStringLiteral(", 9,"), QStringLiteral(", 'nine',")) << "DisplayOrder";
        // The closing bracket ties the pattern to the last column.
        QTest::newRow("Flags null") << QString(good).replace(QStringLiteral("1, 0)"), QStringLiteral("1, NULL)"))
                                    << "Flags";
        // Only the second NULL becomes 5, so ParentId stays empty and the row remains a root.
        QTest::newRow("UrlAddress an integer")
            << QString(good).replace(QStringLiteral("NULL, NULL, 1"), QStringLiteral("NULL, 5, 1")) << "UrlAddress";
    }
    // Row 20 is live, Persian and without a parent, so both the root list and the full list have
    // to read it. One bad row must fail each of them instead of being dropped silently.
    void badRowFailsTheWholeList()
    {
        QFETCH(QString, row);
        QFETCH(QString, column);
        install(kCategories + QStringLiteral("INSERT INTO PostCategory VALUES ") + row + u';');
        for (auto f : {db.getRootCategories(QStringLiteral("fa")), db.getAllCategories(QStringLiteral("fa"))}) {
            const std::optional<QString> error = FutureResult::failure(f);
            QVERIFY(error.has_value());
            // The column name is looked for in its quotes, so the error has to name the column
            // itself.
            QVERIFY2(error->contains(u'\'' + column + u'\''), qPrintable(*error));
        }
        // Other languages are unaffected; the connection stays usable.
        QCOMPARE(db.getRootCategories(QStringLiteral("en")).result().size(), 1);
    }

    void badPostRowFailsTheList()
    {
        // The date is not in the ISO form of the other rows. Categories are left out because
        // reading posts does not need them.
        install(kPosts + QStringLiteral(
            "INSERT INTO Post VALUES (8, 'Bad date', 10, 'x', '05/03/2024', NULL, 9, 0, 1, 1, 0);"));
        const std::optional<QString> error = FutureResult::failure(db.getPostsByCategory(10));
        QVERIFY(error.has_value());
        QVERIFY2(error->contains(QStringLiteral("CreatedOn")), qPrintable(*error));
        // Reading the bad post by itself fails as well, while post 5 of the same category can
        // still be opened.
        QVERIFY(FutureResult::failure(db.getPostDetailsById(8)).has_value());
        QVERIFY(!FutureResult::failure(db.getPostDetailsById(5)).has_value());
    }
};

// Starts the tests with a core application, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestDatabasePosts)
#include "tst_database_posts.moc"
