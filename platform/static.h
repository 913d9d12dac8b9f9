// A static text control.
#pragma once

#include <string>

#include "platform/control.h"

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
