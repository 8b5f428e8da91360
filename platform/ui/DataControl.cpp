/*
 * Passes a recordset's change signals on to bound widgets, so they connect once to this object
 * however often the recordset behind it is swapped. Filter, sort, requery and replace pass through
 * relay(), which adds rowsChanged(); cursor moves are forwarded alone, so moving doesn't make
 * widgets re-read the rows.
 */
#include "platform/ui/DataControl.h"

namespace ui {

DataControl::DataControl(QObject* parent) : QObject(parent) {}

DataControl::~DataControl()
{
    for (auto& c : connections_)
        disconnect(c);
}

void DataControl::setRecordset(std::shared_ptr<ado::Recordset> recordset)
{
    // The old recordset may live on through other owners, so its signals must be cut before the
    // handles are overwritten.
    for (auto& c : connections_)
        disconnect(c);
    recordset_ = std::move(recordset);
    if (recordset_) {
        ado::Recordset* rs = recordset_.get();
        connections_[0] = connect(rs, &ado::Recordset::filtered, this, [this] { relay(&DataControl::filtered); });
        connections_[1] = connect(rs, &ado::Recordset::sorted, this, [this] { relay(&DataControl::sorted); });
        connections_[2] = connect(rs, &ado::Recordset::requeried, this, [this] { relay(&DataControl::requeried); });
        connections_[3] = connect(rs, &ado::Recordset::replaced, this, [this] { relay(&DataControl::replaced); });
        connections_[4] = connect(rs, &ado::Recordset::moveComplete, this, &DataControl::moveComplete);
    }
    // Sent for a null recordset too, so that widgets drop the old rows.
    relay(&DataControl::replaced);
}

void DataControl::refresh()
{
    relay(&DataControl::replaced);
}

vb::Value DataControl::currentValue(const QString& field) const
{
    if (!isOpen() || field.isEmpty())
        return vb::Value::null();
    try {
        // A negative index means the field is unknown.
        if (recordset_->bof() || recordset_->eof() || recordset_->fieldIndex(field) < 0)
            return vb::Value::null();
        return recordset_->value(field);
    } catch (const std::exception&) {
        return vb::Value::null();
    }
}

void DataControl::relay(void (DataControl::*which)())
{
    emit(this->*which)();
    emit rowsChanged();
}

} // namespace ui
