/*
 * Tests both levels of ImageCacheManager under a clock the tests can move, so entries age by days
 * at once. Pictures are stored through cacheImage or placed straight into the cache folder with a
 * chosen modification time; then the clock is moved, get asks for the picture, and the file's
 * presence and holdsInMemory show which level answered. The manager's clock, memory and byte limit
 * are shared by all tests, and its files would outlast them, so init and cleanup reset the former
 * and remove the files listed in written. A last test covers hasInternetConnection, which depends
 * on the content server preference.
 */
#include "config/preferences.h"
#include "future_wait.h"
#include "services/image_cache_manager.h"
#include "services/transfer.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

// The seven-day picture cache of texts: memory first, then the disk file
// named by the address's MD5, with the age compared strictly.
class TestImageCache : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // What the cache takes for the present time. The function given to setClock reads this field
    // at each call, so assigning to it is enough to move time.
    QDateTime clock;
    // Files to delete in cleanup. A path may be listed even if its file is already gone, because a
    // failed QFile::remove is ignored there.
    QStringList written;

    QString url(const QString &name) { return QStringLiteral("http://127.0.0.1:9/pictures/") + name; }

    // An empty optional means that neither level had a usable entry. A timeout gives the bytes
    // "timeout" instead, so that a hanging request cannot pass for a miss in tests that expect
    // nothing.
    std::optional<QByteArray> get(const QString &address)
    {
        auto future = ImageCacheManager::getCachedImage(address);
        if (!waitForFuture(future))
            return QByteArray("timeout");
        return future.result();
    }

    // Puts a file on disk without the manager's knowledge, so memory stays empty and the next get
    // has to go to the disk level.
    void writeFile(const QString &address, const QByteArray &bytes, const QDateTime &modified)
    {
        const QString path = ImageCacheManager::localFilePath(address);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Opened a second time because setFileTime needs an open file, and the time must be set
        // after the contents are written; a later write would move it back to the present.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        written << path;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Starts at the real time, so that files the cache writes itself, stamped by the file
        // system, count as new.
        clock = QDateTime::currentDateTime();
        ImageCacheManager::setClock([this] { return clock; });
        ImageCacheManager::clearMemoryForTesting();
    }
    void cleanup()
    {
        // The stored function holds this object's pointer, so it is taken out before the test's
        // state is torn down.
        ImageCacheManager::setClock(nullptr);
        ImageCacheManager::clearMemoryForTesting();
        // Zero lifts the test's bound rather than setting one of no bytes: tests that run after
        // this cleanup still expect pictures to be held in memory.
        ImageCacheManager::setMemoryLimitForTesting(0);
        for (const QString &p : std::as_const(written))
            QFile::remove(p);
        written.clear();
        env.reset();
    }

    // In the per-user cache folder, never in the shared temporary folder
    // where anyone could plant a file under the predictable name.
    void diskFileIsMd5OfAddressInCacheFolder()
    {
        // The space and the Persian letters show that the hash is taken over the address as given,
        // in UTF-8, not over a percent-encoded form.
        const QString address = QStringLiteral("https://example.org/a b/تصویر.png");
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/pictures/")
            + QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex())
            + QStringLiteral(".cache");
        QCOMPARE(ImageCacheManager::localFilePath(address), expected);
        auto f = ImageCacheManager::_getLocalFile(address);
        QVERIFY(waitForFuture(f));
        QCOMPARE(f.result(), expected);
        // Only hexadecimal digits and a fixed ending make up the name, so no slash or other
        // character of the address can reach the file system.
        QVERIFY(QFileInfo(expected).fileName().contains(
            QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.cache$"))));
    }

    void memoryFreshness_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("just stored") << qint64(0) << true;
        QTest::newRow("six days") << qint64(6) * 24 * 3600 * 1000 << true;
        // The limit itself is already too old. Seven days are 604,800,000 ms: an age of
        // 604,799,999 is fresh and 604,800,000 is stale.
        QTest::newRow("7 days less 1 ms") << ImageCacheManager::kLifetimeMs - 1 << true;
        QTest::newRow("exactly 7 days") << ImageCacheManager::kLifetimeMs << false;
        QTest::newRow("8 days") << qint64(8) * 24 * 3600 * 1000 << false;
    }
    void memoryFreshness()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, fresh);
        const QString address = url(QStringLiteral("memory.png"));
        auto stored = ImageCacheManager::cacheImage(address, "bytes");
        QVERIFY(waitForFuture(stored));
        written << ImageCacheManager::localFilePath(address);
        // Without the disk file, only the memory level can answer.
        QVERIFY(QFile::remove(ImageCacheManager::localFilePath(address)));
        // Moved only after storing, so the entry carries the earlier time and its age is exactly
        // ageMs.
        clock = clock.addMSecs(ageMs);
        const auto bytes = get(address);
        QCOMPARE(bytes.has_value(), fresh);
        if (fresh)
            QCOMPARE(*bytes, QByteArray("bytes"));
        // A stale entry leaves the memory level.
        QCOMPARE(ImageCacheManager::holdsInMemory(address), fresh);
    }

    void cacheImageWritesTheFileAndReplacesIt()
    {
        const QString address = url(QStringLiteral("written.png"));
        const QString path = ImageCacheManager::localFilePath(address);
        written << path;
        QVERIFY(waitForFuture(ImageCacheManager::cacheImage(address, "first")));
        QVERIFY(waitForFuture(ImageCacheManager::cacheImage(address, "second")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole file is compared, so the second picture must replace the first rather than be
        // added after it.
        QCOMPARE(f.readAll(), QByteArray("second"));
        // Memory is asked before the disk, so this checks that the copy held there was replaced
        // too.
        QCOMPARE(get(address).value_or(QByteArray()), QByteArray("second"));
    }

    void diskFreshness_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("six days") << qint64(6) * 24 * 3600 * 1000 << true;
        QTest::newRow("exactly seven days") << ImageCacheManager::kLifetimeMs << false;
        // The cast comes first so that the product is computed in 64 bits: a month is
        // 2,592,000,000 ms, more than a 32-bit int can hold.
        QTest::newRow("a month") << qint64(30) * 24 * 3600 * 1000 << false;
    }
    void diskFreshness()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, fresh);
        const QString address = url(QStringLiteral("disk.png"));
        writeFile(address, "from disk", clock.addMSecs(-ageMs));
        const auto bytes = get(address);
        QCOMPARE(bytes.has_value(), fresh);
        // A stale file is deleted when found.
        QCOMPARE(QFile::exists(ImageCacheManager::localFilePath(address)), fresh);
        if (fresh) {
            QCOMPARE(*bytes, QByteArray("from disk"));
            // A picture found on disk is also put into memory, where its seven days are counted
            // afresh, as the next test shows.
            QVERIFY(ImageCacheManager::holdsInMemory(address));
        }
    }

    void sixDayOldFileLivesSevenDaysInMemoryFromItsReading()
    {
        const QString address = url(QStringLiteral("six-days.png"));
        const QString path = ImageCacheManager::localFilePath(address);
        writeFile(address, "old", clock.addDays(-6));
        QCOMPARE(get(address).value_or(QByteArray()), QByteArray("old"));

        // Two days on, the file is stale (8 days), but the memory entry,
        // stored at the reading, is two days old and answers alone.
        clock = clock.addDays(2);
        QCOMPARE(get(address).value_or(QByteArray()), QByteArray("old"));
        // A stale file is deleted when it is found, so its survival proves that the disk was not
        // consulted.
        QVERIFY(QFile::exists(path));

        // Seven days after the reading the memory entry is stale too; the
        // file is then found stale and deleted.
        clock = clock.addDays(5);
        // Two and five days make exactly seven since the reading, the first age at which the
        // memory entry no longer counts.
        QVERIFY(!get(address).has_value());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!ImageCacheManager::holdsInMemory(address));
    }

    void restartFindsTheDiskFile()
    {
        const QString address = url(QStringLiteral("restart.png"));
        written << ImageCacheManager::localFilePath(address);
        QVERIFY(waitForFuture(ImageCacheManager::cacheImage(address, "kept")));
        ImageCacheManager::clearMemoryForTesting(); // a new run of the program
        // Three days later the file is still within its lifetime, and with memory emptied it is
        // the only source left.
        clock = clock.addDays(3);
        QCOMPARE(get(address).value_or(QByteArray()), QByteArray("kept"));
    }

    // A planted entry is read only up to the picture ceiling: a link to an
    // endless device or a file past the ceiling reads as no entry.
    void plantedEntryIsNotReadWhole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to /dev/zero") << "device";
        QTest::newRow("file past the ceiling") << "large";
    }
    void plantedEntryIsNotReadWhole()
    {
        QFETCH(QString, kind);
        const QString address = url(QStringLiteral("planted-") + kind + QStringLiteral(".png"));
        const QString path = ImageCacheManager::localFilePath(address);
        QDir().mkpath(QFileInfo(path).absolutePath());
        written << path;
        if (kind == QLatin1String("device")) {
            if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
                QSKIP("no /dev/zero here");
            // A device like this reports no useful size and never reaches an end, so the read
            // itself has to be bounded. Cleanup removes the link, not its target.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte past the ceiling is the smallest size that must be refused. The file has
            // just been made, so its age cannot be the reason for the miss.
            QVERIFY(f.resize(Transfer::kMaxPictureBytes + 1)); // sparse: no real disk space
        }
        QVERIFY(!get(address).has_value());
        QVERIFY(!ImageCacheManager::holdsInMemory(address));
    }

    // Memory holds a bounded number of bytes; the least recently used
    // pictures leave first, and a picture past the bound is not held.
    void memoryIsBoundedLeastRecentlyUsedFirst()
    {
        // With pictures of 40 bytes two fit, making 80, and a third would make 120, so storing c
        // must push one out.
        ImageCacheManager::setMemoryLimitForTesting(100);
        const QString a = url(QStringLiteral("lru-a.png")), b = url(QStringLiteral("lru-b.png")),
                      c = url(QStringLiteral("lru-c.png")), big = url(QStringLiteral("lru-big.png"));
        for (const QString &u : {a, b, c, big})
            written << ImageCacheManager::localFilePath(u);
        QVERIFY(waitForFuture(ImageCacheManager::cacheImage(a, QByteArray(40, 'a'))));
        QVERIFY(waitForFuture(ImageCacheManager::cacheImage(b, QByteArray(40, 'b'))));
        // Reading counts as use. Without this line a would be the oldest and would leave in place
        // of b.
        QCOMPARE(get(a).value_or(QByteArray()), QByteArray(40, 'a')); // a is now the most recent
        QVERIFY(waitForFuture(ImageCacheManager::cacheImage(c, QByteArray(40, 'c'))));
        QVERIFY(ImageCacheManager::holdsInMemory(a));
        QVERIFY(!ImageCacheManager::holdsInMemory(b));
        QVERIFY(ImageCacheManager::holdsInMemory(c));
        QVERIFY(ImageCacheManager::memoryBytes() <= 100);
        // 101 bytes exceed the bound even with memory empty, so throwing out other pictures could
        // not make room.
        QVERIFY(waitForFuture(ImageCacheManager::cacheImage(big, QByteArray(101, 'x'))));
        QVERIFY(!ImageCacheManager::holdsInMemory(big));
        QVERIFY(ImageCacheManager::memoryBytes() <= 100);
        // What left memory is still on disk.
        QCOMPARE(get(b).value_or(QByteArray()), QByteArray(40, 'b'));
        ImageCacheManager::setMemoryLimitForTesting(0);
    }

    void missingEverywhereGivesNothing()
    {
        QVERIFY(!get(url(QStringLiteral("never-cached.png"))).has_value());
    }

    void hasInternetConnection_data()
    {
        QTest::addColumn<QString>("contentServer");
        QTest::addColumn<bool>("expected");
        // A numeric address needs no name server, and the test starts no server on this port, so
        // the row does not rely on an outside network.
        QTest::newRow("loopback address") << "http://127.0.0.1:8080" << true;
        QTest::newRow("no host to look up") << "http://" << false;
    }
    void hasInternetConnection()
    {
        QFETCH(QString, contentServer);
        // Set before the call, since the host to check comes from this preference.
        Preferences::setValue(Preferences::kContentServerKey, contentServer);
        auto future = ImageCacheManager::hasInternetConnection();
        QVERIFY(waitForFuture(future));
        QTEST(future.result(), "expected");
    }
};

// Creates a QCoreApplication without a window system; the futures waited for above need its event
// handling, not a display.
QTEST_GUILESS_MAIN(TestImageCache)
#include "tst_image_cache.moc"
