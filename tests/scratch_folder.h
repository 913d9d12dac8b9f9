// A fresh, empty folder for each test to write its day files in, made the working folder for the
// test's run, since day files are also looked for there. The folder is named after the process and
// the test, so parallel test runs never share one; it is removed again, and the previous working
// folder restored, when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

class ScratchFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::temp_directory_path() /
                  ("almiko-" + std::string(test->test_suite_name()) + "-" +
                   std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    // Writes a file of the working folder with exactly these bytes.
    static void Write(const char* name, std::string_view bytes) {
        std::ofstream file(name, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    const std::filesystem::path& Folder() const { return folder_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};
