// A fresh folder for day files that the test runs in, since the day files are opened by bare
// name from the current directory. The previous directory comes back at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
    }
    void TearDown() override {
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
};
