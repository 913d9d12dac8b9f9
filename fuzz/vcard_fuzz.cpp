// Contacts files of any bytes: no crash, and every birthday read is a date some year has, with
// a year only where that day falls in it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "almanac/calendar.h"
#include "calendar/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const calendar::Contact& contact : calendar::ReadVCards(text)) {
        if (!contact.dateRead)
            continue;
        const calendar::Birthday& date = contact.date;
        if (!almanac::IsDateOfSomeYear(date.day, date.month) || date.year < 0 || date.year > 9999 ||
            (date.year > 0 && date.day > almanac::DaysInMonth(date.year, date.month))) {
            std::abort();
        }
    }
    return 0;
}
