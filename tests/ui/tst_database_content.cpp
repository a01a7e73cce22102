// The content database packed into the program: first-start copy from the
// real asset, the exact table layout, and the development content read back
// whole through the catalogue, so a fault in a source shows here.
#include "data/content_schema.h"
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/sql.h"
#include "fixture_database.h"
#include "helper/console_log.h"
#include "helper/text_normalizer.h"
#include "test_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// Reads the packaged database in two ways: raw SQL for its layout and search index, and
// DatabaseHelper's typed calls for its content. Qt Test runs initTestCase first, which points the
// database directory at a temporary folder and makes the first query, so the copy exists before
// any test needs it. The tests share that one copy through the helper and only read it, so none
// depends on another having run.
class TestDatabaseContent : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QTemporaryDir> tmp;
    DatabaseHelper &db = DatabaseHelper::instance();

    // Blocks on the result, so a lambda may capture the caller's locals by reference. T must be
    // named in the call, since it cannot be deduced from a lambda through std::function.
    template<class T>
    T onWorker(std::function<T(sqlite3 *)> work)
    {
        return db.run<T>(std::move(work)).result();
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        tmp = std::make_unique<QTemporaryDir>();
        // The helper is one instance for the whole process, so it is reset and given its new
        // directory before the first query.
        DatabaseHelper::resetForTesting();
        DatabaseInitializerSqlite3::setDatabasesDirectory(tmp->filePath(u"databases"_s));
        QVERIFY(QFile::exists(DatabaseInitializerSqlite3::kDefaultAsset));
        // Capturing starts before the query because the query sets off the copy. The log must hold
        // exactly that one message, so an extra line fails as well.
        ConsoleLog::Capture log;
        QVERIFY(!db.getRootCategories(u"fa"_s).result().isEmpty());
        QCOMPARE(log.lines(), QStringList{u"Database copied from assets."_s});
    }
    void cleanupTestCase()
    {
        FixtureDatabase::uninstall();
        tmp.reset();
        env.reset();
    }

    void exactTables()
    {
        for (const ContentSchema::Table &t : ContentSchema::tables()) {
            const QList<Row> info = onWorker<QList<Row>>([&](sqlite3 *c) {
                return Sql::query(c, u"SELECT name FROM pragma_table_info(?)"_s, {t.name});
            });
            QStringList got, want;
            for (const Row &r : info)
                got << r.value(u"name"_s).toString();
            for (const auto &c : t.columns)
                want << c.name;
            // Order counts: two swapped columns fail just as a missing or extra one does. Only
            // names are compared, not types.
            QCOMPARE(got, want);
        }
    }

    void everyLanguageHasItsContent_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("fa") << "fa";
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void everyLanguageHasItsContent()
    {
        QFETCH(QString, lang);
        const QList<PostCategory> roots = db.getRootCategories(lang).result();
        QVERIFY(roots.size() >= 6);
        const QList<PostCategory> all = db.getAllCategories(lang).result();
        int published = 0, grandchildren = 0;
        QSet<qint64> ids;
        for (const PostCategory &c : all)
            ids.insert(c.Id);
        for (const PostCategory &c : all) {
            // Every post of the language reads back through the strict readers.
            for (const Post &p : db.getPostsByCategory(c.Id).result()) {
                ++published;
                const std::optional<Post> full = db.getPostDetailsById(p.Id).result();
                QVERIFY(full.has_value());
                // A range may end exactly at the end of the text: with a body of 10, offset 7 and
                // length 3 pass, length 4 fails.
                for (const TextEntity &e : *full->textEntities)
                    QVERIFY2(e.Offset >= 0 && e.Length > 0 && e.Offset + e.Length <= full->Body.size(),
                             qPrintable(full->Title));
            }
            if (c.ParentId) {
                const auto parent = std::find_if(all.begin(), all.end(), [&](const PostCategory &x) {
                    return x.Id == *c.ParentId;
                });
                // The parent must be in the same language's list. QVERIFY returns on failure, so
                // the end iterator is not dereferenced below.
                QVERIFY(parent != all.end());
                // Counts a category whose parent has a parent too: in A > B > C only C adds one.
                grandchildren += parent->ParentId.has_value() ? 1 : 0;
            }
        }
        QVERIFY(published >= 60);
        QVERIFY(grandchildren > 0); // two levels below the roots

        const QList<Author> authors = db.getAuthorsByLanguageCode(lang).result();
        QVERIFY(authors.size() >= 8);
        // A set, so a book listed under two authors counts once.
        QSet<qint64> books;
        for (const Author &a : authors)
            for (const Book &b : db.getBooksByAuthor(*a.Id).result())
                books.insert(b.Id);
        QVERIFY(books.size() >= 20);
        int longWithNotes = 0, filesOnly = 0, neither = 0;
        for (qint64 id : books) {
            const BookDetails d = db.getBookDetails(id).result();
            // The size is in UTF-8 bytes, 204800 of them; Persian and Arabic letters take two
            // each, so about 102400 letters are enough.
            if (d.content && d.content->Text.toUtf8().size() >= 200 * 1024 && !d.content->Subjects.isEmpty()
                && !d.content->FootNotes.isEmpty())
                ++longWithNotes;
            if (!d.content)
                (d.files.isEmpty() ? neither : filesOnly) += 1;
        }
        QVERIFY(longWithNotes >= 2);
        QVERIFY(filesOnly >= 1);
        QVERIFY(neither >= 1);
        QVERIFY(db.getParentBookCategoriesByLanguageCode(lang).result().size() >= 6);
    }

    void searchIndexIsFolded()
    {
        const QList<Row> rows = onWorker<QList<Row>>([](sqlite3 *c) {
            return Sql::query(c, u"SELECT EntityName, EntityId, Content FROM NormalizedContent"_s);
        });
        const qint64 indexed = onWorker<qint64>([](sqlite3 *c) {
            return Sql::query(c, u"SELECT (SELECT count(*) FROM Post) + (SELECT count(*) FROM BookContent) AS n"_s)
                .first()
                .value(u"n"_s)
                .toLongLong();
        });
        // One index row for each post and each book text: 2 posts and 3 texts need 5 rows. The
        // cast gives QCOMPARE the same type on both sides.
        QCOMPARE(qint64(rows.size()), indexed);
        for (const Row &r : rows) {
            const QString content = r.value(u"Content"_s).toString();
            QVERIFY(!content.isEmpty());
            // Folding text that is already folded changes nothing, so a row stored unfolded shows
            // up as a difference.
            QCOMPARE(TextNormalizer::normalize(content), content);
        }
    }

    void prayerBook()
    {
        const QList<MafatihSection> sections = db.getAllMafatihSections().result();
        QVERIFY(sections.size() >= 4);
        int readable = 0, headings = 0, highlighted = 0, translated = 0;
        for (const MafatihSection &s : sections) {
            for (const MafatihTopic &t : db.getTopicsBySectionId(*s.Id).result()) {
                // Headings are skipped before the check that a topic has contents.
                if (t.Type == MafatihTopic::kHeading) {
                    ++headings;
                    continue;
                }
                ++readable;
                const QList<MafatihContent> rows = db.getContentsByTopicId(*t.Id).result();
                QVERIFY(!rows.isEmpty());
                for (const MafatihContent &r : rows) {
                    highlighted += r.Type == MafatihContent::kHighlighted ? 1 : 0;
                    translated += r.Translate ? 1 : 0;
                }
            }
        }
        QVERIFY(readable >= 40);
        QVERIFY(headings > 0);
        QVERIFY(highlighted > 0);
        QVERIFY(translated > 0);
    }
};

// Needs no display: this main creates a QCoreApplication.
QTEST_GUILESS_MAIN(TestDatabaseContent)
#include "tst_database_content.moc"
