/*
 * Holds typed columns and rows of values in vectors and serves them through the RowSource
 * interface, so code that reads by row and column index can run with no database. Columns are
 * given at construction and rows are added afterwards.
 */
#pragma once
// A plain in-memory table that filter and sort can run on without a
// recordset: the parser's tests, its fuzz target and the benchmarks use it.

#include "platform/ado/RowSource.h"

#include <QString>

#include <utility>
#include <vector>

namespace ado {

class MemoryRows : public RowSource {
public:
    struct Column {
        QString name;
        ColumnKind kind;
    };

    MemoryRows() = default;
    explicit MemoryRows(std::vector<Column> columns) : columns_(std::move(columns)) {}

    // A short row is padded with Null and a long one is cut to the column count, so value() finds
    // a cell for each column.
    void addRow(std::vector<vb::Value> values)
    {
        values.resize(columns_.size(), vb::Value::null());
        rows_.push_back(std::move(values));
    }
    qsizetype rowCount() const { return qsizetype(rows_.size()); }
    std::vector<vb::Value>& row(qsizetype r) { return rows_[size_t(r)]; }

    int columnCount() const override { return int(columns_.size()); }
    int columnIndex(QStringView name) const override
    {
        // With duplicate names the first one wins.
        for (size_t i = 0; i < columns_.size(); ++i)
            if (QStringView(columns_[i].name).compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    ColumnKind columnKind(int column) const override { return columns_[size_t(column)].kind; }
    LetterCase letterCase() const override { return letterCase_; }
    void setLetterCase(LetterCase rule) { letterCase_ = rule; }
    // Neither index is checked, so both must lie within the table.
    const vb::Value& value(qsizetype row, int column) const override
    {
        return rows_[size_t(row)][size_t(column)];
    }

private:
    std::vector<Column> columns_;
    std::vector<std::vector<vb::Value>> rows_;
    LetterCase letterCase_ = LetterCase::Unicode;
};

} // namespace ado
