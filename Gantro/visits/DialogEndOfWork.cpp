/*
 * Carries the end of a visit dialog: asks about changed data, checks the record's references and
 * its visitor, writes the badge, runs the save in a transaction and tells the operator when it was
 * refused. DialogCloseRun sets the order: decision, validation, save, then hide or reload, with a
 * stop at any step leaving the dialog open. The checks gather their findings in one
 * InvalidRecordMessage, so the operator gets them in a single box. A SaveTransaction opens its
 * transaction when constructed and must be ended with finish(), whose result tells whether the
 * data was stored.
 */
#include "Gantro/visits/DialogEndOfWork.h"

#include "Gantro/common/GantroDataFailure.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/visits/VisitDialogView.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/mdlGantroEntities.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

namespace GantroVisits {

using namespace mdlGantroEntities;
using mdlWyBaseNumberUtils::NumToLong;

namespace {
const QString& crlf()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}

// Compares the IDs as numbers, so the type each value happens to hold makes no difference.
bool sameId(const vb::Value& a, const vb::Value& b) { return NumToLong(a) == NumToLong(b); }

// A date for the dirty test: Null (and anything that is no date) as 0.
double dateOrZero(const vb::Value& v) { return !v.isAbsent() && vb::IsDate(v) ? vb::CDate(v).serial : 0.0; }
} // namespace

void InvalidRecordMessage::missing(const QString& field)
{
    // Only the first missing field is named; a later one still marks the record as failed. Company
    // followed by Visitor shows just "Please select a Company".
    if (missing_.isEmpty())
        missing_ = field;
    failed_ = true;
}

// Reasons are joined as they come, so each text must bring its own line break.
void InvalidRecordMessage::reason(const QString& text)
{
    reasons_ += text;
    failed_ = true;
}

// The missing field stands before the reasons, whatever order they were reported in.
QString InvalidRecordMessage::text() const
{
    QString message;
    if (!missing_.isEmpty())
        message = QStringLiteral("Please select a ") + missing_ + crlf();
    return message + reasons_;
}

// The failed flag decides the result, not the text: a failure reported with an empty text returns
// false without a box.
bool InvalidRecordMessage::show() const
{
    const QString message = text();
    if (!message.isEmpty())
        ui::MsgBox(message, ui::vbInformation, QStringLiteral("Invalid Visit Record"));
    return !failed_;
}

// Returns an empty string when the visit may go on, otherwise a reason that already ends in a line
// break, ready for InvalidRecordMessage::reason. It may put a question to the operator, so each
// further call could ask again.
QString VisitorRecordCheck(mdlWyADOUtils::ADOConnectionInfo& connection, qint32 visitorId)
{
    const mdlGantroEntities::VisitorEntity person = mdlGantroEntities::VisitorEntityGet(connection, visitorId, false);
    if (!person.Valid)
        return QStringLiteral("Cannot file visitor details!") + crlf();
    if (!person.IsBarred)
        return QString();
    const QString question = QStringLiteral("Visitor '") + person.VisitorName + QStringLiteral("' was barred by ")
        + QStringLiteral("'") + mdlWyBaseStringUtils::StrFromVar(person.Barred.By) + QStringLiteral("' on ")
        + vb::Format(person.Barred.At, mdlGantroCommon::SystemDateFormat(true)) + QStringLiteral(".") + crlf() + crlf()
        + QStringLiteral("Do you wish to continue with visit?");
    // "No" is the default button, so pressing Enter by habit refuses the barred visitor.
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
        return QStringLiteral("Visitor is barred!") + crlf();
    return QString();
}

QString DataChangedText() { return QStringLiteral("Data changed, do you wish to save?"); }

QString SaveFailedText()
{
    return QStringLiteral("Save failed - please try again or contact system adminstrator of the problem persists");
}

DataChangedChoice DataChangedAsk()
{
    switch (ui::MsgBox(DataChangedText(), ui::vbYesNoCancel | ui::vbQuestion, QStringLiteral("Data Changed"))) {
    case ui::vbYes:
        return DataChangedChoice::Save;
    case ui::vbNo:
        return DataChangedChoice::Discard;
    // Cancel, and closing the box, count as staying in the dialog with nothing saved or dropped.
    default:
        return DataChangedChoice::Stay;
    }
}

