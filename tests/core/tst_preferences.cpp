// The preferences store when its file is damaged: every write is judged by
// its own result, whatever reading the file met before.
#include "config/preferences.h"
#include "helper/console_log.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPreferences : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void eachWriteJudgedByItsOwnResult_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("blocked");
        // A broken section header is met in opening the file; a line
        // without "=" only when its section is first read.
        const QByteArray header = "[broken\nk=v\n";
        const QByteArray line = "[General]\nk=v\nno equals sign\n";
        QTest::newRow("well-formed file") << QByteArray("[General]\nk=v\n") << false;
        QTest::newRow("broken section header") << header << false;
        QTest::newRow("line without a value") << line << false;
        QTest::newRow("well-formed file, folder gone") << QByteArray("[General]\nk=v\n") << true;
        QTest::newRow("broken section header, folder gone") << header << true;
        QTest::newRow("line without a value, folder gone") << line << true;
    }
    void eachWriteJudgedByItsOwnResult()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, blocked);
        const QString folder = env->filePath(u"store"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u"/prefs.ini"_s;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Preferences::useFile(path);
        (void)Preferences::value(u"k"_s); // reads every section
        if (blocked) {
            // The folder is replaced by a plain file: nothing can be written there.
            QVERIFY(QDir(env->path()).rename(u"store"_s, u"moved"_s));
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        ConsoleLog::Capture log;
        for (const QString &key : {u"first"_s, u"second"_s}) {
            QCOMPARE(Preferences::setValue(key, key.size()), !blocked);
            if (blocked)
                QVERIFY2(Preferences::writeError().contains(u"cannot be written"_s), qPrintable(Preferences::writeError()));
            else
                QCOMPARE(Preferences::writeError(), QString());
        }
        QCOMPARE(Preferences::remove(u"first"_s), !blocked);
        QCOMPARE(log.countStartingWith(u"Error saving "_s), blocked ? 3 : 0);
        if (!blocked) {
            // Written through: a reader of its own sees what was kept.
            QSettings again(path, QSettings::IniFormat);
            QVERIFY(!again.contains(u"first"_s));
            QCOMPARE(again.value(u"second"_s).toInt(), 6);
        }
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
