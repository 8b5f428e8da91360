/*
 * Keeps the state of the booking dialog between its view and the database. Setting the booking ID
 * loads a stored booking, or prepares a new one from defaults, along with its badge; working and
 * loaded copies are kept side by side, and their differences decide whether there is something to
 * save. Closing takes the view's values into the working copies and hands the validate, save and
 * reload steps to the shared close routine. A save writes the badge before the booking in one
 * transaction. FormLoad has to come before the booking ID is set, since a new booking copies the
 * default site.
 */
#include "Gantro/visits/BookingAELogic.h"

#include "Gantro/common/GantroDataFailure.h"
#include "Gantro/common/GantroDataFile.h"

#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/visits/DialogEndOfWork.h"
#include "Gantro/visits/VisitTypeInfo.h"
#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DoEvents.h"
#include "platform/vb/Conversions.h"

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

// dayOf converts without checking, so its callers test with this first.
bool isDate(const vb::Value& v) { return !v.isAbsent() && vb::IsDate(v); }

// The day of a date value (its time of day dropped).
vb::Date dayOf(const vb::Value& v) { return vb::datePart(vb::CDate(v)); }

// A date or time for the dirty checks: Null (and anything that is no date) as 0.
double dateOrZero(const vb::Value& v) { return isDate(v) ? vb::CDate(v).serial : 0.0; }

// Compares as numbers, so the same ID held in different value types does not look like a change.
bool sameId(const vb::Value& a, const vb::Value& b) { return NumToLong(a) == NumToLong(b); }

// Read from the global operator record at each call, so a change of level takes effect at once.
bool isSupervisor() { return mdlGantroCommon::CurrentUserSecurity.SecLevel >= BookingAELogic::SupervisorLevel; }

} // namespace

BookingAELogic::BookingAELogic(ADOConnectionInfo& connection, BookingAEView& view)
    : DialogLogicBase(connection), mView(view)
{
    WorkBooking = BookingEntityInit();
    DefaultBooking = BookingEntityInit();
}

BookingAELogic::~BookingAELogic() = default;

void BookingAELogic::FormLoad(bool jpegAvailable)
{
    // Decides whether a picture stored only as a bitmap is marked for storing again at the next
    // save.
    JpegAvailable = jpegAvailable;
    // The default site goes into new bookings and into the badges BadgeDataLoad prepares.
    DefaultBooking.BookedSite.ID = vb::Value(mdlGantroCommon::CurrentSiteID);
}

// ---- properties and rights ------------------------------------------------------------

void BookingAELogic::setBookingID(const vb::Value& id)
{
    // A Null ID means a new booking. The caption is set after the load because its View or Edit
    // wording depends on who created the loaded booking.
    mBookingID = id;
    FormEntityLoad();
    mView.CaptionSet(BookingCaptionGet());
}

bool BookingAELogic::BookingCanEdit() const
{
    // A supervisor may edit any booking, and anyone may fill in a new one. A stored booking is
    // otherwise open only to its creator, ignoring case: "DESK1" may edit what "desk1" booked.
    // When either name is unknown the answer is no.
    if (isSupervisor())
        return true;
    if (mBookingID.isNull())
        return true;
    const vb::Value login = mdlGantroCommon::CurrentOperatorId(true);
    const vb::Value& creator = WorkBooking.Created.By;
    if (login.isNull() || login.isAbsent() || creator.isNull() || creator.isAbsent())
        return false;
    // An empty creator name is refused explicitly, since it would otherwise match an empty login.
    const QString creatorName = StrFromVar(creator);
    return !creatorName.isEmpty() && StrFromVar(login).compare(creatorName, Qt::CaseInsensitive) == 0;
}

// Missing rights win over mReadOnly: clearing that flag does not open a booking the operator may
// not edit.
bool BookingAELogic::ReadOnly() const { return BookingCanEdit() ? mReadOnly : true; }

BookingCommandRights BookingAELogic::CommandRightsGet() const
{
    // Two tiers: whoever may edit the booking can change the company and add or edit visitors,
    // while adding companies and changing hosts or functions needs the supervisor level. mReadOnly
    // plays no part here.
    const bool canEdit = BookingCanEdit();
    const bool supervisor = canEdit && isSupervisor();
    BookingCommandRights r;
    r.EditCompany = r.AddVisitor = r.EditVisitor = canEdit;
    r.AddCompany = r.EditHost = r.AddFunction = r.EditFunction = supervisor;
    return r;
}