// With noPrompt a changed record is saved without a question; it is never dropped silently.
// Discard clears only save, so the close still goes on, while Stay clears goOn as well.
CloseDecision CloseDecide(bool dirty, bool noPrompt)
{
    CloseDecision d;
    if (!dirty)
        return d;
    d.save = true;
    if (noPrompt)
        return d;
    switch (DataChangedAsk()) {
    case DataChangedChoice::Save:
        break;
    case DataChangedChoice::Discard:
        d.save = false;
        break;
    case DataChangedChoice::Stay:
        d.save = false;
        d.goOn = false;
        break;
    }
    return d;
}

void SaveFailedShow(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark)
{
    // The failing steps have logged under their own names; this line tells
    // the keeper the operator was refused, and why when the engine said.
    mdlGantroCommon::DataFailureLog(mdlGantroCommon::DataFailureCause(connection, mark), QStringLiteral("Data Save"),
                                    SaveFailedText());
    ui::MsgBox(SaveFailedText(), ui::vbExclamation, QStringLiteral("Data Save"));
}

// A cause number of 0 means no data failure was found: nothing is shown and the caller carries on.
// True means the operator has already been told.
bool ChecksReadFailedShow(mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark)
{
    if (mdlGantroCommon::DataFailureCause(connection, mark).number == 0)
        return false;
    SaveFailedShow(connection, mark);
    return true;
}

SaveTransaction::SaveTransaction(mdlWyADOUtils::ADOConnectionInfo& connection, QString location)
    : connection_(connection), location_(std::move(location))
{
    step([&] {
        transaction_.emplace(connection_);
        if (!transaction_->begun())
            ok_ = false;
    });
}

bool SaveTransaction::finish()
{
    // A second call returns false even if the first one committed, so the caller must keep the
    // first result.
    if (!transaction_ || !transaction_->begun() || ended_)
        return false;
    ended_ = true;
    // One trapped error or a cleared ok_ is enough to roll back everything written in this
    // transaction.
    if (trap_.failed() || !ok_) {
        ok_ = false;
        transaction_->rollback();
    } else if (!transaction_->commit()) {
        // Refused at the commit, or lost with it and not found stored.
        ok_ = false;
    } else if (mdlGantroCommon::MainDBConnectionLost(connection_)) {
        // Found stored after its answer was lost with the connection: what
        // follows the save reads on a connection opened again.
        mdlGantroCommon::MainDBOpen(connection_);
    }
    return ok_;
}

// ---- the record's references and its badge ---------------------------------------------------

bool RecordRefsValidate(InvalidRecordMessage& message, mdlWyADOUtils::ADOConnectionInfo& connection,
                        const RecordRefIDs& refs, const QString& lastMissing)
{
    // The chain stops at the first gap, so the lookups below run only once every required ID is
    // set. Company 1 is exempt from the host-or-function rule: company 5 with host 0 and function
    // 0 is refused, company 1 with the same values passes.
    if (refs.company <= 0) {
        message.missing(QStringLiteral("Company"));
    } else if (refs.site <= 0) {
        message.missing(QStringLiteral("Visit Site"));
    } else if (refs.visitor <= 0) {
        message.missing(QStringLiteral("Visitor"));
    } else if (refs.host <= 0 && refs.function <= 0 && refs.company != 1) {
        message.reason(QStringLiteral("Must set either a host or a function.") + crlf());
    } else if (refs.visitType <= 0) {
        message.missing(QStringLiteral("Visit Type"));
    } else if (!lastMissing.isEmpty()) {
        // The caller's own last required field, named only when all the references are present.
        message.missing(lastMissing);
    } else {
        if (refs.company == 1) {
            const qint32 hostEmployee = EmployeeIDfromHostID(connection, refs.host);
            const qint32 visitorEmployee = EmployeeIDfromVisitorID(connection, refs.visitor);
            // The host may still be unset here for company 1; requiring a visitor employee above 0
            // keeps two zeros from counting as the same person.
            if (visitorEmployee > 0 && hostEmployee == visitorEmployee)
                message.reason(QStringLiteral("Host and visitor cannot be the same person!") + crlf());
        }
        // Skipped if anything has failed, including what the caller reported beforehand, so nobody
        // is asked about a barred visitor for a record that is refused anyway.
        if (!message.failed()) {
            const QString reason = VisitorRecordCheck(connection, refs.visitor);
            if (!reason.isEmpty())
                message.reason(reason);
        }
    }
    return !message.failed();
}

