// Runs the built almiko-cli in a folder of day files. The program reads the system clock, so
// these runs check only what does not depend on the date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/failure_report.h"
#include "tests/cli/day_folder.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, n);
    return text;
}

// Starts the program in the given folder with stdout and stderr in files, and waits for it.
// Standard output goes to stdoutPath when one is given.
Outcome RunBinary(std::string program, const std::filesystem::path& folder,
                  std::vector<std::string> args, const char* stdoutPath = nullptr) {
    // The output goes beside the test, never into the folder, which may be the sample files'.
    const std::string stem =
        (std::filesystem::temp_directory_path() / ("almiko-cli-run-" + std::to_string(::getpid())))
            .string();
    const std::string outPath = stem + ".out", errPath = stem + ".err";
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out =
            ::open(stdoutPath ? stdoutPath : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome run;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const int out = ::open(outPath.c_str(), O_RDONLY), err = ::open(errPath.c_str(), O_RDONLY);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    ::close(out);
    ::close(err);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return run;
}

Outcome RunProgram(const std::filesystem::path& folder, std::vector<std::string> args,
                   const char* stdoutPath = nullptr) {
    return RunBinary(ALMIKO_CLI_BINARY, folder, std::move(args), stdoutPath);
}

class CliBinaryTest : public DayFolderTest {};

TEST_F(CliBinaryTest, ShowsADayAndASearch) {
    WriteSampleFiles();
    const Outcome day = RunProgram(Folder(), {"--raw", "day", "24.12."});
    EXPECT_EQ(day.status, 0);
    EXPECT_EQ(day.out,
              "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n24.12. Aatami, Eeva\r\n"
              "\r\nTAPAHTUNUT HISTORIASSA:\r\n24.12.1914 Joulurauha rintamalla\r\n"
              "\r\nMUISTA:\r\n24.12. Joulukinkku uuniin\r\n\r\n");
    EXPECT_EQ(day.err, "");

    const Outcome search = RunProgram(Folder(), {"search", "m\u00e4nty"});
    EXPECT_EQ(search.status, 0);
    EXPECT_EQ(search.out, "Etsitty : M\u00c4NTY\n\nMUISTA:\n12.06. Kuusen m\u00e4nty\n\n");
}

TEST_F(CliBinaryTest, RefusalsAndUsage) {
    const Outcome shortDate = RunProgram(Folder(), {"day", "1"});
    EXPECT_EQ(shortDate.status, 2);
    EXPECT_EQ(shortDate.out, "");
    EXPECT_EQ(
        shortDate.err,
        "Tarkista sy\u00f6tt\u00f6si!\nAnna p\u00e4iv\u00e4 muodossa pp.kk, esimerkiksi 24.12.\n");

    const Outcome none = RunProgram(Folder(), {});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("almiko-cli"), std::string::npos);

    // A view that cannot be written is no success.
    if (std::filesystem::exists("/dev/full")) {
        const Outcome full = RunProgram(Folder(), {"clock"}, "/dev/full");
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "almiko-cli clock: tulostetta ei voitu kirjoittaa: vakiotuloste: " +
                                platform::SystemErrorText(ENOSPC) + "\n");
    }

    const Outcome help = RunProgram(Folder(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("almiko-cli"), std::string::npos);
}

// Both programs answer --version and refuse what they do not take before they look for day files
// or a display.
TEST_F(CliBinaryTest, BothProgramsFollowTheConventions) {
    std::vector<std::string> programs = {ALMIKO_CLI_BINARY};
#ifdef ALMIKO_DESKTOP_BINARY
    programs.push_back(ALMIKO_DESKTOP_BINARY);
#endif
    for (const std::string& program : programs) {
        const std::string name = std::filesystem::path(program).filename().string();
        const Outcome version = RunBinary(program, Folder(), {"--version"});
        EXPECT_EQ(version.status, 0) << name;
        EXPECT_EQ(version.out, name + " " ALMIKO_VERSION "\n");
        EXPECT_EQ(version.err, "") << name;

        const Outcome unknown = RunBinary(program, Folder(), {"--frobnicate"});
        EXPECT_EQ(unknown.status, 2) << name;
        EXPECT_EQ(unknown.out, "") << name;
        EXPECT_EQ(unknown.err, name + ": tuntematon valitsin: --frobnicate\nLis\u00e4tietoja: " +
                                   name + " --help\n");
    }
}