QString BookingAELogic::BookingCaptionGet() const
{
    if (StrIsBlank(mBookingID))
        return QStringLiteral("Add Booking");
    return ReadOnly() ? QStringLiteral("View Booking") : QStringLiteral("Edit Booking");
}

vb::Date BookingAELogic::BookedDateEarliest() const
{
    // Normally today, but a stored booking keeps its own past day acceptable. With today the 10th
    // and a booking for the 7th, the earliest is the 7th; one for the 12th still gives the 10th.
    vb::Date earliest = ui::Today();
    if (!mBookingID.isNull() && isDate(WorkBooking.BookedDate) && dayOf(WorkBooking.BookedDate).serial < earliest.serial)
        earliest = dayOf(WorkBooking.BookedDate);
    return earliest;
}

vb::Date BookingAELogic::BookedDateLatest() const { return vb::Date{ui::Today().serial + BookingDaysAhead}; }

// ---- reference IDs -------------------------------------------------------------------

qint32 BookingAELogic::VisitorIDGet() const { return NumToLong(WorkBooking.Visitor.ID); }
qint32 BookingAELogic::CompanyIDGet() const { return NumToLong(WorkBooking.Company.ID); }
qint32 BookingAELogic::HostIDGet() const { return NumToLong(WorkBooking.Host.ID); }
qint32 BookingAELogic::FunctionIDGet() const { return NumToLong(WorkBooking.Function.ID); }

// Holds only while the booking has no ID. A save in this mode leaves mBookingID Null, so the next
// FormEntityLoad prepares another new booking.
bool BookingAELogic::IsMultiEntry() const { return mView.MultiEntryChecked() && mBookingID.isNull(); }

// ---- loading ---------------------------------------------------------------------------

void BookingAELogic::FormEntityLoad()
{
    const QString where = QStringLiteral("FormEntityLoad");
    // Filling the controls can raise their events; while suspended, handlers such as
    // tdtTimeLostFocus return without acting.
    SuspendEventsGuard guard(*mEventStack, SuspendEvents);
    ErrTrap trap;
    mLoadFailed = false;
    const bool isNew = mBookingID.isNull();
    if (isNew)
        TrapStep(trap, where, [&] { BookedDataNew(); });
    else
        TrapStep(trap, where, [&] { BookedDataLoad(); });
    TrapStep(trap, where, [&] { mView.MultiEntryVisibleSet(isNew); });
    TrapStep(trap, where, [&] { mView.BookedDataToUI(); });
    TrapStep(trap, where, [&] { mView.BadgeUILoad(); });
    TrapStep(trap, where, [&] {
        // Runs while the guard is still in force, so events queued by the filling are handled
        // before the handlers become active again.
        ui::DoEvents();
        ui::DoEvents();
    });
}

void BookingAELogic::BookedDataNew()
{
    WorkBooking = BookingEntityInit();
    WorkBooking.Valid = true;
    // These fields carry over from the last saved booking to speed up a series. The visitor, the
    // badge and the booking ID are left out, so each entry still needs its own visitor.
    WorkBooking.Company = DefaultBooking.Company;
    WorkBooking.VisitType = DefaultBooking.VisitType;
    WorkBooking.BookedSite = DefaultBooking.BookedSite;
    WorkBooking.Host = DefaultBooking.Host;
    WorkBooking.Function = DefaultBooking.Function;
    WorkBooking.BookedDate = DefaultBooking.BookedDate;
    WorkBooking.BookedTime = DefaultBooking.BookedTime;
    SnapshotPending = false;
    mView.SnapshotEmpty();
    // Nothing to clear in an empty frame.
    mView.SnapshotClearEnabledSet(false);
    // Copied after the defaults are filled in, so that they alone do not count as unsaved changes.
    LoadedBooking = WorkBooking;
    BadgeDataLoad(true);
}

void BookingAELogic::snapshotShow(qint32 visitorId)
{
    // A bitmap-only picture sets SnapshotPending, which BookingRecordIsDirty counts as a change,
    // so the picture is stored again even when no field was edited. The flag is only raised here;
    // BookedDataNew and BookedDataLoad clear it.
    mView.SnapshotLoadVisitor(visitorId);
    if (JpegAvailable && mView.SnapshotStoredAsBitmapOnly(visitorId))
        SnapshotPending = true;
    mView.SnapshotClearEnabledSet(mView.SnapshotHoldsPicture());
}

