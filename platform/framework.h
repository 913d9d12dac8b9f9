// The window framework: application, windows, dialogs and controls, and the message tables
// that bind message numbers to member handlers. Every text passed in or read back is
// Windows-1252. The framework owns and deletes windows, controls and dialogs.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/templates.h"
#include "platform/wintypes.h"

// Xlib, which FLTK's image headers bring into the platform layer's own files, defines Status
// as a macro; the application's exit code keeps its name.
#ifdef Status
#undef Status
#endif

class TApplication;
class TWindowsObject;

namespace platform {
class WidgetHost;  // the toolkit side of one framework object (internal)
}

// A message table: rows binding message numbers to handlers, chained to the base class's table.
// A class builds it with TResponseTableOf<Class> in its override of Responses().
class TResponseTable {
  public:
    using Handler = void (TWindowsObject::*)(TMessage&);
    struct Row {
        unsigned Message;
        Handler Call;
    };
    // The row bound to the message number here or, failing that, in the base tables.
    const Row* Find(unsigned message) const;

  protected:
    TResponseTable(const TResponseTable* base, std::vector<Row> rows);

  private:
    const TResponseTable* base_;
    std::vector<Row> rows_;
};

// The message table of class T, whose rows name T's own handlers:
//   static const TResponseTableOf<TMyWindow> table(TWindow::Responses(), {
//       {WM_FIRST + WM_TIMER, &TMyWindow::WMTimer},
//       {ID_FIRST + 513, &TMyWindow::IDEditFiles},
//   });
template <class T>
class TResponseTableOf : public TResponseTable {
  public:
    struct Entry {
        unsigned Message;
        void (T::*Handler)(TMessage&);
    };
    TResponseTableOf(const TResponseTable& base, std::initializer_list<Entry> entries)
        : TResponseTable(&base, Convert(entries)) {}

  private:
    static std::vector<Row> Convert(std::initializer_list<Entry> entries) {
        static_assert(std::is_base_of_v<TWindowsObject, T>, "a message table belongs to a window");
        std::vector<Row> rows;
        rows.reserve(entries.size());
        // The table is consulted only for objects of class T or derived, so calling T's
        // handler through the base's member pointer is well defined.
        for (const Entry& entry : entries)
            rows.push_back({entry.Message, static_cast<Handler>(entry.Handler)});
        return rows;
    }
};

// The base of every window, dialog and control: parent, children, title, handle, message
// dispatch and the close protocol.
class TWindowsObject {
  public:
    explicit TWindowsObject(TWindowsObject* parent);
    virtual ~TWindowsObject();
    TWindowsObject(const TWindowsObject&) = delete;
    TWindowsObject& operator=(const TWindowsObject&) = delete;

    // The handle once the window exists (this object), nullptr before and after.
    HWND HWindow = nullptr;
    // The owner: the parent window of a control, the owner of a dialog; nullptr for the main one.
    TWindowsObject* Parent = nullptr;
    // The caption of a window, the text of a control (Windows-1252).
    std::string Title;

    // The application that runs this window.
    TApplication* GetApplication() const;
    // This class's message table; every class with handlers overrides it.
    virtual const TResponseTable& Responses() const;
    // Looks the message number up in this object's table and calls the handler with msg;
    // false when nothing is bound to it. A menu command that duplicates a button calls it with
    // the button's ID_FIRST + id.
    bool DispatchAMessage(unsigned message, TMessage& msg);

    // Runs after the window and its controls exist, before the window is shown.
    virtual void SetupWindow();
    // Asked before the window closes; false keeps it open.
    virtual bool CanClose();
    // The close request: asks CanClose (the application's for the main window) and closes.
    virtual void CloseWindow();
    // Closes without asking.
    virtual void ShutDownWindow();
    // The child control with this id, or nullptr.
    TWindowsObject* ChildWithId(int id) const;
    // The control id (children) or 0.
    virtual int GetId() const { return 0; }
    // Sets the caption or the text; kept in Title and shown when the window exists.
    virtual void SetCaption(const char* text);

