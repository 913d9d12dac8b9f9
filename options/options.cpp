#include "options/options.h"

#include <algorithm>

#include "charset/charset.h"
#include "charset/literal.h"

namespace options {
namespace {

// The message texts, in Windows-1252 like every text of the program.
constexpr std::string_view kUnknownOption = "tuntematon valitsin: ";
constexpr std::string_view kMissingValue = " tarvitsee arvon";
constexpr std::string_view kNoValue = " ei ota arvoa";
constexpr std::string_view kExtraOperand = "ylimääräinen argumentti: "_ansi;
constexpr std::string_view kSeeHelp = "Lisätietoja: "_ansi;
constexpr std::string_view kOption = "valitsin ";

std::string Text(std::string_view text1252) {
    return charset::Utf8From1252(text1252);
}

const Option* Find(std::span<const Option> known, std::string_view typed) {
    const auto found = std::find_if(known.begin(), known.end(), [typed](const Option& option) {
        return option.name == typed || (!option.alias.empty() && option.alias == typed);
    });
    return found == known.end() ? nullptr : &*found;
}

}  // namespace

bool CommandLine::Has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(),
                       [name](const auto& option) { return option.first == name; });
}

std::string CommandLine::Value(std::string_view name) const {
    std::string value;
    for (const auto& option : options) {
        if (option.first == name)
            value = option.second;
    }
    return value;
}

bool ParseCommandLine(std::span<const std::string> args, std::span<const Option> known,
                      CommandLine& line, std::string& problem) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only a long option carries its value after '='.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
        const std::string_view typed = std::string_view(arg).substr(0, equals);
        const Option* option = Find(known, typed);
        if (option == nullptr) {
            problem = Text(kUnknownOption) + ArgumentForMessage(typed);
            return false;
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!option->takesValue) {
                problem = Text(kOption) + std::string(option->name) + Text(kNoValue);
                return false;
            }
            value = arg.substr(equals + 1);
        } else if (option->takesValue) {
            if (i + 1 == args.size()) {
                problem = Text(kOption) + std::string(option->name) + Text(kMissingValue);
                return false;
            }
            value = args[++i];
        }
        line.options.emplace_back(option->name, std::move(value));
    }
    return true;
}

std::string ExtraOperand(std::string_view operand) {
    return Text(kExtraOperand) + ArgumentForMessage(operand);
}

std::string UsageErrorText(std::string_view program, std::string_view problem) {
    const std::string name(program);
    return name + ": " + std::string(problem) + "\n" + Text(kSeeHelp) + name + " --help\n";
}

std::string VersionText(std::string_view program) {
    return std::string(program) + " " ALMIKO_VERSION "\n";
}

std::string ArgumentForMessage(std::string_view argument) {
    const std::string utf8 =
        charset::IsValidUtf8(argument) ? std::string(argument) : Text(argument);
    std::string shown;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        const bool c1 =
            byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            shown += '?';
            i += c1 ? 1 : 0;
        } else {
            shown += utf8[i];
        }
    }
    return shown;
}

}  // namespace options
