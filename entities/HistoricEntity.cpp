#include "entities/HistoricEntity.h"

#include "entities/VisitEntity.h"

#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/Conversions.h"

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;

namespace {

// The statement both reads share, up to and including "WHERE (".
QString historicSelect()
{
    return QStringLiteral("SELECT HistoricID, VisitID, BadgeID, VisitorID, VisitorName, VehicleReg")
        + QStringLiteral(", DateIn, TimeIn, DateOut, TimeOut, AdminBookOut, BookoutMode, HostID, FuncID")
        + QStringLiteral(", CompanyID, VTID, VTIndicator, VTName, VisitSiteID")
        + QStringLiteral(", CreatedAt, CreatedBy, UpdatedAt, UpdatedBy") + CRLF() + QStringLiteral("FROM vwHistoricEntity")
        + CRLF() + QStringLiteral("WHERE (");
}

// The four references whose names the view does not carry, in their order.
const EntityNameLookUp<HistoricEntity> kNames[] = {{&HistoricEntity::Company, CompanyREFGet},
                                                   {&HistoricEntity::VisitSite, SiteREFGet},
                                                   {&HistoricEntity::Host, HostREFGet},
                                                   {&HistoricEntity::Function, FunctionREFGet}};

HistoricEntity failedRecord()
{
    HistoricEntity h = HistoricEntityInit();
    h.Failed = true;
    return h;
}

} // namespace

HistoricEntity HistoricEntityInit()
{
    return HistoricEntity{};
}

HistoricEntity HistoricEntityFromRS(const RecordsetPtr& recordset)
{
    HistoricEntity h = HistoricEntityInit();
    if (!WyADORecordsetIsOpen(recordset, false))
        return h;
    h.Valid = true;
    h.Loaded = true;
    EntityRowReader r(recordset);
    h.HistoricID = r.key(QStringLiteral("HistoricID"));
    h.VisitID = r.key(QStringLiteral("VisitID"));
    h.BadgeID = r.key(QStringLiteral("BadgeID"));
    h.Visitor = r.ref(QStringLiteral("VisitorID"), QStringLiteral("VisitorName"));
    h.Company = r.ref(QStringLiteral("CompanyID"));
    h.VehicleReg = r.value(QStringLiteral("VehicleReg"));
    h.DateIn = r.value(QStringLiteral("DateIn"));
    h.TimeIn = r.value(QStringLiteral("TimeIn"));
    h.DateOut = r.value(QStringLiteral("DateOut"));
    h.TimeOut = r.value(QStringLiteral("TimeOut"));
    h.AdminBookOut = r.flag(QStringLiteral("AdminBookOut"));
    h.BookoutModeLetter = r.text(QStringLiteral("BookoutMode"));
    h.BookoutMode = BookoutModeFromCode(r.value(QStringLiteral("BookoutMode")));
    h.Host = r.ref(QStringLiteral("HostID"));
    h.Function = r.ref(QStringLiteral("FuncID"));
    h.VisitType = r.ref(QStringLiteral("VTID"), QStringLiteral("VTIndicator"), QStringLiteral("VTName"));
    h.VisitSite = r.ref(QStringLiteral("VisitSiteID"));
    h.Created = r.stamp(QStringLiteral("Created"));
    h.Updated = r.stamp(QStringLiteral("Updated"));
    return h;
}

HistoricEntity HistoricEntityGet(ADOConnectionInfo& connection, qint32 historicId, bool withNames)
{
    const QString sql = historicSelect() + EntityKeyTerm(QStringLiteral("HistoricID"))
        + QStringLiteral(");");
    return EntityGetRecord(connection, sql, {EntityKeyValue(vb::Value(historicId))}, HistoricEntityInit, HistoricEntityFromRS, withNames, kNames);
}

std::vector<HistoricEntity> HistoricEntityGetAllByBadge(ADOConnectionInfo& connection, qint32 badgeId, bool withNames)
{
    std::vector<HistoricEntity> all{HistoricEntityInit()};
    qint32 rows = 0;
    ErrTrap trap;
    // The closing parenthesis runs straight into ORDER BY, with nothing after it.
    const QString sql = historicSelect() + GenericREFWhereTerm(vb::Value(badgeId), QStringLiteral("BadgeID"))
        + QStringLiteral(")ORDER BY HistoricID");
    EntityReadRow(connection, sql, trap, [&](const RecordsetPtr& rs) {
        // A trapped error ends the loop; the rows read before it stay.
        while (!rs->eof()) {
            ++rows;
            if (std::size_t(rows) > all.size())
                all.resize(std::size_t(rows));
            HistoricEntity& h = all[std::size_t(rows) - 1];
            h = HistoricEntityFromRS(rs);
            // A look-up that raised ends the loop like any other error.
            if (h.Valid && withNames && !EntityLookUpNames(connection, h, kNames, trap))
                break;
            rs->moveNext();
        }
    });
    if (trap.failed()) {
        trap.report(QStringLiteral("HistoricEntityGetAllByBadge"), vb::Value::missing(), vb::Value::missing(), true);
        all.front().Valid = false;
    }
    return all;
}

