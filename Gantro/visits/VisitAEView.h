#pragma once
// What the visit dialog's logic (VisitAELogic) needs of its window, and no
// more: the logic holds the records and runs the procedures; the window
// fills its controls from the records, hands back what the operator entered
// as one plain record, and does the work that needs widgets (the picture
// frame, the company grid, the pick lists, printing). Tests drive the logic
// through a small recording view.

#include "base/mdlWyADOUtils.h"
#include "Gantro/visits/VisitDialogView.h"
#include "platform/vb/Value.h"

#include <QString>

namespace GantroVisits {

// The controls' values, read at every OK, Apply, Cancel and Close.
struct VisitUIValues {
    QString VehicleReg;                           // the vehicle registration box's text
    vb::Value DateIn = vb::Value::null();         // the date-in input's value
    vb::Value TimeIn = vb::Value::null();         // the time-in input's value
    // The expected-leave input's value with its day (an employee's leave
    // computed past midnight carries the next day); Null when empty.
    vb::Value ExpectedLeave = vb::Value::null();
    bool NextDay = false;                         // the "Next Day" box is ticked
    QString Messages;                             // the badge's Messages box
    vb::Value ValidFrom = vb::Value::null();      // the badge's valid-from input; Null when blank
    vb::Value ExpiresAt = vb::Value::null();      // the badge's expiry input; Null when it holds no date
};

class VisitAEView : public virtual VisitDialogView {
public:
    // ---- filling the window from the records ---------------------------------
    // Every control from the working records (editing or viewing by the mode),
    // under the suspend-events guard.
    virtual void UIRefresh() = 0;
    // The badge's part of the window from WorkBadge.
    virtual void BadgeUILoad() = 0;
    // An employee's expected leave time from the hours in the building; the
    // input's lock state for everyone.
    virtual void ExpectedLeaveCompute() = 0;
    // Moves the company grid to the company and shows its name.
    virtual void CompanySelectByID(qint32 companyId) = 0;

    // ---- reading the window back -----------------------------------------------
    virtual VisitUIValues VisitUIValuesGet() const = 0;

    // ---- printing ----------------------------------------------------------------
    // Prints (or previews) the badge of the visit; True when it was printed.
    virtual bool PrintBadge(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitId, qint32 mode,
                            bool preview) = 0;
};

} // namespace GantroVisits
