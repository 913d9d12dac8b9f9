// The base of every window, dialog and control. Every text passed in or read back is
// Windows-1252; the framework owns and deletes windows, controls and dialogs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/response_table.h"
#include "platform/wintypes.h"

class TApplication;

namespace platform {
class WidgetHost;  // the toolkit side of one framework object (internal)
}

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
