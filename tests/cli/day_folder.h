// A fresh folder for day files that the test runs in, since without -d the day files are read
// from the working folder when it holds any. The user's own folder is one that does not exist,
// so a folder without day files shows nothing whoever runs the tests. XDG_DATA_HOME comes back
// at the end.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "tests/scratch_folder.h"

class DayFolderTest : public ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        const char* data = ::getenv("XDG_DATA_HOME");
        previousData_ = data ? std::optional<std::string>(data) : std::nullopt;
        ::setenv("XDG_DATA_HOME", (Folder() / "no-such-data").c_str(), 1);
    }
    void TearDown() override {
        if (previousData_)
            ::setenv("XDG_DATA_HOME", previousData_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ScratchFolderTest::TearDown();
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

  private:
    std::optional<std::string> previousData_;
};
