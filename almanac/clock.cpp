#include "almanac/clock.h"

#include <ctime>

namespace almanac {
namespace {

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

CalendarDate SystemClock::Today() const {
    const std::tm local = LocalNow();
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

TimeOfDay SystemClock::Now() const {
    const std::tm local = LocalNow();
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

std::chrono::sys_seconds SystemClock::Instant() const {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::chrono::sys_seconds FixedClock::AsUtc(CalendarDate date, TimeOfDay time) {
    using namespace std::chrono;
    const sys_days day{year{date.year} / month{static_cast<unsigned>(date.month)} /
                       std::chrono::day{static_cast<unsigned>(date.day)}};
    return day + hours{time.hour} + minutes{time.minute} + seconds{time.second};
}

}  // namespace almanac
