#include "entities/VisitEntity.h"

#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <optional>

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;

namespace {

// The visit's procedures hand every trapped error to the error reporter
// under their own name: a log line (as the program's log setting says) and
// no box, since the data layer has already shown the provider's error.
class SilentReporter {
public:
    SilentReporter(ErrTrap& trap, const QString& location) : trap_(trap), location_(location) {}
    ~SilentReporter() { flush(); }
    // Reports the error trapped since the last flush, if any.
    void flush()
    {
        if (trap_.errorCount() > reported_) {
            trap_.report(location_, vb::Value::missing(), vb::Value::missing(), true);
            reported_ = trap_.errorCount();
        }
    }

private:
    ErrTrap& trap_;
    QString location_;
    int reported_ = 0;
};

// The four references whose names the view does not carry, in their order.
const EntityNameLookUp<VisitEntity> kNames[] = {{&VisitEntity::Company, CompanyREFGet},
                                                {&VisitEntity::VisitSite, SiteREFGet},
                                                {&VisitEntity::Host, HostREFGet},
                                                {&VisitEntity::Function, FunctionREFGet}};

QString visitGetSQL(const QString& keyTerm)
{
    return EntityGetSQL(QStringLiteral("VisitID, BadgeID, VisitorID, VisitorName, VehicleReg, DateIn, TimeIn, HostID, FuncID")
                            + QStringLiteral(", VTID, VTIndicator, VTName, CompanyID, VisitSiteID")
                            + QStringLiteral(", AlertAt, LogoutAt"),
                        QStringLiteral("vwVisitsEntity"), keyTerm);
}

// The checks that Create and Set share, in their order: a record read from
// the database, with a badge, a site and the moment of arrival.
bool visitComplete(const VisitEntity& v)
{
    return v.Valid && GenericREFIsSet(vb::Value(v.BadgeID)) && GenericREFIsSet(v.VisitSite.ID) && !v.DateIn.isAbsent()
        && !v.TimeIn.isAbsent();
}

void writeVisitColumns(EntityRowWriter& w, const VisitEntity& v, bool creating)
{
    const vb::Value site(mdlWyBaseNumberUtils::NumToLong(v.VisitSite.ID));
    const vb::Value vehicle = mdlWyBaseStringUtils::VarBlankToNull(v.VehicleReg);
    if (creating)
        w.set(QStringLiteral("BadgeID"), vb::Value(v.BadgeID));
    w.set(QStringLiteral("DateIn"), v.DateIn)
        .set(QStringLiteral("TimeIn"), v.TimeIn)
        .set(QStringLiteral("AlertAt"), v.AlertAt)
        .set(QStringLiteral("LogoutAt"), v.LogoutAt);
    if (!creating)
        w.setRef(QStringLiteral("BadgeID"), vb::Value(v.BadgeID));
    w.set(QStringLiteral("VisitSiteID"), site)
        .setRef(QStringLiteral("HostID"), v.Host.ID)
        .setRef(QStringLiteral("FuncID"), v.Function.ID)
        .set(QStringLiteral("VehicleReg"), vehicle);
}

// Whether the badge's end of validity has come: its ExpiresAt is a date at
// or before now. A badge without one never expires by date.
bool expiryHasCome(const BadgeEntity& badge)
{
    if (!vb::IsDate(badge.ExpiresAt))
        return false;
    return ui::Now().serial >= vb::CDate(badge.ExpiresAt).serial;
}

} // namespace

VisitEntity VisitEntityInit()
{
    return VisitEntity{};
}

VisitEntity VisitEntityFromRS(const RecordsetPtr& recordset)
{
    VisitEntity v = VisitEntityInit();
    if (!WyADORecordsetIsOpen(recordset, false))
        return v;
    v.Valid = true;
    v.Loaded = true;
    EntityRowReader r(recordset);
    v.VisitID = r.key(QStringLiteral("VisitID"));
    v.BadgeID = r.key(QStringLiteral("BadgeID"));
    v.Visitor = r.ref(QStringLiteral("VisitorID"), QStringLiteral("VisitorName"));
    v.Company = r.ref(QStringLiteral("CompanyID"));
    v.VehicleReg = r.value(QStringLiteral("VehicleReg"));
    v.DateIn = r.value(QStringLiteral("DateIn"));
    v.TimeIn = r.value(QStringLiteral("TimeIn"));
    v.AlertAt = r.value(QStringLiteral("AlertAt"));
    v.LogoutAt = r.value(QStringLiteral("LogoutAt"));
    v.Host = r.ref(QStringLiteral("HostID"));
    v.Function = r.ref(QStringLiteral("FuncID"));
    v.VisitType = r.ref(QStringLiteral("VTID"), QStringLiteral("VTIndicator"), QStringLiteral("VTName"));
    v.VisitSite = r.ref(QStringLiteral("VisitSiteID"));
    v.Created = r.stamp(QStringLiteral("Created"));
    v.Updated = r.stamp(QStringLiteral("Updated"));
    return v;
}

