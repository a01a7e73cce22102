#include "helper/app_utils.h"

#include <QTimeZone>
#include <QtTest>
#include <ctime>

// The dates of the history cards in the three calendars. The local zone is
// fixed to one with daylight saving so that the clock-change case means
// something wherever the tests run.
class TestCalendarDates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QVERIFY(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc() == 7200);
    }

    void localizedDate_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");

        const QDateTime example(QDate(2024, 3, 28), QTime(8, 5, 59));
        QTest::newRow("Persian: Jalali") << example << "fa"
                                         << "1403/01/09 - 08:05";
        QTest::newRow("Arabic: Umm al-Qura") << example << "ar"
                                             << "1445/09/18 - 08:05";
        QTest::newRow("English: Gregorian") << example << "en"
                                            << "2024/03/28 - 08:05";
        QTest::newRow("other code: Gregorian") << example << "de"
                                               << "2024/03/28 - 08:05";

        // The edges of the Umm al-Qura tables, and the days just outside.
        QTest::newRow("first tabled day") << QDateTime(QDate(1937, 3, 14), QTime(0, 0)) << "ar"
                                          << "1356/01/01 - 00:00";
        QTest::newRow("day before the tables") << QDateTime(QDate(1937, 3, 13), QTime(23, 59)) << "ar"
                                               << "1937/03/13 - 23:59";
        QTest::newRow("last tabled day") << QDateTime(QDate(2077, 11, 16), QTime(23, 59)) << "ar"
                                         << "1500/12/30 - 23:59";
        QTest::newRow("day after the tables") << QDateTime(QDate(2077, 11, 17), QTime(0, 0)) << "ar"
                                              << "2077/11/17 - 00:00";
        QTest::newRow("1930 in Arabic") << QDateTime(QDate(1930, 1, 1), QTime(10, 30)) << "ar"
                                        << "1930/01/01 - 10:30";
        QTest::newRow("1930 in Persian") << QDateTime(QDate(1930, 1, 1), QTime(10, 30)) << "fa"
                                         << "1308/10/11 - 10:30";

        // Nowruz and the last day of Esfand: 1402 is a common year, 1403 a
        // leap year with a 30th of Esfand.
        QTest::newRow("last of Esfand 1402") << QDateTime(QDate(2024, 3, 19), QTime(9, 0)) << "fa"
                                             << "1402/12/29 - 09:00";
        QTest::newRow("Nowruz 1403") << QDateTime(QDate(2024, 3, 20), QTime(9, 0)) << "fa"
                                     << "1403/01/01 - 09:00";
        QTest::newRow("Esfand 30, 1403") << QDateTime(QDate(2025, 3, 20), QTime(9, 0)) << "fa"
                                         << "1403/12/30 - 09:00";
        QTest::newRow("Nowruz 1404") << QDateTime(QDate(2025, 3, 21), QTime(9, 0)) << "fa"
                                     << "1404/01/01 - 09:00";

        // The clock jumps from 02:00 to 03:00 on 31 March 2024 here; the hour
        // after it, given in local time or as a UTC instant, reads on the
        // local clock and on the same day in every calendar.
        const QDateTime afterJump(QDate(2024, 3, 31), QTime(3, 30));
        const QDateTime sameInstantUtc(QDate(2024, 3, 31), QTime(1, 30), QTimeZone::utc());
        QTest::newRow("clock change, local, fa") << afterJump << "fa"
                                                 << "1403/01/12 - 03:30";
        QTest::newRow("clock change, UTC, en") << sameInstantUtc << "en"
                                               << "2024/03/31 - 03:30";
        QTest::newRow("clock change, UTC, ar") << sameInstantUtc << "ar"
                                               << "1445/09/21 - 03:30";
        // 23:30 UTC is already past midnight here: the local date decides.
        QTest::newRow("late evening UTC is the next local day")
            << QDateTime(QDate(2024, 3, 19), QTime(23, 30), QTimeZone::utc()) << "fa"
            << "1403/01/01 - 00:30";
    }
    // A time stamp with no valid date-time, or one outside what a calendar
    // can write, gives the Gregorian text (empty when there is no date at
    // all), never noughts and minus ones.
    void invalidOrOutOfRange_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("invalid") << QDateTime() << QString();
        QTest::newRow("no date") << QDateTime(QDate(), QTime(10, 0)) << QString();
        QTest::newRow("before the Solar Hijri era")
            << QDateTime(QDate(600, 1, 1), QTime(10, 0)) << QStringLiteral("600/01/01 - 10:00");
        QTest::newRow("before the Common Era")
            << QDateTime(QDate(-5000, 1, 1), QTime(10, 0)) << QStringLiteral("-5000/01/01 - 10:00");
        QTest::newRow("beyond what ICU converts")
            << QDateTime(QDate(6000000, 1, 1), QTime(10, 0)) << QStringLiteral("6000000/01/01 - 10:00");
        // The local zone cannot be worked out this far on: the instant's own clock.
        QTest::newRow("latest instant")
            << QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max(), QTimeZone::utc())
            << QStringLiteral("292278994/08/17 - 07:12");
    }
    void invalidOrOutOfRange()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        for (const QString &language : {QStringLiteral("fa"), QStringLiteral("ar"), QStringLiteral("en")})
            QCOMPARE(AppUtils::getLocalizedDate(when, language), expected);
        QCOMPARE(AppUtils::getGregorianDate(when), expected);
    }

    void localizedDate()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(AppUtils::getLocalizedDate(when, language), expected);
    }

    // Each form on its own agrees with the dispatch above and pads with
    // ASCII zeros only.
    void formsAreAscii()
    {
        const QDateTime t(QDate(2001, 1, 2), QTime(3, 4));
        for (const QString &s :
            {AppUtils::getJalaliDate(t), AppUtils::getHijriDate(t), AppUtils::getGregorianDate(t)}) {
            for (QChar c : s)
                QVERIFY2(c.unicode() < 128, qPrintable(s));
        }
        QCOMPARE(AppUtils::getGregorianDate(t), QStringLiteral("2001/01/02 - 03:04"));
        QCOMPARE(AppUtils::getJalaliDate(t), QStringLiteral("1379/10/13 - 03:04"));
        QCOMPARE(AppUtils::getHijriDate(t), QStringLiteral("1421/10/07 - 03:04"));
    }
};

QTEST_GUILESS_MAIN(TestCalendarDates)
#include "tst_calendar_dates.moc"
