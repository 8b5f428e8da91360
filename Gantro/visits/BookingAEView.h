#pragma once
// What the booking dialog's logic (BookingAELogic) needs of its window, and
// no more: the logic holds the records, the rights and the procedures; the
// window fills and locks its controls, hands back what the operator entered
// as one plain record, and keeps the visitor's stored picture. Tests drive
// the logic through a small recording view.

#include "Gantro/visits/VisitDialogView.h"
#include "platform/vb/Value.h"

#include <QString>

namespace GantroVisits {

// The controls' values, read at every OK, Apply, Cancel and Close.
struct BookingUIValues {
    vb::Value BookedDate = vb::Value::null(); // the booked-date input's value; Null when empty
    vb::Value BookedTime = vb::Value::null(); // the booked-time input's value; Null when empty
    QString Messages;                         // the badge's Messages box, as typed
    vb::Value ValidFrom = vb::Value::null();  // "Badge Valid From"; Null when empty
    vb::Value ExpiresAt = vb::Value::null();  // "Badge Expires at"; Null when it holds no date
};

class BookingAEView : public virtual VisitDialogView {
public:
    // ---- filling the window from the records ---------------------------------
    // Every list and input from WorkBooking, locked and coloured by the edit
    // right, and the seven Add and Edit buttons enabled by it
    // (BookingAELogic::CommandRightsGet).
    virtual void BookedDataToUI() = 0;
    // The badge's part of the window from WorkBadge.
    virtual void BadgeUILoad() = 0;
    // "Badge Valid From" := value (set although the input is read-only).
    virtual void BadgeValidFromSet(const vb::Value& value) = 0;

    // ---- reading the window back -----------------------------------------------
    virtual BookingUIValues BookingUIValuesGet() const = 0;
};

} // namespace GantroVisits