// The visitor always follows the record, while visit type and site are only filled in where the
// badge has none.
void BadgeTakeRecordRefs(BadgeEntity& work, BadgeEntity& loaded, const mdlWyBaseRecords::GenericREF& visitor,
                         const mdlWyBaseRecords::GenericREF& visitType, const mdlWyBaseRecords::GenericREF& site)
{
    work.Visitor = visitor;
    if (!GenericREFIsSet(work.VisitType.ID))
        work.VisitType = visitType;
    if (!GenericREFIsSet(work.BadgeSite.ID)) {
        work.BadgeSite = site;
        // Copied to the loaded badge too, so that a site filled in here does not make
        // BadgeRecordDiffers report a change.
        loaded.BadgeSite = site;
    }
}

// Messages differing only in letter case count as equal, and so do an empty expiry and a date of
// 0. The expiry of a badge with ID 0 is compared only when newBadgeExpiryCounts is set.
bool BadgeRecordDiffers(const BadgeEntity& work, const BadgeEntity& loaded, bool newBadgeExpiryCounts)
{
    return work.BadgeID != loaded.BadgeID || !sameId(work.Visitor.ID, loaded.Visitor.ID)
        || !sameId(work.VisitType.ID, loaded.VisitType.ID) || !sameId(work.BadgeSite.ID, loaded.BadgeSite.ID)
        || work.Messages.compare(loaded.Messages, Qt::CaseInsensitive) != 0
        || work.ValidFrom.serial != loaded.ValidFrom.serial
        || ((newBadgeExpiryCounts || work.BadgeID != 0) && dateOrZero(work.ExpiresAt) != dateOrZero(loaded.ExpiresAt));
}

bool BadgeWrite(mdlWyADOUtils::ADOConnectionInfo& connection, BadgeEntity& badge,
                const mdlWyBaseRecords::AuditStamp& stamp)
{
    BadgeEntity written;
    if (badge.BadgeID > 0) {
        written = BadgeEntitySet(connection, badge, stamp);
    } else {
        badge.Created = stamp;
        written = BadgeEntityCreate(connection, badge);
    }
    // On a refusal the badge keeps its ID, so a retry of a new badge creates it again; only its
    // Created stamp has been set by then.
    if (!written.Valid || written.Failed)
        return false;
    badge = written;
    return true;
}

void SnapshotStoreIfPending(VisitDialogView& view, qint32 visitorId, bool& pending)
{
    if (!pending)
        return;
    view.SnapshotStore(visitorId);
    // Cleared only after the store call returns; if that raises an error, the picture stays
    // pending.
    pending = false;
}

// ---- the close ---------------------------------------------------------------------------------

void DialogCloseRun(VisitDialogView& view, bool closeAfter, bool dirty, bool noPrompt,
                    const std::function<bool()>& validate, const std::function<bool()>& save,
                    const std::function<void()>& reload, const std::function<void()>& failed)
{
    // After Discard, goOn is true and save false: validation and save are both skipped and the
    // dialog still hides or reloads.
    const CloseDecision decision = CloseDecide(dirty, noPrompt);
    bool goOn = decision.goOn;
    // Checked once, here: the save itself asks nothing. Every statement of
    // the checks has the bound of the save's writes.
    if (goOn && decision.save) {
        const ado::BoundedStatements bound;
        goOn = validate();
    }
    // The failed callback belongs to the save alone; a refused validation ends the close without
    // it.
    if (goOn && decision.save && !save()) {
        failed();
        goOn = false;
    }
    if (!goOn)
        return;
    // Also reached with an unchanged record, so Apply reloads even when there was nothing to save.
    if (closeAfter)
        view.DialogHide();
    else
        reload();
}

} // namespace GantroVisits
