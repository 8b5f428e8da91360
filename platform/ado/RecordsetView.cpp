// Rows of a recordset's view by their place in it, for widgets that draw only
// the rows on screen (the grid): reading row 50,000 must not walk the cursor
// there and back, nor tell every bound widget that the cursor moved.

#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetClientCursor.h"

#include <algorithm>

namespace ado {

long Recordset::viewCount() const
{
    return store_ ? long(view_.size()) : 0;
}

long Recordset::viewPosition() const
{
    return store_ ? pos_ : -1;
}

vb::Value Recordset::viewValue(long row, int field) const
{
    if (!store_ || row < 0 || row >= long(view_.size()) || field < 0 || field >= int(store_->fields.size()))
        return vb::Value();
    if (editMode_ == adEditInProgress && row == pos_)
        return pending_[size_t(field)];
    return store_->rows[size_t(view_[size_t(row)])].values[size_t(field)];
}

vb::Value Recordset::viewBookmark(long row) const
{
    if (!store_ || row < 0 || row >= long(view_.size()))
        return vb::Value();
    return vb::Value(double(store_->rows[size_t(view_[size_t(row)])].id));
}

long Recordset::viewRowOfBookmark(const vb::Value& bookmark) const
{
    quint64 id = 0;
    if (!store_ || !bookmarkId(bookmark, id))
        return -1;
    const auto index = int(id - 1);
    const auto it = std::find(view_.begin(), view_.end(), index);
    return it == view_.end() ? -1 : long(it - view_.begin());
}

} // namespace ado
