#pragma once
// The marks and tips of the main window's lists, as plain functions of the
// page, the row's values and the time, so that the grids' requests and the
// tests decide alike.
//
//   ListRowStyleDecide  the colour and weight of a row: overdue visits,
//                       bookings whose time or day has passed, badges to be
//                       expired or past their expiry. The mark is the text
//                       colour; red overrides blue.
//   ListCellTipBuild    the tip of a cell or column header: messages, special
//                       needs, host, company, the person, the bookout mode,
//                       the badge reference. Hosts, companies and employees
//                       are read from the main connection on every request.
//
// A failure in one step is reported (styles: no box, no log line; tips: no
// box, a log line) and the next step still runs, so a value that cannot be
// read marks nothing or is left out.

#include "platform/ui/DataGrid.h"
#include "platform/vb/Value.h"

#include <QString>

#include <functional>

namespace GantroListMarks {

// A row's value by its data field name.
using RowValue = std::function<vb::Value(const QString& field)>;

// The two marks (text colours).
QColor MarkBlue();
QColor MarkRed();

// The style of a row of the page at now; the plain style when no rule marks it.
ui::RowStyle ListRowStyleDecide(int page, const RowValue& value, double now);

// The tip for the column with data field `field` at row (-1: the column
// header). When a rule gives a text, tip becomes it without trailing CR LF
// pairs and multiLine says whether it holds a CR LF; otherwise tip stays as
// it came. Returns whether a rule gave a text.
bool ListCellTipBuild(int page, const QString& field, long row, const RowValue& value, QString& tip,
                      bool* multiLine = nullptr);

// Installs both on a list grid of the page (the history's grid has no row
// rule, and its row styles stay off).
void ListMarksInstall(int page, ui::DataGrid& grid);

} // namespace GantroListMarks
