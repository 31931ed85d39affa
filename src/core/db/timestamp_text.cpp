#include "core/db/timestamp_text.h"

#include <QDateTime>

#include <chrono>
#include <limits>

namespace {

// Local time's offset from UTC, read once per UTC minute. Reading it makes the C library check
// the time zone file with a system call, and a save stamps every row; the offset changes only on
// a minute boundary (daylight saving), so one reading holds for the whole minute.
int offsetSecondsAt(qint64 msSinceEpoch)
{
    thread_local qint64 cachedMinute = std::numeric_limits<qint64>::min();
    thread_local int cachedOffset = 0;
    const qint64 minute = msSinceEpoch >= 0 ? msSinceEpoch / 60000 : (msSinceEpoch - 59999) / 60000;
    if (minute != cachedMinute) {
        cachedOffset = QDateTime::fromMSecsSinceEpoch(minute * 60000).offsetFromUtc();
        cachedMinute = minute;
    }
    return cachedOffset;
}

// Writes `number` as `width` digits, zero-padded.
void digits(std::string &text, long long number, int width)
{
    char buffer[24];
    int at = int(sizeof buffer);
    for (int i = 0; i < width || number > 0; ++i) {
        buffer[--at] = char('0' + number % 10);
        number /= 10;
    }
    text.append(buffer + at, sizeof buffer - size_t(at));
}

} // namespace

std::string localTimestampString()
{
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const qint64 localMicros = micros + qint64(offsetSecondsAt(micros / 1000)) * 1000000;
    const qint64 localSecond = localMicros >= 0 ? localMicros / 1000000 : (localMicros - 999999) / 1000000;
    // A save stamps many rows within one second: the text up to the second is written once.
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local std::string cachedPrefix;
    if (localSecond != cachedSecond) {
        const sys_seconds local{seconds(localSecond)};
        const sys_days day = floor<days>(local);
        const year_month_day date{day};
        const hh_mm_ss<seconds> time{local - day};
        cachedPrefix.clear();
        digits(cachedPrefix, int(date.year()), 4);
        cachedPrefix += '-';
        digits(cachedPrefix, unsigned(date.month()), 2);
        cachedPrefix += '-';
        digits(cachedPrefix, unsigned(date.day()), 2);
        cachedPrefix += ' ';
        digits(cachedPrefix, time.hours().count(), 2);
        cachedPrefix += ':';
        digits(cachedPrefix, time.minutes().count(), 2);
        cachedPrefix += ':';
        digits(cachedPrefix, time.seconds().count(), 2);
        cachedPrefix += '.';
        cachedSecond = localSecond;
    }
    const long long subsecond = localMicros - localSecond * 1000000;
    std::string text;
    text.reserve(26);
    text = cachedPrefix;
    digits(text, subsecond / 1000, 3);
    if (subsecond % 1000 != 0)
        digits(text, subsecond % 1000, 3);
    return text;
}

QString localTimestampText()
{
    return QString::fromStdString(localTimestampString());
}
