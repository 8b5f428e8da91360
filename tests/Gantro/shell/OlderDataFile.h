#pragma once
// A data file of an earlier release, on either engine: the current schema
// with the table Visits lacking AlertAt and LogoutAt, the views
// vwVisitsEntity, vwVisitsCurrent, vwBadge and vwVisitsFuture in their older
// texts without the columns the upgrade adds (naming the tables Visits and
// Badges as such, the bookings BK), no vwVisitsLogoutCheck, and the finished
// visits indexed by badge alone; the rows of a new installation as usual.

#include "entities/mdlGantroSchema.h"
#include "platform/ado/Connection.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <exception>

namespace olderfile {

inline const QString CRLF = QStringLiteral("\r\n");
inline const QString IsEmployee = QStringLiteral("CAST(CASE WHEN VRS.EmployeeID > 0 THEN -1 ELSE 0 END AS SMALLINT) AS IsEmployee");

inline QString visitsEntitySelect()
{
    return QStringLiteral("SELECT Visits.VisitID, Visits.BadgeID, Badges.VisitorID, VRS.VisitorName, Visits.VehicleReg, "
                          "Visits.DateIn, Visits.TimeIn, Visits.HostID, Visits.FuncID, Badges.VTID, VT.VTIndicator, "
                          "VT.VTName, VRS.CompanyID, Visits.VisitSiteID, Visits.CreatedAt, Visits.CreatedBy, "
                          "Visits.UpdatedAt, Visits.UpdatedBy");
}
inline QString visitsEntityFrom()
{
    return QStringLiteral("FROM ((Visits LEFT JOIN Badges ON Visits.BadgeID = Badges.BadgeID) LEFT JOIN Visitors AS VRS "
                          "ON Badges.VisitorID = VRS.VisitorID) LEFT JOIN VisitType AS VT ON Badges.VTID = VT.VTID");
}
inline QString visitsCurrentSelect()
{
    return QStringLiteral("SELECT Visits.VisitID, VT.VTIndicator, VRS.VisitorName, VRS.CompanyID, C.CompanyName, "
                          "Visits.VehicleReg, Visits.HostID, E.EmpName AS HostName, Visits.FuncID, F.FunctionName, "
                          "Visits.DateIn, Visits.TimeIn, ")
        + IsEmployee
        + QStringLiteral(", VRS.EmployeeID, Badges.Messages, VRS.SpecialNeeds, Visits.VisitSiteID, "
                         "S.SiteName AS VisitSiteName");
}
inline QString visitsCurrentFrom()
{
    return QStringLiteral("FROM (((((((Visits LEFT JOIN Badges ON Visits.BadgeID = Badges.BadgeID) "
                          "LEFT JOIN Visitors AS VRS ON Badges.VisitorID = VRS.VisitorID) "
                          "LEFT JOIN Companies AS C ON VRS.CompanyID = C.CompanyID) "
                          "LEFT JOIN VisitType AS VT ON Badges.VTID = VT.VTID) "
                          "LEFT JOIN Hosts AS HS ON Visits.HostID = HS.HostID) "
                          "LEFT JOIN Employees AS E ON HS.EmployeeID = E.EmployeeID) "
                          "LEFT JOIN Functions AS F ON Visits.FuncID = F.FuncID) "
                          "LEFT JOIN Sites AS S ON Visits.VisitSiteID = S.SiteID");
}
// Its select list holds "ValidFrom": only a FROM that starts a line splits it.
inline QString badgeSelect()
{
    return QStringLiteral("SELECT Badges.BadgeID, Badges.VisitorID, VRS.VisitorName, C.CompanyName, Visits.DateIn, "
                          "Visits.HostID, E.EmpName AS HostName, Visits.FuncID, F.FunctionName, VT.VTIndicator, "
                          "VT.VTName, ")
        + IsEmployee + QStringLiteral(", Badges.ValidFrom, Badges.ExpiresAt, Visits.VisitID");
}
inline QString badgeFrom()
{
    return QStringLiteral("FROM ((((((Badges LEFT JOIN Visits ON Visits.BadgeID = Badges.BadgeID) "
                          "LEFT JOIN Visitors AS VRS ON Badges.VisitorID = VRS.VisitorID) "
                          "LEFT JOIN Companies AS C ON VRS.CompanyID = C.CompanyID) "
                          "LEFT JOIN VisitType AS VT ON Badges.VTID = VT.VTID) "
                          "LEFT JOIN Hosts AS HS ON Visits.HostID = HS.HostID) "
                          "LEFT JOIN Employees AS E ON HS.EmployeeID = E.EmployeeID) "
                          "LEFT JOIN Functions AS F ON Visits.FuncID = F.FuncID");
}
inline QString visitsFutureSelect()
{
    return QStringLiteral("SELECT BK.BookingID, BK.BadgeID, VT.VTIndicator, VRS.VisitorName, VRS.CompanyID, "
                          "C.CompanyName, BK.HostID, E.EmpName AS HostName, BK.BookedDate, BK.BookedTime, "
                          "BK.CreatedAt, B.BadgePrinted, ")
        + IsEmployee
        + QStringLiteral(", VRS.EmployeeID, B.Messages, VRS.SpecialNeeds, BK.BookedSiteID, "
                         "S.SiteName AS BookedSiteName, BK.FuncID, F.FunctionName");
}
inline QString visitsFutureFrom()
{
    return QStringLiteral("FROM (((((((Bookings AS BK LEFT JOIN Badges AS B ON BK.BadgeID = B.BadgeID) "
                          "LEFT JOIN Visitors AS VRS ON BK.VisitorID = VRS.VisitorID) "
                          "LEFT JOIN Companies AS C ON VRS.CompanyID = C.CompanyID) "
                          "LEFT JOIN VisitType AS VT ON BK.VTID = VT.VTID) "
                          "LEFT JOIN Hosts AS HS ON BK.HostID = HS.HostID) "
                          "LEFT JOIN Employees AS E ON HS.EmployeeID = E.EmployeeID) "
                          "LEFT JOIN Functions AS F ON BK.FuncID = F.FuncID) "
                          "LEFT JOIN Sites AS S ON BK.BookedSiteID = S.SiteID");
}

// The older text of one of the four views (select list, CR LF, FROM ...).
inline QString olderViewText(const QString& view)
{
    if (view == QLatin1String("vwVisitsEntity"))
        return visitsEntitySelect() + CRLF + visitsEntityFrom();
    if (view == QLatin1String("vwVisitsCurrent"))
        return visitsCurrentSelect() + CRLF + visitsCurrentFrom();
    if (view == QLatin1String("vwBadge"))
        return badgeSelect() + CRLF + badgeFrom();
    if (view == QLatin1String("vwVisitsFuture"))
        return visitsFutureSelect() + CRLF + visitsFutureFrom();
    return QString();
}

// The statements of the older shape, in order, seed rows included.
inline QStringList olderShapeStatements(mdlGantroSchema::Engine engine)
{
    QStringList out;
    static const QRegularExpression visitsTable(QStringLiteral("^CREATE TABLE Visits \\("));
    static const QRegularExpression newColumns(QStringLiteral("AlertAt [^,]+, LogoutAt [^,]+, "));
    static const QRegularExpression view(QStringLiteral("^CREATE VIEW (\\w+) AS "));
    for (QString statement : mdlGantroSchema::SchemaStatements(engine)) {
        // The older release had no index holding one open visit per badge,
        // and no table of transaction marks.
        if (statement == mdlGantroSchema::OpenVisitPerBadgeIndexStatement()
            || statement == ado::Connection::transactionMarksTableStatement())
            continue;
        // Its finished visits had an index on the badge alone.
        if (statement == mdlGantroSchema::HistoryBadgeIndexStatement())
            statement = QStringLiteral("CREATE INDEX ") + mdlGantroSchema::OlderHistoryBadgeIndexName()
                + QStringLiteral(" ON VisitsHistory (BadgeID)");
        if (visitsTable.match(statement).hasMatch()) {
            statement.replace(newColumns, QString());
        } else if (const auto m = view.match(statement); m.hasMatch()) {
            const QString name = m.captured(1);
            if (name == QLatin1String("vwVisitsLogoutCheck"))
                continue;
            const QString older = olderViewText(name);
            if (!older.isEmpty())
                statement = QStringLiteral("CREATE VIEW %1 AS ").arg(name) + older;
        }
        out << statement;
    }
    out << mdlGantroSchema::SeedStatements(engine);
    return out;
}

// Writes the older shape on an open, empty database in one transaction.
inline bool createOlderShape(ado::Connection& connection, QString* error)
{
    const auto engine = connection.engine() == ado::Engine::PostgreSQL ? mdlGantroSchema::Engine::PostgreSQL
                                                                       : mdlGantroSchema::Engine::SQLite;
    try {
        connection.beginTrans();
        for (const QString& statement : olderShapeStatements(engine))
            connection.execute(statement);
        connection.commitTrans();
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        try {
            connection.rollbackTrans();
        } catch (const std::exception&) {
        }
        return false;
    }
}

} // namespace olderfile
