// The library catalogue: categories, authors, books by category and by
// author, one book's details, and the JSON columns of a book's text.
#include "data/database_helper.h"
#include "fixture_database.h"
#include "future_result.h"
#include "helper/console_log.h"
#include "test_env.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The rows are given by position, without column names, so a change to the schema's column order
// must be followed here. Several rows are inserted against their display order (Tafsir has 2 and
// History 1, Scan has 2 and Audio 1), so a query that returned them by id would fail the order
// checks. Book 12 is linked to category 1 twice, and book 13 only to category 3, a child of
// category 1.
const QString kLibrary = QStringLiteral(R"(
INSERT INTO BookCategory VALUES
  (1, 'Tafsir', NULL, 1, NULL, 2),
  (2, 'History', 'Lives and events', 1, NULL, 1),
  (3, 'Short commentaries', NULL, 1, 1, 0),
  (4, 'English top', NULL, 3, NULL, 1);
INSERT INTO Author VALUES
  (1, 'Ali', 'Ahmadi', '2024-01-01', NULL, 'Bio one', NULL, NULL, NULL, NULL, NULL, 1, 2, NULL),
  (2, 'Sara', 'Karimi', '2024-01-01', '2024-02-02', 'Bio two', 'Qom', '1970', 'Iran', 'Islam', 'female', 1, 1, 'https://c/a.png'),
  (3, 'John', 'Smith', '2024-01-01', NULL, 'Bio', NULL, NULL, NULL, NULL, NULL, 3, 0, NULL);
INSERT INTO Book VALUES
  (10, 1, 'Book A', 'About A', '2024-01-01', NULL, '2020', 1, 1, 2, NULL),
  (11, 1, 'Book B', 'About B', '2024-01-01', NULL, '2021', 1, 0, 1, 'https://c/b.png'),
  (12, 2, 'Book C', 'About C', '2024-01-01', '2024-05-05', '2019', 1, 0, 1, NULL),
  (13, 2, 'Child book', 'In a child', '2024-01-01', NULL, '2019', 1, 0, 3, NULL);
INSERT INTO CategoryBook VALUES
  (10, 1, 2), (11, 1, 1), (12, 1, 2), (12, 1, 3), (13, 3, 1), (12, 2, 1);
INSERT INTO BookContent VALUES
  (100, 'Text of A', 10, '2024-01-01', NULL, 1, 'Intro [1] and [2].', '["Intro","Part two"]',
   '["[1] First note","See [12] below [3]","No marker"]', 'v1'),
  (101, 'Text of C', 12, '2024-01-01', NULL, 1, 'Plain', NULL, NULL, 'v2');
INSERT INTO BookFile VALUES
  (1, 'Scan', '2024-01-01', NULL, 2, 10, 'pdf', 'https://f/a.pdf', NULL),
  (2, 'Audio', '2024-01-01', NULL, 1, 10, NULL, NULL, '1.0'),
  (3, 'Only file', '2024-01-01', NULL, 1, 11, 'pdf', '/b.pdf', NULL);
)");

// Keeps the order and any duplicates, so one comparison of names checks which rows came back,
// their order and how often each appears. It works for any list whose elements have a Name that
// goes into a QStringList.
template<class T>
QStringList namesOf(const QList<T> &list)
{
    QStringList n;
    for (const auto &x : list)
        n << x.Name;
    return n;
}
}