VisitEntity VisitEntityGet(ADOConnectionInfo& connection, qint32 visitId, bool withNames)
{
    VisitEntity v = VisitEntityInit();
    ErrTrap trap;
    SilentReporter reporter(trap, QStringLiteral("VisitEntityGet"));
    bool ok = EntityReadRow(connection, visitGetSQL(EntityKeyTerm(QStringLiteral("VisitID"))),
                            {EntityKeyValue(vb::Value(visitId))}, trap,
                            [&](const RecordsetPtr& rs) { v = VisitEntityFromRS(rs); });
    reporter.flush();
    if (v.Valid && withNames)
        ok = EntityLookUpNames(connection, v, kNames, trap) && ok;
    if (!ok) {
        v.Valid = false;
        v.Failed = true;
    }
    return v;
}

VisitEntity VisitEntityGetByVisitorID(ADOConnectionInfo& connection, qint32 visitorId, bool withNames)
{
    VisitEntity v = VisitEntityInit();
    ErrTrap trap;
    SilentReporter reporter(trap, QStringLiteral("VisitEntityGetByVisitorID"));
    // VisitorID is the badge's: a visit belongs to the visitor of its badge.
    const QString sql = QStringLiteral("SELECT VisitID, VisitorID") + CRLF()
        + QStringLiteral("FROM Visits AS V LEFT JOIN Badges AS B ON V.BadgeID = B.BadgeID") + CRLF()
        + QStringLiteral("WHERE (") + GenericREFWhereTerm(vb::Value(visitorId), QStringLiteral("VisitorID"))
        + QStringLiteral(");");
    qint32 visitId = 0;
    const bool ok = EntityReadRow(connection, sql, trap,
                                  [&](const RecordsetPtr& rs) { visitId = GenericREFSetFromRS(rs, QStringLiteral("VisitID")); });
    reporter.flush();
    if (GenericREFIsSet(vb::Value(visitId)))
        v = VisitEntityGet(connection, visitId, withNames);
    if (!ok) {
        v.Valid = false;
        v.Failed = true;
    }
    return v;
}

VisitEntity VisitEntityGetOtherOpenByVisitor(ADOConnectionInfo& connection, qint32 visitorId, qint32 exceptVisitId)
{
    VisitEntity v = VisitEntityInit();
    ErrTrap trap;
    SilentReporter reporter(trap, QStringLiteral("VisitEntityGetOtherOpenByVisitor"));
    const QString sql = QStringLiteral("SELECT V.VisitID") + CRLF()
        + QStringLiteral("FROM Visits AS V INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID") + CRLF()
        + QStringLiteral("WHERE (B.VisitorID = ? AND V.VisitID <> ?)") + CRLF() + QStringLiteral("ORDER BY V.VisitID;");
    qint32 visitId = 0;
    bool read = false;
    trap.step([&] {
        if (connection.Connection)
            connection.Connection->clearErrors();
        RecordsetPtr rs = WyADORecordsetGetReadOnly(connection, sql, {vb::Value(visitorId), vb::Value(exceptVisitId)},
                                                    WyADOCursorServerForwardOnly, false);
        read = WyADORecordsetIsOpen(rs, false);
        if (!read && connection.Connection && !connection.Connection->errors().isEmpty()) {
            const ado::ProviderError e = connection.Connection->errors().first();
            WyADOObjectClose(rs);
            throw vb::RuntimeError(e.number, e.description, e.source);
        }
        if (WyADORecordsetIsOpen(rs, true))
            visitId = GenericREFSetFromRS(rs, QStringLiteral("VisitID"));
        WyADOObjectClose(rs);
    });
    if (read && !trap.failed() && visitId > 0)
        trap.step([&] { v = VisitEntityGet(connection, visitId, false); });
    reporter.flush();
    if (!read || trap.failed() || (visitId > 0 && !v.Valid)) {
        v.Valid = false;
        v.Failed = true;
    }
    return v;
}