void BookingAELogic::BookedDataLoad()
{
    const QString where = QStringLiteral("BookedDataLoad");
    ErrTrap trap;
    // A booking number that is no number finds no booking (the launcher never
    // passes one): the dialog shows an empty booking the entity layer refuses to write.
    const quint64 mark = mdlGantroCommon::DataFailureMark(mConnection);
    TrapStep(trap, where, [&] { WorkBooking = BookingEntityGet(mConnection, NumToLong(mBookingID), false); });
    if (WorkBooking.Failed)
        RecordUnreadShow(QStringLiteral("booking"), where, mark);
    // Copied even after a failed read, so that the two records agree and the failure does not look
    // like an edit.
    TrapStep(trap, where, [&] { LoadedBooking = WorkBooking; });
    // Does the work of snapshotShow in separately trapped steps, after dropping a pending mark
    // left from the booking shown before.
    TrapStep(trap, where, [&] {
        SnapshotPending = false;
        mView.SnapshotLoadVisitor(VisitorIDGet());
    });
    TrapStep(trap, where, [&] {
        if (JpegAvailable && mView.SnapshotStoredAsBitmapOnly(VisitorIDGet()))
            SnapshotPending = true;
    });
    TrapStep(trap, where, [&] { mView.SnapshotClearEnabledSet(mView.SnapshotHoldsPicture()); });
    TrapStep(trap, where, [&] { mView.ActionStripStyleSet(ReadOnly() ? 1 : 0); });
    TrapStep(trap, where, [&] { BadgeDataLoad(true); });
}

void BookingAELogic::VisitorSelected(qint32 visitorId)
{
    // In a read-only booking only the picture is shown; the records stay untouched.
    if (!ReadOnly()) {
        WorkBooking.Visitor.ID = vb::Value(visitorId);
        // The old badge belongs to the previous visitor. With 0 here, BadgeDataLoad looks for one
        // that fits the new visitor.
        WorkBooking.BadgeID = 0;
        // The badge depends on the day: take the one typed so far.
        const vb::Value typed = mView.BookingUIValuesGet().BookedDate;
        WorkBooking.BookedDate = isDate(typed) ? vb::Value(dayOf(typed)) : vb::Value::null();
        // LoadedBadge is kept as it was, so the switch to another badge still shows up as a
        // change.
        BadgeDataLoad(false);
        mView.BadgeUILoad();
        // The badge's visit type is adopted only when the booking has none, so a type already
        // chosen is not overwritten.
        if (!GenericREFIsSet(WorkBooking.VisitType.ID)) {
            mView.SetSelectedVisType(WorkBadge.VisitType.ID);
            WorkBooking.VisitType = WorkBadge.VisitType;
        }
    }
    snapshotShow(visitorId);
}

void BookingAELogic::VisitTypeChosen(const vb::Value& vtid)
{
    if (ReadOnly())
        return;
    // Booking and badge get the same type, and a blank choice is stored as Null in both.
    const vb::Value id = StrIsBlank(vtid) ? vb::Value::null() : vtid;
    WorkBooking.VisitType.ID = id;
    WorkBadge.VisitType.ID = id;
}

void BookingAELogic::tdtTimeLostFocus(qint32 index)
{
    // Only index 0 matters, and only while the badge is not a stored one: its first valid day then
    // follows the typed booking day. A stored badge keeps its own.
    if (SuspendEvents || ReadOnly() || index != 0 || WorkBadge.Loaded)
        return;
    const vb::Value typed = mView.BookingUIValuesGet().BookedDate;
    mView.BadgeValidFromSet(isDate(typed) ? vb::Value(dayOf(typed)) : vb::Value::null());
}

// ---- the badge ---------------------------------------------------------------------------

