/*
 * Keeps the settings of one grid column and its value-item list, and turns stored values into the
 * text a cell shows. The setters here store first and then notify the owning grid with an aspect
 * code; the value-item list reports through its column. Place, order and cell contents are asked
 * of the grid on each call, so the grid must outlive its columns.
 */
#include "platform/ui/DataGridColumn.h"

#include "platform/ui/DataGrid.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QTableView>
#include "platform/vb/RuntimeError.h"

namespace ui {

namespace {

// A value item matches a value as the list compares them: numbers by value,
// everything else by its text.
bool sameValue(const vb::Value& a, const vb::Value& b)
{
    // Null matches only Null, and other absent values match only each other; an absent value never
    // reaches the conversions below.
    if (a.isAbsent() || b.isAbsent())
        return a.isNull() == b.isNull() && a.isAbsent() && b.isAbsent();
    try {
        // Both sides must be numbers here. The number 1 against the string "1" falls through to
        // the text comparison and matches there.
        if (a.isNumberKind() && b.isNumberKind())
            return vb::CDbl(a) == vb::CDbl(b);
        return vb::CStr(a) == vb::CStr(b);
    } catch (const std::exception&) {
        // A value that cannot be converted counts as no match, so the search goes on to the next
        // item.
        return false;
    }
}

} // namespace

// ---- value items -------------------------------------------------------------

void DataGridValueItems::setPresentation(int presentation)
{
    presentation_ = presentation;
    changed();
}

void DataGridValueItems::setTranslate(bool on)
{
    translate_ = on;
    changed();
}

const ValueItem& DataGridValueItems::at(int index) const
{
    if (index < 0 || index >= count())
        throw vb::RuntimeError(9);
    return items_[size_t(index)];
}

void DataGridValueItems::add(const ValueItem& item)
{
    items_.push_back(item);
    changed();
}

void DataGridValueItems::clear()
{
    items_.clear();
    changed();
}

const ValueItem* DataGridValueItems::find(const vb::Value& value) const
{
    if (!translate_)
        return nullptr;
    // The first match wins, so a later duplicate is never reached. The result points into items_
    // and may dangle after add() or clear().
    for (const ValueItem& item : items_)
        if (sameValue(item.value, value))
            return &item;
    return nullptr;
}

void DataGridValueItems::changed()
{
    // Null until the column's constructor sets it.
    if (column_)
        column_->changed(4);
}

// ---- column ------------------------------------------------------------------

DataGridColumn::DataGridColumn(DataGrid* grid, const QString& dataField, const QString& caption)
    : grid_(grid), dataField_(dataField), caption_(caption)
{
    valueItems_.column_ = this;
}

int DataGridColumn::index() const
{
    for (int i = 0; i < grid_->columnCount(); ++i)
        if (&grid_->column(i) == this)
            return i;
    return -1;
}

void DataGridColumn::setCaption(const QString& caption)
{
    caption_ = caption;
    changed(0);
}

int DataGridColumn::order() const
{
    return grid_->columnOrder(this);
}

void DataGridColumn::setOrder(int position)
{
    grid_->setColumnOrder(this, position);
}

void DataGridColumn::setWidth(double twips)
{
    // A negative width becomes 0, and printing leaves out columns of width 0.
    width_ = twips < 0 ? 0 : twips;
    changed(2);
}

void DataGridColumn::setVisible(bool visible)
{
    visible_ = visible;
    changed(3);
}

void DataGridColumn::setLocked(bool locked)
{
    locked_ = locked;
    changed(4);
}

void DataGridColumn::setBackColour(quint32 ole)
{
    backColour_ = ole;
    changed(4);
}

void DataGridColumn::setAlignment(int alignment)
{
    alignment_ = alignment;
    changed(4);
}

void DataGridColumn::setNumberFormat(const QString& pattern)
{
    numberFormat_ = pattern;
    changed(4);
}

QFont DataGridColumn::font() const
{
    // Until setFont() is called, a later change of the view's font shows through here.
    return hasFont_ ? font_ : grid_->view()->font();
}

void DataGridColumn::setFont(const QFont& font)
{
    font_ = font;
    hasFont_ = true;
    changed(4);
}

void DataGridColumn::setButton(bool on)
{
    button_ = on;
    changed(4);
}

vb::Value DataGridColumn::value() const
{
    if (!grid_->hasCurrentRow())
        return vb::Value::null();
    return grid_->cellAt(grid_->currentRow(), index());
}

vb::Value DataGridColumn::cellValue(const vb::Value& bookmark) const
{
    const long row = grid_->rowOfBookmark(bookmark);
    if (row < 0)
        return vb::Value::null();
    return grid_->cellAt(row, index());
}

QString DataGridColumn::displayText(const vb::Value& value) const
{
    if (valueItems_.presentation() == DataGridValueItems::CheckBox)
        return QString();
    // Looked up before the absent test, so that a listed Null can have its own display text. A
    // match also bypasses the number format.
    if (const ValueItem* item = valueItems_.find(value)) {
        // Missing falls back to the stored value, while a Null display text shows as empty.
        const vb::Value& shown = item->displayText.isMissing() ? item->value : item->displayText;
        return shown.isAbsent() ? QString() : vb::CStr(shown);
    }
    if (value.isAbsent())
        return QString();
    try {
        return vb::Format(value, numberFormat_);
    } catch (const std::exception&) {
        // A value the pattern cannot format still shows something instead of throwing into the
        // caller.
        return value.debugText();
    }
}

void DataGridColumn::changed(int aspect)
{
    grid_->columnChanged(this, aspect);
}

} // namespace ui
