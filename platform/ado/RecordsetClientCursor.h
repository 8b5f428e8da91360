#pragma once
// The client-cursor state of one Recordset: its Filter and Sort as set and as
// compiled, and the group of recordsets (the original and its clones) that
// share its row store. Only RecordsetClientCursor.cpp reads or writes it.
//
// What ADO leaves open, settled by what the system's callers need:
// - A clone starts with the original's Filter and Sort and shows the same
//   rows in the same order, positioned on its first row. The lists find a
//   key on a clone and hand its Bookmark to the grid: with the list's own
//   filter inherited, the clone finds only rows the list shows. A Filter or
//   Sort set on the clone afterwards changes only the clone.
// - A Bookmark is the row's stable id in the shared store, so it holds
//   across Filter and Sort changes and between clones. Setting a Bookmark
//   that names no row of this cursor's view (filtered out, deleted, or from
//   another load of the list) leaves the cursor at EOF, with no error: the
//   callers test EOF after positioning. A value that cannot be a bookmark
//   (Null, Empty, text) raises 3001.
// - Setting a Filter positions on the first row; setting a Sort keeps the
//   current row when the view still holds it. A text that does not compile
//   raises and leaves the old Filter or Sort as it was. 0, Empty, Null and a
//   blank text remove the filter, which then reads back as 0; any other
//   number raises 3001.
// - A row added through any recordset of the group is appended to the views
//   of the others that share its store when it passes their filter (ADO shows
//   an added row at the end until the view is rebuilt); the recordset that
//   added it shows it whatever its filter.
// - A row deleted through any recordset of the group (or dropped by a
//   Resync) leaves the views of all of them at once: their counts, view rows
//   and moves no longer see it. A cursor standing on it goes to the row
//   before, as the recordset that deleted it does (MoveNext then reaches the
//   row after); an edit of it is dropped. Each recordset whose view lost rows
//   emits requeried(), so the grids bound to it redraw.
// - Texts compare, match and sort without regard to case by the rule of the
//   engine the rows came from (Connection::letterCase): A to Z only for
//   SQLite, every letter for a PostgreSQL database whose character type
//   folds them; a criterion finds the same rows in memory as in SQL.
// - Find accepts the whole filter language, not only one term. Without a
//   start bookmark it searches from the current row; from BOF forwards it
//   starts at the first row, from EOF backwards at the last.
// - Resync runs the statement again and re-reads every row by its key; a row
//   the statement no longer returns is dropped from the store (another desk
//   deleted it). Rows others added are not brought in: that is a reload.
// - Disconnect drops this recordset's connection only; it keeps working in
//   memory, and Update, Delete and Resync then fail with the provider's
//   error while the edit stays pending for CancelUpdate.

#include "platform/ado/FilterExpression.h"
#include "platform/ado/SortOrder.h"
#include "platform/vb/Value.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace ado {

class Recordset;

// The recordsets viewing one row store: the original and its clones.
struct CursorGroup {
    std::vector<QPointer<Recordset>> members;
};

// The row id a bookmark names, as bookmark() handed it out (a whole number
// of 1 or more, of any number kind); false for anything else.
bool bookmarkId(const vb::Value& bookmark, quint64& id);

struct ClientCursorState {
    vb::Value filter = vb::Value(0); // 0 = none, as ADO reads it back
    QString sort;
    FilterExpression compiledFilter;
    SortOrder compiledSort;
    std::shared_ptr<CursorGroup> group;
};

} // namespace ado
