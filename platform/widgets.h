// The toolkit widgets behind the framework's windows and controls (internal to platform/; the
// shell never includes this header). Each class fixes one way in which FLTK differs from what
// the program's users know: left-button-only buttons, mnemonics that need Alt, a help menu at
// the right end of the bar, no focus movement in a main window, 1252 text with CR LF.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

// FLTK's image headers bring in Xlib, whose "Status" macro would rename the application's
// exit code.
#ifdef Status
#undef Status
#endif

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework.h"
#include "platform/textmap.h"

namespace platform {

// The fonts: controls of a main window use the toolkit's normal font, dialogs the font that
// stands for the template's "Helv" 8 point.
inline constexpr Fl_Font kWindowFont = FL_HELVETICA;
inline constexpr Fl_Fontsize kWindowFontSize = 14;
inline constexpr Fl_Font kDialogFont = FL_HELVETICA;
Fl_Fontsize DialogFontSize(int pointSize);

// The outer frame that a main window's Attr.W and Attr.H include around the client area.
inline constexpr int kFrameWidth = 4;
inline constexpr int kCaptionHeight = 20;
// The height of the menu bar at the top of a main window's client area.
inline constexpr int kMenuBarHeight = 25;

// Connects to the display if that has not happened yet (fonts can be measured from then on).
void OpenDisplay();
// For the start-up benchmark: waits until the X server has the first frame, writes
// "first-frame NS" (CLOCK_MONOTONIC nanoseconds) to standard error and ends the process.
[[noreturn]] void ReportFirstFrameAndExit();

// A widget label for a 1252 text: UTF-8, with FLTK's '@' symbol prefix escaped.
std::string LabelFrom1252(std::string_view text);

// The one trampoline from FLTK's callbacks of controls and menu items to the owning framework
// window's message table; the callback data is the full message number (ID_FIRST + id or
// CM_FIRST + command), made by CallbackData.
void DispatchCallback(Fl_Widget* widget, void* data);
void* CallbackData(unsigned message);

class MenuBar;

// A top-level window (main window or dialog) that belongs to a framework object.
class FrameWindow : public Fl_Double_Window {
  public:
    FrameWindow(TWindowsObject* owner, int w, int h, bool isDialog);
    ~FrameWindow() override;

    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    void flush() override;

    TWindowsObject* owner;
    bool isDialog;
    MenuBar* menuBar = nullptr;
    // Client coordinates of controls start below the menu bar.
    int clientTop = 0;
    // The font size of the window's controls.
    Fl_Fontsize fontSize = kWindowFontSize;
    // The label kept alive for FLTK, which does not copy window labels here.
    std::string title;
    std::string windowClass;
    std::unique_ptr<Fl_RGB_Image> icon_image;

  private:
    bool OverControl(int x, int y) const;
    // Set from ALMIKO_FIRST_FRAME_EXIT when a main window is made: the start-up benchmark's
    // stopping point.
    bool reportFirstFrame_ = false;
};

// The window's menu bar built from a menu template: one bar, with an inactive filler before
// the help menu whose width puts that menu at the right end.
class MenuBar : public Fl_Menu_Bar {
  public:
    MenuBar(int x, int y, int w, int h, const TMenuTemplate& menu);
    // Like the buttons, the menu opens only with the left mouse button.
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    // Recomputes the filler's width for the bar's width.
    void PlaceHelpMenu();
    // The x of each top-level item as drawn (for tests of the layout).
    std::vector<int> TopLevelPositions() const;

