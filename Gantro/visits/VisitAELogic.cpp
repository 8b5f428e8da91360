#include "Gantro/visits/VisitAELogic.h"

#include "Gantro/visits/DialogEndOfWork.h"

#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "Gantro/common/GantroDataFailure.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <algorithm>

namespace GantroVisits {

using namespace mdlGantroEntities;
using mdlWyADOUtils::ADOConnectionInfo;
using mdlWyADOUtils::RecordsetPtr;
using mdlWyBaseNumberUtils::NumToLong;
using mdlWyBaseStringUtils::StrFromVar;
using mdlWyBaseStringUtils::StrIsBlank;

namespace {

const QString& crlf()
{
    static const QString s = QStringLiteral("\r\n");
    return s;
}

// The platform's Trim: spaces off both ends, nothing else.
QString trimBlanks(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

bool isDate(const vb::Value& v) { return !v.isAbsent() && vb::IsDate(v); }

// A date-time for the dirty checks: seconds dropped when asked, Null (and
// anything that is no date) as 0.
double dateOrZero(const vb::Value& v, bool dropSeconds)
{
    if (!isDate(v))
        return 0.0;
    const vb::Value d = dropSeconds ? mdlWyBaseDateUtils::DateDropSeconds(v) : v;
    return vb::CDate(d).serial;
}

bool sameText(const vb::Value& a, const vb::Value& b)
{
    return StrFromVar(a).compare(StrFromVar(b), Qt::CaseInsensitive) == 0;
}

bool sameId(const vb::Value& a, const vb::Value& b) { return NumToLong(a) == NumToLong(b); }

// "Visitor is already logged as being in site '<site>' at hh:nn <long date>" CR LF.
QString alreadySignedInText(ADOConnectionInfo& connection, const VisitEntity& other)
{
    const GenericREF site = SiteREFGet(connection, other.VisitSite.ID);
    return QStringLiteral("Visitor is already logged as being in site ") + QStringLiteral("'") + site.Name
        + QStringLiteral("' at ") + vb::Format(other.TimeIn, QStringLiteral("hh:nn")) + QStringLiteral(" ")
        + vb::Format(other.DateIn, mdlGantroCommon::SystemDateFormat(false)) + crlf();
}

} // namespace

VisitAELogic::VisitAELogic(ADOConnectionInfo& connection, VisitAEView& view)
    : DialogLogicBase(connection), mView(view)
{
    WorkVisit = VisitEntityInit();
    DefaultVisit = VisitEntityInit();
    WorkHistoric = HistoricEntityInit();
}

VisitAELogic::~VisitAELogic() = default;

void VisitAELogic::FormLoad(bool jpegAvailable)
{
    JpegAvailable = jpegAvailable;
    DefaultVisit.VisitSite.ID = vb::Value(mdlGantroCommon::CurrentSiteID);
}

QString VisitAELogic::DataChangedText() { return GantroVisits::DataChangedText(); }

QString VisitAELogic::SaveFailedText() { return GantroVisits::SaveFailedText(); }

// ---- properties ---------------------------------------------------------------------

void VisitAELogic::setVisitID(const vb::Value& id)
{
    mVisitID = id;
    mHistoricID = vb::Value::null();
    FormEntityLoad();
    captionRefresh();
}

void VisitAELogic::setHistoricID(const vb::Value& id)
{
    mHistoricID = id;
    mVisitID = vb::Value::null();
    FormEntityLoad();
    captionRefresh();
}

void VisitAELogic::setBookingID(const vb::Value& id)
{
    mBookingID = id;
    FormBookingLoad();
    captionRefresh();
}

void VisitAELogic::captionRefresh() { mView.CaptionSet(VisitCaptionGet()); }

QString VisitAELogic::VisitCaptionGet() const
{
    if (FormMode == FormModeView)
        return QStringLiteral("View Visit");
    return StrIsBlank(mVisitID) ? QStringLiteral("Add Visit") : QStringLiteral("Edit Visit");
}

// ---- reference IDs -------------------------------------------------------------------

qint32 VisitAELogic::VisitorIDGet() const
{
    return NumToLong(FormMode == FormModeView ? WorkHistoric.Visitor.ID : WorkVisit.Visitor.ID);
}

qint32 VisitAELogic::CompanyIDGet() const
{
    return NumToLong(FormMode == FormModeView ? WorkHistoric.Company.ID : WorkVisit.Company.ID);
}

qint32 VisitAELogic::HostIDGet() const
{
    return NumToLong(FormMode == FormModeView ? WorkHistoric.Host.ID : WorkVisit.Host.ID);
}

qint32 VisitAELogic::FunctionIDGet() const
{
    return NumToLong(FormMode == FormModeView ? WorkHistoric.Function.ID : WorkVisit.Function.ID);
}

bool VisitAELogic::IsMultiEntry() const
{
    return mView.MultiEntryChecked() && mVisitID.isNull() && mBookingID.isNull();
}

// ---- loading ---------------------------------------------------------------------------

void VisitAELogic::FormEntityLoad()
{
    const QString where = QStringLiteral("FormEntityLoad");
    SuspendEventsGuard guard(*mEventStack, SuspendEvents);
    ErrTrap trap;
    mLoadFailed = false;
    bool showMultiEntry = false;
    if (!mHistoricID.isNull()) {
        TrapStep(trap, where, [&] { HistoricDataLoad(); });
    } else if (mVisitID.isNull()) {
        TrapStep(trap, where, [&] { VisitDataNew(); });
        showMultiEntry = mBookingID.isNull();
    } else {
        TrapStep(trap, where, [&] { VisitDataLoad(); });
    }
    TrapStep(trap, where, [&] { mView.MultiEntryVisibleSet(showMultiEntry); });
    TrapStep(trap, where, [&] { mView.UIRefresh(); });
}

void VisitAELogic::FormBookingLoad()
{
    mLoadFailed = false;
    VisitDataNew();
    BookingDataLoad();
    mView.MultiEntryVisibleSet(false);
    mView.UIRefresh();
}

void VisitAELogic::VisitDataNew()
{
    FormMode = FormModeEdit;
    WorkVisit = VisitEntityInit();
    WorkVisit.Valid = true;
    WorkVisit.Company = DefaultVisit.Company;
    WorkVisit.VisitType = DefaultVisit.VisitType;
    WorkVisit.VisitSite = DefaultVisit.VisitSite;
    WorkVisit.Host = DefaultVisit.Host;
    WorkVisit.Function = DefaultVisit.Function;
    const vb::Date now = ui::Now();
    WorkVisit.DateIn = vb::Value(vb::datePart(now));
    WorkVisit.TimeIn = vb::Value(vb::timePart(now));
    SnapshotPending = false;
    mView.SnapshotEmpty();
    LoadedVisit = WorkVisit;
    BadgeDataLoad(true);
}

void VisitAELogic::snapshotClearButtonRefresh()
{
    mView.SnapshotClearEnabledSet(SnapshotClearAllowed() && mView.SnapshotHoldsPicture());
}

void VisitAELogic::VisitDataLoad()
{
    const QString where = QStringLiteral("VisitDataLoad");
    ErrTrap trap;
    TrapStep(trap, where, [&] { FormMode = FormModeEdit; });
    const quint64 mark = mdlGantroCommon::DataFailureMark(mConnection);
    TrapStep(trap, where, [&] { WorkVisit = VisitEntityGet(mConnection, vb::CLng(mVisitID), false); });
    if (WorkVisit.Failed)
        RecordUnreadShow(QStringLiteral("visit"), where, mark);
    TrapStep(trap, where, [&] {
        FromBooking = false;
        LoadedVisit = WorkVisit;
    });
    TrapStep(trap, where, [&] {
        SnapshotPending = false;
        mView.SnapshotLoadVisitor(VisitorIDGet());
        ui::DoEvents();
    });
    TrapStep(trap, where, [&] {
        if (JpegAvailable && mView.SnapshotStoredAsBitmapOnly(VisitorIDGet()))
            SnapshotPending = true;
    });
    TrapStep(trap, where, [&] { BadgeDataLoad(true); });
    TrapStep(trap, where, [&] { snapshotClearButtonRefresh(); });
    TrapStep(trap, where, [&] { mView.ActionStripStyleSet(0); });
}

void VisitAELogic::BookingDataLoad()
{
    FormMode = FormModeEdit;
    WorkVisit = VisitFromBooking(mConnection, mBookingID);
    FromBooking = WorkVisit.Valid;
    LoadedVisit = WorkVisit;
    SnapshotPending = false;
    mView.SnapshotLoadVisitor(VisitorIDGet());
    if (JpegAvailable && mView.SnapshotStoredAsBitmapOnly(VisitorIDGet()))
        SnapshotPending = true;
    BadgeDataLoad(true);
    snapshotClearButtonRefresh();
    mView.ActionStripStyleSet(0);
}

VisitEntity VisitAELogic::VisitFromBooking(ADOConnectionInfo& connection, const vb::Value& bookingId)
{
    VisitEntity visit = VisitEntityInit();
    // A booking number that is no number finds no booking (the launcher never
    // passes one).
    const quint64 mark = mdlGantroCommon::DataFailureMark(connection);
    const BookingEntity booking = BookingEntityGet(connection, NumToLong(bookingId), false);
    if (booking.Failed) {
        // A booking that could not be read may well be there: never "cannot find".
        RecordUnreadShow(QStringLiteral("booking"), QStringLiteral("VisitFromBooking"), mark);
    } else if (booking.Valid) {
        visit.Valid = true;
        visit.BadgeID = booking.BadgeID;
        visit.Function = booking.Function;
        visit.Host = booking.Host;
        visit.Company = booking.Company;
        visit.Visitor = booking.Visitor;
        visit.VisitSite = booking.BookedSite;
        visit.VisitType = booking.VisitType;
        const vb::Date now = ui::Now();
        visit.DateIn = vb::Value(vb::datePart(now));
        visit.TimeIn = vb::Value(vb::timePart(now));
    } else {
        // Read, and not there: turned into a visit or cancelled at another
        // desk, no failure of the data.
        ui::MsgBox(QStringLiteral("WARNING:") + crlf() + QStringLiteral("Cannot find booking!"), ui::vbExclamation);
    }
    return visit;
}

void VisitAELogic::HistoricDataLoad()
{
    const QString where = QStringLiteral("HistoricDataLoad");
    ErrTrap trap;
    TrapStep(trap, where, [&] { FormMode = FormModeView; });
    const quint64 mark = mdlGantroCommon::DataFailureMark(mConnection);
    TrapStep(trap, where, [&] { WorkHistoric = HistoricEntityGet(mConnection, vb::CLng(mHistoricID), false); });
    if (WorkHistoric.Failed)
        RecordUnreadShow(QStringLiteral("finished visit"), where, mark);
    TrapStep(trap, where, [&] {
        SnapshotPending = false;
        mView.SnapshotLoadVisitor(VisitorIDGet());
        ui::DoEvents();
        if (JpegAvailable && mView.SnapshotStoredAsBitmapOnly(VisitorIDGet()))
            SnapshotPending = true;
    });
    TrapStep(trap, where, [&] { LoadedVisit = VisitEntityInit(); });
    TrapStep(trap, where, [&] { BadgeDataLoad(true); });
    TrapStep(trap, where, [&] { snapshotClearButtonRefresh(); });
    TrapStep(trap, where, [&] { mView.ActionStripStyleSet(1); });
}

void VisitAELogic::VisitorSelected(qint32 visitorId)
{
    if (FormMode == FormModeEdit) {
        WorkVisit.Visitor.ID = vb::Value(visitorId);
        WorkVisit.BadgeID = 0;
        BadgeDataLoad(false);
        mView.BadgeUILoad();
        if (!GenericREFIsSet(WorkVisit.VisitType.ID)) {
            mView.SetSelectedVisType(WorkBadge.VisitType.ID);
            WorkVisit.VisitType = WorkBadge.VisitType;
        }
        mView.ExpectedLeaveCompute();
    }
    mView.SnapshotLoadVisitor(visitorId);
    if (JpegAvailable && mView.SnapshotStoredAsBitmapOnly(visitorId))
        SnapshotPending = true;
    snapshotClearButtonRefresh();
}

// ---- the badge ---------------------------------------------------------------------------

void VisitAELogic::BadgeDataLoad(bool keepCopy)
{
    const QString where = QStringLiteral("BadgeDataLoad");
    ErrTrap trap;
    bool mayMakeNew = false;
    TrapStep(trap, where, [&] { mdlGantroCommon::GantroBadgesExpiredCheck(mConnection, vb::Value(VisitorIDGet())); });
    TrapStep(trap, where, [&] {
        mayMakeNew = FormMode == FormModeEdit && mdlGantroCommon::CurrentUserSecurity.SecLevel >= 75;
    });
    TrapStep(trap, where, [&] {
        const qint32 badgeId = FormMode == FormModeView ? WorkHistoric.BadgeID : WorkVisit.BadgeID;
        WorkBadge = BadgeEntityGet(mConnection, badgeId, false);
    });
    TrapStep(trap, where, [&] {
        if (WorkBadge.Loaded && !WorkBadge.IsExpired)
            mayMakeNew = false;
    });
    TrapStep(trap, where, [&] {
        const qint32 visitorId = VisitorIDGet();
        if (visitorId <= 0 || FormMode != FormModeEdit || !mayMakeNew)
            return;
        const QString statement = QStringLiteral("SELECT BadgeID, VisitorID, IsExpired") + crlf()
            + QStringLiteral("FROM Badges") + crlf() + QStringLiteral("WHERE (")
            + GenericREFWhereTerm(vb::Value(visitorId), QStringLiteral("VisitorID")) + QStringLiteral(" AND ")
            + mdlWyBaseSQLUtils::SQLBool(vb::Value(false), vb::Value("IsExpired")) + QStringLiteral(")") + crlf()
            + QStringLiteral("ORDER BY BadgeID");
        const RecordsetPtr rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
            mConnection, statement, mdlWyADOUtils::WyADOCursorServerForwardOnly, true);
        qint32 current = 0;
        if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
            current = GenericREFSetFromRS(rs, QStringLiteral("BadgeID"));
        mdlWyADOUtils::WyADOObjectClose(rs);
        if (current > 0) {
            WorkBadge = BadgeEntityGet(mConnection, current, false);
            if (WorkBadge.Valid) {
                mayMakeNew = false;
                WorkVisit.BadgeID = WorkBadge.BadgeID;
            }
        }
    });
    TrapStep(trap, where, [&] {
        if (FormMode != FormModeEdit || !mayMakeNew)
            return;
        WorkVisit.BadgeID = 0;
        BadgeEntity badge = BadgeEntityInit();
        badge.Valid = true;
        badge.Visitor.ID = WorkVisit.Visitor.ID;
        badge.VisitType.ID = WorkVisit.VisitType.ID;
        badge.BadgeSite = DefaultVisit.VisitSite;
        // A visit without a day in (a booking that could not be found) gets
        // a badge for today; such a visit cannot be saved anyway.
        const vb::Date day = isDate(WorkVisit.DateIn) ? vb::datePart(vb::CDate(WorkVisit.DateIn)) : ui::Today();
        badge.ValidFrom = day;
        badge.ExpiresAt = vb::Value(mdlWyBaseDateUtils::DateEndOfDay(day.serial));
        badge.IsExpired = false;
        badge.ToBeExpired = false;
        badge.AlertOnOverStay = false;
        badge.Created = mdlGantroCommon::AuditStampNow();
        WorkBadge = badge;
    });
    TrapStep(trap, where, [&] {
        if (keepCopy)
            LoadedBadge = WorkBadge;
    });
}

// ---- validation and save --------------------------------------------------------------------

void VisitAELogic::VisitDataFromUI()
{
    if (FormMode == FormModeView)
        return;
    const VisitUIValues ui = mView.VisitUIValuesGet();
    WorkVisit.VehicleReg = mdlWyBaseStringUtils::VarBlankToNull(vb::Value(ui.VehicleReg));
    WorkVisit.DateIn = mdlWyBaseDateUtils::DateOnly(ui.DateIn);
    WorkVisit.TimeIn = mdlWyBaseDateUtils::TimeOnly(ui.TimeIn);

    vb::Value leave = StrIsBlank(ui.ExpectedLeave) ? vb::Value::null() : ui.ExpectedLeave;
    if (!leave.isNull())
        leave = mdlWyBaseDateUtils::DateDropSeconds(leave);
    WorkVisit.AlertAt = leave;

    BadgeTakeRecordRefs(WorkBadge, LoadedBadge, WorkVisit.Visitor, WorkVisit.VisitType, WorkVisit.VisitSite);
    WorkBadge.Messages = mdlWyBaseStringUtils::StrTrimTrailingCRLF(trimBlanks(ui.Messages));
    if (!StrIsBlank(ui.ValidFrom) && vb::IsDate(ui.ValidFrom))
        WorkBadge.ValidFrom = vb::CDate(ui.ValidFrom);

    if (!WorkBadge.IsEmployee && !StrIsBlank(WorkVisit.AlertAt)) {
        vb::Value alert = mdlWyBaseDateUtils::DateTimeJoin(WorkVisit.DateIn, leave);
        if (ui.NextDay && isDate(alert))
            alert = vb::Value(vb::Date{vb::CDate(alert).serial + 1.0});
        WorkVisit.AlertAt = alert;
    }

    vb::Date expiry = isDate(ui.ExpiresAt) ? vb::datePart(vb::CDate(ui.ExpiresAt)) : ui::Today();
    if (isDate(WorkVisit.DateIn)) {
        const vb::Date dayIn = vb::datePart(vb::CDate(WorkVisit.DateIn));
        if (expiry.serial < dayIn.serial)
            expiry = dayIn;
    }
    WorkBadge.ExpiresAt = vb::Value(mdlWyBaseDateUtils::DateEndOfDay(expiry.serial));
}

bool VisitAELogic::VisitDataValidate(ADOConnectionInfo& connection)
{
    if (FormMode == FormModeView)
        return true;
    const quint64 mark = mdlGantroCommon::DataFailureMark(connection);
    InvalidRecordMessage message;
    auto fail = [&](const QString& reason) { message.reason(reason); };

    const qint32 visitor = VisitorIDGet();
    const RecordRefIDs refs{CompanyIDGet(),  NumToLong(WorkVisit.VisitSite.ID), visitor,
                            HostIDGet(),     FunctionIDGet(),                    NumToLong(WorkVisit.VisitType.ID)};
    if (RecordRefsValidate(message, connection, refs)) {
        const VisitEntity other = VisitEntityGetByVisitorID(connection, visitor, false);
        if (other.VisitID > 0 && other.VisitID != WorkVisit.VisitID) {
            fail(alreadySignedInText(connection, other));
        }
        if (!message.failed() && isDate(WorkVisit.AlertAt)) {
            const vb::Value start = mdlWyBaseDateUtils::DateTimeJoin(WorkVisit.DateIn, WorkVisit.TimeIn);
            if (isDate(start) && vb::CDate(WorkVisit.AlertAt).serial < vb::CDate(start).serial)
                fail(QStringLiteral("Expected Leave time cannot be earlier than Time In") + crlf());
        }
    }
    const QString expiry = BadgeExpiryCheck(VisitTypeRows, WorkBadge);
    if (!expiry.isEmpty())
        fail(expiry);

    if (ChecksReadFailedShow(connection, mark))
        return false;
    return message.show();
}

bool VisitAELogic::visitRecordIsDirty(const VisitEntity& work, const VisitEntity& loaded, bool fromBooking,
                                      bool snapshotPending)
{
    if (fromBooking || snapshotPending)
        return true;
    return work.VisitID != loaded.VisitID || work.BadgeID != loaded.BadgeID
        || !sameId(work.VisitSite.ID, loaded.VisitSite.ID) || !sameId(work.Company.ID, loaded.Company.ID)
        || !sameId(work.Visitor.ID, loaded.Visitor.ID) || !sameId(work.Host.ID, loaded.Host.ID)
        || !sameId(work.Function.ID, loaded.Function.ID) || !sameId(work.VisitType.ID, loaded.VisitType.ID)
        || !sameText(work.VehicleReg, loaded.VehicleReg)
        || dateOrZero(work.AlertAt, true) != dateOrZero(loaded.AlertAt, true);
}

bool VisitAELogic::badgeRecordIsDirty(const BadgeEntity& work, const BadgeEntity& loaded, bool fromBooking)
{
    return fromBooking || BadgeRecordDiffers(work, loaded, true);
}

bool VisitAELogic::VisitRecordIsDirty() const
{
    if (FormMode == FormModeView)
        return false;
    return visitRecordIsDirty(WorkVisit, LoadedVisit, FromBooking, SnapshotPending);
}

bool VisitAELogic::BadgeRecordIsDirty() const
{
    if (FormMode == FormModeView)
        return false;
    return badgeRecordIsDirty(WorkBadge, LoadedBadge, FromBooking);
}

bool VisitAELogic::VisitDataIsDirty() const
{
    if (FormMode == FormModeView)
        return false;
    return VisitRecordIsDirty() || BadgeRecordIsDirty();
}

bool VisitAELogic::VisitDataSave(ADOConnectionInfo& connection)
{
    // A finished visit is only looked at: there is nothing to write.
    if (FormMode == FormModeView)
        return true;
    const QString where = QStringLiteral("VisitDataSave");
    const AuditStamp stamp = mdlGantroCommon::AuditStampNow();
    // Written from copies: the working records change only after the commit.
    BadgeEntity badge = WorkBadge;
    VisitEntity visit = WorkVisit;

    mSaveRefusal.clear();
    QString refusal;
    // Each step that raises is reported and fails the save; nothing is
    // committed unless every step went well.
    SaveTransaction save(connection, where);
    // The checks ran before the transaction: another desk or the scanning
    // station may have signed the visitor in since. The visitor's row orders
    // the sign-ins of one visitor (SQLite's write lock already does), so the
    // question asked again here sees every earlier one committed.
    save.step([&] {
        const qint32 visitorId = NumToLong(badge.Visitor.ID) > 0 ? NumToLong(badge.Visitor.ID) : VisitorIDGet();
        VisitorEntityLockRow(connection, visitorId);
        const VisitEntity other = VisitEntityGetOtherOpenByVisitor(connection, visitorId, visit.VisitID);
        if (other.Failed) {
            save.fail();
        } else if (other.VisitID > 0) {
            refusal = alreadySignedInText(connection, other);
            save.fail();
        }
    });
    // The badge rows first (lowest number first when the visit moves to
    // another badge), as every writer of a visit and its badge takes them.
    save.step([&] {
        const qint32 low = std::min(badge.BadgeID, LoadedVisit.BadgeID);
        const qint32 high = std::max(badge.BadgeID, LoadedVisit.BadgeID);
        BadgeEntityLockRow(connection, low);
        if (high != low)
            BadgeEntityLockRow(connection, high);
    });
    save.step([&] {
        if (!(badgeRecordIsDirty(badge, LoadedBadge, FromBooking) || badge.BadgeID == 0))
            return;
        if (BadgeWrite(connection, badge, stamp))
            visit.BadgeID = badge.BadgeID;
        else
            save.fail();
    });

    // The badge's use is counted in the same transaction as the visit that
    // uses it: a save that fails or dies half-way leaves no visit counted
    // short. It comes before the visit so that every writer takes the badge
    // row first and a concurrent one waits instead of deadlocking.
    // A visit made of a booking is a new use of the booking's badge too: the
    // scanning station counts it when it signs the booking in, and the count
    // must not depend on where the visitor arrived.
    save.step([&] {
        const bool newUse = visit.BadgeID != LoadedVisit.BadgeID || (FromBooking && visit.VisitID <= 0);
        if (newUse && !mdlGantroCommon::GantroBadgeIncrementUsage(connection, visit.BadgeID))
            save.fail();
    });

    save.step([&] {
        if (!visitRecordIsDirty(visit, LoadedVisit, FromBooking, SnapshotPending))
            return;
        VisitEntity written;
        if (visit.VisitID > 0) {
            written = VisitEntitySet(connection, visit, stamp);
        } else {
            visit.Created = stamp;
            written = VisitEntityCreate(connection, visit);
        }
        if (!written.Valid || written.Failed)
            save.fail();
        else
            visit = written;
    });

    // A booking whose deletion fails would stay in the future list beside the
    // visit made of it, and could be signed in a second time: the whole save
    // fails instead. So does a booking already gone: another desk or the
    // scanning station turned it into a visit since this dialog read it, and
    // a second visit of one booking is a duplicate (the scanning station
    // holds the same rule).
    save.step([&] {
        if (!mBookingID.isNull()
            && !(BookingEntityDelete(connection, vb::CLng(mBookingID)) && connection.RecordsAffected >= 1))
            save.fail();
    });

    if (!save.finish()) {
        mSaveRefusal = refusal;
        return false;
    }

    // Committed. What follows cannot undo the save: its errors are reported
    // and the save still counts as done.
    ErrTrap after;
    WorkBadge = badge;
    WorkVisit = visit;
    FromBooking = false;
    mDataChanged = true;
    TrapStep(after, where, [&] {
        if (!IsMultiEntry())
            mVisitID = vb::Value(WorkVisit.VisitID);
    });
    TrapStep(after, where, [&] {
        const VisitEntity reread = VisitEntityGet(connection, WorkVisit.VisitID, false);
        if (reread.Valid)
            WorkVisit = reread;
    });
    TrapStep(after, where, [&] { SnapshotStoreIfPending(mView, VisitorIDGet(), SnapshotPending); });
    TrapStep(after, where, [&] {
        if (sameId(WorkBadge.Visitor.ID, LoadedBadge.Visitor.ID) && LoadedBadge.Loaded
            && LoadedBadge.BadgeID != WorkVisit.BadgeID)
            ui::MsgBox(QStringLiteral("WARNING:") + crlf() + QStringLiteral("Badge '") + BadgeEntityDescribe(LoadedBadge)
                           + QStringLiteral("' has been expired and can no longer be used.") + crlf()
                           + QStringLiteral("A new badge has been created, and NEEDS TO BE ISSUED to the visitor."),
                       ui::vbInformation);
    });
    LoadedVisit = WorkVisit;
    LoadedBadge = WorkBadge;
    DefaultVisit = WorkVisit;
    return true;
}

void VisitAELogic::SaveFailureShow() const
{
    if (mSaveRefusal.isEmpty()) {
        SaveFailedTell();
        return;
    }
    InvalidRecordMessage message;
    message.reason(mSaveRefusal);
    message.show();
}

void VisitAELogic::VisitFormClose(bool closeAfter, bool noPrompt)
{
    CloseMarkTake();
    VisitDataFromUI();
    DialogCloseRun(
        mView, closeAfter, VisitDataIsDirty(), noPrompt,
        [this] {
            // A data file whose server went away since the dialog opened is
            // opened again first; when that fails the open's box has said
            // why, and the entries stay in the dialog.
            if (!mdlGantroCommon::MainDBReady(mConnection))
                return false;
            return VisitDataValidate(mConnection);
        },
        [this] {
            qint32 savedVisit = 0;
            {
                const ado::BoundedStatements bound;
                if (!VisitDataSave(mConnection))
                    return false;
                savedVisit = WorkVisit.VisitID;
                // The alert and logout times only; booking out is the timer's work.
                mdlGantroCommon::GantroVisitLogoutsCheck(mConnection, savedVisit, mdlGantroCommon::LogoutScopeVisit,
                                                         false);
            }
            // Printing is the operator's next request, not the save's.
            if (ui::MsgBox(QStringLiteral("Print Badge?"), ui::vbYesNo | ui::vbQuestion, QStringLiteral("Print Badge"))
                == ui::vbYes) {
                if (mView.PrintBadge(mConnection, savedVisit, 1, mdlGantroCommon::IsShiftPressed()))
                    mBadgePrinted = true;
            }
            return true;
        },
        [this] { FormEntityLoad(); }, [this] { SaveFailureShow(); });
}

} // namespace GantroVisits
