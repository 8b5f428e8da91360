#pragma once
// The view of a recordset's rows that filtering, sorting and finding work on,
// and the provider errors those raise.

#include "platform/vb/Value.h"

#include <QStringView>

#include <cstdint>

namespace ado {

// What filtering and sorting need to know of a column.
enum class ColumnKind : std::uint8_t {
    Text,    // text and long text
    Number,  // integers, doubles, currency
    Boolean, // Yes/No (-1/0)
    Date,    // date, time and date-time
    Other,   // binary and anything else: only the Null tests apply
};

// How texts compare without regard to case: the rule of the engine the rows
// came from, so that a criterion finds the same rows in memory as in SQL.
enum class LetterCase : std::uint8_t {
    Unicode,   // every letter folds (PostgreSQL's citext)
    AsciiOnly, // A to Z only (SQLite's NOCASE and LIKE): "Ø" and "ø" differ
};

// A table of rows as filter, sort and find see it. The client-cursor
// recordset implements it over its shared row store; tests use a plain table.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int columnCount() const = 0;
    // The column of that name, compared without case; -1 when there is none.
    virtual int columnIndex(QStringView name) const = 0;
    virtual ColumnKind columnKind(int column) const = 0;
    // The value of a column in a stored row (row ids as the store counts them).
    virtual const vb::Value& value(qsizetype row, int column) const = 0;
    // The rule texts compare and sort by without regard to case.
    virtual LetterCase letterCase() const { return LetterCase::Unicode; }
};

// The standard provider errors the client cursor raises.
[[noreturn]] void raiseArgumentsError(); // 3001
[[noreturn]] void raiseItemNotFound();   // 3265

} // namespace ado
