// The folder watch: one report for each change of a watched file, whatever the way (written in
// place, replaced by rename, created, deleted, renamed away, permissions), one for a burst, none
// for other files, the folder's name followed when another folder takes it, and nothing from a
// folder that cannot be watched.
#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_watch.h"
#include "platform/testing.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kNames = {"ALMIKO.NIM", "ALMIKO.HIS", "ALMIKO.SYN", "ALMIKO.MUI",
                                         "ALMIKO.SAN"};

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void AppendFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// A watch on the folder "days" and a second one on "other". A change in the second folder,
// waited for, shows that every change made before it in the first has been reported: the first
// watch's burst started earlier and settles first.
class FolderWatchTest : public ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        days_ = Folder() / "days";
        other_ = Folder() / "other";
        fs::create_directories(days_);
        fs::create_directories(other_);
        for (const std::string& name : kNames) WriteFile(days_ / name, " 07.12.0000  rivi\n");
        Watch();
        otherWatch_ = std::make_unique<platform::FolderWatch>(other_.string(), kNames,
                                                              [this] { ++otherReports_; });
        ASSERT_TRUE(watch_->Watching());
        ASSERT_TRUE(otherWatch_->Watching());
    }
    void TearDown() override {
        watch_.reset();
        otherWatch_.reset();
        ScratchFolderTest::TearDown();
    }

    void Watch() {
        watch_ =
            std::make_unique<platform::FolderWatch>(days_.string(), kNames, [this] { ++reports_; });
    }
    // Waits until everything changed so far in "days" has been reported.
    void Settle() {
        const int before = otherReports_;
        AppendFile(other_ / "ALMIKO.SAN", "x\n");
        ASSERT_TRUE(platform::WaitFor([&] { return otherReports_ > before; }));
        EXPECT_EQ(otherReports_, before + 1);
    }

    fs::path days_, other_;
    std::unique_ptr<platform::FolderWatch> watch_, otherWatch_;
    int reports_ = 0;
    int otherReports_ = 0;
};

TEST_F(FolderWatchTest, EachWayOfChangingADayFileIsOneReport) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"written in place", [&] { AppendFile(days_ / "ALMIKO.SYN", " 24.12.1950  Joku\n"); }},
        {"replaced by rename, as editors save",
         [&] {
             WriteFile(days_ / ".ALMIKO.SYN.swp", " 24.12.1951  Toinen\n");
             fs::rename(days_ / ".ALMIKO.SYN.swp", days_ / "ALMIKO.SYN");
         }},
        {"deleted", [&] { fs::remove(days_ / "ALMIKO.MUI"); }},
        {"created", [&] { WriteFile(days_ / "ALMIKO.MUI", " 00.00.VVV3  Uusi\n"); }},
        {"renamed away", [&] { fs::rename(days_ / "ALMIKO.HIS", days_ / "HIS.OLD"); }},
        {"renamed back", [&] { fs::rename(days_ / "HIS.OLD", days_ / "ALMIKO.HIS"); }},
        {"emptied", [&] { fs::resize_file(days_ / "ALMIKO.NIM", 0); }},
        {"made unreadable", [&] { ::chmod((days_ / "ALMIKO.SAN").c_str(), 0); }},
    };
    for (const Case& c : cases) {
        const int before = reports_;
        c.change();
        EXPECT_TRUE(platform::WaitFor([&] { return reports_ > before; })) << c.what;
        Settle();
        EXPECT_EQ(reports_, before + 1) << c.what;
    }
}

TEST_F(FolderWatchTest, ABurstOfChangesIsOneReport) {
    // What a copy of five files over the old ones, and an editor's save after it, do.
    for (const std::string& name : kNames) WriteFile(days_ / name, " 08.12.0000  uusi\n");
    WriteFile(days_ / "tmp", " 08.12.0000  tallennettu\n");
    fs::rename(days_ / "tmp", days_ / "ALMIKO.SAN");
    ASSERT_TRUE(platform::WaitFor([&] { return reports_ > 0; }));
    Settle();
    EXPECT_EQ(reports_, 1);
}

// A file that never stops changing (a program writing it line by line) is still reported: a
// burst ends at its latest end, however long it goes on.
TEST_F(FolderWatchTest, AChangeThatNeverSettlesIsReportedAllTheSame) {
    int changes = 0;
    EXPECT_TRUE(platform::WaitFor([&] {
        WriteFile(days_ / "ALMIKO.SYN", std::to_string(++changes) + "\n");
        return reports_ > 0;
    }));
    EXPECT_GT(changes, 1);
}

