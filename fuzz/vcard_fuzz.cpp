// Contacts and calendar files of any bytes: no crash, every birthday read is a date some year
// has, with a year only where that day falls in it, and every line import would write is one
// line on a date of the calendar.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "almanac/calendar.h"
#include "almanac/dayline.h"
#include "calendar/import_parse.h"
#include "calendar/vcard.h"

namespace {

bool ValidDate(int day, int month, int year) {
    return almanac::IsDateOfSomeYear(day, month) && year >= 0 && year <= 9999 &&
           (year == 0 || day <= almanac::DaysInMonth(year, month));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const calendar::Contact& contact : calendar::ReadVCards(text)) {
        if (contact.dateRead && !ValidDate(contact.date.day, contact.date.month, contact.date.year))
            std::abort();
    }
    const auto found = calendar::ReadImportFile(std::string(text));
    if (!found)
        return 0;
    for (const calendar::ImportEntry& entry : found->entries) {
        for (char c : entry.text) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                std::abort();
        }
        const auto date = almanac::dayline::ReadDateKey(entry.date);
        if (entry.text.empty() || entry.year.size() != almanac::dayline::kYearWidth || !date ||
            (entry.date != almanac::dayline::kNoDate &&
             !ValidDate(date->day, date->month, std::atoi(entry.year.c_str())))) {
            std::abort();
        }
    }
    return 0;
}
