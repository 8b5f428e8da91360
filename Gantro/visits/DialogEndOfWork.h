#pragma once
// The end of work the visit and booking dialogs share: a step that traps and
// goes on, the "Invalid Visit Record" message, the check of the visitor's own
// record (missing, or barred with the operator's word to go on), the checks
// of the record's references, the badge taken from the record, its dirty test
// and its write, the question on closing a changed dialog and the close
// itself, and the transaction that writes a dialog's records from copies and
// is committed only when every step went well.

#include "base/ErrTrap.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseRecords.h"

#include <functional>
#include <optional>

#include <QString>

#include <utility>

namespace mdlGantroEntities {
struct BadgeEntity;
}

namespace GantroVisits {

class VisitDialogView;

// Runs one step of a procedure that traps and goes on: an error is reported
// under the procedure's name at once, and the next step runs. True when the
// step completed.
template <class F>
bool TrapStep(ErrTrap& trap, const QString& location, F&& f)
{
    if (trap.step(std::forward<F>(f)))
        return true;
    trap.report(location);
    return false;
}

// The validation message of both dialogs: "Please select a " + the first
// missing field + CR LF when one was named, then every reason in the order
// given, in an information box titled "Invalid Visit Record".
class InvalidRecordMessage {
public:
    // The first field found missing (later ones are not named).
    void missing(const QString& field);
    // A reason, as given (each ends in CR LF).
    void reason(const QString& text);
    bool failed() const { return failed_; }
    QString text() const;
    // Shows the box when there is anything to say; true when nothing failed.
    bool show() const;

private:
    QString missing_;
    QString reasons_;
    bool failed_ = false;
};

// The visitor's own record: "Cannot file visitor details!" CR LF when it
// cannot be read; for a barred visitor the question "Visitor '<name>' was
// barred by '<by>' on <day>." ... "Do you wish to continue with visit?"
// (Yes and No, No the default), where No gives "Visitor is barred!" CR LF.
// "" when the visit may go on.
QString VisitorRecordCheck(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitorId);

// The references a visit or a booking must carry, as IDs (0 when not set).
struct RecordRefIDs {
    qint32 company = 0;
    qint32 site = 0;
    qint32 visitor = 0;
    qint32 host = 0;
    qint32 function = 0;
    qint32 visitType = 0;
};
// The checks of the references, in order, the first failing one told: a
// company, the site ("Visit Site"), a visitor, a host or a function (not
// asked of the own organisation, company 1), a visit type, then lastMissing
// when it is not empty (a field of the dialog's own found missing); then an
// employee cannot host himself, and the visitor's own record is checked
// (VisitorRecordCheck). True when every check passed.
bool RecordRefsValidate(InvalidRecordMessage& message, mdlWyADOUtils::ADOConnectionInfo& connection,
                        const RecordRefIDs& refs, const QString& lastMissing = QString());

// The badge takes the record's visitor, and its visit type and site where
// it has none; a site filled in so never counts as a change of the badge
// (loaded takes it too).
void BadgeTakeRecordRefs(mdlGantroEntities::BadgeEntity& work, mdlGantroEntities::BadgeEntity& loaded,
                         const mdlWyBaseRecords::GenericREF& visitor, const mdlWyBaseRecords::GenericREF& visitType,
                         const mdlWyBaseRecords::GenericREF& site);

// The badge differs from the copy loaded: its number, visitor, visit type,
// site, messages (letter case aside), first day, or expiry; the expiry of a
// badge not yet stored counts only when newBadgeExpiryCounts.
bool BadgeRecordDiffers(const mdlGantroEntities::BadgeEntity& work, const mdlGantroEntities::BadgeEntity& loaded,
                        bool newBadgeExpiryCounts);

// Writes the badge: updated when it is stored, else created with the stamp.
// True with badge replaced by what was written; False (badge unchanged) when
// the database refused it.
bool BadgeWrite(mdlWyADOUtils::ADOConnectionInfo& connection, mdlGantroEntities::BadgeEntity& badge,
                const mdlWyBaseRecords::AuditStamp& stamp);

// A captured or converted picture waiting for the save is stored for the
// visitor, and no longer waits.
void SnapshotStoreIfPending(VisitDialogView& view, qint32 visitorId, bool& pending);

// What the operator chose on closing a changed dialog.
enum class DataChangedChoice { Save, Discard, Stay };
// "Data changed, do you wish to save?" titled "Data Changed", Yes, No and Cancel.
DataChangedChoice DataChangedAsk();
// How a close goes on: whether to save, and whether to go on at all. A
// changed dialog saves unless the operator is asked (noPrompt False) and
// answers No (go on without saving) or Cancel (stay).
struct CloseDecision {
    bool save = false;
    bool goOn = true;
};
CloseDecision CloseDecide(bool dirty, bool noPrompt);
QString DataChangedText(); // "Data changed, do you wish to save?"
QString SaveFailedText();  // "Save failed - please try again or contact system adminstrator of the problem persists"
// The exclamation box of a failed save, titled "Data Save", after its line
// in the error log with the engine's cause of what failed after mark
// (ErrReportMark taken when the close began).
void SaveFailedShow(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark);

// The checks of a save read the data file: when one of those reads failed
// after mark (the data path failed, not a row that is not there), the record
// could not be checked and is not saved. The failed save's box tells it
// (SaveFailedShow: its log line carries the cause, which the read's own box
// has shown), never a reason of the record's own, which would blame the
// entries. True when one failed.
bool ChecksReadFailedShow(mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark);

// The close of both dialogs (OK, Apply, Cancel, Close and the close box):
// a changed dialog asks first unless noPrompt (CloseDecide); saving, it
// validates (every statement of the checks bounded as the save's writes are,
// ado::BoundedStatements) and saves, and a failed save shows its box and
// stays. Then the dialog hides (closeAfter) or loads afresh for the next
// record (reload).
// failed tells of a failed save (SaveFailedShow, or the dialog's refusal).
void DialogCloseRun(VisitDialogView& view, bool closeAfter, bool dirty, bool noPrompt,
                    const std::function<bool()>& validate, const std::function<bool()>& save,
                    const std::function<void()>& reload, const std::function<void()>& failed);

// One transaction of a dialog's save (mdlWyADOUtils::WyADOTransaction). Begun
// at construction (a transaction that cannot be begun fails the save and
// nothing is written); each step runs only while the save is still good, and
// a step that raises is reported under the location and fails the save.
// finish() commits when all went well and rolls back otherwise; a commit the
// engine refuses fails the save, since nothing was stored, and one whose
// answer was lost fails it only when it is not found stored (and the data
// file is then opened again for what follows the save). Left unfinished, the
// save writes nothing.
class SaveTransaction {
public:
    SaveTransaction(mdlWyADOUtils::ADOConnectionInfo& connection, QString location);
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    template <class F>
    void step(F&& f)
    {
        if (ok_ && !TrapStep(trap_, location_, std::forward<F>(f)))
            ok_ = false;
    }
    void fail() { ok_ = false; }
    bool ok() const { return ok_; }
    // Ends the transaction; true only when it was committed.
    bool finish();

private:
    mdlWyADOUtils::ADOConnectionInfo& connection_;
    QString location_;
    ErrTrap trap_;
    std::optional<mdlWyADOUtils::WyADOTransaction> transaction_;
    bool ended_ = false;
    bool ok_ = true;
};

} // namespace GantroVisits