  private:
    std::vector<std::string> labels_;
    std::vector<Fl_Menu_Item> items_;
    int fillerIndex_ = -1;
    std::string fillerWidth_;
};

// FLTK buttons react to every mouse button and fire their "&x" mnemonic on the bare letter;
// ours answer only the left button and need Alt, and the default button answers Enter.
template <class Base>
class LeftButton : public Base {
  public:
    LeftButton(int x, int y, int w, int h) : Base(x, y, w, h) {}
    int handle(int event) override;
    // The default button wears a dark outline, as on Windows.
    void draw() override;
    bool isDefault = false;
};

using PushButton = LeftButton<Fl_Button>;
using RadioButton = LeftButton<Fl_Round_Button>;

// A static text: lines broken at line feeds and at word ends that do not fit, tabs expanded to
// stops eight average characters apart, no '&' or '@' handling, clipped to the control.
class StaticText : public Fl_Widget {
  public:
    StaticText(int x, int y, int w, int h);
    void draw() override;
    // The text as UTF-8.
    void SetText(std::string utf8);
    const std::string& Text() const { return text_; }
    Fl_Align textAlign = FL_ALIGN_LEFT;
    // Whether '&' marks a mnemonic ("&&" showing one '&'), as in Windows static texts.
    bool prefixes = true;

  private:
    std::string text_;
};

// One line of a static text as laid out: pieces of text (UTF-8) at x offsets.
struct TextPiece {
    int x;
    std::string text;
};
using TextLine = std::vector<TextPiece>;
// Lays out a text in the current font: lines break at line feeds (a CR before one is dropped)
// and, when width > 0, before a word that would not fit; tabs move to the next stop.
std::vector<TextLine> LayoutText(std::string_view utf8, int width);
// The width of a laid-out line.
int LineWidth(const TextLine& line);
// The distance between tab stops in the current font: eight average characters.
int TabStopWidth();
// Windows' average character width of the current font.
int AverageCharWidth();

// A single-line input field that takes only characters Windows-1252 has, turns letters into
// capitals when asked, and holds at most maximum_size() characters.
class InputField : public Fl_Input {
  public:
    InputField(int x, int y, int w, int h);
    int handle(int event) override;
    bool upperCase = false;
    bool readOnly = false;

  private:
    // Inserts text typed or pasted, filtered, in place of the selection.
    int InsertFiltered(const char* utf8, int length, int deleteBefore);
};

// Keeps the text buffer alive until the display that shows it has been destroyed.
struct TextBufferHolder {
    mutable Fl_Text_Buffer heldBuffer;
};

// The multi-line read-only text area: shows the 1252 text with LF line ends, keeps the text
// as set, and maps positions back to it (a line break counts as its CR LF).
class TextArea : private TextBufferHolder, public Fl_Text_Display {
  public:
    TextArea(int x, int y, int w, int h);
    ~TextArea() override;
    int handle(int event) override;
    void SetText(std::string_view text1252);
    const std::string& Text() const { return map_.Original(); }
    // Selection in 1252 positions of the text as set.
    void GetSelection(int& start, int& end) const;
    void SetSelection(int start, int end);

  private:
    TextMap map_;
};

// The framework object's side of the toolkit: its widget, owned when it is a top-level window.
class WidgetHost {
  public:
    WidgetHost(Fl_Widget* widget, bool owns) : widget(widget), owns_(owns) {}
    ~WidgetHost();
    WidgetHost(const WidgetHost&) = delete;
    WidgetHost& operator=(const WidgetHost&) = delete;
    Fl_Widget* widget;

  private:
    bool owns_;
};

// Stops every timer of a window (when it is destroyed).
void KillAllTimers(TWindowsObject* window);
// True once PostQuitMessage has been called: every loop ends.
bool QuitPosted();
// Closes the help viewer, if it is open.
void CloseHelpViewer();
// Whether the help viewer is on screen; text receives the document it shows (for tests).
bool HelpViewerShown(std::string* text);
// The FLTK colour for a system colour number (COLOR_...).
Fl_Color SystemColor(int colorIndex);

// The toolkit window of a framework object, or nullptr.
FrameWindow* FrameOf(const TWindowsObject* object);
// The widget of a framework object, or nullptr.
Fl_Widget* WidgetOf(const TWindowsObject* object);

}  // namespace platform