    // The framework's own handlers.
    void WMClose(TMessage& msg);

    // Internal: the toolkit side, created with the window.
    platform::WidgetHost* Host() const { return host_.get(); }
    // Internal: creates this window and its children's windows, then runs SetupWindow.
    virtual bool Create();
    // Internal: the children in creation order.
    const std::vector<TWindowsObject*>& Children() const { return children_; }

  protected:
    void SetHost(std::unique_ptr<platform::WidgetHost> host);
    // Destroys the toolkit window; the object stays until the framework deletes it.
    void Destroy();

  private:
    friend class TApplication;
    friend class TControl;
    void AddChild(TWindowsObject* child) { children_.push_back(child); }
    void RemoveChild(TWindowsObject* child);
    std::vector<TWindowsObject*> children_;
    std::unique_ptr<platform::WidgetHost> host_;
};

// What a window is created with; X, Y, W, H are the outer window in screen pixels for a main
// window (the client area is W - 8 by H - 28 and holds the menu bar at its top), the control's
// rectangle in client pixels below the menu bar for a control.
struct TWindowAttr {
    unsigned long Style = WS_OVERLAPPEDWINDOW;
    unsigned long ExStyle = 0;
    int X = CW_USEDEFAULT;
    int Y = CW_USEDEFAULT;
    int W = CW_USEDEFAULT;
    int H = CW_USEDEFAULT;
    TResourceId Menu = nullptr;  // no menu until AssignMenu
    int Id = 0;
};

// A top-level window with a caption, a menu and child controls.
class TWindow : public TWindowsObject {
  public:
    TWindow(TWindowsObject* parent, const char* title);

    TWindowAttr Attr;

    // Gives the window the menu resource of that name (before the window is created).
    bool AssignMenu(TResourceId menuName);
    // The window-class name (the X11 class of the window).
    virtual const char* GetClassName();
    // Fills in the class's icon, cursor and background.
    virtual void GetWindowClass(WNDCLASS& windowClass);

    const TResponseTable& Responses() const override;
    bool Create() override;
    // The framework's handler of CM_EXIT: the close request.
    void CMExit(TMessage& msg);
};

// The base of the controls; created with the parent window, or bound by id to a control of a
// dialog template ("from resource").
class TControl : public TWindow {
  public:
    // A control of its own at x, y (client pixels below the menu bar), w by h.
    TControl(TWindowsObject* parent, int id, const char* title, int x, int y, int w, int h);
    // A control that the dialog template makes; this object takes it over by id.
    TControl(TWindowsObject* parent, int resourceId);

    int GetId() const override { return Attr.Id; }
    // True when the dialog template makes the control.
    bool IsFromResource() const { return fromResource_; }

  private:
    bool fromResource_ = false;
};

// A static text: left-aligned unless the template says SS_CENTER; breaks lines at line feeds
// and expands tabs to the next stop (eight average characters).
class TStatic : public TControl {
  public:
    TStatic(TWindowsObject* parent, int id, const char* title, int x, int y, int w, int h,
            int textLen);
    TStatic(TWindowsObject* parent, int resourceId, int textLen);

    // Sets the text (Windows-1252).
    void SetText(const char* text);
    // Copies the text into buffer (at most size - 1 characters and the NUL); returns its length.
    int GetText(char* buffer, int size) const;
    // The text as set (Windows-1252).
    const std::string& Text() const { return Title; }
    bool Create() override;
    void SetCaption(const char* text) override { SetText(text); }

    int TextLen;  // the text length the control was made for
};

// An edit field: single-line (an input field) or multi-line (a text area with scroll bars, no
// word wrap). Positions are 1252 positions in the text as set; a line break counts as its CR LF.
// A single-line field takes only characters that Windows-1252 has, at most TextLen - 1 of them
// (no limit when TextLen is 0), in capitals when the template says ES_UPPERCASE (typed, pasted
// and set texts alike).
class TEdit : public TControl {
  public:
    TEdit(TWindowsObject* parent, int id, const char* text, int x, int y, int w, int h, int textLen,
          bool multiline);
    TEdit(TWindowsObject* parent, int resourceId, int textLen);

