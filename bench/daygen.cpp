#include "bench/daygen.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "charset/charset.h"

namespace bench {
namespace {

// Windows-1252: \xE4 ä, \xF6 ö, \xC4 Ä, \xD6 Ö.
const std::vector<std::string> kWords = {"Suomen",
                                         "itsen\xE4isyys",
                                         "julistettiin",
                                         "sota",
                                         "p\xE4\xE4ttyi",
                                         "syntyi",
                                         "kuoli",
                                         "kuningas",
                                         "presidentti",
                                         "valittiin",
                                         "Turussa",
                                         "Tampereella",
                                         "ensimm\xE4inen",
                                         "rautatie",
                                         "avattiin",
                                         "kirja",
                                         "julkaistiin",
                                         "vuonna",
                                         "kaupunki",
                                         "perustettiin",
                                         "s\xE4hk\xF6",
                                         "puhelin",
                                         "laiva",
                                         "upposi",
                                         "j\xE4rvell\xE4",
                                         "olympialaiset",
                                         "alkoivat",
                                         "yliopisto",
                                         "koulu",
                                         "maailman",
                                         "\xD6ljykriisi",
                                         "lentokone",
                                         "radio",
                                         "televisio",
                                         "l\xE4hetys",
                                         "and",
                                         "the",
                                         "first",
                                         "was",
                                         "opened"};
const std::vector<std::string> kNames = {"Aatami", "Eeva",  "Matti",   "Liisa", "Pekka", "Ain\xF6",
                                         "Ville",  "Hanna", "J\xF6rn", "Kaisa", "Antti", "S\344de",
                                         "Tapani", "Maija", "Onni",    "Elli"};
constexpr int kDaysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

class Lines {
  public:
    explicit Lines(const DayFileRecipe& recipe) : recipe_(recipe), random_(recipe.seed) {}

    void Append(std::string& out, bool planted) {
        const int kind = Pick(100);
        char head[32];
        if (kind < 8) {
            int weekday;
            do weekday = Pick(7);
            while (weekday == recipe_.skipWeekday);
            std::snprintf(head, sizeof head, " 00.00.VVV%d  ", weekday);
        } else if (kind < 14) {
            int day;
            do day = 1 + Pick(31);
            while (day == recipe_.skipDay);
            std::snprintf(head, sizeof head, " 00.00.KK%2d  ", day);
        } else {
            int day, month;
            do {
                month = 1 + Pick(12);
                day = 1 + Pick(kDaysIn[month - 1]);
            } while (day == recipe_.skipDay && month == recipe_.skipMonth);
            const int year = kind < 30 ? 0 : 1700 + Pick(325);
            std::snprintf(head, sizeof head, " %02d.%02d.%04d  ", day, month, year);
        }
        out += head;
        if (kind >= 14 && kind < 30) {
            out += kNames[Pick(kNames.size())];
            out += ", ";
            out += kNames[Pick(kNames.size())];
        } else {
            const int words = 3 + Pick(12);
            for (int i = 0; i < words; ++i) {
                if (i > 0)
                    out += ' ';
                if (planted && i == words / 2) {
                    out += recipe_.plantedWord;
                } else {
                    out += kWords[Pick(kWords.size())];
                }
            }
            out += '.';
        }
        out += !recipe_.lineFeeds ? " " : recipe_.crlf ? "\r\n" : "\n";
    }

  private:
    int Pick(std::size_t n) { return static_cast<int>(random_() % n); }

    const DayFileRecipe& recipe_;
    std::mt19937_64 random_;
};

}  // namespace

bool WriteDayFile(const std::string& path, const DayFileRecipe& recipe) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    Lines lines(recipe);
    std::string chunk;
    std::size_t written = 0;
    const std::size_t plantEvery =
        recipe.plantedCount > 0 ? recipe.bytes / static_cast<std::size_t>(recipe.plantedCount) : 0;
    std::size_t nextPlant = plantEvery / 2;
    bool ok = true;
    while (written < recipe.bytes && ok) {
        chunk.clear();
        while (chunk.size() < (1 << 16) && written + chunk.size() < recipe.bytes) {
            const bool plant = plantEvery > 0 && written + chunk.size() >= nextPlant;
            if (plant)
                nextPlant += plantEvery;
            lines.Append(chunk, plant);
        }
        if (recipe.utf8)
            chunk = charset::Utf8From1252(chunk);
        ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
        written += chunk.size();
    }
    return std::fclose(file) == 0 && ok;
}

}  // namespace bench
