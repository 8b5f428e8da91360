#include "Gantro/common/GantroBadgeHousekeeping.h"

#include "Gantro/common/GantroDataFile.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/BadgeEntity.h"
#include "entities/EntityFrame.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"

namespace mdlGantroCommon {

using namespace mdlWyADOUtils;
using mdlGantroEntities::CRLF;
using mdlGantroEntities::GenericREFIsSet;
using mdlGantroEntities::GenericREFWhereTerm;
using mdlWyBaseSQLUtils::SQLBool;

namespace {

// A one-statement change of a badge, with its errors reported under location.
bool runBadgeStatement(ADOConnectionInfo& connection, const QString& statement, const QString& location,
                       const std::vector<vb::Value>& values = {})
{
    // A connection that has dropped is opened again from the stored data
    // folder before the statement.
    if (!MainDBOpen(connection))
        return false;
    ErrTrap trap;
    bool ran = false;
    trap.step([&] { ran = WyADOExecuteSQL(connection, statement, values, true); });
    if (trap.failed())
        trap.report(location);
    return ran && !trap.failed();
}

} // namespace

qint32 GantroBadgesExpiredCheck(ADOConnectionInfo& connection, const vb::Value& visitorId)
{
    const QString location = QStringLiteral("GantroBadgesExpiredCheck");
    qint32 count = 0;
    // One stamp for the whole run: every badge expired by it carries the
    // moment the check started.
    const mdlWyBaseRecords::AuditStamp stamp =
        mdlWyBaseRecords::AuditStampMake(vb::Value(ui::Now()), vb::Value(QStringLiteral("Automatic")));
    QList<qint32> due;
    {
        ErrTrap trap(ErrTrap::StopAtFirst);
        RecordsetPtr rs;
        trap.step([&] {
            // Today and the visitor are bound: the statement's text is the
            // same at every booking-out, so the connection keeps it prepared.
            std::vector<vb::Value> values{vb::Value(ui::Today())};
            QString condition = SQLBool(vb::Value(false), vb::Value(QStringLiteral("IsExpired"))) + QStringLiteral(" AND ")
                + QStringLiteral("(ExpiresAt < ? OR ") + SQLBool(vb::Value(true), vb::Value(QStringLiteral("ToBeExpired")))
                + QStringLiteral(")");
            if (!visitorId.isMissing() && GenericREFIsSet(visitorId)) {
                condition += QStringLiteral(" AND ") + mdlGantroEntities::EntityKeyTerm(QStringLiteral("VisitorID"));
                values.push_back(mdlGantroEntities::EntityKeyValue(visitorId));
            }
            const QString sql = QStringLiteral("SELECT BadgeID") + CRLF() + QStringLiteral("FROM Badges") + CRLF()
                + QStringLiteral("WHERE (") + condition + QStringLiteral(")") + CRLF() + QStringLiteral("ORDER BY BadgeID");
            rs = WyADORecordsetGetReadOnly(connection, sql, values, WyADOCursorClientStatic, true);
        });
        if (!trap.failed() && WyADORecordsetIsOpen(rs, false))
            trap.step([&] {
                for (; !rs->eof(); rs->moveNext())
                    due << vb::CLng(rs->value(0));
            });
        WyADOObjectClose(rs);
        if (trap.failed()) {
            trap.report(location);
            return count;
        }
    }
    // Another desk or the scanning station may expire the same badges at the
    // same time: a badge already expired when its turn comes is nothing to
    // do. Only the badges this run expired are counted; one that cannot be
    // saved does not keep the rest usable, and is reported once at the end.
    ErrTrap rows;
    for (qint32 id : due) {
        long changed = 0;
        if (rows.step([&] { changed = mdlGantroEntities::BadgeEntityMarkIfClear(connection, id, QStringLiteral("IsExpired"), stamp); }))
            count += qint32(changed);
    }
    if (rows.failed())
        rows.report(location);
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
        + QStringLiteral("WHERE (") + mdlGantroEntities::EntityKeyTerm(QStringLiteral("BadgeID")) + QStringLiteral(")");
    return runBadgeStatement(connection, sql, QStringLiteral("GantroBadgeIncrementUsage"),
                             {mdlGantroEntities::EntityKeyValue(vb::Value(badgeId))});
}

} // namespace mdlGantroCommon
