// Feeds arbitrary text to the filter and sort languages: the only outcomes
// allowed are a compiled expression or the provider's error.

#include "platform/ado/FilterExpression.h"
#include "platform/ado/MemoryRows.h"
#include "platform/ado/SortOrder.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <cstdint>
#include <cstdlib>

namespace {

const ado::MemoryRows& table()
{
    // Built on the first call and shared by later inputs; being const, it stays the same for each,
    // so a finding depends on its input alone.
    static const ado::MemoryRows rows = [] {
        using ado::ColumnKind;
        using vb::Value;
        ado::MemoryRows t({{"Name", ColumnKind::Text},
                           {"Qty", ColumnKind::Number},
                           {"Active", ColumnKind::Boolean},
                           {"DateIn", ColumnKind::Date},
                           {"Visitor Name", ColumnKind::Text},
                           {"Photo", ColumnKind::Other}});
        t.addRow({Value("Smith"), Value(42), Value(true), Value(vb::makeDate(2003, 3, 5)),
                  Value("O'Hara"), Value::null()});
        // A row of nulls takes each comparison through its null path.
        t.addRow({Value::null(), Value::null(), Value::null(), Value::null(), Value::null(),
                  Value::null()});
        // VB date serials count the fraction forward even below zero: -1.25 is 06:00 on 29
        // December 1899.
        t.addRow({Value(""), Value(-1.5), Value(false), Value(vb::Date{-1.25}), Value("50% off"),
                  Value("x")});
        // Values here differ from their column's kind, such as text under DateIn and a number
        // under Visitor Name, so comparisons must convert or refuse.
        t.addRow({Value("1899-12-30 14:30:00"), Value(vb::Currency::fromDouble(12.34)), Value(0),
                  Value("5/Mar/2003"), Value(7), Value()});
        return t;
    }();
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Malformed UTF-8 becomes replacement characters and the explicit size keeps embedded NULs, so
    // any bytes give a text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ado::MemoryRows& rows = table();
    try {
        const ado::FilterExpression f = ado::FilterExpression::compile(text, rows);
        for (qsizetype r = 0; r < rows.rowCount(); ++r)
            (void)f.matches(rows, r);
        // A text that compiled is never blank unless it was all blanks.
        if (f.isEmpty() && !text.trimmed().isEmpty())
            std::abort();
    } catch (const vb::RuntimeError& e) {
        // ADO's invalid argument and item not found; an exception of another type is not caught
        // and also ends the run.
        if (e.number != 3001 && e.number != 3265)
            std::abort();
    }
    // A separate try, so text the filter refused still reaches the sort parser.
    try {
        // Row indexes of the four rows in table(); a row added there needs its index here.
        std::vector<qsizetype> ids{0, 1, 2, 3};
        ado::SortOrder::compile(text, rows).apply(rows, ids);
    } catch (const vb::RuntimeError& e) {
        if (e.number != 3001 && e.number != 3265)
            std::abort();
    }
    return 0;
}
