// Times the catalogue operations the screens call when they open, over a
// large content database (made by `cmake --build build --target
// velorin_large_content_db`):
//
//   ./build/bench/bench_catalogue [database] [--drop-indexes] [--runs N]
//
// Each figure is the time from the call on this thread to its result (the
// statement runs on the database worker), in milliseconds: the first call,
// then the median and the slowest of the following runs. --drop-indexes
// works on a copy without the generator's extra indexes, to show what they
// buy; the program gives the same results either way.
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "data/sql.h"
#include "bench_content.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

struct Probe
{
    QString name;
    std::function<void()> call;
};

qint64 scalar(sqlite3 *db, const QString &sql, const QVariantList &params = {})
{
    const QList<Row> rows = Sql::query(db, sql, params);
    return rows.isEmpty() ? -1 : rows.first().begin().value().toLongLong();
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool dropIndexes = args.removeAll(QStringLiteral("--drop-indexes")) > 0;
    int runs = 15;
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i >= 0 && i + 1 < args.size()) {
        runs = args.at(i + 1).toInt();
        args.remove(i, 2);
    }
    const QString source = QFileInfo(args.value(0, QStringLiteral("build/content/qelna-large.db"))).absoluteFilePath();
    if (!QFile::exists(source)) {
        std::fprintf(stderr, "no database at %s: build the target velorin_large_content_db first\n",
                     qPrintable(source));
        return 2;
    }

    // The helper reads <databases directory>/qelna.db: a link to the file, or
    // a copy without indexes.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("qelna.db"));
    if (dropIndexes) {
        std::fprintf(stderr, "copying %s without its indexes...\n", qPrintable(source));
        if (!QFile::copy(source, target))
            return 2;
        sqlite3 *db = nullptr;
        sqlite3_open(target.toUtf8().constData(), &db);
        for (const Row &r : Sql::query(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")))
            Sql::execute(db, QStringLiteral("DROP INDEX \"%1\"").arg(r.value(QStringLiteral("name")).toString()));
        Sql::execute(db, QStringLiteral("DROP TABLE IF EXISTS sqlite_stat1"));
        sqlite3_close(db);
    } else if (!readContentInPlace(source, dir.path())) {
        return 2;
    }
    // The copy has the file's version: never replaced by the packaged one.
    DatabaseInitializerSqlite3::setAssetPath(QFileInfo(source).absoluteFilePath());
    DatabaseInitializerSqlite3::setDatabasesDirectory(dir.path());

    // The subjects of the probes, found by query: the busiest category, a post
    // in its middle, the largest book, the fullest section and topic.
    sqlite3 *q = nullptr;
    sqlite3_open_v2(target.toUtf8().constData(), &q, SQLITE_OPEN_READONLY, nullptr);
    const qint64 busy = scalar(q, QStringLiteral("SELECT CategoryId FROM Post WHERE Deleted = 0 AND Publish = 1 "
                                                 "GROUP BY CategoryId ORDER BY count(*) DESC LIMIT 1"));
    const qint64 busyCount = scalar(q, QStringLiteral("SELECT count(*) FROM Post WHERE CategoryId = ?"), {busy});
    const qint64 post = scalar(q, QStringLiteral("SELECT Id FROM Post WHERE CategoryId = ? AND Deleted = 0 AND Publish = 1 "
                                                 "ORDER BY Id LIMIT 1 OFFSET ?"), {busy, busyCount / 2});
    const qint64 parent = scalar(q, QStringLiteral("SELECT ParentId FROM PostCategory WHERE ParentId IS NOT NULL "
                                                   "GROUP BY ParentId ORDER BY count(*) DESC LIMIT 1"));
    const qint64 book = scalar(q, QStringLiteral("SELECT BookId FROM BookContent ORDER BY length(Text) DESC LIMIT 1"));
    const qint64 bookBytes = scalar(q, QStringLiteral("SELECT length(CAST(Text AS BLOB)) FROM BookContent WHERE BookId = ?"), {book});
    const qint64 section = scalar(q, QStringLiteral("SELECT MafatihSectionId FROM MafatihTopic GROUP BY 1 ORDER BY count(*) DESC LIMIT 1"));
    const qint64 topic = scalar(q, QStringLiteral("SELECT MafatihTopicId FROM MafatihContent GROUP BY 1 ORDER BY count(*) DESC LIMIT 1"));
    const qint64 posts = scalar(q, QStringLiteral("SELECT count(*) FROM Post"));
    const qint64 rows = scalar(q, QStringLiteral("SELECT count(*) FROM MafatihContent"));
    const qint64 books = scalar(q, QStringLiteral("SELECT count(*) FROM Book"));
    sqlite3_close(q);
    std::printf("database: %s%s\n  %lld posts, %lld books, %lld prayer-book rows; busiest category %lld holds %lld "
                "posts; largest book %lld is %.1f MB\n",
                qPrintable(source), dropIndexes ? " (indexes dropped)" : "", posts, books, rows, busy, busyCount,
                book, double(bookBytes) / 1048576.0);

    DatabaseHelper &db = DatabaseHelper::instance();
    db.getAllMafatihSections().waitForFinished(); // opens the connection

    const std::optional<Post> current = db.getPostDetailsById(post).result();
    const MafatihTopic anyTopic = *db.getMafatihTopicById(topic).result();
    const QList<Probe> probes{
        {QStringLiteral("getRootCategories"), [&] { db.getRootCategories(QStringLiteral("fa")).waitForFinished(); }},
        {QStringLiteral("getAllCategories"), [&] { db.getAllCategories(QStringLiteral("fa")).waitForFinished(); }},
        {QStringLiteral("getSubcategories"), [&] { db.getSubcategories(parent).waitForFinished(); }},
        {QStringLiteral("getPostsByCategory"), [&] { db.getPostsByCategory(busy).waitForFinished(); }},
        {QStringLiteral("getPostDetailsById"), [&] { db.getPostDetailsById(post).waitForFinished(); }},
        {QStringLiteral("getPreviousPost"),
         [&] { db.getPreviousPost(current->Id, current->CategoryId).waitForFinished(); }},
        {QStringLiteral("getNextPost"), [&] { db.getNextPost(current->Id, current->CategoryId).waitForFinished(); }},
        {QStringLiteral("getBookDetails (largest)"), [&] { db.getBookDetails(book).waitForFinished(); }},
        {QStringLiteral("getTopicsBySectionId"), [&] { db.getTopicsBySectionId(section).waitForFinished(); }},
        {QStringLiteral("getMafatihTopicById"), [&] { db.getMafatihTopicById(topic).waitForFinished(); }},
        {QStringLiteral("getContentsByTopicId"), [&] { db.getContentsByTopicId(topic).waitForFinished(); }},
        {QStringLiteral("getNextTopic"), [&] { db.getNextTopic(anyTopic).waitForFinished(); }},
        {QStringLiteral("getPreviousTopic"), [&] { db.getPreviousTopic(anyTopic).waitForFinished(); }},
        {QStringLiteral("getAuthorsByLanguageCode"),
         [&] { db.getAuthorsByLanguageCode(QStringLiteral("fa")).waitForFinished(); }},
        {QStringLiteral("getParentBookCategoriesByLanguageCode"),
         [&] { db.getParentBookCategoriesByLanguageCode(QStringLiteral("fa")).waitForFinished(); }},
    };

    std::printf("\n%-40s %10s %10s %10s\n", "operation (ms)", "first", "median", "slowest");
    for (const Probe &p : probes) {
        QList<qint64> times;
        for (int i = 0; i <= runs; ++i) {
            QElapsedTimer t;
            t.start();
            p.call();
            times << t.nsecsElapsed();
        }
        const qint64 first = times.takeFirst();
        std::sort(times.begin(), times.end());
        std::printf("%-40s %10.2f %10.2f %10.2f\n", qPrintable(p.name), ms(first), ms(times.at(times.size() / 2)),
                    ms(times.last()));
    }
    DatabaseHelper::resetForTesting();
    return 0;
}
