#pragma once
// The ADO filter language of a client-cursor recordset, evaluated in memory.
//
// Filter and Find texts carry what operators type into the filter menu and the
// Filter For / Find dialog, so they are parsed here and never become SQL.
//
// Accepted:
//   term      Field op value      op: = <> < <= > >=  (also != for <>)
//             Field [NOT] LIKE value      % or * match any run of characters
//             Field Is [Not] Null,  Field = Null,  Field <> Null
//             Field [NOT] Between value And value   (inclusive)
//   Field     a plain name or a [bracketed] name; names compare without case
//   value     'text' (an apostrophe inside written twice), a number as the
//             clauses write it (-1, 0042, 12.5, 1e3, and the regional form
//             such as 12,5 where the decimal separator is a comma, &H1F), True,
//             False, a Jet date literal (#5/Mar/2003#, #3/5/2003# month
//             first, #2003-03-05#, #14:30:00#, #5/Mar/2003 14:30:00#; month
//             names in English or the desk's language) or an
//             ODBC escape ({d '2003-03-05'}, {t '14:30:00'}, {ts '...'})
//   joining   AND, OR (AND binds tighter), NOT, parentheses
//
// Comparison follows the column's kind, as Jet compared:
//   - text columns ignore case; a number or date token is compared as the
//     text it was written as (Code=0042 matches "0042", not "42");
//   - number and Yes/No columns compare numbers (True is -1, False 0); a
//     quoted text must read as a number;
//   - date columns compare whole seconds; a time-only literal means 30
//     December 1899 at that time, as Time columns hold it; a quoted text must
//     read as a date.
// A row whose value is Null matches only the Null tests, whatever the
// operator (Null <> 'x' is not true).
//
// Errors are raised as the provider raised them, so callers trap them the
// same way: 3001 for a text that does not parse or a value the column cannot
// be compared with, 3265 for an unknown field. A text that fails never
// becomes a filter, so a bad filter can never match every row.

#include "platform/ado/RowSource.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace ado {

class FilterExpression {
public:
    // An empty expression: matches every row.
    FilterExpression();
    ~FilterExpression();
    FilterExpression(const FilterExpression&);
    FilterExpression& operator=(const FilterExpression&);
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // Parses the text and binds it to the columns: names resolved, literals
    // converted to the column's kind once, so that matching allocates
    // nothing. A blank text gives the empty expression. Throws
    // vb::RuntimeError 3001 or 3265 (see above).
    static FilterExpression compile(QStringView text, const RowSource& columns);

    // Parses without binding: a syntax check alone (throws 3001).
    static void checkSyntax(QStringView text);

    bool isEmpty() const;
    // Whether the stored row matches; never throws.
    bool matches(const RowSource& rows, qsizetype row) const;
    // Asks the processor to fetch the values a later matches() of that row
    // reads; a scan over many rows calls it a few rows ahead, so the values'
    // cache misses overlap instead of queueing one by one.
    void prefetch(const RowSource& rows, qsizetype row) const;

    struct Program;

private:
    std::shared_ptr<const Program> program_;
};

} // namespace ado
