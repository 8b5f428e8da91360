#include "GantroBC/mdlGantroBCScan.h"

#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DoEvents.h"
#include "platform/vb/Conversions.h"


namespace mdlGantroBCMain {

using namespace mdlGantroEntities;
using namespace mdlWyADOUtils;

namespace {

// "Error#" + number + ";" for each error trapped, in the order they happened.
void addTrapped(QString& error, const ErrTrap& trap)
{
    if (trap.failed())
        error += QStringLiteral("Error#%1;").arg(trap.error().number);
}

double dayOf(const vb::Value& v)
{
    return vb::DateValue(v).serial;
}

// Why a transaction of the scan stored nothing: the connection lost on the
// way (the server rolled it back), a commit whose answer was lost and whose
// outcome the server could not tell, or the data's own refusal.
QString notStored(ADOConnectionInfo& connection, WyADOCommitResult result, const QString& refused)
{
    if (result == WyADOCommitResult::Unknown)
        return QStringLiteral("No data connection;Not known whether stored;");
    return mdlGantroCommon::MainDBConnectionLost(connection) ? QStringLiteral("No data connection;") : refused;
}

const EntityNameLookUp<VisitEntity> kVisitNames[] = {{&VisitEntity::Company, CompanyREFGet},
                                                     {&VisitEntity::VisitSite, SiteREFGet},
                                                     {&VisitEntity::Host, HostREFGet},
                                                     {&VisitEntity::Function, FunctionREFGet}};

const EntityNameLookUp<BookingEntity> kBookingNames[] = {{&BookingEntity::Company, CompanyREFGet},
                                                         {&BookingEntity::BookedSite, SiteREFGet},
                                                         {&BookingEntity::Host, HostREFGet},
                                                         {&BookingEntity::Function, FunctionREFGet}};

// The record of the statement's row for the key (the empty record when there
// is none), its names looked up when asked for; after a failed step the
// empty record with Failed, the trapped error logged under `where` without a
// box. The scan must not take a read that failed for "none".
template <class Entity>
Entity readOrFailed(ADOConnectionInfo& connection, const QString& sql, qint32 key, Entity (*init)(),
                    Entity (*fromRS)(const RecordsetPtr&), bool withNames, EntityNameLookUps<Entity> names,
                    const QString& where)
{
    Entity record = init();
    ErrTrap trap;
    bool ok = EntityReadRow(connection, sql, {EntityKeyValue(vb::Value(key))}, trap,
                            [&](const RecordsetPtr& rs) { record = fromRS(rs); });
    if (ok && record.Valid && withNames)
        ok = EntityLookUpNames(connection, record, names, trap);
    if (!ok) {
        if (trap.failed())
            trap.report(where, vb::Value::missing(), vb::Value(false), true);
        record = init();
        record.Failed = true;
    }
    return record;
}

// The new visit's host, function, visit type and site.
void takeDetails(VisitEntity& visit, const BookingEntity& booking, const HistoricEntity* latest,
                 const BadgeEntity& badge)
{
    if (booking.Valid && booking.Loaded) {
        visit.Host = booking.Host;
        visit.Function = booking.Function;
        visit.VisitType = booking.VisitType;
        visit.VisitSite = booking.BookedSite;
    } else if (latest) {
        visit.Host = latest->Host;
        visit.Function = latest->Function;
        visit.VisitType = latest->VisitType;
        visit.VisitSite = latest->VisitSite;
    } else {
        if (GenericREFIsSet(badge.VisitType.ID))
            visit.VisitType = badge.VisitType;
        visit.VisitSite = badge.BadgeSite;
    }
}

} // namespace

QString BadgeScanLogInOut(ADOConnectionInfo& connection, const BadgeEntity& badge, QString& outcome)
{
    VisitEntity visit = VisitEntityInit();
    if (badge.Valid && badge.Loaded) {
        ErrTrap trap;
        const bool read = trap.step([&] {
            if (mdlGantroCommon::MainDBOpen(connection, false, vb::Value::missing(),
                                            mdlGantroCommon::OpenFailureReport::LogOnly))
                visit = VisitEntityGetByBadgeID(connection, badge.BadgeID, false);
        });
        if (!read) {
            visit = VisitEntityInit();
            visit.Failed = true;
        }
    }
    return BadgeScanLogInOut(connection, badge, visit, outcome);
}

QString BadgeScanLogInOut(ADOConnectionInfo& connection, const BadgeEntity& badge, const VisitEntity& visit,
                          QString& outcome)
{
    outcome.clear();
    QString error;
    const vb::Date now = ui::Now();
    const double today = vb::datePart(now).serial;

    {
        ErrTrap trap;
        bool open = false;
        trap.step([&] {
            open = mdlGantroCommon::MainDBOpen(connection, false, vb::Value::missing(),
                                               mdlGantroCommon::OpenFailureReport::LogOnly);
        });
        if (!open || trap.failed()) {
            addTrapped(error, trap);
            return error + QStringLiteral("No data connection;");
        }
    }
    if (!badge.Valid || !badge.Loaded)
        return error + QStringLiteral("Badge not found;");

    const AuditStamp stamp = mdlWyBaseRecords::AuditStampMake(vb::Value(now), vb::Value(QStringLiteral("Barcode")));
    BookoutInfo bookout;
    bookout.AdminBookOut = false;
    bookout.BookoutMode = BookoutModeScanned;

    if (visit.Failed) {
        // Not knowing whether the holder is in must not sign them in a second time.
        return error + QStringLiteral("Failed to read visit;");
    }
    if (visit.Valid && visit.Loaded) {
        ErrTrap trap;
        HistoricEntity historic = HistoricEntityInit();
        historic.Failed = true;
        WyADOCommitResult stored = WyADOCommitResult::NotCommitted;
        trap.step([&] { historic = VisitEntityBookout(connection, visit, badge, bookout, stamp, &stored); });
        addTrapped(error, trap);
        // A commit whose answer was lost has been looked up: the answer is
        // what happened to the data.
        if (!historic.Valid || historic.Failed)
            error += notStored(connection, stored, QStringLiteral("Failed to bookout visit;"));
        else
            outcome = QStringLiteral("Logged OUT");
        return error;
    }

    // Sign-in.
    {
        ErrTrap trap;
        bool expired = true;
        trap.step([&] {
            expired = badge.IsExpired || (!badge.ExpiresAt.isNull() && today > dayOf(badge.ExpiresAt));
        });
        if (expired || trap.failed()) {
            addTrapped(error, trap);
            return error + QStringLiteral("Expired;");
        }
        bool early = true;
        trap.step([&] { early = today < vb::datePart(badge.ValidFrom).serial; });
        if (early || trap.failed()) {
            addTrapped(error, trap);
            return error + QStringLiteral("Not yet valid;");
        }
    }

    ErrTrap trap;
    BookingEntity booking = BookingEntityInit();
    booking.Failed = true;
    trap.step([&] { booking = BookingEntityGetByBadge(connection, badge.BadgeID, false); });
    if (booking.Failed || trap.failed()) {
        // Signed in without it, the booking would stay for a desk to turn
        // into a second visit.
        addTrapped(error, trap);
        return error + QStringLiteral("Failed to read booking;");
    }
    const bool fromBooking = booking.Valid && booking.Loaded;
    HistoricEntity last = HistoricEntityInit();
    if (!fromBooking)
        trap.step([&] { last = HistoricEntityGetLatestByBadge(connection, badge.BadgeID); });
    const HistoricEntity* latest = (last.Valid && last.Loaded) ? &last : nullptr;

    VisitEntity fresh = VisitEntityInit();
    fresh.Valid = true;
    fresh.BadgeID = badge.BadgeID;
    fresh.Created = stamp;
    fresh.DateIn = vb::Value(vb::datePart(now));
    trap.step([&] { fresh.TimeIn = vb::Value(vb::TimeValue(vb::Value(now))); });
    takeDetails(fresh, booking, latest, badge);
    // The alert and logout times the visit check would give the new visit,
    // written with it: no second write of the row after the commit.
    bool timed = false;
    {
        ErrTrap times;
        times.step([&] { timed = mdlGantroCommon::GantroVisitLogoutTimesForNew(connection, fresh, badge.EmployeeID); });
    }

    // The visit, the use count and the booking's removal stand or fall
    // together: a half-done sign-in would leave the holder in without the
    // booking gone, or the booking kept for a second visit. Whole: the first
    // failure ends it.
    WyADOTransaction transaction(connection, true);
    const bool begun = transaction.begun();
    VisitEntity created = VisitEntityInit();
    created.Failed = true;
    bool ok = begun;
    // The holder's row, then the badge row, as every writer of a visit and
    // its badge takes them. A desk or another station may have signed the
    // holder in on another badge since the checks: asked again under the lock.
    const qint32 holder = mdlWyBaseNumberUtils::NumToLong(badge.Visitor.ID);
    if (ok)
        ok = trap.step([&] { VisitorEntityLockRow(connection, holder); });
    if (ok && holder > 0) {
        const VisitEntity other = VisitEntityGetOtherOpenByVisitor(connection, holder, 0);
        ok = !other.Failed && other.VisitID <= 0;
    }
    if (ok)
        ok = trap.step([&] { BadgeEntityLockRow(connection, badge.BadgeID); });
    if (ok) {
        ok = trap.step([&] { created = VisitEntityCreateForBadge(connection, fresh, badge); }) && created.Valid
            && !created.Failed;
    }
    if (ok) {
        bool counted = false;
        ok = trap.step([&] { counted = mdlGantroCommon::GantroBadgeIncrementUsage(connection, created.BadgeID); })
            && counted;
    }
    if (ok && fromBooking) {
        // A booking already gone was turned into a visit at another desk.
        bool deleted = false;
        ok = trap.step([&] {
            deleted = BookingEntityDelete(connection, booking.BookingID) && connection.RecordsAffected >= 1;
        }) && deleted;
    }
    // A commit whose answer was lost is looked up before the scan is
    // answered: ACK when it was stored after all.
    if (ok)
        transaction.commit();
    const WyADOCommitResult stored = transaction.result();
    transaction.rollback(); // unless committed
    addTrapped(error, trap);
    // A connection lost in the middle took the whole transaction with it:
    // nothing was written, and the next scan opens the data file again.
    if (stored != WyADOCommitResult::Committed)
        return error + notStored(connection, stored, QStringLiteral("Failed to create visit;"));

    outcome = QStringLiteral("Logged IN");
    if (fromBooking)
        outcome += QStringLiteral(" from a BOOKING");

    // Times that could not be computed before are left to the check; a
    // failure here leaves them to the main program's next refresh.
    if (!timed) {
        ErrTrap after;
        after.step([&] {
            mdlGantroCommon::GantroVisitLogoutsCheck(connection, created.VisitID, mdlGantroCommon::LogoutScopeVisit,
                                                     false);
        });
    }
    return error;
}

VisitEntity VisitEntityGetByBadgeID(ADOConnectionInfo& connection, qint32 badgeId, bool withNames)
{
    // One read of the open visit itself: between a read of its number and a
    // read of its row another desk may book it out, and a row gone then is
    // neither a failed read nor "no open visit".
    QString sql = EntityGetSQL(QStringLiteral("VisitID, BadgeID, VisitorID, VisitorName, VehicleReg, DateIn, TimeIn")
                                   + QStringLiteral(", HostID, FuncID, VTID, VTIndicator, VTName, CompanyID, VisitSiteID")
                                   + QStringLiteral(", AlertAt, LogoutAt"),
                               QStringLiteral("vwVisitsEntity"), EntityKeyTerm(QStringLiteral("BadgeID")));
    sql.chop(1); // the first open visit when there are several
    sql += CRLF() + QStringLiteral("ORDER BY VisitID;");
    return readOrFailed(connection, sql, badgeId, VisitEntityInit, VisitEntityFromRS, withNames,
                        EntityNameLookUps<VisitEntity>(kVisitNames), QStringLiteral("VisitEntityGetByBadgeID"));
}

HistoricEntity HistoricEntityGetLatestByBadge(ADOConnectionInfo& connection, qint32 badgeId)
{
    return HistoricEntityGetLatest(connection, badgeId, false);
}

BookingEntity BookingEntityGetByBadge(ADOConnectionInfo& connection, qint32 badgeId, bool withNames)
{
    const QString sql = EntityGetSQL(
        QStringLiteral("BookingID, BadgeID, VisitorID, VisitorName, BookedDate, BookedTime, HostID, FuncID")
            + QStringLiteral(", VTID, VTIndicator, VTName, CompanyID, BookedSiteID"),
        QStringLiteral("vwBookingsEntity"), EntityKeyTerm(QStringLiteral("BadgeID")));
    return readOrFailed(connection, sql, badgeId, BookingEntityInit, BookingEntityFromRS, withNames,
                        EntityNameLookUps<BookingEntity>(kBookingNames), QStringLiteral("BookingEntityGetByBadge"));
}

BadgeEntity BadgeEntityGetOrFailed(ADOConnectionInfo& connection, qint32 badgeId)
{
    const QString sql = EntityGetSQL(
        QStringLiteral("BadgeID, VisitorID, VisitorName, EmployeeID, CompanyID, VTID, VTIndicator, VTName")
            + QStringLiteral(", BadgePrinted, ValidFrom, IsExpired, ExpiresAt, ToBeExpired, UsageCount, Messages")
            + QStringLiteral(", BadgeSiteID, AlertOnOverStay"),
        QStringLiteral("vwBadgeEntity"), EntityKeyTerm(QStringLiteral("BadgeID")));
    return readOrFailed(connection, sql, badgeId, BadgeEntityInit, BadgeEntityFromRS, false,
                        EntityNameLookUps<BadgeEntity>{}, QStringLiteral("BadgeEntityGet"));
}

bool WyADOEngineIdle(ADOConnectionInfo&)
{
    try {
        ui::DoEvents();
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace mdlGantroBCMain
