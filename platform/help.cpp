// WinHelp: the help document (HTML) in a viewer window of our own.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "platform/internal/display.h"
#include "platform/internal/help_viewer.h"
#include "platform/internal/scale.h"
#include "platform/internal/window_manager.h"
#include "platform/services.h"
#include "platform/system/data_folders.h"
#include "platform/widgets/fonts.h"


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

  private:
    // The document links only within itself; nothing is fetched from elsewhere.
    static const char* StayLocal(Fl_Widget*, const char* uri) {
        const std::string target = uri != nullptr ? uri : "";
        if (target.find("://") != std::string::npos && target.rfind("file://", 0) != 0)
            return nullptr;
        return uri;
    }
};

struct HelpState {
    std::unique_ptr<HelpWindow> window;
    std::vector<std::string> directories;
};

HelpState& Help() {
    static HelpState state;
    return state;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The current directory first, then the directories given to SetHelpDirectory, then where the
// program's data is installed; the name as given, then in lower case.
std::string FindHelpFile(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::vector<std::string> names =
        lower == name ? std::vector<std::string>{name} : std::vector<std::string>{name, lower};
    if (!name.empty() && name.front() == '/')
        return IsRegularFile(name) ? name : std::string();
    std::vector<std::string> directories{"."};
    directories.insert(directories.end(), Help().directories.begin(), Help().directories.end());
    const std::vector<std::string> installed = platform::InstalledDataFolders();
    directories.insert(directories.end(), installed.begin(), installed.end());
    for (const std::string& directory : directories)
        for (const std::string& candidate : names) {
            const std::string path = directory == "." ? candidate : directory + "/" + candidate;
            if (IsRegularFile(path))
                return path;
        }
    return {};
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace

void SetHelpDirectory(const char* directory) {
    if (directory != nullptr && *directory != '\0')
        Help().directories.push_back(directory);
}

bool WinHelp(HWND, const char* helpFile, unsigned command, unsigned long) {
    if (command == HELP_QUIT) {
        platform::CloseHelpViewer();
        return true;
    }
    if (command != HELP_INDEX)
        return false;
    platform::OpenDisplay();
    const std::string name = charset::Utf8From1252(helpFile != nullptr ? helpFile : "");
    HelpState& help = Help();
    if (!help.window)
        help.window = std::make_unique<HelpWindow>();
    HelpWindow& window = *help.window;
    const std::string path = FindHelpFile(name);
    const bool found = !path.empty() && window.view->load(path.c_str()) == 0;
    if (found) {
        window.view->topline(0);
        const char* documentTitle = window.view->title();
        window.title = documentTitle != nullptr && *documentTitle != '\0' ? documentTitle : name;
    } else {
        const std::string page = "<html><body><h2>Ohje</h2><p>Ohjetiedostoa <b>" +
                                 EscapeHtml(name) + "</b> ei l\xC3\xB6ydy.</p></body></html>";
        window.view->value(page.c_str());
        window.title = "Ohje";
    }
    window.label(window.title.c_str());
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

}  // namespace platform