void BookingAELogic::BadgeDataLoad(bool keepCopy)
{
    // mayMakeNew carries the decision through the steps: it starts false, a supervisor raises it,
    // and a usable badge, either the booking's own or one found by the search, lowers it again.
    // Only if it is still true at the end is a new badge prepared.
    const QString where = QStringLiteral("BadgeDataLoad");
    ErrTrap trap;
    bool mayMakeNew = false;
    // Done before the badge is read, so that the IsExpired tested below is up to date.
    TrapStep(trap, where, [&] { mdlGantroCommon::GantroBadgesExpiredCheck(mConnection, vb::Value(VisitorIDGet())); });
    // Only a supervisor's booking gets a badge searched for or prepared; the
    // others get theirs made from the dialog's values at the save.
    TrapStep(trap, where, [&] { mayMakeNew = isSupervisor(); });
    TrapStep(trap, where, [&] { WorkBadge = BadgeEntityGet(mConnection, WorkBooking.BadgeID, false); });
    TrapStep(trap, where, [&] {
        // A stored badge that has expired does not stop the search, so a supervisor's booking can
        // get a replacement.
        if (WorkBadge.Loaded && !WorkBadge.IsExpired)
            mayMakeNew = false;
    });
    TrapStep(trap, where, [&] {
        const qint32 visitorId = VisitorIDGet();
        // Without a visitor no badge can match.
        if (!mayMakeNew || !isDate(WorkBooking.BookedDate) || visitorId <= 0)
            return;
        // Only a badge that becomes valid on the booked day itself is reused.
        const QString statement = QStringLiteral("SELECT BadgeID, VisitorID, IsExpired") + crlf()
            + QStringLiteral("FROM Badges") + crlf() + QStringLiteral("WHERE (")
            + GenericREFWhereTerm(vb::Value(visitorId), QStringLiteral("VisitorID")) + QStringLiteral(" AND ")
            + mdlWyBaseSQLUtils::SQLBool(vb::Value(false), vb::Value("IsExpired")) + QStringLiteral(" AND ")
            + mdlWyBaseSQLUtils::SQLDate(vb::Value(dayOf(WorkBooking.BookedDate)), false, true, vb::Value("ValidFrom"))
            + QStringLiteral(")") + crlf() + QStringLiteral("ORDER BY BadgeID");
        // Just the first row is used, so a forward-only cursor is enough. The ordering makes the
        // choice stable: of badges 7 and 9 for the same day, 7 is taken.
        const RecordsetPtr rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
            mConnection, statement, mdlWyADOUtils::WyADOCursorServerForwardOnly, true);
        qint32 found = 0;
        if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
            found = GenericREFSetFromRS(rs, QStringLiteral("BadgeID"));
        mdlWyADOUtils::WyADOObjectClose(rs);
        if (found > 0) {
            WorkBadge = BadgeEntityGet(mConnection, found, false);
            // If the badge found cannot be read as valid, mayMakeNew stays true and the next step
            // replaces it with a fresh one.
            if (WorkBadge.Valid) {
                mayMakeNew = false;
                WorkBooking.BadgeID = WorkBadge.BadgeID;
            }
        }
    });
    TrapStep(trap, where, [&] {
        if (!mayMakeNew)
            return;
        WorkBooking.BadgeID = 0;
        // This badge exists only in memory; BookedDataSave stores it, because its ID is still 0.
        BadgeEntity badge = BadgeEntityInit();
        badge.Valid = true;
        badge.Visitor.ID = WorkBooking.Visitor.ID;
        badge.VisitType.ID = WorkBooking.VisitType.ID;
        badge.BadgeSite = DefaultBooking.BookedSite;
        badge.IsExpired = false;
        badge.ToBeExpired = false;
        badge.AlertOnOverStay = false;
        if (isDate(WorkBooking.BookedDate)) {
            badge.ValidFrom = dayOf(WorkBooking.BookedDate);
            // A badge for the 14th starts out expiring at the end of the 14th.
            badge.ExpiresAt = vb::Value(mdlWyBaseDateUtils::DateEndOfDay(badge.ValidFrom.serial));
        } else {
            // The initial ValidFrom stands for "no day yet"; BookedDataFromUI compares against it
            // to know that it may fill the day in.
            badge.ValidFrom = BadgeEntityInit().ValidFrom;
            badge.ExpiresAt = vb::Value::null();
        }
        badge.Created = mdlGantroCommon::AuditStampNow();
        WorkBadge = badge;
    });
    TrapStep(trap, where, [&] {
        if (keepCopy)
            LoadedBadge = WorkBadge;
    });
}

// ---- validation and save --------------------------------------------------------------------

