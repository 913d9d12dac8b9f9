// The help document's checks: nothing the viewer is given can make it wait on a FIFO or a
// device, or read a huge file or picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/help_document.h"

namespace {

namespace fs = std::filesystem;

// Builds only the start of a PNG: the signature, the length and type of the first chunk, both
// sides and five more bytes, 29 in all. No checksum or pixels follow, so a picture accepted from
// this was judged by its header alone.
std::string Png(unsigned width, unsigned height) {
    std::string png = "\x89PNG\r\n\x1A\n";
    // The explicit length is needed because the literal begins with zero bytes; built from the
    // bare pointer, the string would end at the first one and be empty.
    png += std::string("\0\0\0\x0DIHDR", 8);
    // Width goes before height, each as four bytes with the highest first: 32 becomes 00 00 00 20.
    for (const unsigned side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(side >> shift & 0xFF);
    return png + std::string("\x08\x02\0\0\0", 5);
}

// A JPEG start, an application marker to skip, then the frame header.
std::string Jpeg(unsigned width, unsigned height) {
    // The application segment's length of 4 counts its own two bytes, so two bytes of content
    // follow before the next marker.
    std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x4A\x46", 8);
    // The frame header's length, 0x0B, covers itself (2), this last byte (1), the two sides (4)
    // and the four closing bytes.
    jpeg += std::string("\xFF\xC0\x00\x0B\x08", 5);
    // Height comes before width here, the reverse of Png, and each side has just two bytes, so
    // 65535 is the largest that can be written: 480 becomes 01 E0.
    jpeg += static_cast<char>(height >> 8);
    jpeg += static_cast<char>(height & 0xFF);
    jpeg += static_cast<char>(width >> 8);
    jpeg += static_cast<char>(width & 0xFF);
    return jpeg + std::string("\x01\x01\x11\x00", 4);
}

class HelpDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it can't be a pointer to a literal.
        char pattern[] = "/tmp/almiko helpdoc-XXXXXX";  // a blank on purpose
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Write("ok.png", Png(32, 32));
        Write("wide.png", Png(kMaxPlus, 10));
        Write("edge.png", Png(platform::kMaxHelpImageSide, platform::kMaxHelpImageSide));
        Write("ok.jpg", Jpeg(640, 480));
        Write("tall.jpg", Jpeg(10, kMaxPlus));
        Write("fake.png", "not a picture");
        Write("picture.gif", std::string("GIF89a\x10\x00\x10\x00", 10));
        // Nothing ever opens the other end, so an ordinary blocking open for reading would hang
        // the test instead of failing it.
        ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
        // Reached through a link, the device has an ordinary name in the folder but gives bytes
        // without end.
        ASSERT_EQ(symlink("/dev/zero", (dir_ + "/zero").c_str()), 0);
        // Sparse: a huge size that takes no room.
        const int big = open((dir_ + "/huge.png").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(big, 0);
        // A valid header with small sides goes in first, so only the file's size can be the reason
        // to refuse it.
        ASSERT_EQ(write(big, Png(8, 8).data(), Png(8, 8).size()),
                  static_cast<ssize_t>(Png(8, 8).size()));
        // Extends the file to 1 GiB; off_t{1} makes the shift happen in the type that file sizes
        // use.
        ASSERT_EQ(ftruncate(big, off_t{1} << 30), 0);
        close(big);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Replaces a file of the same name. The temporary stream is closed at the end of the
    // statement, so the bytes can be read as soon as this returns.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }

    // One past the largest side allowed. Together with edge.png, which has exactly the limit on
    // both sides, it pins the limit as inclusive.
    static constexpr unsigned kMaxPlus = platform::kMaxHelpImageSide + 1;
    std::string dir_;
};

TEST_F(HelpDocumentTest, OnlyRegularFilesOfSaneSizeAreRead) {
    Write("doc.html", "<html>ok</html>");
    EXPECT_EQ(platform::ReadHelpDocument(At("doc.html")),
              std::optional<std::string>("<html>ok</html>"));
    // None of these is opened in a way that could wait, and none is read.
    for (const char* name : {"fifo", "zero", "huge.png", "missing", ""})
        EXPECT_EQ(platform::ReadHelpDocument(At(name)), std::nullopt) << name;
    // The folder itself is refused too; the empty name above gives the same folder with a slash at
    // its end.
    EXPECT_EQ(platform::ReadHelpDocument(dir_), std::nullopt);

    // Exactly the limit is read whole, and one byte more gives nothing at all, not a shortened
    // document.
    const std::string limit(platform::kMaxHelpDocumentBytes, 'x');
    Write("limit.html", limit);
    EXPECT_EQ(platform::ReadHelpDocument(At("limit.html"))->size(), limit.size());
    Write("over.html", limit + "x");
    EXPECT_EQ(platform::ReadHelpDocument(At("over.html")), std::nullopt);
}

TEST_F(HelpDocumentTest, PicturesByTheirHeaders) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"ok.png", true},    {"edge.png", true},  {"ok.jpg", true},       {"wide.png", false},
        {"tall.jpg", false}, {"fake.png", false}, {"picture.gif", false}, {"fifo", false},
        {"zero", false},     {"huge.png", false}, {"missing", false},
    };
    // The GIF is refused despite its small sides, and fake.png despite its name: the content has
    // to be a PNG or JPEG header.
    for (const auto& c : cases) EXPECT_EQ(platform::IsSafeHelpImage(At(c.name)), c.safe) << c.name;
    EXPECT_FALSE(platform::IsSafeHelpImage(dir_));
}

