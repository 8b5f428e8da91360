/*
 * Answers the view's questions about cells, headers and flags from the recordset's view and the
 * grid's column settings. reset() takes a snapshot of the row count and of each column's field
 * index; cell() reads values through these, and data() turns them into text, check states, colours
 * and fonts. Row styles are asked of the grid's callback once per row and cached until the row
 * changes, the styles are forgotten or the model is reset. Edits are not stored here: setData()
 * hands them to the grid.
 */
#include "platform/ui/DataGridModel.h"

#include "platform/ado/Recordset.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

namespace ui {

DataGridModel::DataGridModel(DataGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

void DataGridModel::reset(std::shared_ptr<ado::Recordset> recordset)
{
    beginResetModel();
    recordset_ = std::move(recordset);
    // Rows with index rows_ or above count as the add row throughout this class. The count is not
    // refreshed until the next reset.
    rows_ = recordset_ && recordset_->isOpen() ? recordset_->viewCount() : 0;
    fields_.clear();
    // Must follow the order of the grid's columns, as fields_ is indexed by column number. Without
    // a recordset every entry is -1, and cell() then gives Null.
    for (const auto& c : grid_->columns_)
        fields_.push_back(recordset_ ? recordset_->fieldIndex(c->dataField()) : -1);
    styles_.clear();
    endResetModel();
}

void DataGridModel::columnsChanged()
{
    // The argument is a copy of the shared pointer, so the recordset stays alive while reset()
    // replaces the member. The row count is read again too.
    reset(recordset_);
}

void DataGridModel::rowChanged(long row)
{
    // The style may depend on the values just edited, so it is dropped before the view is told to
    // repaint.
    styles_.remove(row);
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
}

bool DataGridModel::hasAddRow() const
{
    return grid_->allowAddNew_ && recordset_ && recordset_->isOpen() && recordset_->supports(ado::adAddNew);
}

vb::Value DataGridModel::cell(long row, int column) const
{
    if (column < 0 || column >= int(fields_.size()) || fields_[size_t(column)] < 0 || !recordset_)
        return vb::Value::null();
    if (row >= rows_) {
        // The add row shows what was typed into the new row so far.
        if (recordset_->editMode() == ado::adEditAdd)
            return recordset_->value(fields_[size_t(column)]);
        return vb::Value::null();
    }
    return recordset_->viewValue(row, fields_[size_t(column)]);
}

const RowStyle& DataGridModel::style(long row) const
{
    static const RowStyle plain;
    if (!grid_->fetchRowStyle_ || !grid_->rowStyle_ || row >= rows_)
        return plain;
    // The callback runs only on a cache miss, since each painted cell asks for its row's style
    // under several roles. The reference returned points into the cache and must not be kept
    // across a change to it.
    auto it = styles_.find(row);
    if (it == styles_.end()) {
        RowStyle s;
        grid_->rowStyle_(row, grid_->rowBookmark(row), s);
        it = styles_.insert(row, s);
    }
    return *it;
}

int DataGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // With 10 data rows and adding allowed this gives 11, and row 10 is the add row.
    return int(rows_ + (hasAddRow() ? 1 : 0));
}

int DataGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(grid_->columns_.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const long row = index.row();
    const int col = index.column();
    const DataGridColumn& column = *grid_->columns_[size_t(col)];
    const bool checkBox = column.valueItems().presentation() == DataGridValueItems::CheckBox;
    switch (role) {
    case Qt::DisplayRole:
        return checkBox ? QVariant() : QVariant(column.displayText(cell(row, col)));
    case Qt::EditRole: {
        const vb::Value v = cell(row, col);
        // A translating list starts the editor with the display text; otherwise it starts with the
        // plain value, without the column's number format.
        if (column.valueItems().translate())
            return column.displayText(v);
        return v.isAbsent() ? QString() : vb::CStr(v);
    }
    case Qt::CheckStateRole: {
        if (!checkBox)
            return {};
        const vb::Value v = cell(row, col);
        bool on = false;
        try {
            // Null and values that cannot be read as a Boolean show as unchecked.
            on = !v.isAbsent() && vb::CBool(v);
        } catch (...) {
        }
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole: {
        switch (column.alignment()) {
        case DataGridColumn::Left: return int(Qt::AlignLeft | Qt::AlignVCenter);
        case DataGridColumn::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
        case DataGridColumn::Centre: return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default: {
            // General alignment is decided cell by cell: numbers go right, everything else left.
            const vb::Value v = cell(row, col);
            return int((v.isNumberKind() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        }
    }
    case Qt::BackgroundRole: {
        const RowStyle& s = style(row);
        // A colour set by the row style wins over the column's own.
        if (s.backColour.isValid())
            return s.backColour;
        return oleColor(column.backColour());
    }
    case Qt::ForegroundRole: {
        const RowStyle& s = style(row);
        return s.foreColour.isValid() ? QVariant(s.foreColour) : QVariant();
    }
    case Qt::FontRole: {
        const RowStyle& s = style(row);
        // An empty answer leaves the view's font in force; a bold row otherwise adds bold to the
        // column's font.
        if (!s.bold && !column.hasOwnFont())
            return {};
        QFont f = column.font();
        if (s.bold)
            f.setBold(true);
        return f;
    }
    case Qt::ToolTipRole:
        if (grid_->cellTips_ == DataGrid::CellTipsNone)
            return {};
        return grid_->cellTip(col, row);
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole)
            return {};
        // The row selector marks the current row, and the row for a new one.
        if (section >= rows_)
            return QStringLiteral("*");
        return section == grid_->currentRow() ? QStringLiteral("\u25B8") : QString();
    }
    if (section < 0 || section >= int(grid_->columns_.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole: return grid_->columns_[size_t(section)]->caption();
    case Qt::ToolTipRole:
        if (grid_->cellTips_ == DataGrid::CellTipsNone)
            return {};
        // Row -1 stands for the header, as no data row has that number.
        return grid_->cellTip(section, -1);
    default: return {};
    }
}

bool DataGridModel::editable(int column) const
{
    if (!grid_->allowUpdate_ || !recordset_ || !recordset_->isOpen() || !recordset_->supports(ado::adUpdate))
        return false;
    const DataGridColumn& c = *grid_->columns_[size_t(column)];
    // Applies to existing rows only; flags() tests the add row separately.
    return !c.locked() && fields_[size_t(column)] >= 0 && recordset_->isFieldUpdatable(c.dataField());
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const DataGridColumn& c = *grid_->columns_[size_t(index.column())];
    // Depends on allowAddNew_ through hasAddRow() and not on allowUpdate_, so new rows can be
    // typed into a grid whose existing rows are read-only.
    const bool addable = index.row() == rows_ && hasAddRow() && !c.locked()
                      && recordset_->isFieldUpdatable(c.dataField());
    if (addable || (index.row() < rows_ && editable(index.column()))) {
        // A check box is toggled in place, so it gets no editable flag and no text editor opens
        // over it.
        if (c.valueItems().presentation() == DataGridValueItems::CheckBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    vb::Value v;
    if (role == Qt::CheckStateRole)
        v = vb::Value(value.toInt() == Qt::Checked);
    else if (role == Qt::EditRole)
        v = value.toString().isEmpty() ? vb::Value::null() : vb::Value(value.toString());
    else
        return false;
    // The grid's answer is returned as it is, and no dataChanged is emitted here; rowChanged()
    // does that.
    return grid_->editCell(index.row(), index.column(), v);
}

} // namespace ui