void BookingAELogic::BookedDataFromUI()
{
    if (ReadOnly())
        return;
    const BookingUIValues ui = mView.BookingUIValuesGet();
    // Date and time are held separately: the day loses its time and the time loses its day, so the
    // dirty check compares like with like.
    WorkBooking.BookedDate = isDate(ui.BookedDate) ? vb::Value(dayOf(ui.BookedDate)) : vb::Value::null();
    WorkBooking.BookedTime =
        isDate(ui.BookedTime) ? mdlWyBaseDateUtils::TimeOnly(ui.BookedTime) : vb::Value::null();

    BadgeTakeRecordRefs(WorkBadge, LoadedBadge, WorkBooking.Visitor, WorkBooking.VisitType, WorkBooking.BookedSite);
    WorkBadge.Messages = ui.Messages;
    const bool hasDay = isDate(WorkBooking.BookedDate);
    // A stored badge that already has a start day keeps it. Otherwise the day shown in the dialog
    // is taken, or the booked day when that field is empty.
    if (hasDay && (WorkBadge.ValidFrom.serial == BadgeEntityInit().ValidFrom.serial || !WorkBadge.Loaded))
        WorkBadge.ValidFrom = isDate(ui.ValidFrom) ? dayOf(ui.ValidFrom) : dayOf(WorkBooking.BookedDate);

    // The expiry may not fall before the booked day. On the 10th, with no expiry entered and a
    // booking for the 14th, it is raised from the 10th to the 14th; an entered 20th stays. The
    // badge then lasts to the end of that day.
    vb::Date expiry = isDate(ui.ExpiresAt) ? dayOf(ui.ExpiresAt) : ui::Today();
    if (hasDay && expiry.serial < dayOf(WorkBooking.BookedDate).serial)
        expiry = dayOf(WorkBooking.BookedDate);
    WorkBadge.ExpiresAt = vb::Value(mdlWyBaseDateUtils::DateEndOfDay(expiry.serial));
}

bool BookingAELogic::BookedDataValidate(ADOConnectionInfo& connection)
{
    if (ReadOnly())
        return true;
    // Taken before the checks read anything, so that a read failing during them can be recognised
    // afterwards.
    const quint64 mark = mdlGantroCommon::DataFailureMark(connection);
    InvalidRecordMessage message;
    const RecordRefIDs refs{CompanyIDGet(), NumToLong(WorkBooking.BookedSite.ID), VisitorIDGet(),
                            HostIDGet(),    FunctionIDGet(),                      NumToLong(WorkBooking.VisitType.ID)};
    RecordRefsValidate(message, connection, refs,
                       isDate(WorkBooking.BookedDate) ? QString() : QStringLiteral("Booked Date"));
    const QString expiry = BadgeExpiryCheck(VisitTypeRows, WorkBadge);
    if (!expiry.isEmpty())
        message.reason(expiry);
    // Asked before the message is shown: reasons gathered from lookups that failed would blame the
    // entries for a database fault.
    if (ChecksReadFailedShow(connection, mark))
        return false;
    return message.show();
}

bool BookingAELogic::BookingRecordIsDirty() const
{
    if (ReadOnly())
        return false;
    // A picture waiting to be stored is reason enough to save, even with equal fields.
    if (SnapshotPending)
        return true;
    const BookingEntity& w = WorkBooking;
    const BookingEntity& l = LoadedBooking;
    return w.BookingID != l.BookingID || w.BadgeID != l.BadgeID || !sameId(w.BookedSite.ID, l.BookedSite.ID)
        || !sameId(w.Company.ID, l.Company.ID) || !sameId(w.Visitor.ID, l.Visitor.ID)
        || !sameId(w.Host.ID, l.Host.ID) || !sameId(w.Function.ID, l.Function.ID)
        || !sameId(w.VisitType.ID, l.VisitType.ID) || dateOrZero(w.BookedTime) != dateOrZero(l.BookedTime)
        || dateOrZero(w.BookedDate) != dateOrZero(l.BookedDate);
}

// Takes both records as arguments so that BookedDataSave can test its own copy by the same rule.
bool BookingAELogic::badgeRecordIsDirty(const BadgeEntity& work, const BadgeEntity& loaded)
{
    // A badge not yet stored never counts as changed for its expiry alone.
    return BadgeRecordDiffers(work, loaded, false);
}

bool BookingAELogic::BadgeRecordIsDirty() const
{
    if (ReadOnly())
        return false;
    return badgeRecordIsDirty(WorkBadge, LoadedBadge);
}

bool BookingAELogic::BookedDataIsDirty() const
{
    if (ReadOnly())
        return false;
    return BookingRecordIsDirty() || BadgeRecordIsDirty();
}

