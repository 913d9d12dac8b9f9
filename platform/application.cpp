// TApplication: the main window's creation, the message loop and the exit code.
#include "platform/application.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cctype>
#include <string>

#include "charset/ascii.h"
#include "platform/dialog.h"
#include "platform/internal/application.h"
#include "platform/internal/help_viewer.h"
#include "platform/internal/program_watch.h"
#include "platform/internal/widget_of.h"
#include "platform/services.h"
#include "platform/widgets/frame_window.h"
#include "platform/window.h"

namespace {

// The program's one application object and the quit request, kept together.
struct ApplicationState {
    TApplication* application = nullptr;
    bool quitPosted = false;
    int exitCode = 0;
};

ApplicationState& State() {
    static ApplicationState state;
    return state;
}

}  // namespace

TApplication* GetApplicationObject() {
    return State().application;
}

void PostQuitMessage(int exitCode) {
    State().quitPosted = true;
    State().exitCode = exitCode;
}

namespace platform {

bool QuitPosted() {
    return State().quitPosted;
}

}  // namespace platform

TApplication::TApplication(const char* name, HINSTANCE instance, HINSTANCE prevInstance,
                           const char*, int cmdShow)
    : Name(name != nullptr ? name : ""),
      hInstance(instance),
      hPrevInstance(prevInstance),
      nCmdShow(cmdShow) {
    State().application = this;
    // Every program with a window collects what it starts.
    platform::WatchProgramsFromEventLoop();
    State().quitPosted = false;
    State().exitCode = 0;
    // Window managers and docks know a program by its X11 class: the program's name in lower
    // case as the instance name ("almiko") and capitalised as the class ("Almiko"), the name its
    // desktop entry gives as StartupWMClass. Every window of the program shares it.
    if (!Name.empty()) {
        const std::string instanceName = charset::AsciiLowerCopy(Name);
        Fl_Window::default_xclass(instanceName.c_str());
    }
}

TApplication::~TApplication() {
    delete MainWindow;
    MainWindow = nullptr;
    platform::CloseHelpViewer();
    if (State().application == this)
        State().application = nullptr;
}

void TApplication::InitMainWindow() {
    MainWindow = new TWindow(nullptr, Name.c_str());
}

void TApplication::InitInstance() {
    InitMainWindow();
    if (MainWindow == nullptr || MakeWindow(MainWindow) == nullptr)
        return;
    // SetupWindow may have ended the program before the window was ever shown.
    if (platform::QuitPosted() || MainWindow->HWindow == nullptr || nCmdShow == SW_HIDE)
        return;
    if (platform::FrameWindow* frame = platform::FrameOf(MainWindow))
        frame->show();
}

void TApplication::Run() {
    State().quitPosted = false;
    State().exitCode = 0;
    InitInstance();
    if (MainWindow != nullptr && MainWindow->HWindow != nullptr)
        MessageLoop();
    if (State().quitPosted)
        Status = State().exitCode;
    delete MainWindow;
    MainWindow = nullptr;
}

void TApplication::MessageLoop() {
    while (!State().quitPosted && MainWindow != nullptr && MainWindow->HWindow != nullptr)
        Fl::wait();
}

bool TApplication::CanClose() {
    return MainWindow == nullptr || MainWindow->CanClose();
}

TWindowsObject* TApplication::MakeWindow(TWindowsObject* window) {
    if (window == nullptr || !window->Create())
        return nullptr;
    return window;
}

int TApplication::ExecDialog(TDialog* dialog) {
    if (dialog == nullptr)
        return -1;
    const int result = dialog->Execute();
    delete dialog;
    return result;
}
