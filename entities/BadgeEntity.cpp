#include "entities/BadgeEntity.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "base/ErrTrap.h"
#include "platform/ui/Clock.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;

namespace {

const vb::Date kNotSet{36526.0}; // 2000-01-01

const EntityKind<BadgeEntity> kBadge{QStringLiteral("Badges"), QStringLiteral("BadgeID"), BadgeEntityInit,
                                     BadgeEntityGet};

// The names a Get fills when asked, in this order.
const EntityNameLookUp<BadgeEntity> kNames[] = {{&BadgeEntity::Company, CompanyREFGet},
                                                {&BadgeEntity::BadgeSite, SiteREFGet}};

void writeColumns(EntityRowWriter& w, const BadgeEntity& b, bool creating)
{
    w.setRef(QStringLiteral("VisitorID"), b.Visitor.ID)
        .setRef(QStringLiteral("VTID"), b.VisitType.ID)
        .set(QStringLiteral("ValidFrom"), vb::Value(b.ValidFrom))
        .setFlag(QStringLiteral("IsExpired"), b.IsExpired)
        .set(QStringLiteral("ExpiresAt"), b.ExpiresAt)
        .setFlag(QStringLiteral("ToBeExpired"), b.ToBeExpired);
    // A new badge is never printed yet, whatever the record says. A Set
    // leaves the printed mark to its own statement (markPrinted): written
    // back from a record read before another desk printed the badge, it
    // would mark that badge unprinted again.
    if (creating)
        w.setFlag(QStringLiteral("BadgePrinted"), false);
    // The use count belongs to the counting statement (one UPDATE that adds
    // one): a Set writes back a record read some time before, and would undo
    // every use another desk or the station counted in the meantime. A new
    // badge starts at 0.
    if (creating)
        w.set(QStringLiteral("UsageCount"), vb::Value(0));
    w.setText(QStringLiteral("Messages"), b.Messages)
        .setRef(QStringLiteral("BadgeSiteID"), b.BadgeSite.ID)
        .setFlag(QStringLiteral("AlertOnOverStay"), b.AlertOnOverStay);
}

// The expiry setters report each trapped error with a box and a log line
// under their own name and then end: a half-done change is not saved.
class ReportingSteps {
public:
    explicit ReportingSteps(const QString& location) : location_(location) {}
    template <class F>
    bool step(F&& f)
    {
        if (trap_.failed())
            return false;
        if (trap_.step(std::forward<F>(f)))
            return true;
        trap_.report(location_);
        return false;
    }
    bool failed() const { return trap_.failed(); }

private:
    QString location_;
    ErrTrap trap_{ErrTrap::StopAtFirst};
};

bool setFlagOnce(ADOConnectionInfo& connection, qint32 badgeId, const AuditStamp& given, const QString& column,
                 const QString& location)
{
    if (!GenericREFIsSet(vb::Value(badgeId)))
        return false;
    ReportingSteps s(location);
    bool result = false;
    AuditStamp stamp;
    s.step([&] { stamp = EntityStampOrNow(given); });
    const QString sql = QStringLiteral("SELECT BadgeID, ") + column + CRLF() + QStringLiteral("FROM Badges") + CRLF()
        + QStringLiteral("WHERE (") + GenericREFWhereTerm(vb::Value(badgeId), QStringLiteral("BadgeID")) + QStringLiteral(")");
    RecordsetPtr rs;
    s.step([&] { rs = WyADORecordsetGetReadOnly(connection, sql, WyADOCursorClientStatic, true); });
    if (!s.failed() && WyADORecordsetIsOpen(rs, true)) {
        result = true;
        bool already = false;
        s.step([&] { already = mdlWyBaseNumberUtils::NumToBool(rs->value(column)); });
        // A badge already marked keeps its Updated stamp: nothing is written.
        // One marked by another desk since the read is the same: the update
        // matches no row, and that is not an error.
        if (!already)
            s.step([&] { BadgeEntityMarkIfClear(connection, badgeId, column, stamp); });
    }
    WyADOObjectClose(rs);
    return result && !s.failed();
}

// Marks a badge printed unless it already is. Throws on a failure.
void markPrinted(ADOConnectionInfo& connection, qint32 badgeId)
{
    if (!WyADOConnectionIsOpen(connection))
        throw vb::RuntimeError(ado::adErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                               QStringLiteral("ADODB.Connection"));
    const QString sql = QStringLiteral("UPDATE Badges SET BadgePrinted = ?") + CRLF()
        + QStringLiteral("WHERE (BadgeID = ? AND ") + mdlWyBaseSQLUtils::SQLBool(vb::Value(false), vb::Value(QStringLiteral("BadgePrinted")))
        + QStringLiteral(")");
    connection.Connection->execute(sql, {vb::Value(qint32(mdlWyBaseSQLUtils::SQLBoolValue(vb::Value(true)))), vb::Value(badgeId)});
    connection.LastUsed = ui::Now();
}

} // namespace

