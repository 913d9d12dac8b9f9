// WinHelp: the help document (HTML) in a viewer window of our own.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/fl_draw.H>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "charset/ascii.h"
#include "charset/charset.h"
#include "platform/internal/display.h"
#include "platform/internal/help_viewer.h"
#include "platform/internal/scale.h"
#include "platform/internal/widget_of.h"
#include "platform/internal/window_manager.h"
#include "platform/services.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/frame_window.h"
#include "system/data_folders.h"
#include "system/failure_report.h"
#include "system/help_document.h"

namespace {

class HelpWindow : public Fl_Double_Window {
  public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 520;
    HelpWindow()
        : Fl_Double_Window(platform::Scaled(kWidth), platform::Scaled(kHeight)),
          view(new Fl_Help_View(0, 0, platform::Scaled(kWidth), platform::Scaled(kHeight))) {
        end();
        resizable(view);
        view->textsize(platform::WindowFontSize());
        view->link(StayLocal);
    }
    Fl_Help_View* view;
    std::string title;
    // The pictures the document's check let through, by the absolute paths the page names them
    // with; kept while the window lives, since the viewer asks again for a page it lets go.
    std::set<std::string> pictures;

  private:
    // The viewer asks here for every picture it shows and every link followed, and a picture
    // it gets no file for brings it down. The page names its pictures by absolute paths and its
    // links to files with "file:", so the two never meet. A picture is given its file when the
    // check let it through, else a name that is no file, which shows as a broken picture. The
    // viewer would read a linked file itself, whatever it is: a link to another file is shown
    // through the same checks as the document, once the click has been handled; nothing is
    // fetched from off the computer.
    static const char* StayLocal(Fl_Widget*, const char* uri);
};

struct HelpState {
    std::unique_ptr<HelpWindow> window;
    std::vector<std::string> directories;
};

HelpState& Help() {
    static HelpState state;
    return state;
}

bool IsSaneDocument(const std::string& path) {
    return platform::IsSaneFile(path, platform::kMaxHelpDocumentBytes);
}

// A document named with its folder first (the day-file folder's), then by its bare name the
// working folder (for a name without one), the directories given to SetHelpDirectory and where
// the program's data is installed; the name as given, then in lower case. Only a regular file
// of sane size counts: anything else there is passed over for the installed document.
std::string FindHelpFile(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos && IsSaneDocument(name))
        return name;
    const std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::string lower = charset::AsciiLowerCopy(bare);
    const std::vector<std::string> names =
        lower == bare ? std::vector<std::string>{bare} : std::vector<std::string>{bare, lower};
    std::vector<std::string> directories;
    if (slash == std::string::npos)
        directories.push_back(".");
    directories.insert(directories.end(), Help().directories.begin(), Help().directories.end());
    const std::vector<std::string> installed = platform::InstalledDataFolders();
    directories.insert(directories.end(), installed.begin(), installed.end());
    for (const std::string& directory : directories)
        for (const std::string& candidate : names) {
            std::string path = directory == "." ? candidate : directory + "/" + candidate;
            if (IsSaneDocument(path))
                return path;
        }
    return {};
}

// The folder of path, absolute: the page names its pictures and links by absolute paths.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    if (!folder.empty() && folder.front() == '/')
        return folder;
    char working[4096];
    if (getcwd(working, sizeof working) == nullptr)
        return folder;
    return folder.empty() ? working : std::string(working) + "/" + folder;
}

// The viewer's pictures come from the files the document's check let through, and only in the
// formats it checks.
Fl_Image* CheckedPicture(const char* name, uchar* header, int size) {
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
    if (size >= 4 && std::equal(kPng, kPng + 4, header))
        return new Fl_PNG_Image(name);
    if (size >= 2 && header[0] == 0xFF && header[1] == 0xD8)
        return new Fl_JPEG_Image(name);
    return nullptr;
}

// Gives the view the document at path, made safe; false when it cannot be read as a sane file.
bool ShowDocument(HelpWindow& window, const std::string& path) {
    const std::optional<std::string> text = platform::ReadHelpDocument(path);
    if (!text)
        return false;
    std::vector<std::string> pictures;
    const std::string page = platform::SafeHelpPage(*text, FolderOf(path), &pictures);
    window.pictures.insert(pictures.begin(), pictures.end());
    window.view->value(page.c_str());
    window.view->topline(0);
    return true;
}

// A followed link's document, shown from the event loop: the view is still handling the click
// that followed it.
void ShowLinkedLater(void* data) {
    std::unique_ptr<std::string> path(static_cast<std::string*>(data));
    HelpState& help = Help();
    if (help.window && ShowDocument(*help.window, *path))
        help.window->redraw();
}

