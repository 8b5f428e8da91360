#include "Gantro/common/GantroBadgeHousekeeping.h"

#include "Gantro/common/GantroDataFile.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/EntityFrame.h"
#include "platform/ui/Clock.h"

namespace mdlGantroCommon {

using namespace mdlWyADOUtils;
using mdlGantroEntities::CRLF;
using mdlGantroEntities::GenericREFIsSet;
using mdlGantroEntities::GenericREFWhereTerm;
using mdlWyBaseSQLUtils::SQLBool;

namespace {

// A one-statement change of a badge, with its errors reported under location.
bool runBadgeStatement(ADOConnectionInfo& connection, const QString& statement, const QString& location)
{
    // A connection that has dropped is opened again from the stored data
    // folder before the statement.
    if (!MainDBOpen(connection))
        return false;
    ErrTrap trap;
    bool ran = false;
    trap.step([&] { ran = WyADOExecuteSQL(connection, statement, true); });
    if (trap.failed())
        trap.report(location);
    return ran && !trap.failed();
}

} // namespace

qint32 GantroBadgesExpiredCheck(ADOConnectionInfo& connection, const vb::Value& visitorId)
{
    const QString location = QStringLiteral("GantroBadgesExpiredCheck");
    qint32 count = 0;
    ErrTrap trap(ErrTrap::StopAtFirst);
    // One stamp for the whole run: every badge expired by it carries the
    // moment the check started.
    const mdlWyBaseRecords::AuditStamp stamp =
        mdlWyBaseRecords::AuditStampMake(vb::Value(ui::Now()), vb::Value(QStringLiteral("Automatic")));
    RecordsetPtr rs;
    trap.step([&] {
        QString condition = SQLBool(vb::Value(false), vb::Value(QStringLiteral("IsExpired"))) + QStringLiteral(" AND ")
            + QStringLiteral("(ExpiresAt < ") + mdlWyBaseSQLUtils::SQLDate(vb::Value(ui::Today()), false, true)
            + QStringLiteral(" OR ") + SQLBool(vb::Value(true), vb::Value(QStringLiteral("ToBeExpired")))
            + QStringLiteral(")");
        if (!visitorId.isMissing() && GenericREFIsSet(visitorId))
            condition += QStringLiteral(" AND ") + GenericREFWhereTerm(visitorId, QStringLiteral("VisitorID"));
        const QString sql = QStringLiteral("SELECT BadgeID, VisitorID, IsExpired, ExpiresAt, ToBeExpired, UpdatedAt, UpdatedBy")
            + CRLF() + QStringLiteral("FROM Badges") + CRLF() + QStringLiteral("WHERE (") + condition + QStringLiteral(")");
        rs = WyADORecordsetGetUpdatable(connection, sql, WyADOCursorClientKeyset, true, ado::adLockOptimistic);
    });
    if (!trap.failed() && WyADORecordsetIsOpen(rs, true)) {
        const vb::Value expired(qint32(mdlWyBaseSQLUtils::SQLBoolValue(vb::Value(true))));
        while (!trap.failed() && !rs->eof()) {
            bool wasExpired = false;
            trap.step([&] { wasExpired = mdlWyBaseNumberUtils::NumToBool(rs->originalValue(QStringLiteral("IsExpired"))); });
            if (!wasExpired) {
                trap.step([&] { rs->setValue(QStringLiteral("IsExpired"), expired); });
                trap.step([&] { mdlWyBaseRecords::AuditStampToRS(rs.get(), stamp, QStringLiteral("Updated"), true); });
                if (trap.step([&] { rs->update(); }))
                    ++count;
            }
            trap.step([&] { rs->moveNext(); });
        }
    }
    if (trap.failed()) {
        trap.report(location);
        mdlGantroEntities::EntityCancelPending(rs);
    }
    WyADOObjectClose(rs);
    return count;
}

bool GantroBadgeSetPrinted(ADOConnectionInfo& connection, qint32 badgeId)
{
    const QString sql = QStringLiteral("UPDATE Badges") + CRLF() + QStringLiteral("SET ")
        + SQLBool(vb::Value(true), vb::Value(QStringLiteral("BadgePrinted"))) + CRLF() + QStringLiteral("WHERE (")
        + GenericREFWhereTerm(vb::Value(badgeId), QStringLiteral("BadgeID")) + QStringLiteral(" AND ")
        + SQLBool(vb::Value(false), vb::Value(QStringLiteral("BadgePrinted"))) + QStringLiteral(")");
    return runBadgeStatement(connection, sql, QStringLiteral("GantroBadgeSetPrinted"));
}

bool GantroBadgeIncrementUsage(ADOConnectionInfo& connection, qint32 badgeId)
{
    const QString sql = QStringLiteral("UPDATE Badges") + CRLF() + QStringLiteral("SET UsageCount = UsageCount+1") + CRLF()
        + QStringLiteral("WHERE (") + GenericREFWhereTerm(vb::Value(badgeId), QStringLiteral("BadgeID"))
        + QStringLiteral(")");
    return runBadgeStatement(connection, sql, QStringLiteral("GantroBadgeIncrementUsage"));
}

} // namespace mdlGantroCommon