bool BookingAELogic::BookedDataSave(ADOConnectionInfo& connection)
{
    // A booking shown for viewing is never written.
    if (ReadOnly())
        return false;
    const QString where = QStringLiteral("BookedDataSave");
    // One stamp serves both records, so badge and booking carry the same operator and time.
    const AuditStamp stamp = mdlGantroCommon::AuditStampNow();
    // Written from copies: the working records change only after the commit.
    BadgeEntity badge = WorkBadge;
    BookingEntity booking = WorkBooking;

    // The badge goes first because the booking row holds its ID. If either write fails, the save
    // as a whole fails.
    SaveTransaction save(connection, where);
    save.step([&] {
        // A badge without an ID is written even if nothing differs, since the booking needs one to
        // refer to.
        if (!(badgeRecordIsDirty(badge, LoadedBadge) || badge.BadgeID == 0))
            return;
        // The empty badge of an operator below the supervisor's level is
        // made here from the dialog's values.
        if (badge.BadgeID <= 0)
            badge.Valid = true;
        // The write leaves the ID in the badge copy; the booking takes it over before it is
        // written itself.
        if (BadgeWrite(connection, badge, stamp))
            booking.BadgeID = badge.BadgeID;
        else
            save.fail();
    });
    // A valid booking is written whether or not it changed (its badge may have).
    save.step([&] {
        BookingEntity written;
        if (booking.BookingID > 0) {
            written = BookingEntitySet(connection, booking, stamp);
        } else {
            booking.Created = stamp;
            written = BookingEntityCreate(connection, booking);
        }
        // The local copy is replaced only by a good result, whose BookingID the steps after the
        // commit rely on.
        if (!written.Valid || written.Failed)
            save.fail();
        else
            booking = written;
    });
    // On failure the working records still hold the operator's entries, with no IDs from the
    // abandoned writes, so the save can be tried again.
    if (!save.finish())
        return false;

    // Committed. What follows cannot undo the save: its errors are reported
    // and the save still counts as done.
    ErrTrap after;
    WorkBadge = badge;
    WorkBooking = booking;
    mDataChanged = true;
    const qint32 savedId = booking.BookingID;
    TrapStep(after, where, [&] {
        // A single entry turns into the stored booking, so a later save updates it; in multi-entry
        // mode the ID stays Null.
        if (!IsMultiEntry())
            mBookingID = vb::Value(savedId);
    });
    TrapStep(after, where, [&] {
        // Picks up the row as stored. If it cannot be read back, the copy from the write stays in
        // use.
        const BookingEntity reread = BookingEntityGet(connection, savedId, false);
        if (reread.Valid)
            WorkBooking = reread;
    });
    TrapStep(after, where, [&] {
        // Counts a use only when the booking got another badge: from 0 to 12 counts, saving again
        // with 12 does not. It has to run before LoadedBooking is overwritten below.
        if (WorkBooking.BadgeID != LoadedBooking.BadgeID)
            mdlGantroCommon::GantroBadgeIncrementUsage(connection, WorkBooking.BadgeID);
    });
    TrapStep(after, where, [&] { SnapshotStoreIfPending(mView, VisitorIDGet(), SnapshotPending); });
    // With the loaded copies brought level, the dialog no longer counts as changed. The saved
    // booking also becomes the source of defaults for the next new one.
    LoadedBooking = WorkBooking;
    LoadedBadge = WorkBadge;
    DefaultBooking = WorkBooking;
    return true;
}

void BookingAELogic::BookedDataClose(bool closeAfter, bool noPrompt)
{
    CloseMarkTake();
    // The entries must be in the working records before the call below, because BookedDataIsDirty
    // is evaluated as one of its arguments.
    BookedDataFromUI();
    DialogCloseRun(
        mView, closeAfter, BookedDataIsDirty(), noPrompt,
        [this] {
            // As the visit dialog: a data file whose server went away since
            // the dialog opened is opened again first; when that fails the
            // open's box has said why, and the entries stay in the dialog.
            if (!mdlGantroCommon::MainDBReady(mConnection))
                return false;
            // Reached only once the connection is ready, as the checks themselves read from the
            // database.
            return BookedDataValidate(mConnection);
        },
        [this] {
            const ado::BoundedStatements bound;
            return BookedDataSave(mConnection);
        },
        [this] { FormEntityLoad(); }, [this] { SaveFailedTell(); });
}

} // namespace GantroVisits
