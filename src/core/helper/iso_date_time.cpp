/*
 * Reads ISO-style date-time texts and writes them back in one fixed form. Both isValid() and
 * parse() rely on one matcher that splits a text into checked fields; parse() then builds the
 * date-time from them, in UTC when there is a zone. Milliseconds live in the time itself and the
 * remaining microseconds beside it, and format() joins the two again.
 */
#include "iso_date_time.h"

#include <QRegularExpression>

namespace IsoDateTime {

namespace {
struct Fields
{
    QDate date;
    QTime time;
    int microsecond = 0;
    bool zoned = false;
    int offsetMinutes = 0;
};

std::optional<Fields> fields(const QString &text)
{
    // Hyphens and colons are optional, so "20240305T1000" matches too; a zone can only follow a
    // time.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // The first six digits of the fraction count; further digits are cut.
    const QString fraction = QString(m.captured(7) + QStringLiteral("000000")).left(6);
    const int micros = fraction.toInt();
    // ".25" is padded to 250000, giving 250 ms and 0 microseconds; ".1234567" is cut to 123456,
    // giving 123 ms and 456.
    const QTime time(hour, minute, second, micros / 1000);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    // Group 8 is filled by "Z" or an offset, group 9 only by an offset's sign, so "Z" leaves the
    // offset at 0.
    Fields f{date, time, micros % 1000, !m.captured(8).isEmpty(), 0};
    if (!m.captured(9).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (minutes > 59)
            return std::nullopt;
        // "+03:30" gives 210, which parse() subtracts: 10:00 becomes 06:30 UTC.
        f.offsetMinutes = (hours * 60 + minutes) * (m.captured(9) == u'-' ? -1 : 1);
    }
    return f;
}
} // namespace

bool isValid(const QString &text)
{
    return fields(text).has_value();
}

std::optional<Value> parse(const QString &text)
{
    const std::optional<Fields> f = fields(text);
    if (!f)
        return std::nullopt;
    Value v;
    v.microsecond = f->microsecond;
    v.utc = f->zoned;
    if (f->zoned)
        v.dateTime = QDateTime(f->date, f->time, Qt::UTC).addSecs(-qint64(f->offsetMinutes) * 60);
    else
        v.dateTime = QDateTime(f->date, f->time); // local time
    if (!v.dateTime.isValid()) {
        // A local time that a daylight-saving change skips: read it with the
        // offset in force the day before, which lands just after the gap.
        const int offset = QDateTime(f->date.addDays(-1), f->time).offsetFromUtc();
        // If clocks jump from 02:00 (+01:00) to 03:00, 02:30 is taken as 01:30 UTC and shows as
        // 03:30.
        v.dateTime = QDateTime::fromMSecsSinceEpoch(
            QDateTime(f->date, f->time, Qt::UTC).toMSecsSinceEpoch() - qint64(offset) * 1000, Qt::LocalTime);
    }
    return v;
}

QString format(const Value &value)
{
    const QDateTime dt = value.utc ? value.dateTime.toUTC() : value.dateTime.toLocalTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    const int year = d.year();
    QString y;
    // Other years get a sign and six digits, 12024 becoming "+012024", which the pattern reads
    // back.
    if (year >= 0 && year <= 9999)
        y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    else
        y = (year < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            + QStringLiteral("%1").arg(qAbs(year), 6, 10, QLatin1Char('0'));
    QString s = y + QStringLiteral("-%1-%2T%3:%4:%5.%6")
                        .arg(d.month(), 2, 10, QLatin1Char('0'))
                        .arg(d.day(), 2, 10, QLatin1Char('0'))
                        .arg(t.hour(), 2, 10, QLatin1Char('0'))
                        .arg(t.minute(), 2, 10, QLatin1Char('0'))
                        .arg(t.second(), 2, 10, QLatin1Char('0'))
                        .arg(t.msec(), 3, 10, QLatin1Char('0'));
    // Zero padding keeps the digits in place: 250 ms and 7 microseconds give ".250007".
    if (value.microsecond != 0)
        s += QStringLiteral("%1").arg(value.microsecond, 3, 10, QLatin1Char('0'));
    if (value.utc)
        s += u'Z';
    return s;
}

} // namespace IsoDateTime
