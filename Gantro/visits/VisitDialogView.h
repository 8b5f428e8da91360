#pragma once
// What the visit and the booking dialogs' logic both need alike of their
// window: the single controls they drive the same way and the stored-snapshot
// picture. Each dialog's own view adds the rest.

#include "platform/vb/Value.h"

#include <QString>
#include <QtGlobal>

namespace GantroVisits {

class VisitDialogView {
public:
    virtual ~VisitDialogView() = default;

    // ---- single controls ---------------------------------------------------------
    virtual void CaptionSet(const QString& caption) = 0;
    // Selects the visit type in its pick list; False (and the list emptied)
    // when the list does not hold it.
    virtual bool SetSelectedVisType(const vb::Value& vtid) = 0;
    virtual bool MultiEntryChecked() const = 0;
    virtual void MultiEntryVisibleSet(bool visible) = 0;
    // The button strip's Style: 0 OK and Cancel, 1 the Close button alone.
    virtual void ActionStripStyleSet(qint32 style) = 0;
    // Ends the modal show (the dialog is hidden, never unloaded by itself).
    virtual void DialogHide() = 0;

    // ---- the stored-snapshot picture ------------------------------------------
    virtual void SnapshotEmpty() = 0;
    // The visitor's stored picture, or an empty frame when there is none.
    virtual void SnapshotLoadVisitor(qint32 visitorId) = 0;
    virtual bool SnapshotHoldsPicture() const = 0;
    // The visitor's picture is stored only as a bitmap (so a save stores it
    // again, as JPEG where the picture store can).
    virtual bool SnapshotStoredAsBitmapOnly(qint32 visitorId) = 0;
    // Writes the stored-snapshot picture to the picture store for the visitor.
    virtual bool SnapshotStore(qint32 visitorId) = 0;
    virtual void SnapshotClearEnabledSet(bool enabled) = 0;
};

} // namespace GantroVisits