BadgeEntity BadgeEntityInit()
{
    return BadgeEntity{};
}

BadgeEntity BadgeEntityFromRS(const RecordsetPtr& recordset)
{
    BadgeEntity b = BadgeEntityInit();
    if (!WyADORecordsetIsOpen(recordset, false))
        return b;
    b.Valid = true;
    b.Loaded = true;
    EntityRowReader r(recordset);
    b.BadgeID = r.key(QStringLiteral("BadgeID"));
    b.EmployeeID = r.key(QStringLiteral("EmployeeID"));
    b.IsEmployee = GenericREFIsSet(vb::Value(b.EmployeeID));
    b.Visitor = r.ref(QStringLiteral("VisitorID"), QStringLiteral("VisitorName"));
    b.VisitType = r.ref(QStringLiteral("VTID"), QStringLiteral("VTIndicator"), QStringLiteral("VTName"));
    b.Company = r.ref(QStringLiteral("CompanyID"));
    b.BadgeSite = r.ref(QStringLiteral("BadgeSiteID"));
    b.BadgePrinted = r.flag(QStringLiteral("BadgePrinted"));
    b.IsExpired = r.flag(QStringLiteral("IsExpired"));
    b.ToBeExpired = r.flag(QStringLiteral("ToBeExpired"));
    b.AlertOnOverStay = r.flag(QStringLiteral("AlertOnOverStay"));
    b.ValidFrom = r.date(QStringLiteral("ValidFrom"), kNotSet);
    b.ExpiresAt = r.value(QStringLiteral("ExpiresAt"));
    b.UsageCount = r.count(QStringLiteral("UsageCount"));
    b.Messages = r.text(QStringLiteral("Messages"));
    b.Created = r.stamp(QStringLiteral("Created"));
    b.Updated = r.stamp(QStringLiteral("Updated"));
    return b;
}

BadgeEntity BadgeEntityGet(ADOConnectionInfo& connection, qint32 badgeId, bool withNames)
{
    const QString sql = QStringLiteral("SELECT BadgeID, VisitorID, VisitorName, EmployeeID, CompanyID")
        + QStringLiteral(", VTID, VTIndicator, VTName, BadgePrinted, ValidFrom, IsExpired, ExpiresAt, ToBeExpired")
        + QStringLiteral(", UsageCount, Messages, BadgeSiteID, AlertOnOverStay")
        + QStringLiteral(", CreatedAt, CreatedBy, UpdatedAt, UpdatedBy") + CRLF() + QStringLiteral("FROM vwBadgeEntity")
        + CRLF() + QStringLiteral("WHERE (") + EntityKeyTerm(QStringLiteral("BadgeID"))
        + QStringLiteral(");");
    return EntityGetRecord(connection, sql, {EntityKeyValue(vb::Value(badgeId))}, BadgeEntityInit, BadgeEntityFromRS, withNames, kNames);
}

BadgeEntity BadgeEntitySet(ADOConnectionInfo& connection, BadgeEntity& badge, const AuditStamp& stamp)
{
    const bool ok = badge.Valid && GenericREFIsSet(vb::Value(badge.BadgeID)) && GenericREFIsSet(badge.Visitor.ID)
        && GenericREFIsSet(badge.VisitType.ID) && GenericREFIsSet(badge.BadgeSite.ID);
    // The printed mark is only ever set (nothing in the system clears it):
    // one keyed statement that changes a badge not yet marked, so a record
    // read before the badge was printed elsewhere does not undo the print.
    if (ok && badge.BadgePrinted) {
        ErrTrap trap;
        if (!trap.step([&] { markPrinted(connection, badge.BadgeID); })) {
            BadgeEntity failed = BadgeEntityInit();
            failed.Failed = true;
            return failed;
        }
    }
    return EntitySetFrame(kBadge, connection, badge, badge.BadgeID, ok, stamp,
                          [&](EntityRowWriter& w) { writeColumns(w, badge, false); });
}

BadgeEntity BadgeEntityCreate(ADOConnectionInfo& connection, BadgeEntity& badge)
{
    const bool ok = GenericREFIsSet(badge.Visitor.ID) && GenericREFIsSet(badge.VisitType.ID)
        && GenericREFIsSet(badge.BadgeSite.ID);
    return EntityCreateFrame(kBadge, connection, badge, ok, [&](EntityRowWriter& w) { writeColumns(w, badge, true); });
}

bool BadgeEntitySetExpired(ADOConnectionInfo& connection, qint32 badgeId, const AuditStamp& stamp)
{
    return setFlagOnce(connection, badgeId, stamp, QStringLiteral("IsExpired"), QStringLiteral("BadgeEntitySetExpired"));
}

