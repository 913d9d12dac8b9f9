// The real main window in a fresh folder of day files, with a fixed clock and a configuration
// directory of its own. The day files are opened by bare name from the current directory and
// the settings file lives in $XDG_CONFIG_HOME, so each test gets both anew.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "almanac/clock.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "shell/app.h"
#include "shell/mainwindow.h"
#include "tests/shell/driver.h"

namespace shelltest {

// Wednesday 7 December 1994.
inline constexpr almanac::CalendarDate kWednesday{1994, 12, 7, 3};
inline constexpr almanac::CalendarDate kThursday{1994, 12, 8, 4};

// Day files in Windows-1252 with CR LF: every category has a line for 07.12., and there are
// weekly and monthly reminders for both days.
inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline void WriteDayFiles() {
    WriteFile("ALMIKO.NIM",
              " 07.12.0000  Aatu\r\n"
              " 24.12.0000  Aatami, Eeva\r\n"
              " 08.12.0000  Kyllikki\r\n");
    WriteFile("ALMIKO.HIS",
              " 07.12.1917  Itsen\xE4isyysjulistus valmisteilla\r\n"
              " 24.12.1914  Joulurauha rintamalla\r\n");
    WriteFile("ALMIKO.SYN",
              " 07.12.1960  Liisa\r\n"
              " 08.12.1970  Pekka\r\n");
    WriteFile("ALMIKO.MUI",
              " 00.00.VVV3  Viikkopalaveri\r\n"
              " 00.00.KK 7  Vuokra\r\n"
              " 00.00.KK 8  Lehti\r\n");
    WriteFile("ALMIKO.SAN", " 07.12.0000  P\xE4iv\xE4 p\xE4iv\xE4lt\xE4\r\n");
}

// What the window shows for those files.
inline constexpr const char* kTodayText =
    "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n07.12. Aatu\r\n"
    "\r\nTAPAHTUNUT HISTORIASSA:\r\n07.12.1917 Itsen\xE4isyysjulistus valmisteilla\r\n"
    "\r\nSYNTYM\xC4P\xC4IV\xC4T:\r\n07.12.1960 Liisa\r\n"
    "\r\nMUISTA:\r\n Viikkopalaveri\r\n Vuokra\r\n"
    "\r\nP\xC4IV\xC4N SANA:\r\n07.12. P\xE4iv\xE4 p\xE4iv\xE4lt\xE4\r\n"
    "\r\n";
// 08.12. chosen with Show date: no weekly or monthly entries.
inline constexpr const char* kChosenDayText =
    "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n08.12. Kyllikki\r\n"
    "\r\nSYNTYM\xC4P\xC4IV\xC4T:\r\n08.12.1970 Pekka\r\n"
    "\r\n";
// Thursday 08.12. as today: its monthly reminder too.
inline constexpr const char* kThursdayText =
    "\r\nNIMIP\xC4IV\xC4\xC4NS\xC4 VIETT\xC4\xC4:\r\n08.12. Kyllikki\r\n"
    "\r\nSYNTYM\xC4P\xC4IV\xC4T:\r\n08.12.1970 Pekka\r\n"
    "\r\nMUISTA:\r\n Lehti\r\n"
    "\r\n";
inline constexpr const char* kSearchText =
    "Etsitty : JOULU\r\n"
    "\r\nTAPAHTUNUT HISTORIASSA:\r\n24.12.1914 Joulurauha rintamalla\r\n"
    "\r\n";

// What the main window shows: date label (517), date line (500), clock (504), day text (502).
struct Screen {
    std::string label, line, clock, dayText;
    bool operator==(const Screen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Screen& screen) {
    return out << "{label \"" << screen.label << "\", line \"" << screen.line << "\", clock \""
               << screen.clock << "\", day text \"" << screen.dayText << "\"}";
}

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int serial = 0;
        previous_ = std::filesystem::current_path();
        // Short, so that a 79-character editor setting can hold a path into it.
        folder_ = std::filesystem::path("/tmp") /
                  ("almiko-sh-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(folder_);
        config_ = folder_ / "config";
        std::filesystem::create_directories(config_);
        std::filesystem::current_path(folder_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        WriteDayFiles();
        WatchModalWindows();
    }

    void TearDown() override {
        EXPECT_TRUE(AllAnswersUsed()) << "a queued answer was not used";
        ForgetAnswers();
        platform::CancelRunLaterForTesting();
        platform::FailSetTimerForTesting(false);
        app_.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    // Starts the program as main does, with the test's clock and day-file folder; the window is
    // shown.
    void Start() {
        app_ = std::make_unique<TAlmanacApp>("Almiko", &AlmikoResources, nullptr, nullptr,
                                             SW_SHOWNORMAL, clock_, dayFolder_);
        app_->InitInstance();
        window_ = dynamic_cast<TAlmanacWindow*>(app_->MainWindow);
        ASSERT_NE(window_, nullptr);
        ASSERT_NE(window_->HWindow, nullptr);
    }

    // The text of a control of the main window (Windows-1252).
    std::string Text(int id) const {
        char text[16384];
        GetWindowText(GetDlgItem(window_, id), text, sizeof text);
        return text;
    }

    // A message through the window's table, as the framework delivers it.
    void Send(unsigned message) {
        TMessage msg;
        msg.Receiver = window_;
        msg.Message = message;
        window_->DispatchAMessage(message, msg);
    }
    void Tick() { Send(WM_FIRST + WM_TIMER); }
    void Command(int id) { Send(ID_FIRST + static_cast<unsigned>(id)); }

    // What the window shows: date label, date line, clock and day text.
    Screen Shown() const { return {Text(517), Text(500), Text(504), Text(502)}; }

    // The day text is marked from start up to end.
    void Mark(int start, int end) { window_->DayText->SetSelection(start, end); }
    // Marks the first occurrence of text in the day text.
    void MarkText(std::string_view text) {
        const std::string dayText = Text(502);
        const std::size_t at = dayText.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        Mark(static_cast<int>(at), static_cast<int>(at + text.size()));
    }

    almanac::FixedClock clock_{kWednesday, {12, 0, 0}};
    // The day-file folder the program is started with; empty for the working folder.
    std::string dayFolder_;
    std::unique_ptr<TAlmanacApp> app_;
    TAlmanacWindow* window_ = nullptr;
    std::filesystem::path folder_;
    std::filesystem::path config_;

  private:
    std::filesystem::path previous_;
};

}  // namespace shelltest
