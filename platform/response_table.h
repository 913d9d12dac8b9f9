// A message table: the rows that bind message numbers to a class's member handlers.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/wintypes.h"

class TWindowsObject;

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