    // Replaces the text; CR LF pairs break the lines.
    void SetText(const char* text);
    // Copies the text into buffer (at most size - 1 characters and the NUL); returns its length.
    int GetText(char* buffer, int size) const;
    // The number of characters, CR LF counting two.
    int GetTextLen() const;
    // Copies the characters from start up to end into buffer (at most size - 1 and the NUL);
    // returns the number copied.
    int GetSubText(char* buffer, int size, int start, int end) const;
    // The selection (start == end: the caret position).
    void GetSelection(int& start, int& end) const;
    // Selects from start up to end.
    void SetSelection(int start, int end);
    // Read-only: the user can select and copy but not change the text.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }
    bool IsMultiline() const { return multiline_; }

    bool Create() override;
    void SetCaption(const char* text) override { SetText(text); }

    int TextLen;  // the buffer size the field is for: it holds at most TextLen - 1 characters

  private:
    bool multiline_ = false;
    bool readOnly_ = false;
};

// A push button; the default button answers Enter in a dialog.
class TButton : public TControl {
  public:
    TButton(TWindowsObject* parent, int id, const char* text, int x, int y, int w, int h,
            bool isDefault);
    TButton(TWindowsObject* parent, int resourceId);

    bool Create() override;
    bool IsDefault = false;
};

// A radio button that checks itself when clicked (the others of its dialog uncheck).
class TRadioButton : public TButton {
  public:
    TRadioButton(TWindowsObject* parent, int id, const char* text, int x, int y, int w, int h);
    TRadioButton(TWindowsObject* parent, int resourceId);

    void Check() { SetCheck(BF_CHECKED); }
    void Uncheck() { SetCheck(BF_UNCHECKED); }
    // BF_CHECKED or BF_UNCHECKED.
    void SetCheck(int state);
    int GetCheck() const;
    bool Create() override;

  private:
    int check_ = BF_UNCHECKED;
};

// A dialog built from a template by name and run modally with its own loop.
class TDialog : public TWindowsObject {
  public:
    TDialog(TWindowsObject* parent, TResourceId name);

    // Runs the dialog modally: builds it, SetupWindow, shows it, and returns its result
    // (IDOK, IDCANCEL, ...) once it is closed; -1 when the template cannot be found.
    virtual int Execute();
    // Closes the dialog with this result when CanClose agrees.
    virtual void CloseWindow(int result);
    void CloseWindow() override { CloseWindow(IDCANCEL); }
    // Closes with this result without asking.
    virtual void ShutDownWindow(int result);
    void ShutDownWindow() override { ShutDownWindow(IDCANCEL); }
    // The framework's set-up: the caption, when the dialog was given one.
    void SetupWindow() override;

    // The framework's handlers of buttons IDOK and IDCANCEL.
    virtual void Ok(TMessage& msg);
    virtual void Cancel(TMessage& msg);
    const TResponseTable& Responses() const override;

    // The template's name.
    const TResourceId& TemplateName() const { return name_; }
    bool Create() override;
    // The template the dialog was built from (after Create).
    const TDialogTemplate* Template() const { return template_; }

  private:
    TResourceId name_;
    const TDialogTemplate* template_ = nullptr;
    int result_ = IDCANCEL;
    bool running_ = false;
};

// The input box on template 32514: a prompt, an input field that starts with the buffer's text
// and turns typed letters into capitals, OK and Cancel. OK copies the text back into buffer.
class TInputDialog : public TDialog {
  public:
    TInputDialog(TWindowsObject* parent, const char* title, const char* prompt, char* buffer,
                 int bufferSize);

    void SetupWindow() override;
    // Copies the field's text back into the buffer, then closes with IDOK.
    void Ok(TMessage& msg) override;

    // The template number of the input box.
    static constexpr int TemplateId = 32514;
    static constexpr int PromptId = 4091;
    static constexpr int EditId = 4090;

  private:
    std::string prompt_;
    char* buffer_;
    int bufferSize_;
    TStatic* promptText_;
    TEdit* edit_;
};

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
