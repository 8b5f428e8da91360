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
    mdlWyADOUtils::ADOConnectionInfo& mConnection;
    std::unique_ptr<StackUtils> mEventStack;
    bool mBadgePrinted = false;
    bool mDataChanged = false;
};

} // namespace GantroVisits
