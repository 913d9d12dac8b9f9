// The application object: the main window, the message loop and the exit code.
#pragma once

#include <string>

#include "platform/wintypes.h"

// Xlib, which FLTK's image headers bring into the platform layer's own files, defines Status
// as a macro; the application's exit code keeps its name.
#ifdef Status
#undef Status
#endif

class TDialog;
class TWindow;
class TWindowsObject;

// The application: its name, the main window, the message loop and the final status.
class TApplication {
  public:
    TApplication(const char* name, HINSTANCE instance, HINSTANCE prevInstance = nullptr,
                 const char* cmdLine = nullptr, int cmdShow = SW_SHOWNORMAL);
    virtual ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    std::string Name;
    HINSTANCE hInstance;
    HINSTANCE hPrevInstance;
    int nCmdShow;
    // The main window, created by InitMainWindow; the application deletes it.
    TWindow* MainWindow = nullptr;
    // The exit code: 0 after a normal end, the PostQuitMessage code otherwise.
    int Status = 0;

    // Creates the main window object (the default is a plain TWindow titled Name).
    virtual void InitMainWindow();
    // InitMainWindow, then creates the main window and shows it.
    virtual void InitInstance();
    // Runs the program until the main window is destroyed or PostQuitMessage.
    virtual void Run();
    // Asks the main window before it closes.
    virtual bool CanClose();
    // Creates a window object's window (its controls, then SetupWindow); nullptr on failure.
    TWindowsObject* MakeWindow(TWindowsObject* window);
    // Runs a dialog modally, deletes it, and returns its result (-1 when it could not be made).
    int ExecDialog(TDialog* dialog);

  private:
    void MessageLoop();
};

// The running application object, or nullptr.
TApplication* GetApplicationObject();
// Ends the message loop; Run returns with Status = exitCode.
void PostQuitMessage(int exitCode);
