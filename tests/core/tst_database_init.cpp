// Opening the content database: the first-start copy, an existing file, a
// failing copy and its retry, one opening shared by concurrent first callers.
#include "data/database_helper.h"
#include "data/database_initializer.h"
#include "fixture_database.h"
#include "future_result.h"
#include "helper/console_log.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString kCategories = FixtureDatabase::languages() + QStringLiteral(R"(
INSERT INTO PostCategory VALUES
  (1, 'Quran', '<p>q</p>', '2024-01-01T10:00:00', NULL, 1, 0, 1, NULL, NULL, 1, 0),
  (2, 'Hadith', '<p>h</p>', '2024-01-01', NULL, 2, 0, 1, NULL, 'https://x/a.png', 1, 0);
)");

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}
}

class TestDatabaseInit : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QTemporaryDir> tmp;
    QString asset;
    QString databases;

    QString target() const { return QDir(databases).filePath(QStringLiteral("qelna.db")); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        tmp = std::make_unique<QTemporaryDir>();
        DatabaseHelper::resetForTesting();
        asset = tmp->filePath(QStringLiteral("asset/qelna.db"));
        FixtureDatabase::create(asset, kCategories);
        // Two folders that do not exist yet between the root and "databases".
        databases = tmp->filePath(QStringLiteral("app/data/databases"));
        DatabaseInitializerSqlite3::setAssetPath(asset);
        DatabaseInitializerSqlite3::setDatabasesDirectory(databases);
    }
    void cleanup()
    {
        FixtureDatabase::uninstall();
        tmp.reset();
        env.reset();
    }

    void firstStartCopiesTheAsset()
    {
        ConsoleLog::Capture log;
        const QList<PostCategory> roots = DatabaseHelper::instance().getRootCategories(QStringLiteral("fa")).result();
        QCOMPARE(roots.size(), 2);
        QCOMPARE(roots.at(0).Name, QStringLiteral("Quran"));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Database copied from assets.")});
        QCOMPARE(digest(target()), digest(asset));
        // Only the database itself: no temporary file is left beside it.
        QCOMPARE(entries(databases), QStringList{QStringLiteral("qelna.db")});
    }

    void existingFileIsOpenedUnchanged()
    {
        FixtureDatabase::create(target(), kCategories + QStringLiteral(
            "INSERT INTO PostCategory VALUES (3, 'Old copy', '', '2020-01-01', NULL, 3, 0, 1, NULL, NULL, 1, 0);"));
        const QByteArray before = digest(target());
        // The asset is never read: it does not even exist.
        DatabaseInitializerSqlite3::setAssetPath(tmp->filePath(QStringLiteral("missing.db")));
        ConsoleLog::Capture log;
        const QList<PostCategory> roots = DatabaseHelper::instance().getRootCategories(QStringLiteral("fa")).result();
        QCOMPARE(roots.size(), 3);
        QCOMPARE(roots.at(2).Name, QStringLiteral("Old copy"));
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(digest(target()), before);
    }

    // A packaged copy of a higher version replaces the user's older one at
    // start (atomically, nothing left beside it); an equal or older one,
    // or one without a version, changes nothing.
    void newerPackagedContentReplacesTheOlder_data()
    {
        QTest::addColumn<int>("installed");
        QTest::addColumn<int>("packaged");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("newer") << 0 << 2026121801 << true;
        QTest::newRow("newer, both versioned") << 2026010100 << 2026121801 << true;
        QTest::newRow("equal") << 2026121801 << 2026121801 << false;
        QTest::newRow("older") << 2026121801 << 2026010100 << false;
        QTest::newRow("neither versioned") << 0 << 0 << false;
    }
    void newerPackagedContentReplacesTheOlder()
    {
        QFETCH(int, installed);
        QFETCH(int, packaged);
        QFETCH(bool, replaced);
        FixtureDatabase::create(asset, kCategories + u"PRAGMA user_version = %1;"_s.arg(packaged));
        FixtureDatabase::create(target(),
            kCategories
                + u"INSERT INTO PostCategory VALUES (3, 'Old copy', '', '2020-01-01', NULL, 3, 0, 1, NULL, NULL, 1, 0);"
                  u"PRAGMA user_version = %1;"_s.arg(installed));
        QCOMPARE(DatabaseInitializerSqlite3::contentVersion(asset), packaged);
        QCOMPARE(DatabaseInitializerSqlite3::contentVersion(target()), installed);
        const QByteArray before = digest(target());
        ConsoleLog::Capture log;
        const QList<PostCategory> roots = DatabaseHelper::instance().getRootCategories(QStringLiteral("fa")).result();
        QCOMPARE(roots.size(), replaced ? 2 : 3);
        QCOMPARE(digest(target()), replaced ? digest(asset) : before);
        QCOMPARE(log.countStartingWith(u"The content database was updated"_s), replaced ? 1 : 0);
        QCOMPARE(entries(databases), QStringList{QStringLiteral("qelna.db")});
    }

    void failingCopy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("asset missing") << "asset";
        QTest::newRow("directory cannot be made") << "directory";
        QTest::newRow("asset is a folder") << "folder";
    }
    void failingCopy()
    {
        QFETCH(QString, fault);
        QString blocker;
        if (fault == QLatin1String("asset")) {
            DatabaseInitializerSqlite3::setAssetPath(tmp->filePath(QStringLiteral("missing.db")));
        } else if (fault == QLatin1String("directory")) {
            // A plain file where the "databases" folder would go.
            blocker = databases;
            QDir().mkpath(QFileInfo(databases).absolutePath());
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            DatabaseInitializerSqlite3::setAssetPath(tmp->path()); // a folder cannot be read as a file
        }

        {
            ConsoleLog::Capture log;
            const std::optional<QString> error
                = FutureResult::failure(DatabaseHelper::instance().getRootCategories(QStringLiteral("fa")));
            QCOMPARE(error, std::optional(QStringLiteral("Failed to initialize database")));
            QCOMPARE(log.lines().size(), 1);
            QVERIFY2(log.lines().at(0).startsWith(QStringLiteral("Error copying database: ")),
                     qPrintable(log.lines().at(0)));
            QVERIFY(log.lines().at(0).size() > QStringLiteral("Error copying database: ").size());
            QVERIFY(!QFileInfo::exists(target()));
            if (blocker.isEmpty())
                QVERIFY(entries(databases).isEmpty());
        }

        // The next query starts again from the existence test, and succeeds.
        if (!blocker.isEmpty())
            QVERIFY(QFile::remove(blocker));
        DatabaseInitializerSqlite3::setAssetPath(asset);
        ConsoleLog::Capture log;
        QCOMPARE(DatabaseHelper::instance().getRootCategories(QStringLiteral("fa")).result().size(), 2);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Database copied from assets.")});
    }

    void secondQueryNeitherTestsNorOpensAgain()
    {
        const int opened = DatabaseInitializerSqlite3::openCount();
        QCOMPARE(DatabaseHelper::instance().getRootCategories(QStringLiteral("fa")).result().size(), 2);
        QCOMPARE(DatabaseInitializerSqlite3::openCount(), opened + 1);
        // The open connection keeps working without the file's name; a
        // second existence test would copy the asset again.
        QVERIFY(QFile::remove(target()));
        ConsoleLog::Capture log;
        QCOMPARE(DatabaseHelper::instance().getAllCategories(QStringLiteral("fa")).result().size(), 2);
        QVERIFY(log.lines().isEmpty());
        QVERIFY(!QFileInfo::exists(target()));
        QCOMPARE(DatabaseInitializerSqlite3::openCount(), opened + 1);
    }

    void concurrentFirstCallersShareOneOpening_data()
    {
        QTest::addColumn<bool>("assetPresent");
        QTest::newRow("copy succeeds") << true;
        QTest::newRow("copy fails") << false;
    }
    void concurrentFirstCallersShareOneOpening()
    {
        QFETCH(bool, assetPresent);
        if (!assetPresent)
            DatabaseInitializerSqlite3::setAssetPath(tmp->filePath(QStringLiteral("missing.db")));
        const int opened = DatabaseInitializerSqlite3::openCount();
        ConsoleLog::Capture log;
        DatabaseHelper &db = DatabaseHelper::instance();
        // The worker is held busy while the three are issued, so the first
        // opening is still under way when the second and third ask.
        QSemaphore gate;
        DatabaseWorker::run([&gate] { gate.acquire(); });
        auto a = db.getRootCategories(QStringLiteral("fa"));
        auto b = db.getAllCategories(QStringLiteral("fa"));
        auto c = db.getSubcategories(1);
        gate.release();
        const auto fa = FutureResult::failure(a), fb = FutureResult::failure(b), fc = FutureResult::failure(c);
        if (assetPresent) {
            QVERIFY(!fa && !fb && !fc);
            QCOMPARE(log.lines(), QStringList{QStringLiteral("Database copied from assets.")});
            QCOMPARE(DatabaseInitializerSqlite3::openCount(), opened + 1);
        } else {
            for (const auto &f : {fa, fb, fc})
                QCOMPARE(f, std::optional(QStringLiteral("Failed to initialize database")));
            // One attempt, shared: one line, not three.
            QCOMPARE(log.countStartingWith(QStringLiteral("Error copying database: ")), 1);
            QCOMPARE(log.lines().size(), 1);
        }
    }

    void statementsRunInIssueOrder()
    {
        // Work runs on the one worker in the order it was issued, even while
        // the caller waits on a later future.
        QList<int> order;
        QSet<QThread *> threads;
        QMutex m;
        DatabaseHelper &db = DatabaseHelper::instance();
        QList<QFuture<void>> all;
        for (int i = 0; i < 20; ++i)
            all << db.run<void>([&, i](sqlite3 *) {
                QMutexLocker lock(&m);
                order << i;
                threads << QThread::currentThread();
            });
        for (qsizetype i = all.size() - 1; i >= 0; --i)
            all[i].waitForFinished();
        QList<int> expected;
        for (int i = 0; i < 20; ++i)
            expected << i;
        QCOMPARE(order, expected);
        QCOMPARE(threads.size(), 1);
        QVERIFY(!threads.contains(QThread::currentThread()));
    }

    // Writes a damaged content database at target(): `kind` names the damage.
    void writeDamaged(const QString &kind)
    {
        QDir().mkpath(databases);
        if (kind == QLatin1String("table missing")) {
            FixtureDatabase::create(target(), kCategories + QStringLiteral("DROP TABLE Post;"));
            return;
        }
        QByteArray bytes;
        if (kind == QLatin1String("random bytes")) {
            bytes.resize(8192);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char(QRandomGenerator::global()->bounded(256));
        } else if (kind == QLatin1String("not a database")) {
            bytes = QByteArray(4096, 'x');
        } else if (kind == QLatin1String("truncated")) {
            // A whole database that lost its tail.
            FixtureDatabase::create(target(), kCategories);
            QFile whole(target());
            QVERIFY(whole.open(QIODevice::ReadOnly));
            bytes = whole.readAll();
            QVERIFY(bytes.size() > 4096);
            bytes.truncate(bytes.size() / 2);
        } // "zero bytes": empty
        QFile f(target());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A damaged content database is replaced by the packaged copy at the
    // first opening, with a console line; the reads then work.
    void damagedFileIsReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"zero bytes", "random bytes", "not a database", "truncated", "table missing"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void damagedFileIsReplaced()
    {
        QFETCH(QString, kind);
        writeDamaged(kind);
        ConsoleLog::Capture log;
        const QList<PostCategory> roots
            = DatabaseHelper::instance().getRootCategories(QStringLiteral("fa")).result();
        QCOMPARE(roots.size(), 2);
        QCOMPARE(digest(target()), digest(asset));
        QCOMPARE(log.countStartingWith(QStringLiteral("The content database is damaged (")), 1);
        QCOMPARE(log.countStartingWith(QStringLiteral("Database copied from assets.")), 1);
        QCOMPARE(entries(databases), QStringList{QStringLiteral("qelna.db")});
    }

    // The packaged copy cannot be had either: every read fails with the
    // damage, and the damaged file stays as it was for a later try.
    void damagedFileWithoutAsset()
    {
        writeDamaged(QStringLiteral("not a database"));
        DatabaseInitializerSqlite3::setAssetPath(tmp->filePath(QStringLiteral("missing.db")));
        const QByteArray before = digest(target());
        ConsoleLog::Capture log;
        const std::optional<QString> error
            = FutureResult::failure(DatabaseHelper::instance().getRootCategories(QStringLiteral("fa")));
        QVERIFY(error.has_value());
        QVERIFY2(error->startsWith(QStringLiteral("Failed to initialize database: ")), qPrintable(*error));
        QVERIFY2(error->contains(QStringLiteral("not a database")), qPrintable(*error));
        QCOMPARE(log.countStartingWith(QStringLiteral("Error copying database: ")), 1);
        QCOMPARE(digest(target()), before);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseInit)
#include "tst_database_init.moc"