const char* HelpWindow::StayLocal(Fl_Widget*, const char* uri) {
    const std::string name = uri != nullptr ? uri : "";
    if (name.starts_with('/')) {
        const HelpState& help = Help();
        if (help.window) {
            const auto picture = help.window->pictures.find(name);
            if (picture != help.window->pictures.end())
                return picture->c_str();
        }
        return "";
    }
    if (const std::optional<std::string> file = platform::LinkedFile(name))
        Fl::add_timeout(0.0, ShowLinkedLater, new std::string(*file));
    return nullptr;
}

// A file's name as the window shows it: the bytes of a name that is no UTF-8 are taken as the
// program's own character set.
std::string Shown(const std::string& name) {
    return charset::IsValidUtf8(name) ? name : charset::Utf8From1252(name);
}

// Over the window that asked for the help, within the screen.
void PlaceOver(HelpWindow& window, HWND owner) {
    platform::FrameWindow* frame = platform::FrameOf(owner);
    if (frame == nullptr || !frame->shown())
        return;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    Fl::screen_work_area(sx, sy, sw, sh, frame->x() + frame->w() / 2, frame->y() + frame->h() / 2);
    const int x = frame->x() + (frame->w() - window.w()) / 2;
    const int y = frame->y() + (frame->h() - window.h()) / 2;
    window.position(std::max(sx, std::min(x, sx + sw - window.w())),
                    std::max(sy, std::min(y, sy + sh - window.h())));
}

// Why the document so named cannot be shown, for the line on standard error: the system's error
// text for the name as given, else that it is no readable regular file of a sane size.
std::string WhyNotShown(const std::string& name) {
    struct stat info {};
    if (stat(name.c_str(), &info) != 0)
        return platform::SystemErrorText(errno);
    return "ei ole luettava tavallinen tiedosto (enintään " +
           std::to_string(platform::kMaxHelpDocumentBytes >> 20) + " MiB)";
}

}  // namespace

void SetHelpDirectory(const char* directory) {
    if (directory != nullptr && *directory != '\0')
        Help().directories.push_back(directory);
}

bool WinHelp(HWND owner, const char* helpFile, unsigned command, unsigned long) {
    if (command == HELP_QUIT) {
        platform::CloseHelpViewer();
        return true;
    }
    if (command != HELP_INDEX)
        return false;
    platform::OpenDisplay();
    static const bool pictures = (Fl_Shared_Image::add_handler(CheckedPicture), true);
    (void)pictures;
    const std::string name = helpFile != nullptr ? helpFile : "";
    HelpState& help = Help();
    const bool opening = !help.window;
    if (opening)
        help.window = std::make_unique<HelpWindow>();
    HelpWindow& window = *help.window;
    const std::string path = FindHelpFile(name);
    const bool found = !path.empty() && ShowDocument(window, path);
    if (found) {
        const char* documentTitle = window.view->title();
        window.title =
            documentTitle != nullptr && *documentTitle != '\0' ? documentTitle : Shown(name);
    } else {
        const std::string page = "<html><body><h2>Ohje</h2><p>Ohjetiedostoa <b>" +
                                 platform::EscapeHtml(Shown(name)) +
                                 "</b> ei l\xC3\xB6ydy.</p></body></html>";
        window.view->value(page.c_str());
        window.title = "Ohje";
        platform::ReportFailure("ohjetta ei voitu avata", name, WhyNotShown(name));
    }
    window.label(window.title.c_str());
    if (opening)
        PlaceOver(window, owner);
    window.show();
    platform::SetLegacyTitle(window);
    return found;
}

namespace platform {

void CloseHelpViewer() {
    Help().window.reset();
}

// Whether the help viewer is on screen, and what it shows (for tests).
bool HelpViewerShown(std::string* text) {
    HelpState& help = Help();
    if (!help.window || !help.window->shown())
        return false;
    if (text != nullptr)
        *text = help.window->view->value() != nullptr ? help.window->view->value() : "";
    return true;
}

bool HelpViewerBox(int& x, int& y, int& w, int& h) {
    HelpState& help = Help();
    if (!help.window || !help.window->shown())
        return false;
    x = help.window->x();
    y = help.window->y();
    w = help.window->w();
    h = help.window->h();
    return true;
}

int HelpViewerOverhang() {
    HelpState& help = Help();
    if (!help.window)
        return 0;
    // The view keeps its document's width to itself; it lets the left edge go no further right
    // than the document reaches past the view.
    Fl_Help_View& view = *help.window->view;
    const int left = view.leftline();
    view.leftline(1 << 20);
    const int overhang = view.leftline();
    view.leftline(left);
    return overhang;
}

Fl_Window* HelpViewerWindow() {
    return Help().window.get();
}

bool HelpViewerPixels(std::vector<unsigned char>& rgb, int& w, int& h) {
    HelpState& help = Help();
    if (!help.window || !help.window->shown())
        return false;
    HelpWindow& window = *help.window;
    window.redraw();
    Fl::flush();
    w = window.w();
    h = window.h();
    rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
    window.make_current();
    return fl_read_image(rgb.data(), 0, 0, w, h) != nullptr;
}

}  // namespace platform
