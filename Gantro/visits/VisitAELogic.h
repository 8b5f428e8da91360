#pragma once
// The visit dialog without its window: the records the dialog holds while it
// is open, the four ways it is opened (a new visit, an open visit, a booking
// turned into a visit, a finished visit for viewing), the preparation of the
// badge the visit will carry, the validation, and the save that writes badge
// and visit and deletes the booking in one transaction. The window
// (VisitAEView) fills its controls from the records and hands its values
// back; every data procedure works on the connection record the logic was
// given (the program's MainConnection).
//
// The save writes from copies of the working records: WorkBadge, WorkVisit,
// VisitID, FromBooking and DataChanged change only after a successful commit,
// so a save that was rolled back leaves the records as they were and a retry
// writes everything again (a number the rollback gave back is never reused
// for this visit).

#include "Gantro/visits/DialogLogicBase.h"
#include "Gantro/visits/SuspendEventsGuard.h"
#include "Gantro/visits/VisitAEView.h"
#include "Gantro/visits/VisitTypeInfo.h"
#include "base/mdlWyADOUtils.h"
#include "entities/mdlGantroEntities.h"
#include "platform/vb/Value.h"

#include <QString>

#include <memory>

namespace GantroVisits {

class VisitAELogic : public DialogLogicBase {
public:
    // Form modes.
    enum : qint32 {
        FormModeEdit = 0, // a new visit, an open visit, a booking
        FormModeView = 1, // a finished visit
    };

    // Initialize: no IDs, mode 0, empty records.
    VisitAELogic(mdlWyADOUtils::ADOConnectionInfo& connection, VisitAEView& view);
    ~VisitAELogic() override;

    // The records' part of the window's Load: whether the JPEG library is
    // there, and the operator's current site as the site of the next new visit.
    void FormLoad(bool jpegAvailable);

    // ---- properties ------------------------------------------------------------
    // The visit shown; Null for a new visit. The Let clears HistoricID, loads
    // (FormEntityLoad) and sets the caption.
    vb::Value VisitID() const { return mVisitID; }
    void setVisitID(const vb::Value& id);
    // The finished visit shown. The Let clears VisitID, loads and sets the caption.
    vb::Value HistoricID() const { return mHistoricID; }
    void setHistoricID(const vb::Value& id);
    // The booking being turned into a visit. The Let loads it (FormBookingLoad)
    // and sets the caption; VisitID and HistoricID stay.
    vb::Value BookingID() const { return mBookingID; }
    void setBookingID(const vb::Value& id);

    // ---- reference IDs by mode (0 when not set) --------------------------------
    qint32 VisitorIDGet() const;
    qint32 CompanyIDGet() const;
    qint32 HostIDGet() const;
    qint32 FunctionIDGet() const;
    // "Multiple Entry" ticked on a new visit not made from a booking.
    bool IsMultiEntry() const;
    // "View Visit", "Add Visit" or "Edit Visit".
    QString VisitCaptionGet() const;
    // Clear erases the visitor's stored picture at once: never offered while a
    // finished visit is only viewed.
    bool SnapshotClearAllowed() const { return FormMode != FormModeView; }

    // ---- loading -----------------------------------------------------------------
    void FormEntityLoad();
    void FormBookingLoad();
    void VisitDataNew();
    void VisitDataLoad();
    void BookingDataLoad();
    // The visit a booking becomes (Valid False, with a warning, when the
    // booking cannot be found).
    mdlGantroEntities::VisitEntity VisitFromBooking(mdlWyADOUtils::ADOConnectionInfo& connection,
                                                     const vb::Value& bookingId);
    void HistoricDataLoad();
    // The operator chose a visitor (the pick list, or after the visitor editor).
    void VisitorSelected(qint32 visitorId);

    // ---- the badge -----------------------------------------------------------------
    void BadgeDataLoad(bool keepCopy);

    // ---- validation and save -------------------------------------------------------
    // The controls' values into WorkVisit and WorkBadge (nothing for a finished visit).
    void VisitDataFromUI();
    // True when the visit may be saved; otherwise the reasons were shown under
    // "Invalid Visit Record".
    bool VisitDataValidate(mdlWyADOUtils::ADOConnectionInfo& connection);
    bool VisitDataIsDirty() const;
    bool VisitRecordIsDirty() const;
    bool BadgeRecordIsDirty() const;
    // Badge, visit and the deletion of the booking in one transaction. True
    // only when all of it was committed; a step that fails, raises or is
    // refused, a transaction that cannot begin and a refused commit roll
    // everything back and leave the records as they were. The badge's use is
    // counted inside the transaction, when the visit gets a badge it did not
    // have before or is made of a booking. After the commit the stored
    // picture and the replaced-badge warning follow; their errors are
    // reported and do not undo the save.
    // The visitor's row is locked first and "already signed in" asked again
    // inside the transaction: two desks (or a desk and the scanning station)
    // that passed their checks at the same moment are ordered there, and the
    // later save fails with SaveRefusal() holding the reason.
    bool VisitDataSave(mdlWyADOUtils::ADOConnectionInfo& connection);
    // Why the last save was refused on the data it found ("Visitor is already
    // logged as being in site ..." CR LF), or "" when it failed otherwise.
    QString SaveRefusal() const { return mSaveRefusal; }
    // The box of a failed save: the refusal under "Invalid Visit Record"
    // when there is one, otherwise "Save failed ...".
    void SaveFailureShow() const;
    // OK (True, True), Apply (False, True), Cancel, Close and the close box (True, False).
    void VisitFormClose(bool closeAfter, bool noPrompt);

    // ---- the records ---------------------------------------------------------------
    qint32 FormMode = FormModeEdit;
    mdlGantroEntities::VisitEntity WorkVisit;
    mdlGantroEntities::VisitEntity LoadedVisit;
    bool FromBooking = false;
    mdlGantroEntities::HistoricEntity WorkHistoric;
    mdlGantroEntities::VisitEntity DefaultVisit;
    mdlGantroEntities::EmployeeEntity LeaveEmployee;

    // The texts of the boxes (also for the window and the tests).
    static QString DataChangedText();    // "Data changed, do you wish to save?"
    static QString SaveFailedText();     // "Save failed - please try again ..."

private:
    // The dirty checks of any pair of records (the save asks them of its copies).
    static bool visitRecordIsDirty(const mdlGantroEntities::VisitEntity& work,
                                   const mdlGantroEntities::VisitEntity& loaded, bool fromBooking,
                                   bool snapshotPending);
    static bool badgeRecordIsDirty(const mdlGantroEntities::BadgeEntity& work,
                                   const mdlGantroEntities::BadgeEntity& loaded, bool fromBooking);
    void snapshotClearButtonRefresh();
    void captionRefresh();

    VisitAEView& mView;
    vb::Value mVisitID = vb::Value::null();
    vb::Value mBookingID = vb::Value::null();
    vb::Value mHistoricID = vb::Value::null();
    QString mSaveRefusal;
};

} // namespace GantroVisits