HistoricEntity HistoricEntityCreate(ADOConnectionInfo& connection, const VisitEntity& visit,
                                    const BookoutInfo& bookout, const AuditStamp& stamp)
{
    const bool ok = visit.Valid && GenericREFIsSet(vb::Value(visit.VisitID)) && GenericREFIsSet(vb::Value(visit.BadgeID))
        && GenericREFIsSet(visit.VisitSite.ID) && !visit.DateIn.isAbsent() && !visit.TimeIn.isAbsent()
        && bookout.BookoutMode != BookoutModeNone;
    if (!ok)
        return failedRecord();

    ErrTrap trap;
    AuditStamp used;
    vb::Value dateOut, timeOut;
    const bool stamped = trap.step([&] {
        used = EntityStampOrNow(stamp);
        // A stamp without a moment gives no day and no time of the booking-out.
        if (!vb::IsDate(used.At))
            throw ErrTrap::platformError(13); // Type mismatch
        // The day, and the time of day to the second as "hh:nn:ss" shows it
        // (no date part, no fraction of a second), both taken from the one
        // moment rounded to the second: half a second before midnight is
        // midnight of the next day, not midnight of the day before.
        const vb::DateParts p = vb::dateParts(vb::CDate(used.At));
        dateOut = vb::Value(vb::DateSerial(p.year, p.month, p.day));
        timeOut = vb::Value(vb::TimeSerial(p.hour, p.minute, p.second));
    });
    if (!stamped)
        return failedRecord();

    HistoricEntity stored = HistoricEntityInit();
    const qint32 newKey = EntityCreateRow(
        connection, QStringLiteral("VisitsHistory"), QStringLiteral("HistoricID"), used, used, trap,
        [&](EntityRowWriter& w) {
            const vb::Value site(mdlWyBaseNumberUtils::NumToLong(visit.VisitSite.ID));
            w.set(QStringLiteral("VisitID"), vb::Value(visit.VisitID))
                .set(QStringLiteral("BadgeID"), vb::Value(visit.BadgeID))
                .set(QStringLiteral("DateIn"), visit.DateIn)
                .set(QStringLiteral("TimeIn"), visit.TimeIn)
                .set(QStringLiteral("DateOut"), dateOut)
                .set(QStringLiteral("TimeOut"), timeOut)
                .setFlag(QStringLiteral("AdminBookOut"), bookout.AdminBookOut)
                .setText(QStringLiteral("BookoutMode"), BookoutModeText(bookout.BookoutMode, true))
                .set(QStringLiteral("VisitSiteID"), site)
                .setRef(QStringLiteral("HostID"), visit.Host.ID)
                .setRef(QStringLiteral("FuncID"), visit.Function.ID)
                .set(QStringLiteral("VehicleReg"), mdlWyBaseStringUtils::VarBlankToNull(visit.VehicleReg));
        },
        [&](const RecordsetPtr& rs) { stored = HistoricEntityFromRS(rs); });
    if (newKey <= 0 || trap.failed() || !stored.Valid)
        return failedRecord();
    // The row as the insert returned it; what the history view adds comes
    // from the badge, as the visit's view has it.
    stored.Visitor = visit.Visitor;
    stored.Company = visit.Company;
    stored.VisitType = visit.VisitType;
    return stored;
}

HistoricEntity HistoricEntityGetLatest(ADOConnectionInfo& connection, qint32 badgeId, bool withNames)
{
    const QString sql = historicSelect() + QStringLiteral("HistoricID = (SELECT MAX(HistoricID) FROM VisitsHistory WHERE ")
        + EntityKeyTerm(QStringLiteral("BadgeID")) + QStringLiteral("));");
    return EntityGetRecord(connection, sql, {EntityKeyValue(vb::Value(badgeId))}, HistoricEntityInit,
                           HistoricEntityFromRS, withNames, kNames);
}

} // namespace mdlGantroEntities
