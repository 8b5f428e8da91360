#include "Gantro/visits/DialogEndOfWork.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/mdlGantroEntities.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Format.h"

namespace GantroVisits {

namespace {
const QString& crlf()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}
} // namespace

void InvalidRecordMessage::missing(const QString& field)
{
    if (missing_.isEmpty())
        missing_ = field;
    failed_ = true;
}

void InvalidRecordMessage::reason(const QString& text)
{
    reasons_ += text;
    failed_ = true;
}

QString InvalidRecordMessage::text() const
{
    QString message;
    if (!missing_.isEmpty())
        message = QStringLiteral("Please select a ") + missing_ + crlf();
    return message + reasons_;
}

bool InvalidRecordMessage::show() const
{
    const QString message = text();
    if (!message.isEmpty())
        ui::MsgBox(message, ui::vbInformation, QStringLiteral("Invalid Visit Record"));
    return !failed_;
}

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
    default:
        return DataChangedChoice::Stay;
    }
}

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

void SaveFailedShow() { ui::MsgBox(SaveFailedText(), ui::vbExclamation, QStringLiteral("Data Save")); }

SaveTransaction::SaveTransaction(mdlWyADOUtils::ADOConnectionInfo& connection, QString location)
    : connection_(connection), location_(std::move(location))
{
    step([&] {
        const qint32 depth = connection_.TransactionDepth;
        begun_ = mdlWyADOUtils::WyADOTransactionBeginTrans(connection_) && connection_.TransactionDepth > depth;
        if (!begun_)
            ok_ = false;
    });
}

SaveTransaction::~SaveTransaction()
{
    // A save left unfinished writes nothing.
    if (begun_ && !ended_)
        mdlWyADOUtils::WyADOTransactionRollback(connection_);
}

bool SaveTransaction::finish()
{
    if (!begun_ || ended_)
        return false;
    ended_ = true;
    if (trap_.failed() || !ok_) {
        ok_ = false;
        mdlWyADOUtils::WyADOTransactionRollback(connection_);
    } else if (!mdlWyADOUtils::WyADOTransactionCommitTrans(connection_)) {
        // A check deferred to the commit refused it: nothing was stored.
        ok_ = false;
        mdlWyADOUtils::WyADOTransactionRollback(connection_);
    }
    return ok_;
}

} // namespace GantroVisits
