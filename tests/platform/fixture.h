// What the framework tests share: a resource table shaped like the program's own, a main window
// laid out like the program's, and ways to find the FLTK widgets on screen; the clicks, keys and
// delayed actions come from the platform's testing library. A test includes gtest before it:
// the FLTK headers bring in Xlib, whose None macro gtest cannot take.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <functional>
#include <string>
#include <vector>

#include "platform/internal/display.h"
#include "platform/internal/help_viewer.h"
#include "platform/internal/widget_of.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "platform/testing_toolkit.h"
#include "platform/widgets/button.h"
#include "platform/widgets/callback.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/frame_window.h"
#include "platform/widgets/input_field.h"
#include "platform/widgets/label.h"
#include "platform/widgets/menu_bar.h"
#include "platform/widgets/static_text.h"
#include "platform/widgets/text_area.h"
#include "platform/widgets/text_layout.h"

namespace fixture {

// Ids of the test resources.
inline constexpr int kIdEditFiles = 513;
inline constexpr int kIdQuit = 514;
inline constexpr int kIdText = 502;
inline constexpr int kCmAbout = 531;

// MENU_1, EDITOI_DIALOG, DIALOG_1, the input box 32514 and icon 1, as the program has them.
extern const TResourceTable kResources;

// The top modal window (a running dialog or message box), or nullptr.
Fl_Window* ModalWindow();
// The window's widget with this label (UTF-8), or nullptr.
Fl_Widget* FindByLabel(Fl_Window* window, const std::string& label);
// The toolkit window of a framework window.
Fl_Window* WindowOf(const TWindowsObject* object);

// A main window laid out like the program's: menu MENU_1, a multi-line edit, static texts and
// buttons; its handlers record what reached them.
class TTestWindow : public TWindow {
  public:
    TTestWindow();

    void IDEditFiles(TMessage& msg);
    void CMEditFiles(TMessage& msg);
    void IDQuit(TMessage& msg);
    void IDHelp(TMessage& msg);
    void CMAbout(TMessage& msg);
    void WMRButtonDown(TMessage& msg);
    void WMTimer(TMessage& msg);
    bool CanClose() override;
    const char* GetClassName() override { return "WAlmikoCls"; }
    void GetWindowClass(WNDCLASS& windowClass) override;
    const TResponseTable& Responses() const override;

    TEdit* Text;
    TStatic* Label;
    TButton* EditFiles;
    TButton* Quit;
    TButton* Help;
    std::vector<std::string> Log;  // "ID 513 wparam 513", "RBUTTON 200,330", ...
    int Ticks = 0;
    int CloseAsked = 0;
    bool AllowClose = true;
    std::function<void()> OnEditFiles;
};

// The test's application: the resource table above, and a TTestWindow as main window.
class TTestApp : public TApplication {
  public:
    TTestApp() : TApplication("Almiko", &kResources) {}
    void InitMainWindow() override { MainWindow = Window = new TTestWindow(); }
    TTestWindow* Window = nullptr;
};

// Creates and shows a TTestWindow outside Run (for tests that drive it step by step).
TTestWindow* ShowTestWindow(TApplication& app);

}  // namespace fixture
