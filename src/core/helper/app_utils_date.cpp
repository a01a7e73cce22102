#include "helper/app_utils.h"

#include <QTimeZone>
#include <memory>
#include <optional>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace {

struct Ymd
{
    int year = 0;
    int month = 0;
    int day = 0;
};

// The first and last days that ICU's Umm al-Qura tables cover (1356/01/01
// and 1500/12/30). Outside them ICU quietly switches to the arithmetic
// Islamic calendar, which can be a day or two off, so the range is ours.
const QDate kUmmAlQuraFirst(1937, 3, 14);
const QDate kUmmAlQuraLast(2077, 11, 16);

// The calendar date `date` falls on in the ICU calendar of `localeId`
// ("@calendar=persian"). The date alone is converted (at noon UTC), so a
// local clock change on that day cannot move it to another day.
std::optional<Ymd> convert(const QDate &date, const char *localeId)
{
    UErrorCode status = U_ZERO_ERROR;
    // One calendar per kind and thread; creating one costs more than using it.
    thread_local std::unique_ptr<icu::Calendar> persian;
    thread_local std::unique_ptr<icu::Calendar> ummAlQura;
    std::unique_ptr<icu::Calendar> &slot = qstrcmp(localeId, "@calendar=persian") == 0 ? persian : ummAlQura;
    if (!slot) {
        slot.reset(
            icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale(localeId), status));
        if (U_FAILURE(status)) {
            slot.reset();
            return std::nullopt;
        }
    }
    const QDateTime noon(date, QTime(12, 0), QTimeZone::utc());
    if (!noon.isValid())
        return std::nullopt;
    const auto millis = static_cast<UDate>(noon.toMSecsSinceEpoch());
    slot->setTime(millis, status);
    // ICU pins an instant beyond its range to the range's end instead of
    // failing: a time that did not stay as set is out of range.
    if (U_FAILURE(status) || slot->getTime(status) != millis)
        return std::nullopt;
    Ymd out;
    out.year = slot->get(UCAL_YEAR, status);
    out.month = slot->get(UCAL_MONTH, status) + 1;
    out.day = slot->get(UCAL_DATE, status);
    // Before the calendar's first year ICU counts on below 1; no such date
    // is written in that calendar.
    if (U_FAILURE(status) || out.year < 1)
        return std::nullopt;
    return out;
}

QString text(int year, int month, int day, const QTime &time)
{
    const QChar zero(u'0');
    return QStringLiteral("%1/%2/%3 - %4:%5")
        .arg(year)
        .arg(month, 2, 10, zero)
        .arg(day, 2, 10, zero)
        .arg(time.hour(), 2, 10, zero)
        .arg(time.minute(), 2, 10, zero);
}

// The local clock time of `dateTime`; an instant so far out that the local
// zone cannot be worked out for it keeps its own clock.
QDateTime local(const QDateTime &dateTime)
{
    if (dateTime.timeSpec() == Qt::LocalTime)
        return dateTime;
    const QDateTime l = dateTime.toLocalTime();
    return l.isValid() ? l : dateTime;
}

} // namespace

QString AppUtils::getLocalizedDate(const QDateTime &dateTime, const QString &languageCode)
{
    if (languageCode == u"fa")
        return getJalaliDate(dateTime);
    if (languageCode == u"ar")
        return getHijriDate(dateTime);
    return getGregorianDate(dateTime);
}

QString AppUtils::getGregorianDate(const QDateTime &dateTime)
{
    const QDateTime t = local(dateTime);
    // No date to write (a missing or broken time stamp): no text rather
    // than noughts and minus ones.
    if (!t.isValid())
        return QString();
    const QDate d = t.date();
    return text(d.year(), d.month(), d.day(), t.time());
}

QString AppUtils::getHijriDate(const QDateTime &dateTime)
{
    const QDateTime t = local(dateTime);
    const QDate d = t.date();
    if (d < kUmmAlQuraFirst || d > kUmmAlQuraLast)
        return getGregorianDate(t);
    const auto hijri = convert(d, "@calendar=islamic-umalqura");
    if (!hijri || hijri->year < 1356 || hijri->year > 1500)
        return getGregorianDate(t);
    return text(hijri->year, hijri->month, hijri->day, t.time());
}

QString AppUtils::getJalaliDate(const QDateTime &dateTime)
{
    const QDateTime t = local(dateTime);
    const auto jalali = convert(t.date(), "@calendar=persian");
    if (!jalali)
        return getGregorianDate(t);
    return text(jalali->year, jalali->month, jalali->day, t.time());
}
