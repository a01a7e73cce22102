/*
 * Checks the translation tables on their own and through the scope that the interface uses. Lookup
 * and failure cases write a small JSON table into the test environment's directory and hand that
 * directory to AppLocalizations, while the later cases read the tables shipped with the program. A
 * table built by hand gives its texts only after load(), so the tests check that result before any
 * lookup. The last test drives a LocaleProvider and watches the LocalizationScope follow it.
 */
#include "config/preferences.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "locale_provider.h"
#include "test_env.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using Args = QList<std::pair<QString, QString>>;

class TestLocalizations : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    // Returns the directory with its trailing slash, not the file: code "fa" writes fa.json there,
    // and the loader is given the code and the directory separately. The file closes when f goes
    // out of scope, so the bytes are on disk before the caller loads them.
    QString writeTable(const QString &code, const QByteArray &json)
    {
        QFile f(env->filePath(code + QStringLiteral(".json")));
        f.open(QIODevice::WriteOnly);
        f.write(json);
        return env->path() + u'/';
    }

private slots:
    // Qt Test runs init() and cleanup() around every data row, so a table written for one row is
    // gone from the next row's environment.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void translate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Args>("args");
        QTest::addColumn<QString>("expected");
        // Not in the table that translate() writes, so this row shows that the key standing in for
        // a missing entry still has its placeholders filled.
        const QString filetypeKey = QStringLiteral("Displaying {filetype} files is not supported");
        QTest::newRow("entry") << "Settings" << Args{} << QStringLiteral("تنظیمات");
        QTest::newRow("missing key") << "Nothing here" << Args{} << QStringLiteral("Nothing here");
        QTest::newRow("placeholder in missing key")
            << filetypeKey << Args{{QStringLiteral("filetype"), QStringLiteral("pdf")}}
            << QStringLiteral("Displaying pdf files is not supported");
        QTest::newRow("placeholder twice") << "Twice" << Args{{QStringLiteral("n"), QStringLiteral("7")}}
                                           << QStringLiteral("7 و باز 7");
        // The argument m matches no placeholder, so both {n} stay as written.
        QTest::newRow("missing argument") << "Twice" << Args{{QStringLiteral("m"), QStringLiteral("7")}}
                                          << QStringLiteral("{n} و باز {n}");
        // The table holds an unquoted 3, which must come out as text.
        QTest::newRow("number value") << "Count" << Args{} << QStringLiteral("3");
    }
    void translate()
    {
        QFETCH(QString, key);
        QFETCH(Args, args);
        const QString dir = writeTable(QStringLiteral("fa"),
                                       R"({"Settings":"تنظیمات","Twice":"{n} و باز {n}","Count":3})");
        AppLocalizations table(QStringLiteral("fa"), dir);
        QVERIFY(table.load());
        // QTEST fetches the "expected" column itself, hence no QFETCH for it.
        QTEST(table.translate(key, args), "expected");
    }

    void placeholderReplacedEverywhere()
    {
        const QString dir = writeTable(QStringLiteral("en"), R"({"k":"{a} and {a}, {b}"})");
        AppLocalizations table(QStringLiteral("en"), dir);
        QVERIFY(table.load());
        QCOMPARE(table.translate(QStringLiteral("k"), {{QStringLiteral("a"), QStringLiteral("x")}}),
                 QStringLiteral("x and x, {b}"));
    }

    void brokenTables_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("array") << QByteArray(R"(["Settings","Library"])");
        QTest::newRow("not json") << QByteArray("{oops");
        // Empty content marks the case in which brokenTables() writes no file at all.
        QTest::newRow("missing file") << QByteArray();
    }
    void brokenTables()
    {
        QFETCH(QByteArray, content);
        QString dir = env->path() + u'/';
        if (!content.isEmpty())
            dir = writeTable(QStringLiteral("ar"), content);
        AppLocalizations table(QStringLiteral("ar"), dir);
        QVERIFY(!table.load());
        QVERIFY(!table.tryTranslate(QStringLiteral("Settings")).has_value());
        // Through the scope every translation is then the empty text.
        Preferences::setValue(LocaleProvider::kKey, QStringLiteral("ar"));
        // Built after the preference is stored, so that the scope looks for the same broken ar
        // table.
        LocaleProvider locale(nullptr);
        LocalizationScope scope(&locale, dir);
        QCOMPARE(scope.translate(QStringLiteral("Settings"), QVariantMap{}), QString());
    }

    void shippedTablesHoldTheBoundEntries()
    {
        const QList<std::tuple<QString, QString, QString>> bound{
            {QStringLiteral("fa"), QStringLiteral("Library"), QStringLiteral("کتابخانه")},
            {QStringLiteral("ar"), QStringLiteral("Library"), QStringLiteral("مكتبة")},
            {QStringLiteral("en"), QStringLiteral("Library"), QStringLiteral("Library")},
            {QStringLiteral("fa"), QStringLiteral("Mafatih Al-Jinan"), QStringLiteral("مفاتیح الجنان")},
        };
        for (const auto &[code, key, value] : bound) {
            AppLocalizations table = AppLocalizationsDelegate::load(code);
            // Names the language when a table fails to load, before a text comparison could hide
            // the cause.
            QVERIFY2(table.isLoaded(), qPrintable(code));
            QCOMPARE(table.translate(key), value);
        }
    }

    void shippedTablesShareTheirKeys()
    {
        // Reads the raw JSON, past AppLocalizations. QJsonObject returns its keys sorted, so the
        // order of entries in the files does not matter.
        auto keys = [](const QString &code) {
            QFile f(AppLocalizations::kAssetDir + code + QStringLiteral(".json"));
            f.open(QIODevice::ReadOnly);
            return QJsonDocument::fromJson(f.readAll()).object().keys();
        };
        const QStringList fa = keys(QStringLiteral("fa"));
        // Unreadable files would give three empty, equal lists; requiring one known key rules that
        // out.
        QVERIFY(fa.contains(QStringLiteral("Velorin")));
        QCOMPARE(keys(QStringLiteral("ar")), fa);
        QCOMPARE(keys(QStringLiteral("en")), fa);
    }

    void languageChangeSwapsTableAndDirection()
    {
        LocaleProvider locale(nullptr);
        LocalizationScope scope(&locale);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(scope.translate(QStringLiteral("Library"), QVariantMap{}), QStringLiteral("کتابخانه"));
        // Attached after the first table is in place, so only later swaps are counted.
        QSignalSpy spy(&scope, &LocalizationScope::tableChanged);
        locale.setLocale(QStringLiteral("en"));
        // No event loop runs in between: the swap must be finished when setLocale() returns.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(scope.translate(QStringLiteral("Library"), QVariantMap{}), QStringLiteral("Library"));
        locale.setLocale(QStringLiteral("en")); // same language: the table is kept
        QCOMPARE(spy.count(), 1);
        locale.setLocale(QStringLiteral("ar"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(scope.translate(QStringLiteral("Library"), QVariantMap{}), QStringLiteral("مكتبة"));
    }
};

QTEST_MAIN(TestLocalizations)
#include "tst_localizations.moc"