// A later burst is one report too, also when it starts well after the latest end of the first
// and its changes are read one at a time.
TEST_F(FolderWatchTest, ALaterBurstIsOneReport) {
    const auto first = std::chrono::steady_clock::now();
    AppendFile(days_ / "ALMIKO.SYN", "x\n");
    ASSERT_TRUE(platform::WaitFor([&] { return reports_ == 1; }));
    const auto later =
        first + std::chrono::milliseconds(2 * platform::FolderWatch::kFolderLatestMs);
    ASSERT_TRUE(platform::WaitFor([&] { return std::chrono::steady_clock::now() >= later; }));
    AppendFile(days_ / "ALMIKO.SYN", "y\n");
    Fl::wait(0);  // reads the change just made
    AppendFile(days_ / "ALMIKO.NIM", "z\n");
    Fl::wait(0);
    ASSERT_TRUE(platform::WaitFor([&] { return reports_ > 1; }));
    Settle();
    EXPECT_EQ(reports_, 2);
}

TEST_F(FolderWatchTest, OtherFilesAreNotReported) {
    WriteFile(days_ / "MUISTIO.TXT", "x\n");
    WriteFile(days_ / "almiko.syn", "x\n");  // names are the folder's bytes
    WriteFile(days_ / "ALMIKO.SYN~", "x\n");
    fs::create_directories(days_ / "ALMIKO");
    WriteFile(days_ / "ALMIKO" / "ALMIKO.SYN", "x\n");
    fs::remove(days_ / "MUISTIO.TXT");
    Settle();
    EXPECT_EQ(reports_, 0);
}

// The folder's own files swapped by swapping the folder: the watch follows the name.
TEST_F(FolderWatchTest, AFolderPutInPlaceOfTheWatchedOneIsFollowed) {
    const fs::path fresh = Folder() / "fresh";
    fs::create_directories(fresh);
    WriteFile(fresh / "ALMIKO.SYN", " 24.12.1950  Uusi\n");
    fs::rename(days_, Folder() / "days.old");
    fs::rename(fresh, days_);
    ASSERT_TRUE(platform::WaitFor([&] { return reports_ > 0; }));
    Settle();
    const int afterSwap = reports_;
    EXPECT_GE(afterSwap, 1);

    AppendFile(Folder() / "days.old" / "ALMIKO.SYN", "x\n");  // no longer the folder in use
    Settle();
    EXPECT_EQ(reports_, afterSwap);
    AppendFile(days_ / "ALMIKO.SYN", " 25.12.1950  Toinen\n");
    EXPECT_TRUE(platform::WaitFor([&] { return reports_ > afterSwap; }));
    Settle();
    EXPECT_EQ(reports_, afterSwap + 1);
}

// The folder taken away and another put in its place later, as a restore from a copy does: the
// watch follows the new folder once it is there.
TEST_F(FolderWatchTest, AFolderPutInPlaceLaterIsFollowed) {
    fs::rename(days_, Folder() / "days.old");
    ASSERT_TRUE(platform::WaitFor([&] { return reports_ == 1; }));
    Settle();
    const fs::path fresh = Folder() / "fresh";
    fs::create_directories(fresh);
    WriteFile(fresh / "ALMIKO.SYN", " 24.12.1950  Uusi\n");
    fs::rename(fresh, days_);
    ASSERT_TRUE(platform::WaitFor([&] { return reports_ == 2; }));
    AppendFile(days_ / "ALMIKO.SYN", " 25.12.1950  Toinen\n");
    EXPECT_TRUE(platform::WaitFor([&] { return reports_ == 3; }));
    Settle();
    EXPECT_EQ(reports_, 3);
}

TEST_F(FolderWatchTest, AFolderThatCannotBeWatchedReportsNothing) {
    platform::FolderWatch missing((Folder() / "missing").string(), kNames, [] { FAIL(); });
    EXPECT_FALSE(missing.Watching());
    platform::FolderWatch file((days_ / "ALMIKO.SYN").string(), kNames, [] { FAIL(); });
    EXPECT_FALSE(file.Watching());
    fs::create_directories(Folder() / "missing");
    WriteFile(Folder() / "missing" / "ALMIKO.SYN", "x\n");
    Settle();
}

// A watch that ends with a change not yet reported reports nothing afterwards.
TEST_F(FolderWatchTest, AWatchThatEndsReportsNothingMore) {
    AppendFile(days_ / "ALMIKO.SYN", "x\n");
    watch_.reset();
    Settle();
    EXPECT_EQ(reports_, 0);
}

}  // namespace
