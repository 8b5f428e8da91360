#pragma once
// DataControl: our stand-in for the ADO Data Control. It holds one recordset
// (open or closed, connected or disconnected) for the widgets bound to it —
// drop-down lists, grids, inputs — and tells them about every change of it.
//
// How to bind a widget:
//   - read the rows through recordset() (take a clone() to walk them, so the
//     bound widgets never move the cursor the form works with);
//   - connect to rowsChanged() to re-read the rows (it follows replaced(),
//     filtered(), sorted() and requeried());
//   - connect to moveComplete() to follow the current row.
// The signals are relayed from the recordset as it emits them, so a Filter or
// Sort set on the recordset itself (not through this control) reaches the
// bound widgets too. A widget bound to a field of the current row (an input's
// setDataSource with its DataField) reads currentValue() on moveComplete()
// and rowsChanged(). replaced() also fires when setRecordset() swaps the
// recordset (or takes it away) and when refresh() is called.

#include "platform/ado/Recordset.h"

#include <QObject>

#include <memory>

namespace ui {

class DataControl : public QObject {
    Q_OBJECT
public:
    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    // The recordset (nullptr when none was given).
    std::shared_ptr<ado::Recordset> recordset() const { return recordset_; }
    ado::Recordset* get() const { return recordset_.get(); }
    // Takes a recordset (nullptr: none) and announces it with replaced().
    void setRecordset(std::shared_ptr<ado::Recordset> recordset);
    // A recordset is held and open.
    bool isOpen() const { return recordset_ && recordset_->isOpen(); }
    // Makes every bound widget read the rows again (replaced()).
    void refresh();
    // A field of the current row: Null when there is no open recordset, no
    // current row (BOF or EOF) or no such field. Widgets bound to a field
    // show this after every moveComplete() and rowsChanged().
    vb::Value currentValue(const QString& field) const;

signals:
    void replaced();
    void filtered();
    void sorted();
    void requeried();
    void moveComplete();
    // After each of replaced, filtered, sorted and requeried: the rows or
    // their order may have changed.
    void rowsChanged();

private:
    void relay(void (DataControl::*which)());

    std::shared_ptr<ado::Recordset> recordset_;
    QMetaObject::Connection connections_[5];
};

} // namespace ui
