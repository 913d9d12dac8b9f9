// The bash completion's words, from the command and option tables, so that the completion offers
// what the program takes.
#include <algorithm>
#include <string>

#include "cli/commands.h"

namespace cli {
namespace {

// Looks through every command's row, so an option named by even one command counts as that
// command's own and stays out of the global list.
bool IsOwnOption(std::string_view option) {
    return std::any_of(Commands().begin(), Commands().end(), [option](const Command& command) {
        return std::find(command.options.begin(), command.options.end(), option) !=
               command.options.end();
    });
}

void Replace(std::string& text, std::string_view name, std::string_view words) {
    // The search resumes after the inserted words, so a name that occurs inside them is not
    // replaced again and the loop ends.
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + words.size())) {
        text.replace(at, name.size(), words);
    }
}

void AppendWord(std::string& words, std::string_view word, std::string_view separator = " ") {
    if (!words.empty())
        words += separator;
    words += word;
}

}  // namespace

std::string CompletionScript(std::string_view completionTemplate) {
    std::string commands;
    std::string commandOptions;
    for (const Command& command : Commands()) {
        AppendWord(commands, command.name);
        if (command.options.empty())
            continue;
        std::string own;
        for (std::string_view option : command.options) AppendWord(own, option);
        // One case branch per line: a command x with options --a and --b gives x) more="--a --b"
        // ;;.
        AppendWord(commandOptions,
                   "            " + std::string(command.name) + ") more=\"" + own + "\" ;;", "\n");
    }
    std::string global;
    std::string takingValues;
    for (const OptionRow& row : Options()) {
        for (std::string_view name : {row.option.name, row.option.alias}) {
            if (name.empty())
                continue;
            // Asked by the main name even for the alias, because the commands' rows are searched
            // for that name; both spellings land on the same side.
            if (!IsOwnOption(row.option.name))
                AppendWord(global, name);
            // Commands' own options are included here too, joined as alternatives of one case
            // pattern.
            if (row.option.takesValue)
                AppendWord(takingValues, name, " | ");
        }
    }
    std::string script(completionTemplate);
    // The closing and opening @ keep @OPTIONS@ from matching inside @COMMAND_OPTIONS@.
    Replace(script, "@COMMANDS@", commands);
    Replace(script, "@OPTIONS@", global);
    Replace(script, "@VALUE_OPTIONS@", takingValues);
    Replace(script, "@COMMAND_OPTIONS@", commandOptions);
    return script;
}

}  // namespace cli
