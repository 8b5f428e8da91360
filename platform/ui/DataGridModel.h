#pragma once
// The DataGrid's table model: the rows of the bound recordset's view, read
// by their place in it, so that the view asks only for the cells it draws.
// Column c is the grid's column c; the grid's columns say how a value looks.

#include "platform/ui/DataGrid.h"

#include <QAbstractTableModel>
#include <QHash>

#include <memory>
#include <vector>

namespace ado {
class Recordset;
}

namespace ui {

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(DataGrid* grid);

    // Takes the recordset (nullptr: none) and reads the row count again.
    void reset(std::shared_ptr<ado::Recordset> recordset);
    const std::shared_ptr<ado::Recordset>& recordset() const { return recordset_; }
    // The columns' field indices changed (columns rebuilt).
    void columnsChanged();
    // The row-style answers are asked again at the next paint.
    void forgetStyles() { styles_.clear(); }
    // A row's cells changed (an edit).
    void rowChanged(long row);
    // The extra row where a new row is typed, when adding is allowed.
    bool hasAddRow() const;
    long dataRows() const { return rows_; }

    // The value of a cell; for the add row, the recordset's edit buffer.
    vb::Value cell(long row, int column) const;
    const RowStyle& style(long row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    bool editable(int column) const;

    DataGrid* grid_;
    std::shared_ptr<ado::Recordset> recordset_;
    long rows_ = 0;
    std::vector<int> fields_; // per column: the recordset's field index, -1 when absent
    mutable QHash<long, RowStyle> styles_;
};

} // namespace ui