// Qt Test calls init() and cleanup() around every test function, and around every row of a
// data-driven one, so no test sees rows that another one installed.
class TestDatabaseLibrary : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QTemporaryDir> tmp;
    // Bound once, when the test object is constructed and before the first init(). The tests
    // therefore rely on instance() staying the same object while install() changes the database
    // behind it.
    DatabaseHelper &db = DatabaseHelper::instance();

    // The language rows go in first because the language codes the tests ask for, such as "fa",
    // are resolved through them. Needs tmp to exist already.
    void install(const QString &sql) { FixtureDatabase::install(tmp->path(), FixtureDatabase::languages() + sql); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        tmp = std::make_unique<QTemporaryDir>();
        install(kLibrary);
    }
    void cleanup()
    {
        // The database is let go before its folder is deleted; on Windows a file that is still
        // open could not be removed.
        FixtureDatabase::uninstall();
        tmp.reset();
        env.reset();
    }

    // Of the four categories, "fa" leaves out number 4, which has language 3, and the top level
    // leaves out number 3, whose parent is 1. The other two come by display order: History (1),
    // then Tafsir (2).
    void topLevelCategoriesOnly()
    {
        const QList<BookCategory> top = db.getParentBookCategoriesByLanguageCode(QStringLiteral("fa")).result();
        QCOMPARE(namesOf(top), (QStringList{QStringLiteral("History"), QStringLiteral("Tafsir")}));
        QCOMPARE(top.at(0).Description, std::optional(QStringLiteral("Lives and events")));
        // A NULL column arrives as nullopt, which is distinct from an empty string.
        QCOMPARE(top.at(1).Description, std::nullopt);
        QCOMPARE(top.at(1).ParentId, std::nullopt);
        QCOMPARE(namesOf(db.getParentBookCategoriesByLanguageCode(QStringLiteral("en")).result()),
                 QStringList{QStringLiteral("English top")});
    }

    // Sara has display order 1 and Ali 2, so she comes first despite her higher id; John belongs
    // to language 3 and is left out.
    void authorsInOrder()
    {
        const QList<Author> authors = db.getAuthorsByLanguageCode(QStringLiteral("fa")).result();
        QCOMPARE(authors.size(), 2);
        QCOMPARE(authors.at(0).FirstName, QStringLiteral("Sara"));
        QCOMPARE(authors.at(0).Academy, std::optional(QStringLiteral("Qom")));
        QCOMPARE(authors.at(1).Gender, std::nullopt);
        QCOMPARE(authors.at(1).Id, std::optional<qint64>(1));
    }

    // For category 1 the links give Book B order 1, Books A and C order 2, and Book C again order
    // 3. The tie at 2 is settled by the books' own order, C (1) before A (2), which gives B, C, A,
    // C.
    void booksByCategory_data()
    {
        QTest::addColumn<qint64>("category");
        QTest::addColumn<QStringList>("books");
        // Ordered by the link's DisplayOrder, then the book's; a book linked
        // twice comes twice; children's books stay out.
        QTest::newRow("top") << qint64(1)
                             << QStringList{u"Book B"_s, u"Book C"_s, u"Book A"_s, u"Book C"_s};
        QTest::newRow("child") << qint64(3) << QStringList{u"Child book"_s};
        // An unknown category is an empty list, not a failure.
        QTest::newRow("none") << qint64(99) << QStringList{};
    }
    void booksByCategory()
    {
        QFETCH(qint64, category);
        QTEST(namesOf(db.getBooksByCategory(category).result()), "books");
    }

    // The author's list takes no account of category links: Book C appears once although it has
    // three of them, and the book linked only to a child category is included.
    void booksByAuthor()
    {
        QCOMPARE(namesOf(db.getBooksByAuthor(1).result()), (QStringList{QStringLiteral("Book B"), QStringLiteral("Book A")}));
        const QList<Book> books = db.getBooksByAuthor(2).result();
        QCOMPARE(namesOf(books), (QStringList{QStringLiteral("Book C"), QStringLiteral("Child book")}));
        QCOMPARE(books.at(0).EditedOn, std::optional(QStringLiteral("2024-05-05")));
        QCOMPARE(books.at(0).ReleaseDate, QStringLiteral("2019"));
    }

    void bookDetails()
    {
        ConsoleLog::Capture log;
        const BookDetails d = db.getBookDetails(10).result();
        QCOMPARE(d.book.Name, QStringLiteral("Book A"));
        QCOMPARE(d.book.IsMain, 1);
        QVERIFY(d.content.has_value());
        QCOMPARE(d.content->Name, QStringLiteral("Text of A"));
        QCOMPARE(d.content->Version, QStringLiteral("v1"));
        QCOMPARE(d.content->Subjects, (QStringList{QStringLiteral("Intro"), QStringLiteral("Part two")}));
        QCOMPARE(d.content->FootNotes.size(), 3);
        QCOMPARE(d.content->FootNotes.at(0).number, 1);
        QCOMPARE(d.content->FootNotes.at(1).number, 12); // only the first marker counts
        QCOMPARE(d.content->FootNotes.at(1).text, QStringLiteral("See [12] below [3]"));
        // A note without a marker is kept, with 0 as its number, and is not logged as an error.
        QCOMPARE(d.content->FootNotes.at(2).number, 0);
        QCOMPARE(namesOf(d.files), (QStringList{QStringLiteral("Audio"), QStringLiteral("Scan")}));
        QCOMPARE(d.files.at(0).Type, std::nullopt);
        QVERIFY(log.lines().isEmpty());
    }

    // Book 11 has a file but no text, book 13 has neither, and book 12 has a text whose two JSON
    // columns are NULL. None of these makes the read fail.
    void bookWithFilesOnlyOrNothing()
    {
        const BookDetails filesOnly = db.getBookDetails(11).result();
        QVERIFY(!filesOnly.content.has_value());
        QCOMPARE(filesOnly.files.size(), 1);
        QCOMPARE(filesOnly.files.at(0).UrlAddress, std::optional(QStringLiteral("/b.pdf"))); // as stored
        const BookDetails nothing = db.getBookDetails(13).result();
        QVERIFY(!nothing.content.has_value());
        QVERIFY(nothing.files.isEmpty());
        const BookDetails noJson = db.getBookDetails(12).result();
        QVERIFY(noJson.content->Subjects.isEmpty());
        QVERIFY(noJson.content->FootNotes.isEmpty());
    }

    // The three reads treat an unknown id differently: the details fail with a message, the
    // content alone is nullopt, and the files alone are an empty list.
    void bookNotFound()
    {
        QCOMPARE(FutureResult::failure(db.getBookDetails(999)), std::optional(QStringLiteral("Book not found")));
        QCOMPARE(db.getBookContent(999).result(), std::nullopt);
        QVERIFY(db.getBookFiles(999).result().isEmpty());
    }

    void contentAndFilesAlone()
    {
        QCOMPARE(db.getBookContent(12).result()->Text, QStringLiteral("Plain"));
        QCOMPARE(namesOf(db.getBookFiles(10).result()), (QStringList{QStringLiteral("Audio"), QStringLiteral("Scan")}));
    }

    // The first two columns hold SQL literals with their own quotes, so a row can also store NULL
    // or a bare integer. The log prefixes are listed in the order the lines must come, those for
    // subjects before those for footNotes.
    void jsonColumns_data()
    {
        QTest::addColumn<QString>("subjects");
        QTest::addColumn<QString>("footNotes");
        QTest::addColumn<QStringList>("expectedSubjects");
        QTest::addColumn<QList<qint64>>("expectedNumbers");
        QTest::addColumn<QStringList>("logPrefixes");
        QTest::newRow("empty arrays") << "'[]'" << "'[]'" << QStringList{} << QList<qint64>{} << QStringList{};
        QTest::newRow("nulls") << "NULL" << "NULL" << QStringList{} << QList<qint64>{} << QStringList{};
        QTest::newRow("not JSON") << "'Intro, Part'" << "'[1] note'" << QStringList{} << QList<qint64>{}
                                  << QStringList{u"Error parsing subjects: "_s, u"Error parsing footNotes: "_s};
        // One bad element is left out with a line of its own; the rest stay.
        QTest::newRow("a number among the subjects")
            << R"('["a", 2, "c"]')" << R"('["[4] x"]')" << QStringList{u"a"_s, u"c"_s} << QList<qint64>{4}
            << QStringList{u"Error parsing subjects: element 1 "_s};
        // Valid JSON of the wrong shape costs the whole column and gives one line without an
        // element index, whereas the nested array costs only element 1 of the footnotes.
        QTest::newRow("object instead of array")
            << R"('{"a":"b"}')" << R"('["ok [7]", ["nested"]]')" << QStringList{} << QList<qint64>{7}
            << QStringList{u"Error parsing subjects: "_s, u"Error parsing footNotes: element 1 "_s};
        // The twenty-digit number exceeds the qint64 maximum of 9223372036854775807. That note is
        // dropped rather than kept with number 0, so 1 and 3 remain.
        QTest::newRow("footnote number out of range")
            << R"('["a"]')" << R"('["[1] one", "[99999999999999999999] huge", "[3] three"]')"
            << QStringList{u"a"_s} << QList<qint64>{1, 3}
            << QStringList{u"Error parsing footNotes: element 1 "_s};
        // Indexes count from 0 in the stored array, bad elements included: "b" is 1 and "f" is 5,
        // so the subjects log 0, 2, 3 and 4.
        QTest::newRow("several bad elements")
            << R"('[null, "b", {"x":1}, [], true, "f"]')" << R"('[5, "[2] two", null]')"
            << QStringList{u"b"_s, u"f"_s} << QList<qint64>{2}
            << QStringList{u"Error parsing subjects: element 0 "_s, u"Error parsing subjects: element 2 "_s,
                   u"Error parsing subjects: element 3 "_s, u"Error parsing subjects: element 4 "_s,
                   u"Error parsing footNotes: element 0 "_s, u"Error parsing footNotes: element 2 "_s};
        // Two notes may carry the same number; both are kept.
        QTest::newRow("integer column") << "5" << "'[\"[2]\", \"[2] again\"]'" << QStringList{}
                                        << QList<qint64>{2, 2} << QStringList{u"Error parsing subjects: "_s};
        QTest::newRow("unicode headings") << R"('["مقدمه","فصل [1]"]')" << R"('["[10] پانوشت"]')"
                                          << QStringList{u"مقدمه"_s, u"فصل [1]"_s} << QList<qint64>{10} << QStringList{};
    }
    void jsonColumns()
    {
        QFETCH(QString, subjects);
        QFETCH(QString, footNotes);
        QFETCH(QStringList, logPrefixes);
        // Replaces the library from init() with a single book. Passing both values to one arg()
        // call fills the two places in one pass, so a percent sign in the first value is not taken
        // for a placeholder.
        install(QStringLiteral("INSERT INTO Book VALUES (1, 1, 'B', 'D', '2024-01-01', NULL, '2020', 1, 0, 1, NULL);"
                               "INSERT INTO BookContent VALUES (1, 'N', 1, '2024-01-01', NULL, 1, 'T', %1, %2, 'v');")
                    .arg(subjects, footNotes));
        ConsoleLog::Capture log;
        const std::optional<BookContent> c = db.getBookContent(1).result();
        QVERIFY(c.has_value()); // a malformed column never fails the read
        QTEST(c->Subjects, "expectedSubjects");
        QList<qint64> numbers;
        for (const Footnote &f : c->FootNotes)
            numbers << f.number;
        QTEST(numbers, "expectedNumbers");
        // Comes before the loop because a failed QCOMPARE leaves the function, which keeps at(i)
        // within the captured lines.
        QCOMPARE(log.lines().size(), logPrefixes.size());
        for (int i = 0; i < logPrefixes.size(); ++i) {
            QVERIFY2(log.lines().at(i).startsWith(logPrefixes.at(i)), qPrintable(log.lines().at(i)));
            QVERIFY(log.lines().at(i).size() > logPrefixes.at(i).size()); // the error's text follows
        }
    }

    // Only ASCII digits directly between the brackets make a marker. Brackets holding anything
    // else are passed over and the search goes on, so "[] and [x] then [5]" gives 5, while "[ 8 ]"
    // finds nothing and gives 0.
    void footnoteNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("marker inside") << "See [12] below" << qint64(12);
        QTest::newRow("no brackets") << "A note without a marker" << qint64(0);
        QTest::newRow("first marker counts") << "[3] then [4]" << qint64(3);
        QTest::newRow("empty brackets skipped") << "[] and [x] then [5]" << qint64(5);
        QTest::newRow("leading zeros") << "[007]" << qint64(7);
        QTest::newRow("Persian digits are not ASCII") << "[۱۲]" << qint64(0);
        QTest::newRow("spaces inside") << "[ 8 ]" << qint64(0);
    }
    void footnoteNumbers()
    {
        QFETCH(QString, text);
        const Footnote f = Footnote::fromJson(text);
        QTEST(f.number, "number");
        // The marker is read but not cut out of the text.
        QCOMPARE(f.text, text);
    }

    // Unlike a bad JSON element, a bad column value fails the whole list, even though Books A and
    // B are still readable. SQLite accepts the text 'first' in an ordinary integer column, so the
    // fault appears only at the read, and the error names the column in quotes.
    void badBookRowFailsTheList()
    {
        install(kLibrary + QStringLiteral(
            "INSERT INTO Book VALUES (14, 1, NULL, 'No name', '2024-01-01', NULL, '2020', 1, 0, 9, NULL);"
            "INSERT INTO Author VALUES (4, 'X', 'Y', '2024-01-01', NULL, 'B', NULL, NULL, NULL, NULL, NULL, 1, 'first', NULL);"));
        const std::optional<QString> books = FutureResult::failure(db.getBooksByAuthor(1));
        QVERIFY(books && books->contains(QStringLiteral("'Name'")));
        const std::optional<QString> authors = FutureResult::failure(db.getAuthorsByLanguageCode(QStringLiteral("fa")));
        QVERIFY(authors && authors->contains(QStringLiteral("'DisplayOrder'")));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include below it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseLibrary)
#include "tst_database_library.moc"
