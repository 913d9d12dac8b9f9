// An edit control: one line or many.
#pragma once

#include "platform/control.h"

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
    // Replaces the text of a multi-line edit with the same view composed anew: it stays
    // scrolled where it was as long as the text before its first line on show is unchanged.
    void SetTextKeepingView(const char* text);
    // Copies the text into buffer (at most size - 1 characters and the NUL); returns its length.
    int GetText(char* buffer, int size) const;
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

    bool Create() override;
    void SetCaption(const char* text) override { SetText(text); }

    int TextLen;  // the buffer size the field is for: it holds at most TextLen - 1 characters

  private:
    bool multiline_ = false;
    bool readOnly_ = false;
};
