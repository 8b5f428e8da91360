#pragma once
// What the visit and booking dialogs' logic both hold: the connection record
// every data procedure works on, the suspend-events flag and its stack, the
// rows of the visit-type pick list, the badge the record will carry (working
// copy and the copy loaded), the snapshot and JPEG flags, and the DataChanged
// and BadgePrinted outputs the launchers read.

#include "DI/WYLUtils/StackUtils.h"
#include "base/mdlWyADOUtils.h"
#include "entities/mdlGantroEntities.h"

#include <memory>

namespace GantroVisits {

class DialogLogicBase {
public:
    explicit DialogLogicBase(mdlWyADOUtils::ADOConnectionInfo& connection);
    virtual ~DialogLogicBase();
    DialogLogicBase(const DialogLogicBase&) = delete;
    DialogLogicBase& operator=(const DialogLogicBase&) = delete;

    bool DataChanged() const { return mDataChanged; }
    void setDataChanged(bool changed) { mDataChanged = changed; }
    bool BadgePrinted() const { return mBadgePrinted; }
    void setBadgePrinted(bool printed) { mBadgePrinted = printed; }
    // The record the dialog was opened on could not be read (its box has
    // said so; a record that is not there is no such failure): the launcher
    // does not show the dialog, which would offer an empty record.
    bool LoadFailed() const { return mLoadFailed; }

    // Disconnected rows of vwVisitTypes (VTID, VTIndicator, VTName, IsEmployee,
    // MaxBadgeDuration), filled by the window's list; the badge limits come
    // from them.
    mdlWyADOUtils::RecordsetPtr VisitTypeRows;

    // The suspend-events flag and its stack; the window guards its own
    // fillings with SuspendEventsGuard(EventStack(), SuspendEvents).
    bool SuspendEvents = false;
    StackUtils& EventStack() { return *mEventStack; }

    mdlGantroEntities::BadgeEntity WorkBadge;
    mdlGantroEntities::BadgeEntity LoadedBadge;
    bool SnapshotPending = false;
    bool JpegAvailable = false;

protected:
    // The read of the dialog's record failed: "WARNING:" CR LF "Unable to
    // read the " + what + "!" with its log line (location) carrying the
    // engine's cause of what failed after mark, and LoadFailed.
    void RecordUnreadShow(const QString& what, const QString& location, quint64 mark);
    // A close that saves takes its mark first (CloseMarkTake); a save that
    // failed is told with the cause of what failed since (SaveFailedShow).
    void CloseMarkTake();
    void SaveFailedTell() const;

    mdlWyADOUtils::ADOConnectionInfo& mConnection;
    std::unique_ptr<StackUtils> mEventStack;
    bool mBadgePrinted = false;
    bool mDataChanged = false;
    bool mLoadFailed = false;
    quint64 mCloseMark = 0;
};

} // namespace GantroVisits
