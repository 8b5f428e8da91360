#pragma once
// The four lists of the main window as data: for each page its view, key and
// site fields, its select text and order, its filter choices (text and code,
// in the order the filter combo shows them, with the default one), and the
// statement a load runs for a given operator, site choice, filter and clock.
// Plain functions: nothing here reads the window or the database.
//
// Pages: 0 current visits, 1 future bookings, 2 finished visits, 3 badges.

#include "platform/ado/Connection.h"
#include "platform/vb/Value.h"

#include <QString>

#include <vector>

namespace GantroLists {

// One entry of a list's filter combo: its text and its code (the entry's
// item data; 0 means no filter).
struct FilterEntry {
    QString text;
    qint32 code = 0;
};

struct ListDef {
    QString view;      // "vwVisitsCurrent"
    QString keyField;  // the field a reload finds the selected row by
    QString siteField; // the row's site
    QString select;    // the select text, fields in the recordset's order
    QString order;     // the order clause, ";" included (SQLite's and Jet's null order)
    std::vector<FilterEntry> filters;
    qint32 defaultCode = 0;
};

// The list of a page; raises subscript out of range (9) for any other page.
const ListDef& ListDefinition(int page);

// The operator level from which the future list shows every booking, not
// only the operator's own.
constexpr qint32 kLevelAllBookings = 75;

// What a statement depends on.
struct StatementArgs {
    int page = 0;
    qint32 secLevel = 0;
    vb::Value login = vb::Value::null();   // the operator's login; Null when unreadable
    bool viewAllSites = false;
    qint32 siteId = 0;
    qint32 filterCode = 0;                 // the combo's code; 0 none, unknown codes add nothing
    vb::Date now{};                        // the desk's clock: today and "Overstays" come from it
    ado::Engine engine = ado::Engine::SQLite;
};

// The condition of the WHERE line (empty: no WHERE line): the operator's
// own bookings (future list below level 75), the site, the filter term,
// joined with " AND ". Literals in the engines' dialect.
QString ListCondition(const StatementArgs& args);

// The whole statement: select CR LF from CR LF [WHERE (condition) CR LF]
// order. On PostgreSQL the order clause places Nulls as SQLite does (first
// in an ascending order, last in a descending one).
QString ListStatement(const StatementArgs& args);

} // namespace GantroLists
