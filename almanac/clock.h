// The local calendar date and time of day, as the operating system gives them. Everything that
// needs "now" takes a Clock, so that tests can fix the moment.
#pragma once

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
};

// The machine's local time (localtime_r).
class SystemClock final : public Clock {
public:
    CalendarDate Today() const override;
    TimeOfDay Now() const override;
};

// A clock that answers what it was set to; for tests and for tools.
class FixedClock final : public Clock {
public:
    FixedClock(CalendarDate date, TimeOfDay time) : date_(date), time_(time) {}
    CalendarDate Today() const override { return date_; }
    TimeOfDay Now() const override { return time_; }
    void Set(CalendarDate date, TimeOfDay time) {
        date_ = date;
        time_ = time;
    }

private:
    CalendarDate date_;
    TimeOfDay time_;
};

}  // namespace almanac
