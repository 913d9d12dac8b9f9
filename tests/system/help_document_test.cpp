// The help document's checks: nothing the viewer is given can make it wait on a FIFO or a
// device, or read a huge file or picture.
#include "system/help_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Png(unsigned width, unsigned height) {
    std::string png = "\x89PNG\r\n\x1A\n";
    png += std::string("\0\0\0\x0DIHDR", 8);
    for (const unsigned side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(side >> shift & 0xFF);
    return png + std::string("\x08\x02\0\0\0", 5);
}

// A JPEG start, an application marker to skip, then the frame header.
std::string Jpeg(unsigned width, unsigned height) {
    std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x4A\x46", 8);
    jpeg += std::string("\xFF\xC0\x00\x0B\x08", 5);
    jpeg += static_cast<char>(height >> 8);
    jpeg += static_cast<char>(height & 0xFF);
    jpeg += static_cast<char>(width >> 8);
    jpeg += static_cast<char>(width & 0xFF);
    return jpeg + std::string("\x01\x01\x11\x00", 4);
}

class HelpDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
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
        ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
        ASSERT_EQ(symlink("/dev/zero", (dir_ + "/zero").c_str()), 0);
        // Sparse: a huge size that takes no room.
        const int big = open((dir_ + "/huge.png").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(big, 0);
        ASSERT_EQ(write(big, Png(8, 8).data(), Png(8, 8).size()),
                  static_cast<ssize_t>(Png(8, 8).size()));
        ASSERT_EQ(ftruncate(big, off_t{1} << 30), 0);
        close(big);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }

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
    EXPECT_EQ(platform::ReadHelpDocument(dir_), std::nullopt);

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
    for (const auto& c : cases) EXPECT_EQ(platform::IsSafeHelpImage(At(c.name)), c.safe) << c.name;
    EXPECT_FALSE(platform::IsSafeHelpImage(dir_));
}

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
    Write("a\"b.png", Png(8, 8));
    const std::string ok = "<img src=\"" + At("ok.png") + "\"";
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
    for (const auto& c : cases) EXPECT_EQ(platform::SafeHelpPage(c.html, dir_), c.safe) << c.html;
}

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// The page ends where it would pass one of the viewer's limits, and only there: each case gives
// the page at the limit and one step past it.
TEST(HelpPageBounds, ThePageEndsWhereItWouldPassALimit) {
    using platform::kMaxHelpColumns;
    const std::string word(platform::kMaxHelpWordBytes, 'x');
    const std::string row = "<tr>" + Repeat("<td>x", kMaxHelpColumns);
    // As the page has it: each cell closed before the next, everything open closed at the end.
    const std::string rowShown = "<tr><td>x" + Repeat("</td><td>x", kMaxHelpColumns - 1);
    const std::string close = "</td></tr></table>";
    const std::string nested = Repeat("<table><tr><td>", platform::kMaxHelpTableDepth);
    const std::string nestedShown =
        Repeat("<table align=\"left\"><tr><td>", platform::kMaxHelpTableDepth);
    const std::string longWord(platform::kLongHelpWordBytes + 1, 'y');
    const std::string longWords = Repeat(longWord + " ", platform::kMaxHelpWideItems);
    const std::string tags = Repeat("<b>", platform::kMaxHelpElements);
    const std::string bytes = Repeat("zzz ", platform::kMaxHelpPageBytes / 4);
    const struct {
        std::string html;
        std::string shown;
    } cases[] = {
        {"<p>" + word + " x", "<p>" + word + " x"},
        {"<p>" + word + "x <b>", "<p>" + word},
        {"<p>" + word + "<b>x", "<p>" + word + "<b>x"},
        // Preformatted text is one word up to a tag or a line break; a tab counts eight.
        {"<pre>" + std::string(platform::kMaxHelpWordBytes - 8, ' ') + "\t\nx",
         "<pre>" + std::string(platform::kMaxHelpWordBytes - 8, ' ') + "\t\nx</pre>"},
        {"<pre>" + std::string(platform::kMaxHelpWordBytes - 7, ' ') + "\t\nx",
         "<pre>" + std::string(platform::kMaxHelpWordBytes - 7, ' ') + "</pre>"},
        {"<table>" + row + "<tr><td>y",
         "<table align=\"left\">" + rowShown + "</td></tr><tr><td>y" + close},
        {"<table>" + row + "<td>y", "<table align=\"left\">" + rowShown + close},
        {"<table><tr><td colspan=100>x<tr><td colspan=\"99\"><td>",
         "<table align=\"left\"><tr><td colspan=\"100\">x</td></tr><tr><td "
         "colspan=\"99\"></td><td>" +
             close},
        {"<table><tr><td colspan=101>x", "<table align=\"left\"><tr></tr></table>"},
        // A span the viewer cannot take counts one.
        {"<table><tr>" + Repeat("<td colspan=0>", 100) + "<td>",
         "<table align=\"left\"><tr><td>" + Repeat("</td><td>", 99) + close},
        // Every row starts the count again, and so does every table.
        {"<table>" + row + "</tr><td>y",
         "<table align=\"left\">" + rowShown + "</td></tr><tr><td>y" + close},
        {"<table><tr><td><table>" + Repeat("<td>", 100),
         "<table align=\"left\"><tr><td><table align=\"left\"><tr><td>" + Repeat("</td><td>", 99) +
             close + close},
        {"<table><tr><td colspan=99><td colspan=2>",
         "<table align=\"left\"><tr><td colspan=\"99\">" + close},
        // A table inside a cell ends with its row, which starts the count again.
        {"<table><tr><td><table><tr>" + Repeat("<td>", 100) + "</table><td>",
         "<table align=\"left\"><tr><td><table align=\"left\"><tr><td>" + Repeat("</td><td>", 99) +
             close + "</td><td>" + close},
        {"<table><tr><td><table><tr>" + Repeat("<td>", 100) + "</table><tr><td>",
         "<table align=\"left\"><tr><td><table align=\"left\"><tr><td>" + Repeat("</td><td>", 99) +
             close + "</td></tr><tr><td>" + close},
        {nested + "x</table><table>", nestedShown + "x" + close + "<table align=\"left\"></table>" +
                                          Repeat(close, platform::kMaxHelpTableDepth - 1)},
        {nested + "<table>", nestedShown + Repeat(close, platform::kMaxHelpTableDepth)},
        {longWords + "y", longWords + "y"},
        {longWords + longWord, longWords + longWord.substr(1)},
        {Repeat(std::string(platform::kLongHelpWordBytes, 'w') + " ", 100),
         Repeat(std::string(platform::kLongHelpWordBytes, 'w') + " ", 100)},
        {tags, tags},
        {tags + "<i>x", tags},
        {bytes, bytes},
        {bytes + "z", bytes},
        // Not within a character of several bytes.
        {bytes.substr(1) + "\xC3\xA4", bytes.substr(1)},
        {bytes.substr(2) + "\xC3\xA4", bytes.substr(2) + "\xC3\xA4"},
        // The viewer reads up to the first NUL.
        {std::string("<p>a\0<img src=fifo>", 19), "<p>a"},
    };
    for (const auto& c : cases) {
        const std::string shown = platform::SafeHelpPage(c.html, "/tmp");
        EXPECT_EQ(shown.size(), c.shown.size()) << c.html.substr(0, 80);
        EXPECT_TRUE(shown == c.shown) << c.html.substr(0, 80) << "\n" << shown.substr(0, 200);
    }
}