bool BadgeEntitySetToBeExpired(ADOConnectionInfo& connection, qint32 badgeId, const AuditStamp& stamp)
{
    return setFlagOnce(connection, badgeId, stamp, QStringLiteral("ToBeExpired"),
                       QStringLiteral("BadgeEntitySetToBeExpired"));
}

long BadgeEntityMarkIfClear(ADOConnectionInfo& connection, qint32 badgeId, const QString& column,
                            const AuditStamp& stamp)
{
    // The column is one of the two flags, never text from outside.
    if (column.compare(QLatin1String("IsExpired"), Qt::CaseInsensitive) != 0
        && column.compare(QLatin1String("ToBeExpired"), Qt::CaseInsensitive) != 0)
        throw vb::RuntimeError(vb::errInvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"),
                               QStringLiteral("BadgeEntityMarkIfClear"));
    if (!WyADOConnectionIsOpen(connection))
        throw vb::RuntimeError(ado::adErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                               QStringLiteral("ADODB.Connection"));
    const vb::Value at = stamp.At.type() == vb::VarType::Date ? stamp.At : vb::Value(ui::Today());
    const QString sql = QStringLiteral("UPDATE Badges SET ") + column + QStringLiteral(" = ?, UpdatedAt = ?, UpdatedBy = ?")
        + CRLF() + QStringLiteral("WHERE (BadgeID = ? AND ")
        + mdlWyBaseSQLUtils::SQLBool(vb::Value(false), vb::Value(column)) + QStringLiteral(")");
    const long changed = connection.Connection->execute(
        sql, {vb::Value(qint32(mdlWyBaseSQLUtils::SQLBoolValue(vb::Value(true)))), at,
              mdlWyBaseStringUtils::VarBlankToNull(stamp.By), vb::Value(badgeId)});
    connection.RecordsAffected = qint32(changed);
    connection.LastUsed = ui::Now();
    return changed;
}

void BadgeEntityLockRow(ADOConnectionInfo& connection, qint32 badgeId)
{
    EntityRowLock(connection, QStringLiteral("Badges"), QStringLiteral("BadgeID"), badgeId);
}

bool BadgeEntitySetExpiredByVisitor(ADOConnectionInfo& connection, const vb::Value& visitorId, const AuditStamp& given)
{
    if (!GenericREFIsSet(visitorId))
        return false;
    const QString location = QStringLiteral("BadgeEntitySetExpiredByVisitor");
    ReportingSteps s(location);
    bool result = false;
    AuditStamp stamp;
    s.step([&] { stamp = EntityStampOrNow(given); });
    const QString sql = QStringLiteral("SELECT BadgeID") + CRLF() + QStringLiteral("FROM Badges") + CRLF()
        + QStringLiteral("WHERE (") + GenericREFWhereTerm(visitorId, QStringLiteral("VisitorID")) + QStringLiteral(" AND ")
        + mdlWyBaseSQLUtils::SQLBool(vb::Value(false), vb::Value(QStringLiteral("IsExpired"))) + QStringLiteral(")")
        + CRLF() + QStringLiteral("ORDER BY BadgeID");
    RecordsetPtr rs;
    QList<qint32> ids;
    s.step([&] { rs = WyADORecordsetGetReadOnly(connection, sql, WyADOCursorClientStatic, true); });
    if (!s.failed() && WyADORecordsetIsOpen(rs, false)) {
        result = true;
        s.step([&] {
            for (; !rs->eof(); rs->moveNext())
                ids << vb::CLng(rs->value(0));
        });
    }
    WyADOObjectClose(rs);
    if (s.failed())
        return false;
    // Every badge is tried: one that cannot be saved is passed over, the
    // failure reported once when the rest are done.
    ErrTrap rows;
    for (qint32 id : ids)
        rows.step([&] { BadgeEntityMarkIfClear(connection, id, QStringLiteral("IsExpired"), stamp); });
    if (rows.failed()) {
        rows.report(location);
        return false;
    }
    return result;
}

QString BadgeEntityDescribe(const BadgeEntity& badge)
{
    if (!badge.Valid)
        return QStringLiteral("Unknown");
    const QString name = badge.Visitor.Name.trimmed();
    const QString number = vb::Format(vb::Value(badge.BadgeID), QStringLiteral("000000"));
    if (name.isEmpty())
        return QStringLiteral("#") + number;
    if (vb::dateParts(badge.ValidFrom).year == 2000)
        return name + QStringLiteral(" - #") + number;
    return name + QStringLiteral(" - ") + vb::Format(vb::Value(badge.ValidFrom), mdlGantroCommon::SystemDateFormat(true));
}

} // namespace mdlGantroEntities