namespace {

// The insert of a new visit; stored (when given) receives the row as the
// insert returned it. The new key, or 0.
qint32 createVisitRow(ADOConnectionInfo& connection, VisitEntity& visit, VisitEntity* stored)
{
    if (!visitComplete(visit))
        return 0;
    ErrTrap trap;
    SilentReporter reporter(trap, QStringLiteral("VisitEntityCreate"));
    if (!trap.step([&] { visit.Created = EntityStampOrNow(visit.Created); }))
        return 0;
    visit.Updated = visit.Created;
    std::function<void(const RecordsetPtr&)> read;
    if (stored)
        read = [&](const RecordsetPtr& rs) { *stored = VisitEntityFromRS(rs); };
    const qint32 newKey =
        EntityCreateRow(connection, QStringLiteral("Visits"), QStringLiteral("VisitID"), visit.Created, visit.Updated,
                        trap, [&](EntityRowWriter& w) { writeVisitColumns(w, visit, true); }, read);
    reporter.flush();
    return newKey > 0 && !trap.failed() ? newKey : 0;
}

} // namespace

VisitEntity VisitEntityCreate(ADOConnectionInfo& connection, VisitEntity& visit)
{
    VisitEntity result = VisitEntityInit();
    result.Failed = true;
    const qint32 newKey = createVisitRow(connection, visit, nullptr);
    if (newKey <= 0)
        return result;
    result = VisitEntityGet(connection, newKey, false);
    result.Failed = !result.Valid;
    return result;
}

VisitEntity VisitEntityCreateForBadge(ADOConnectionInfo& connection, VisitEntity& visit, const BadgeEntity& badge)
{
    VisitEntity result = VisitEntityInit();
    result.Failed = true;
    if (!badge.Valid || badge.BadgeID != visit.BadgeID)
        return result;
    VisitEntity stored = VisitEntityInit();
    if (createVisitRow(connection, visit, &stored) <= 0 || !stored.Valid)
        return result;
    // What the view joins in from the badge and its visitor.
    stored.Visitor = badge.Visitor;
    stored.Company = badge.Company;
    stored.VisitType = badge.VisitType;
    return stored;
}

long VisitEntitySetTimes(ADOConnectionInfo& connection, qint32 visitId, const vb::Value* alertAt,
                         const vb::Value* logoutAt)
{
    QStringList sets;
    std::vector<vb::Value> values;
    if (alertAt) {
        sets << QStringLiteral("AlertAt = ?");
        values.push_back(*alertAt);
    }
    if (logoutAt) {
        sets << QStringLiteral("LogoutAt = ?");
        values.push_back(*logoutAt);
    }
    if (sets.isEmpty() || visitId <= 0)
        return 0;
    values.push_back(vb::Value(visitId));
    ErrTrap trap;
    long changed = -1;
    trap.step([&] {
        if (!WyADOConnectionIsOpen(connection))
            throw vb::RuntimeError(ado::adErrObjectClosed,
                                   QStringLiteral("Operation is not allowed when the object is closed."),
                                   QStringLiteral("ADODB.Connection"));
        changed = connection.Connection->execute(QStringLiteral("UPDATE Visits SET ") + sets.join(QStringLiteral(", "))
                                                     + QStringLiteral(" WHERE VisitID = ?"),
                                                 values);
        connection.RecordsAffected = qint32(changed);
        connection.LastUsed = ui::Now();
    });
    if (trap.failed()) {
        trap.report(QStringLiteral("VisitEntitySetTimes"), vb::Value::missing(), vb::Value::missing(), true);
        return -1;
    }
    return changed;
}

VisitEntity VisitEntitySet(ADOConnectionInfo& connection, VisitEntity& visit, const AuditStamp& stamp)
{
    VisitEntity result = VisitEntityInit();
    result.Failed = true;
    if (!visitComplete(visit) || !GenericREFIsSet(vb::Value(visit.VisitID)))
        return result;
    ErrTrap trap;
    SilentReporter reporter(trap, QStringLiteral("VisitEntitySet"));
    if (!trap.step([&] { visit.Updated = EntityStampOrNow(stamp); }))
        return result;
    const bool written = EntitySetRow(connection, QStringLiteral("Visits"), QStringLiteral("VisitID"),
                                      vb::Value(visit.VisitID), visit.Updated, trap,
                                      [&](EntityRowWriter& w) { writeVisitColumns(w, visit, false); });
    reporter.flush();
    if (!written || trap.failed())
        return result;
    // A row gone meanwhile (booked out at another desk) was not written: the
    // re-read then finds nothing and the result fails.
    result = VisitEntityGet(connection, visit.VisitID, false);
    result.Failed = !result.Valid;
    return result;
}

