#include "engine/DateTime.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/Cursor.h"
#include "engine/Errors.h"

namespace dbe {

namespace {
// Julian day of 30/12/1899, day 0 of the platform's date-time values.
constexpr qint64 BaseJulianDay = 2415019;
constexpr qint64 MsPerDay = 86400000;
}

double toDays(const QDateTime &value)
{
    if (!value.isValid())
        return std::nan("");
    // The wall-clock date and time as they read, whatever the time zone setting.
    const qint64 day = value.date().toJulianDay() - BaseJulianDay;
    return double(day) + double(value.time().msecsSinceStartOfDay()) / double(MsPerDay);
}

namespace {
// The local time zone's offset from UTC on a given day, cached. Building a local-time
// QDateTime asks the C library for the zone every time (glibc even checks /etc/localtime on
// each call), which would dominate reading dates; a value built with the day's offset is the
// same instant with the same wall-clock date and time. Days on which the offset changes
// (daylight-saving switches) are built as plain local time.
//
// One 64-bit word per entry (day, offset in seconds, stable flag), read and written
// atomically, so the cache needs neither a lock nor thread-local storage.
std::atomic<uint64_t> offsetCache[8192];   // 64 KB: 22 years of consecutive days

constexpr uint64_t pack(qint64 julianDay, int offset, bool stable)
{
    // bit 63: valid; bits 62..31: julian day (31 bits); bits 30..1: offset + 2^29; bit 0: stable
    return (uint64_t(1) << 63) | (uint64_t(julianDay & 0x7fffffff) << 32) |
           (uint64_t(uint32_t(offset + (1 << 29)) & 0x7fffffff) << 1) | (stable ? 1u : 0u);
}

// A zone that never changes its offset (UTC, as in most containers, or a fixed offset) needs
// no cache at all: found out once.
struct FixedZone
{
    bool fixed = false;
    int offset = 0;
    FixedZone()
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (zone.isValid() && !zone.hasTransitions()) {
            fixed = true;
            offset = zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
        }
    }
};

bool localOffsetOfDay(qint64 julianDay, const QDate &date, int *offset)
{
    static const FixedZone fixedZone;
    if (fixedZone.fixed) {
        *offset = fixedZone.offset;
        return true;
    }
    std::atomic<uint64_t> &slot = offsetCache[size_t(julianDay) & 8191];
    const uint64_t word = slot.load(std::memory_order_relaxed);
    if ((word >> 63) && ((word >> 32) & 0x7fffffff) == uint64_t(julianDay & 0x7fffffff)) {
        *offset = int((word >> 1) & 0x7fffffff) - (1 << 29);
        return word & 1;
    }
    const QDateTime start(date, QTime(0, 0));
    const QDateTime end(date, QTime(23, 59, 59, 999));
    *offset = start.offsetFromUtc();
    const bool stable = start.isValid() && end.isValid() && end.offsetFromUtc() == *offset;
    slot.store(pack(julianDay, *offset, stable), std::memory_order_relaxed);
    return stable;
}
}

QDateTime fromDays(double days)
{
    if (!std::isfinite(days))
        return QDateTime();
    const double scaled = days * double(MsPerDay);
    if (!(std::fabs(scaled) < 9e18))
        return QDateTime();
    const qint64 ms = qint64(scaled + (scaled >= 0 ? 0.5 : -0.5));   // to the nearest millisecond
    qint64 day = ms / MsPerDay;
    qint64 rest = ms % MsPerDay;
    if (rest < 0) {
        rest += MsPerDay;
        --day;
    }
    const qint64 julian = day + BaseJulianDay;
    const QDate date = QDate::fromJulianDay(julian);
    int offset;
    if (localOffsetOfDay(julian, date, &offset)) {
        // Milliseconds since 1970-01-01 (day 25569) of the wall-clock value, moved to UTC.
        const qint64 epochMs = (day - 25569) * MsPerDay + rest - qint64(offset) * 1000;
        if (offset == 0) {
            // Setting the instant of a copy of a UTC value costs a third less than
            // QDateTime::fromMSecsSinceEpoch (which first makes a default value, then moves
            // it to UTC); the copy is already a UTC value and stays one.
            static const QDateTime utc = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
            QDateTime value(utc);
            value.setMSecsSinceEpoch(epochMs);
            return value;
        }
        return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::OffsetFromUTC, offset);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(rest)));
}

static QDateTime parseDateTimeText(const QString &input, bool *ok)
{
    *ok = true;
    const QString text = input.trimmed();
    if (text.isEmpty())
        return QDateTime();
    static const char *const formats[] = {
        "dd/MM/yyyy", "dd/MM/yyyy HH:mm", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm:ss.zzz",
        "d/M/yyyy", "d/M/yyyy H:mm", "d/M/yyyy H:mm:ss",
        "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
        "yyyy-MM-ddTHH:mm", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
    };
    for (const char *f : formats) {
        const QString format = QString::fromLatin1(f);
        if (!format.contains(QLatin1Char('H'))) {
            const QDate d = QDate::fromString(text, format);
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
        } else {
            const QDateTime dt = QDateTime::fromString(text, format);
            if (dt.isValid())
                return dt;
        }
    }
    // A number of days written as text.
    bool numeric = false;
    const double days = text.toDouble(&numeric);
    if (numeric)
        return fromDays(days);
    *ok = false;
    return QDateTime();
}

QDateTime variantToDateTime(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDateTime();
    if (isNumericType(value.typeId()))
        return fromDays(value.toDouble());
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const QString text = value.toString();
        const QDateTime dt = parseDateTimeText(text, &ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid date and time").arg(text));
        return dt;
    }
    default:
        break;
    }
    if (value.canConvert<QDateTime>()) {
        const QDateTime dt = value.toDateTime();
        if (dt.isValid())
            return dt;
    }
    throw Error(QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
}

} // namespace dbe
