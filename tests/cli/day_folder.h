// A fresh folder for day files that the test runs in, since without -d the day files are read
// from the working folder when it holds any. The user's own folder is one that does not exist,
// so a folder without day files shows nothing whoever runs the tests. The previous directory and
// XDG_DATA_HOME come back at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

class DayFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() /
                  ("almiko-cli-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        const char* data = ::getenv("XDG_DATA_HOME");
        previousData_ = data ? std::optional<std::string>(data) : std::nullopt;
        ::setenv("XDG_DATA_HOME", (folder_ / "no-such-data").c_str(), 1);
    }
    void TearDown() override {
        if (previousData_)
            ::setenv("XDG_DATA_HOME", previousData_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    static void Write(const char* name, std::string_view bytes) {
        std::ofstream file(name, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Day files for the cases below, in Windows-1252 with CR LF.
    static void WriteSampleFiles() {
        Write("ALMIKO.NIM",
              " 07.12.0000  Aatu\r\n"
              " 24.12.0000  Aatami, Eeva\r\n"
              " 01.05.0000  Vappu, Valpuri\r\n");
        Write("ALMIKO.HIS", " 24.12.1914  Joulurauha rintamalla\r\n");
        Write("ALMIKO.MUI",
              " 00.00.VVV3  Viikkopalaveri\r\n"
              " 24.12.0000  Joulukinkku uuniin\r\n"
              " 12.06.0000  Kuusen m\xE4nty\r\n");
    }

    const std::filesystem::path& Folder() const { return folder_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
    std::optional<std::string> previousData_;
};