// A picture that passes has its tag rebuilt with a full path and quoted values; one that fails
// leaves its alt text, escaped, or nothing. For alt='<b>' the tag ends inside the value, so "<b"
// becomes "&lt;b" and the leftover '> stays as text. Sizes up to 4096 are kept, and 4097 is
// dropped without losing the picture. Tags that merely begin like img or a pass unchanged.
TEST_F(HelpDocumentTest, PageGivesTheViewerOnlyWhatWasChecked) {
    const struct {
        std::string html;
        std::string safe;
    } cases[] = {
        {"<p>Teksti &amp; <b>lihava</b></p>", "<p>Teksti &amp; <b>lihava</b></p>"},
        {"<img src=\"ok.png\">", "<img src=\"" + At("ok.png") + "\">"},
        {"<IMG SRC='ok.jpg' WIDTH=20 height=\"30\" align=right alt=\"Kuva\">",
         "<img src=\"" + At("ok.jpg") +
             "\" width=\"20\" height=\"30\" align=\"right\" alt=\"Kuva\">"},
        {"<img src=\"file://" + At("ok.png") + "\">", "<img src=\"" + At("ok.png") + "\">"},
        {"<img src=fifo alt=\"Putki\">", "Putki"},
        {"<img src=\"zero\">", ""},
        {"<img src=huge.png alt='<b>'>", "&lt;b'>"},
        {"<img src=wide.png>", ""},
        {"<img src=\"http://example.com/a.png\" alt=x>", "x"},
        {"<img alt=ei>", "ei"},
        // A size the page asks for is one more way to a huge picture.
        {"<img src=ok.png width=100000 height=4097>", "<img src=\"" + At("ok.png") + "\">"},
        {"<img src=ok.png width=4096>", "<img src=\"" + At("ok.png") + "\" width=\"4096\">"},
        // The viewer ends a tag at its first '>': so does the check.
        {"<img alt=\">\" src=fifo>", "\" src=fifo>"},
        {"<p><img src=fifo", "<p>"},
        {"<imgx src=fifo>", "<imgx src=fifo>"},
        {"<a href=\"#muuta\">Muuta</a>", "<a href=\"#muuta\">Muuta</a>"},
        {"<a name=\"muuta\">", "<a name=\"muuta\">"},
        {"<a href=\"toinen.html#kohta\" name=x>",
         "<a href=\"file:" + At("toinen.html#kohta") + "\" name=\"x\">"},
        {"<a href=\"https://example.com/\">", "<a href=\"https://example.com/\">"},
        {"<abbr title=x>", "<abbr title=x>"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SafeHelpPage(c.html, dir_), c.safe) << c.html;
}

// A value is kept only where it can stand in double quotes and be read back the same: one with
// a '"', a '<' or a line break in it, or a long one, is left out of the rebuilt tag.
TEST_F(HelpDocumentTest, KeptValuesAreReadBackAsTheyWere) {
    // The picture exists and is small, so the quote in its path is the only reason left to refuse
    // it.
    Write("a\"b.png", Png(8, 8));
    // Left without its closing '>' so that each case can add the attributes it expects to survive.
    const std::string ok = "<img src=\"" + At("ok.png") + "\"";
    // The longest value kept: 899 characters stay, and the case that adds one more k loses its
    // alt.
    const std::string alt899(899, 'k');
    const struct {
        std::string html;
        std::string safe;
    } cases[] = {
        {"<img src=ok.png alt='sanoi \"hei\"'>", ok + ">"},
        {"<img src=ok.png alt='a<b'>", ok + ">"},
        {"<img src=ok.png alt='rivi\nrivi'>", ok + ">"},
        {"<img src=ok.png alt='rivi\rrivi'>", ok + ">"},
        {"<img src=ok.png alt='\"'>", ok + ">"},
        {"<img src=ok.png alt=\"sanoi 'hei'\">", ok + " alt=\"sanoi 'hei'\">"},
        {"<img src=ok.png alt=" + alt899 + ">", ok + " alt=\"" + alt899 + "\">"},
        {"<img src=ok.png alt=" + alt899 + "k>", ok + ">"},
        {"<img src=ok.png align='le\"ft'>", ok + ">"},
        {"<img src='a\"b.png' alt=Kuva>", "Kuva"},
        {"<a href='x\"y.html' name=n>", "<a name=\"n\">"},
        {"<a href=x.html name='n\"m'>", "<a href=\"file:" + At("x.html") + "\">"},
    };
    // Dropping one value leaves the others: a link without its href keeps its name. An img without
    // a usable src falls back to its alt text, here "Kuva".
    for (const auto& c : cases) EXPECT_EQ(platform::SafeHelpPage(c.html, dir_), c.safe) << c.html;
}

// The part from '#' on is cut off, and the file scheme is matched in either case, with one slash
// or three. A bare "#kohta" names no file, so it gives nothing, like the web and mail links. The
// test creates none of these paths.
TEST(HelpLinks, OnlyFilesOnThisComputerAreFollowed) {
    const struct {
        const char* uri;
        std::optional<std::string> file;
    } cases[] = {
        {"/usr/share/almiko/muu.html", "/usr/share/almiko/muu.html"},
        {"/a/b.html#kohta", "/a/b.html"},
        {"file:///a/b.html", "/a/b.html"},
        {"FILE:/a/b.html", "/a/b.html"},
        {"#kohta", std::nullopt},
        {"http://example.com/", std::nullopt},
        {"mailto:a@b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::LinkedFile(c.uri), c.file) << c.uri;
}

}  // namespace