// Cells, tables and fonts keep only what the viewer takes safely: a span it would divide by or
// count backwards with, a share of the page that widens the page, a font size past every font.
TEST(HelpPageBounds, AttributesTheViewerCannotTakeAreLeftOut) {
    const struct {
        std::string html;
        std::string safe;
    } cases[] = {
        {"<table><tr><td colspan=0>", "<table align=\"left\"><tr><td></td></tr></table>"},
        {"<table><tr><td colspan=-3>", "<table align=\"left\"><tr><td></td></tr></table>"},
        {"<table><tr><td colspan=abc>", "<table align=\"left\"><tr><td></td></tr></table>"},
        {"<table><tr><td colspan>", "<table align=\"left\"><tr><td></td></tr></table>"},
        {"<table><tr><TH COLSPAN=' 2x' ALIGN=right>",
         "<table align=\"left\"><tr><th colspan=\"2\" align=\"right\"></th></tr></table>"},
        {"<table><tr><td colspan=1 colspan=50>",
         "<table align=\"left\"><tr><td></td></tr></table>"},
        {"<table><tr><td width=50% bgcolor=red onclick=x>",
         "<table align=\"left\"><tr><td bgcolor=\"red\"></td></tr></table>"},
        {"<table><tr><td width=4096 valign=top>",
         "<table align=\"left\"><tr><td width=\"4096\" valign=\"top\"></td></tr></table>"},
        {"<table><tr><td width=4097>", "<table align=\"left\"><tr><td></td></tr></table>"},
        {"<table width=100% border=1>", "<table border=\"1\" align=\"left\"></table>"},
        {"<table width=600 border=x>", "<table width=\"600\" border=\"0\" align=\"left\"></table>"},
        {"<table border=1000>", "<table border=\"255\" align=\"left\"></table>"},
        {"<font size=7 color=red face=sans>", "<font size=\"7\" color=\"red\" face=\"sans\">"},
        {"<font size=8>", "<font>"},
        {"<font size=0>", "<font>"},
        {"<font size=+1>", "<font>"},
        {"<font size=100>", "<font>"},
        // "&#" takes the viewer to the next ';', wherever that is.
        {"<p>&#65 <br>;", "<p>&amp;#65 <br>;"},
        {"<p>&#65;<br>&#66", "<p>&#65;<br>&amp;#66"},
        {"<p>&amp; &lt;", "<p>&amp; &lt;"},
        {"a&<b>b&", "a&amp;<b>b&amp;"},
        // A name the viewer knows needs no ';' to be read, and it then looks for one anyway.
        {"<p>&amp<b>x</b>&lt &gt;", "<p>&amp;amp<b>x</b>&amp;lt &gt;"},
        {"&a;&ab12;&#x41;&;&#;&abcdefghijk;", "&a;&ab12;&#x41;&amp;;&amp;#;&amp;abcdefghijk;"},
        {"&</b<>#65 <br>;", "&amp;#65 <br>;"},
        // Comments are left out as the viewer skips them, up to their "-->".
        {"a<!-- <img src=fifo> --> b", "a b"},
        {"a<!-->b<!-- -->c", "ac"},
        {"a<!-- <b> ", "a"},
        // A tag with another inside it is left out.
        {"<b x=\"<img src=fifo>\">y", "\">y"},
        {"<a href=\"#x\" <br>", ""},
        {"<table><tr><td <tr> colspan=2>",
         "<table align=\"left\"><tr><td> colspan=2></td></tr></table>"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SafeHelpPage(c.html, "/tmp"), c.safe) << c.html;
}

// The viewer is given tables that each end, rows and cells only inside a table, each cell ended
// before the next, and one body: misnested tags kept it laying a page out for minutes.
TEST(HelpPageStructure, TablesEndAndRowsAndCellsStayInsideThem) {
    const struct {
        std::string html;
        std::string page;
    } cases[] = {
        {"<tr><th><table><tr><td><body><tr><td><body><table>",
         "<table align=\"left\"><tr><td><body></td></tr><tr><td><table "
         "align=\"left\"></table></td></tr></table>"},
        {"<html><body><table border=1><tr><td>a<td>b</table></body></html>",
         "<html><body><table border=\"1\" "
         "align=\"left\"><tr><td>a</td><td>b</td></tr></table></body></html>"},
        // Outside a table a row or a cell is left out, and so is an end of what is not open.
        {"<tr><td>a</td></tr></table>b", "ab"},
        {"<table></tr></td></th>x</table></table>", "<table align=\"left\">x</table>"},
        // A cell without a row gets one; a cell's end is the end of the cell that is open.
        {"<table><td>a</th><th>b</td>",
         "<table align=\"left\"><tr><td>a</td><th>b</th></tr></table>"},
        {"<table><tr><td>a<tr>b", "<table align=\"left\"><tr><td>a</td></tr><tr>b</tr></table>"},
        {"<table><tr><th>a</tr><td>",
         "<table align=\"left\"><tr><th>a</th></tr><tr><td></td></tr></table>"},
        // A table inside a table stands in a cell.
        {"<table><table>",
         "<table align=\"left\"><tr><td><table align=\"left\"></table></td></tr></table>"},
        {"<table><tr><table>",
         "<table align=\"left\"><tr><td><table align=\"left\"></table></td></tr></table>"},
        {"<table><tr><td><table><td>x</table>y</td>",
         "<table align=\"left\"><tr><td><table "
         "align=\"left\"><tr><td>x</td></tr></table>y</td></tr></table>"},
        {"<BODY bgcolor=red>a<body text=blue>b<Body>", "<BODY bgcolor=red>ab"},
        // Bytes that are no UTF-8 are Windows-1252: the viewer steps over a character by the
        // length its first byte promises, past the end of the page.
        {"a\xE4", "a\xC3\xA4"},
        {"<p>P\xC3\xA4iv\xE4 \xFF\xC3", "<p>P\xC3\xA4iv\xC3\xA4 \xC3\xBF\xC3\x83"},
        {"\xE2\x82\xAC \xE2\x82 \xF0\x9F\x98\x80",
         "\xE2\x82\xAC \xC3\xA2\xE2\x80\x9A \xF0\x9F\x98\x80"},
        // The viewer reads past the end of a page whose preformatted text ends in a blank.
        {"<pre>x\n", "<pre>x\n</pre>"},
        {"<PRE>x \t</pre>y<pre>", "<PRE>x \t</pre>y<pre></pre>"},
        {"<table><tr><td><pre>x ", "<table align=\"left\"><tr><td><pre>x </pre></td></tr></table>"},
        // A tag the page ends in would take in the tags that close it.
        {"<table><tr><td>a<img src=x", "<table align=\"left\"><tr><td>a</td></tr></table>"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SafeHelpPage(c.html, "/tmp"), c.page) << c.html;
    // The tags that end the page's tables always fit within its limits.
    const std::string full = "<table><tr><td>" + std::string(platform::kMaxHelpPageBytes, ' ');
    const std::string page = platform::SafeHelpPage(full, "/tmp");
    EXPECT_EQ(page.size(), platform::kMaxHelpPageBytes);
    EXPECT_TRUE(page.ends_with("  </td></tr></table>"));
    const std::string many = "<table><tr><td>" + Repeat("<b>", platform::kMaxHelpElements);
    EXPECT_EQ(platform::SafeHelpPage(many, "/tmp"),
              "<table align=\"left\"><tr><td>" + Repeat("<b>", platform::kMaxHelpElements - 6) +
                  "</td></tr></table>");
}

// Pictures are let through while what the viewer holds of them stays within its pixel limit;
// past it they show their alt text.
TEST_F(HelpDocumentTest, PicturesStayWithinThePixelLimit) {
    Write("big.png", Png(platform::kMaxHelpImageSide, platform::kMaxHelpImageSide));
    const std::string big = "<img src=\"" + At("big.png") + "\">";
    EXPECT_EQ(
        platform::SafeHelpPage("<img src=big.png><img src=big.png><img src=big.png alt=3>", dir_),
        big + big + "3");
    // A size the page asks for is held besides the picture's own.
    EXPECT_EQ(
        platform::SafeHelpPage("<img src=big.png width=1 height=1><img src=big.png alt=2>", dir_),
        "<img src=\"" + At("big.png") + "\" width=\"1\" height=\"1\">2");
    EXPECT_EQ(platform::SafeHelpPage("<img src=big.png width=1><img src=big.png alt=2>", dir_),
              "<img src=\"" + At("big.png") + "\" width=\"1\"><img src=\"" + At("big.png") +
                  "\" alt=\"2\">");
}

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