// import runs as a helper program, which almiko-cli hands the command line to.
TEST_F(CliBinaryTest, ImportRunsItsHelperProgram) {
    Write("ALMIKO.SYN", " 24.12.1943  Tarja Halonen\r\n");
    Write("kontaktit.vcf",
          "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Liisa\r\nBDAY:--0315\r\nEND:VCARD\r\n");
    const Outcome dry = RunProgram(Folder(), {"import", "--dry-run", "kontaktit.vcf"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, "ALMIKO.SYN:  15.03.0000  Liisa\n");
    const Outcome added = RunProgram(Folder(), {"import", "kontaktit.vcf"});
    EXPECT_EQ(added.status, 0) << added.err;
    std::ifstream file(Folder() / "ALMIKO.SYN", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, " 24.12.1943  Tarja Halonen\r\n 15.03.0000  Liisa\r\n");
}

TEST_F(CliBinaryTest, TodayAndClockRunWithoutDayFiles) {
    const Outcome today = RunProgram(Folder(), {"today"});
    EXPECT_EQ(today.status, 0);
    EXPECT_TRUE(today.out.starts_with("T\u00e4n\u00e4\u00e4n on : ")) << today.out;
    EXPECT_TRUE(today.out.ends_with("\n\n")) << today.out;
    const Outcome clock = RunProgram(Folder(), {"clock"});
    EXPECT_EQ(clock.status, 0);
    EXPECT_NE(clock.out.find("\nSuomessa hetki sitten: "), std::string::npos) << clock.out;
}

// A variable of the environment the programs are started with, for one scope.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = ::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The line of a failure names the program (and almiko-cli's command), what failed, on what, and
// the system's reason in Finnish, whatever language the session has: no English system text
// sits inside a Finnish line. The Finnish texts come from a locale made for the test, as the
// system's would be.
TEST_F(CliBinaryTest, FailuresSayTheSystemsReasonInFinnish) {
    const std::filesystem::path locales = Folder() / "locales";
    std::filesystem::create_directories(locales);
    const std::string make =
        "localedef -i fi_FI -f UTF-8 '" + (locales / "fi_FI.UTF-8").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "localedef and the fi_FI locale source are needed";
    // almiko-cli without its helper programs beside it.
    const std::filesystem::path alone = Folder() / "bin" / "almiko-cli";
    std::filesystem::create_directories(alone.parent_path());
    std::filesystem::copy_file(ALMIKO_CLI_BINARY, alone);
    Write("blocked", "");
    const std::string helper = (Folder() / "libexec" / "almiko" / "almiko-cli-ics").string();
    const std::string userFolder = (Folder() / "blocked" / "almiko").string();
    // The system's texts in English, none of which may be in a line.
    std::vector<std::string> english;
    for (int error = 1; error < 134; ++error) english.emplace_back(std::strerror(error));

    const ScopedVariable localesFolder("LOCPATH", locales.string());
    for (const char* language : {"fi_FI.UTF-8", "C.UTF-8"}) {
        const ScopedVariable lang("LANG", language);
        const ScopedVariable all("LC_ALL", language);
        struct Case {
            Outcome run;
            std::string want;
        };
        std::vector<Case> cases = {
            {RunProgram(Folder(), {"clock"}, "/dev/full"),
             "almiko-cli clock: tulostetta ei voitu kirjoittaa: vakiotuloste: Laitteella ei ole "
             "tilaa j\u00e4ljell\u00e4\n"},
            {RunProgram(Folder(), {"ics"}, "/dev/full"),
             "almiko-cli ics: tulostetta ei voitu kirjoittaa: vakiotuloste: Laitteella ei ole "
             "tilaa j\u00e4ljell\u00e4\n"},
            {RunBinary(alone.string(), Folder(), {"ics"}),
             "almiko-cli ics: komentoa ei voitu k\u00e4ynnist\u00e4\u00e4: " + helper +
                 ": Tiedostoa tai hakemistoa ei ole\n"},
        };
#ifdef ALMIKO_DESKTOP_BINARY
        {
            // A first start whose own folder cannot be made; the window then finds no display.
            const ScopedVariable data("XDG_DATA_HOME", (Folder() / "blocked").string());
            const ScopedVariable display("DISPLAY", ":almiko-no-display");
            cases.push_back({RunBinary(ALMIKO_DESKTOP_BINARY, Folder() / "bin", {}),
                             "almiko: omaa p\u00e4iv\u00e4tiedostojen kansiota ei voitu "
                             "tehd\u00e4: " +
                                 userFolder + ": Tiedosto on olemassa\n"});
        }
#endif
        // The failure's line comes first: the toolkit's own about the display, or a sanitizer's
        // report, may follow it.
        for (const Case& c : cases) {
            const std::string line = c.run.err.substr(0, c.run.err.find('\n') + 1);
            EXPECT_EQ(c.run.status, 1) << language << ": " << c.want;
            EXPECT_EQ(line, c.want) << language;
            for (const std::string& text : english)
                EXPECT_EQ(line.find(": " + text), std::string::npos) << language << ": " << text;
        }
    }
}

// The sample day files that come with the program give a view of their own; their content may
// change, so only the frame of the view is checked.
TEST(CliExamples, SampleFilesGiveAView) {
    const std::filesystem::path examples = ALMIKO_EXAMPLES_DIR;
    if (!std::filesystem::exists(examples / "ALMIKO.NIM"))
        GTEST_SKIP() << "no sample files";
    const Outcome run = RunProgram(examples, {"search", "a"});
    EXPECT_EQ(run.status, 2);  // too short a word
    const Outcome day = RunProgram(examples, {"--raw", "day", "24.12."});
    EXPECT_EQ(day.status, 0);
    EXPECT_TRUE(day.out.starts_with("\r\n")) << day.out;
    EXPECT_TRUE(day.out.ends_with("\r\n")) << day.out;
}

}  // namespace
