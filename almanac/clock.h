// The local calendar date and time of day, as the operating system gives them, and the instant
// itself. Everything that needs "now" takes a Clock, so that tests can fix the moment.
#pragma once

#include <chrono>

namespace almanac {

struct CalendarDate {
    int year = 0;     // four digits
    int month = 0;    // 1–12
    int day = 0;      // 1–31
    int weekday = 0;  // 0 = Sunday … 6 = Saturday, as the system reports it
};

struct TimeOfDay {
    int hour = 0;    // 0–23
    int minute = 0;  // 0–59
    int second = 0;  // read, never used for display
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Two separate requests, as the system answers them; callers never assume one instant.
    virtual CalendarDate Today() const = 0;
    virtual TimeOfDay Now() const = 0;
    // The moment itself, whatever the machine's zone; the world clock reads the cities' times
    // from it.
    virtual std::chrono::sys_seconds Instant() const = 0;
};

// The machine's local time (localtime_r) and the system clock.
class SystemClock final : public Clock {
  public:
    CalendarDate Today() const override;
    TimeOfDay Now() const override;
    std::chrono::sys_seconds Instant() const override;
};

// A clock that answers what it was set to; for tests and for tools. Given only a date and a
// time, it is a machine whose zone is UTC: the instant is that date and time in UTC.
class FixedClock final : public Clock {
  public:
    FixedClock(CalendarDate date, TimeOfDay time)
        : date_(date), time_(time), instant_(AsUtc(date, time)) {}
    FixedClock(CalendarDate date, TimeOfDay time, std::chrono::sys_seconds instant)
        : date_(date), time_(time), instant_(instant) {}
    CalendarDate Today() const override { return date_; }
    TimeOfDay Now() const override { return time_; }
    std::chrono::sys_seconds Instant() const override { return instant_; }
    void Set(CalendarDate date, TimeOfDay time) { Set(date, time, AsUtc(date, time)); }
    void Set(CalendarDate date, TimeOfDay time, std::chrono::sys_seconds instant) {
        date_ = date;
        time_ = time;
        instant_ = instant;
    }

    static std::chrono::sys_seconds AsUtc(CalendarDate date, TimeOfDay time);

  private:
    CalendarDate date_;
    TimeOfDay time_;
    std::chrono::sys_seconds instant_;
};

}  // namespace almanac