bool VisitEntityDelete(ADOConnectionInfo& connection, qint32 visitId)
{
    return EntityDeleteRow(connection, QStringLiteral("Visits"), QStringLiteral("VisitID"), vb::Value(visitId));
}

HistoricEntity VisitEntityBookout(ADOConnectionInfo& connection, const VisitEntity& visit, const BadgeEntity& badge,
                                  const BookoutInfo& bookout, const AuditStamp& stamp, WyADOCommitResult* commitResult)
{
    if (commitResult)
        *commitResult = WyADOCommitResult::NotCommitted;
    // Every statement has the bound of its writes, the expiry check after
    // the commit included.
    const ado::BoundedStatements bound;
    HistoricEntity result = HistoricEntityInit();
    ErrTrap trap;
    SilentReporter reporter(trap, QStringLiteral("VisitEntityBookout"));
    bool committed = false;

    bool ok = visit.Valid && GenericREFIsSet(vb::Value(visit.VisitID)) && badge.Valid
        && GenericREFIsSet(vb::Value(badge.BadgeID)) && visit.BadgeID == badge.BadgeID
        && bookout.BookoutMode != BookoutModeNone;

    // One stamp for the history row and the badge's expiry, so both carry
    // the same operator and moment.
    AuditStamp used = stamp;
    if (ok)
        ok = trap.step([&] { used = EntityStampOrNow(stamp); });

    // Whole: any failure below rolls all of it back.
    std::optional<WyADOTransaction> transaction;
    if (ok) {
        transaction.emplace(connection, true);
        ok = transaction->begun();
    }
    // The badge row first, as every writer of a visit and its badge takes it.
    if (ok)
        ok = trap.step([&] { BadgeEntityLockRow(connection, badge.BadgeID); });
    if (ok) {
        ok = trap.step([&] { result = HistoricEntityCreate(connection, visit, bookout, used); });
        ok = ok && result.Valid && !result.Failed;
    }
    if (ok) {
        // Two desks booking out the same visit: the second finds the row
        // already deleted. Its history row would list the visit a second
        // time, so that booking-out is undone.
        bool deleted = false;
        trap.step([&] { deleted = VisitEntityDelete(connection, visit.VisitID) && connection.RecordsAffected >= 1; });
        ok = deleted;
    }
    if (ok) {
        bool due = badge.ToBeExpired;
        ok = trap.step([&] { due = due || expiryHasCome(badge); });
        if (ok && due)
            ok = BadgeEntitySetExpired(connection, badge.BadgeID, used);
    }
    reporter.flush();
    if (transaction) {
        if (ok)
            committed = transaction->commit();
        if (commitResult)
            *commitResult = transaction->result();
        transaction.reset(); // rolled back unless committed
    }

    // Whatever happened above, the visitor's badges that are out of date or
    // marked to be expired are expired now, outside the transaction. A
    // connection lost on the way (a commit found stored after its answer was
    // lost) leaves them to the next booking-out or list refresh.
    if (GenericREFIsSet(visit.Visitor.ID) && WyADOConnectionIsOpen(connection))
        trap.step([&] { mdlGantroCommon::GantroBadgesExpiredCheck(connection, visit.Visitor.ID); });
    reporter.flush();

    result.Failed = !ok || !committed || trap.failed();
    return result;
}

QString BookoutModeText(qint32 mode, bool asCode)
{
    switch (mode) {
    case BookoutModeNormal:
        return asCode ? QStringLiteral("N") : QStringLiteral("Normal");
    case BookoutModeAdmin:
        return asCode ? QStringLiteral("A") : QStringLiteral("Admin");
    case BookoutModeScanned:
        return asCode ? QStringLiteral("S") : QStringLiteral("Scanned");
    case BookoutModeAutoLogout:
        return asCode ? QStringLiteral("L") : QStringLiteral("Auto-Logout");
    default:
        return asCode ? QString() : QStringLiteral("Unknown");
    }
}

qint32 BookoutModeFromCode(const vb::Value& code)
{
    QString text;
    try {
        text = mdlWyBaseStringUtils::StrFromVar(code).trimmed();
    } catch (...) {
        return BookoutModeNone;
    }
    for (qint32 mode = BookoutModeNormal; mode <= BookoutModeAutoLogout; ++mode)
        if (text.compare(BookoutModeText(mode, true), Qt::CaseInsensitive) == 0)
            return mode;
    return BookoutModeNone;
}

} // namespace mdlGantroEntities
