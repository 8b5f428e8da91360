#pragma once
// The booking dialog without its window: the records it holds while open,
// who may change a booking (BookingCanEdit), loading a new or stored booking,
// the badge the booking will carry, reading the window back, the validation,
// and the save that writes badge and booking in one transaction. The window
// (BookingAEView) fills its controls from the records; every data procedure
// works on the connection record the logic was given (MainConnection).
//
// Rights: an operator of level 75 and above changes every booking; below
// that, new bookings and those created under the operator's own login
// (letter case aside). Any other booking opens for viewing: nothing is read
// back, checked or written.
//
// The booking is checked once, when the operator closes or applies; the save
// asks nothing. It writes from copies of the working records, so a save that
// was rolled back (a badge or booking the database refused, a raised error, a
// refused commit) leaves the records and the entries as they were, stores
// nothing - also no badge without its booking - and a retry writes everything
// again.

#include "Gantro/visits/BookingAEView.h"
#include "Gantro/visits/DialogLogicBase.h"
#include "Gantro/visits/SuspendEventsGuard.h"
#include "base/mdlWyADOUtils.h"
#include "entities/mdlGantroEntities.h"
#include "platform/vb/Value.h"

#include <QString>

#include <memory>

namespace GantroVisits {

// Which of the seven Add and Edit buttons are enabled.
struct BookingCommandRights {
    bool AddCompany = false;   // cmdAdd(0)
    bool EditCompany = false;  // cmdEdit(0)
    bool AddVisitor = false;   // cmdAdd(1)
    bool EditVisitor = false;  // cmdEdit(1)
    bool EditHost = false;     // cmdEdit(2)
    bool AddFunction = false;  // cmdAdd(4)
    bool EditFunction = false; // cmdEdit(4)
    bool operator==(const BookingCommandRights&) const = default;
};

class BookingAELogic : public DialogLogicBase {
public:
    // The lowest level that changes every booking, prepares badges and bars visitors.
    static constexpr qint32 SupervisorLevel = 75;
    // How far ahead a booking may be made, in days.
    static constexpr qint32 BookingDaysAhead = 120;

    BookingAELogic(mdlWyADOUtils::ADOConnectionInfo& connection, BookingAEView& view);
    ~BookingAELogic() override;

    // The records' part of the window's Load: whether the JPEG library is
    // there, and the operator's current site as the site of the next booking.
    void FormLoad(bool jpegAvailable);

    // ---- properties ------------------------------------------------------------
    // The booking shown; Null for a new booking. The Let loads
    // (FormEntityLoad) and sets the caption.
    vb::Value BookingID() const { return mBookingID; }
    void setBookingID(const vb::Value& id);
    // The stored flag when the operator may change the booking, otherwise True.
    bool ReadOnly() const;
    void setReadOnly(bool readOnly) { mReadOnly = readOnly; }

    // ---- rights -------------------------------------------------------------------
    // Evaluated afresh at every use (see the header's note).
    bool BookingCanEdit() const;
    // The seven buttons by the edit right and the operator's level.
    BookingCommandRights CommandRightsGet() const;

    // ---- reference IDs (0 when not set) ------------------------------------------
    qint32 VisitorIDGet() const;
    qint32 CompanyIDGet() const;
    qint32 HostIDGet() const;
    qint32 FunctionIDGet() const;
    // "Multiple Entry" ticked on a new booking.
    bool IsMultiEntry() const;
    // "Add Booking", "View Booking" or "Edit Booking".
    QString BookingCaptionGet() const;
    // The days the booked-date input accepts: today to today plus 120 days,
    // the first lowered to a stored booking's earlier day.
    vb::Date BookedDateEarliest() const;
    vb::Date BookedDateLatest() const;

    // ---- loading -----------------------------------------------------------------
    void FormEntityLoad();
    void BookedDataNew();
    void BookedDataLoad();
    // The operator chose a visitor (the pick list, or after the visitor editor).
    void VisitorSelected(qint32 visitorId);
    // A visit type chosen in its list: the booking's and its badge's (nothing
    // when read-only).
    void VisitTypeChosen(const vb::Value& vtid);
    // The booked-date input (index 0) was left: a badge not yet stored
    // becomes valid from the day typed.
    void tdtTimeLostFocus(qint32 index);

    // ---- the badge -----------------------------------------------------------------
    void BadgeDataLoad(bool keepCopy);

    // ---- validation and save -------------------------------------------------------
    // The controls' values into WorkBooking and WorkBadge (nothing when read-only).
    void BookedDataFromUI();
    // True when the booking may be saved; otherwise the reasons were shown
    // under "Invalid Visit Record".
    bool BookedDataValidate(mdlWyADOUtils::ADOConnectionInfo& connection);
    bool BookingRecordIsDirty() const;
    bool BadgeRecordIsDirty() const;
    bool BookedDataIsDirty() const;
    // Badge and booking in one transaction; asks nothing. True only when both
    // were committed; then the use count and the stored picture follow, and
    // their errors do not undo the save.
    bool BookedDataSave(mdlWyADOUtils::ADOConnectionInfo& connection);
    // OK (True, True), Apply (False, True), Cancel, Close and the close box (True, False).
    void BookedDataClose(bool closeAfter, bool noPrompt);

    // ---- the records ---------------------------------------------------------------
    mdlGantroEntities::BookingEntity WorkBooking;
    mdlGantroEntities::BookingEntity LoadedBooking;
    mdlGantroEntities::BookingEntity DefaultBooking;

private:
    static bool badgeRecordIsDirty(const mdlGantroEntities::BadgeEntity& work,
                                   const mdlGantroEntities::BadgeEntity& loaded);
    void snapshotShow(qint32 visitorId);

    BookingAEView& mView;
    vb::Value mBookingID = vb::Value::null();
    bool mReadOnly = false;
};

} // namespace GantroVisits
