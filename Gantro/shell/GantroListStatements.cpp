// The four lists' statements. Every value written into a statement goes
// through the literal builders (texts with their quotes doubled, numbers in
// the C locale, dates in the engines' form), so an operator's login or a
// filter choice can only be compared, never change the statement.

#include "Gantro/shell/GantroListStatements.h"

#include "base/ErrTrap.h"
#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "platform/vb/RuntimeError.h"

#include <cmath>

namespace GantroLists {

namespace {

using namespace mdlWyBaseSQLUtils;

const QString kCrLf = QStringLiteral("\r\n");

// The position in the vector is the page number, which filterTerm and orderFor also switch on, so
// the order of the blocks must not change. A filter entry needs a matching case in filterTerm: a
// code without one adds no condition and the list shows unfiltered.
std::vector<ListDef> makeLists()
{
    // Sized at once, because the references taken below would dangle if the vector grew while they
    // are in use.
    std::vector<ListDef> lists(4);
    ListDef& current = lists[0];
    current.view = QStringLiteral("vwVisitsCurrent");
    current.keyField = QStringLiteral("VisitID");
    current.siteField = QStringLiteral("VisitSiteID");
    // The row marks and tips read from these fields as well: AlertAt and LogoutAt decide the
    // colour, and HostID, CompanyID and EmployeeID lead to the tip details.
    current.select = QStringLiteral("SELECT VisitID, VTIndicator, VisitorName, CompanyID, CompanyName, VehicleReg"
                                    ", HostID, HostName, FuncID, FunctionName"
                                    ", DateIn, TimeIn, IsEmployee, EmployeeID, Messages, SpecialNeeds"
                                    ", VisitSiteID, VisitSiteName, AlertAt, LogoutAt");
    current.order = QStringLiteral("ORDER BY VisitID;");
    current.filters = {{QStringLiteral("View All Visits"), 0},
                       {QStringLiteral("Employees Only"), 2},
                       {QStringLiteral("Non-Employees"), 3},
                       {QStringLiteral("No est. leave time"), 9},
                       {QStringLiteral("Overstays"), 10}};
    current.defaultCode = 0;

    ListDef& future = lists[1];
    future.view = QStringLiteral("vwVisitsFuture");
    future.keyField = QStringLiteral("BookingID");
    future.siteField = QStringLiteral("BookedSiteID");
    future.select = QStringLiteral("SELECT BookingID, BadgeID, VTIndicator, VisitorName, CompanyID, CompanyName, HostID, HostName"
                                   ", BookedDate, BookedTime, CreatedAt, BadgePrinted, IsEmployee, EmployeeID"
                                   ", Messages, SpecialNeeds, BookedSiteID, BookedSiteName, FuncID, FunctionName");
    future.order = QStringLiteral("ORDER BY BookedDate ASC, BookedTime ASC;");
    future.filters = {{QStringLiteral("View All Bookings"), 0}, {QStringLiteral("Due Today"), 4}};
    future.defaultCode = 0;

    ListDef& history = lists[2];
    history.view = QStringLiteral("vwVisitsHistory");
    history.keyField = QStringLiteral("HistoricID");
    history.siteField = QStringLiteral("VisitSiteID");
    history.select = QStringLiteral("SELECT HistoricID, VTIndicator, VisitorName, CompanyID, CompanyName"
                                    ", HostID, HostName, FuncID, FunctionName"
                                    ", DateIn, TimeIn, DateOut, TimeOut, BookoutMode, IsEmployee, EmployeeID"
                                    ", VisitSiteID, VisitSiteName");
    history.order = QStringLiteral("ORDER BY DateIn DESC, TimeIn DESC;");
    history.filters = {{QStringLiteral("View All History"), 0}, {QStringLiteral("Employees Only"), 2},
                       {QStringLiteral("Non-Employees"), 3},    {QStringLiteral("Today"), 4},
                       {QStringLiteral("Last 7 Days"), 5},      {QStringLiteral("Last 4 Weeks"), 6}};
    // Code 5 is "Last 7 Days", so this list's default is bounded by date, while the other three
    // default to 0, no filter.
    history.defaultCode = 5;

    ListDef& badges = lists[3];
    badges.view = QStringLiteral("vwVisitsBadges");
    badges.keyField = QStringLiteral("BadgeID");
    badges.siteField = QStringLiteral("BadgeSiteID");
    badges.select = QStringLiteral("SELECT BadgeID, VisitorID, VisitorName, IsEmployee, EmployeeID, VTID, VTIndicator"
                                   ", CompanyID, CompanyName, BadgePrinted, BadgeSiteID, BadgeSiteName, AlertOnOverStay"
                                   ", Messages, SpecialNeeds, ValidFrom, ToBeExpired, ExpiresAt");
    badges.order = QStringLiteral("ORDER BY BadgeID;");
    badges.filters = {{QStringLiteral("View All Badges"), 0}, {QStringLiteral("Valid Only"), 8},
                      {QStringLiteral("About to expire"), 1}, {QStringLiteral("Not yet valid"), 7}};
    badges.defaultCode = 0;
    return lists;
}

// A moment as the engines' literal, time always written.
QString dateLiteral(const vb::Date& d)
{
    return SQLDate(vb::Value(d), true, true, vb::Value::missing(), SQLDialectEngine);
}

QString boolTerm(bool value, const char* field)
{
    return SQLBool(vb::Value(value), vb::Value(QString::fromLatin1(field)), SQLDialectEngine);
}

// The whole part of a serial is the day and the fraction the time, so floor gives midnight. A now
// of 45000.6 with daysBack 7 gives 44993.
vb::Date startOfDay(const vb::Date& now, int daysBack)
{
    return vb::Date{std::floor(now.serial) - daysBack};
}

// Between includes both ends, and the upper one is the end of today whatever daysBack is. With a
// now of 45000.6 and daysBack 7 the range runs from 44993 to the end of day 45000, that is today
// and the seven days before it. Rows whose field is Null do not match.
QString betweenToday(const char* field, const vb::Date& now, int daysBack)
{
    return QStringLiteral("(") + QLatin1String(field) + QStringLiteral(" Between ") + dateLiteral(startOfDay(now, daysBack)) +
           QStringLiteral(" AND ") + dateLiteral(mdlWyBaseDateUtils::DateEndOfDay(now.serial)) + QStringLiteral(")");
}

// The same code can mean different things on different pages, so the page is chosen first. A pair
// without a case falls out of the switch to the empty text, which ListCondition leaves out.
QString filterTerm(int page, qint32 code, const vb::Date& now)
{
    const vb::Date endOfToday = mdlWyBaseDateUtils::DateEndOfDay(now.serial);
    switch (page) {
    case 0:
        switch (code) {
        case 2: return boolTerm(true, "IsEmployee");
        case 3: return boolTerm(false, "IsEmployee");
        case 9: return SQLQualify(QStringLiteral("AlertAt")) + QStringLiteral(" Is Null");
        // The desk's clock, not the database's: the list then agrees with the
        // blue rows, which compare with the same clock.
        case 10: return SQLQualify(QStringLiteral("AlertAt")) + QStringLiteral(" < ") + dateLiteral(now);
        }
        break;
    case 1:
        if (code == 4)
            return betweenToday("BookedDate", now, 0);
        break;
    case 2:
        switch (code) {
        case 2: return boolTerm(true, "IsEmployee");
        case 3: return boolTerm(false, "IsEmployee");
        case 4: return betweenToday("DateIn", now, 0);
        case 5: return betweenToday("DateIn", now, 7);
        case 6: return betweenToday("DateIn", now, 28);
        }
        break;
    case 3:
        switch (code) {
        // IsExpired is not among the selected fields, so the view itself has to offer it.
        // ValidFrom is held against the end of today, which lets in a badge that becomes valid
        // later in the day.
        case 8:
            return QStringLiteral("(") + boolTerm(false, "IsExpired") + QStringLiteral(" AND ValidFrom < ") +
                   dateLiteral(endOfToday) + QStringLiteral(")");
        // The outer brackets are needed because ListCondition joins terms with AND, which binds
        // tighter than OR. Without them "site AND a OR b" would also return flagged badges of
        // other sites.
        case 1:
            return QStringLiteral("(ExpiresAt <= ") + dateLiteral(endOfToday) + QStringLiteral(" OR ") +
                   boolTerm(true, "ToBeExpired") + QStringLiteral(")");
        // Compared with the start of today, and strictly: a ValidFrom of exactly midnight today is
        // not listed.
        case 7: return QStringLiteral("(ValidFrom > ") + dateLiteral(startOfDay(now, 0)) + QStringLiteral(")");
        }
        break;
    }
    return QString();
}

// PostgreSQL sorts Nulls last in an ascending order and first in a
// descending one, the other way round from SQLite (and the desk's habit):
// a booking without a time stands first among its day's bookings.
QString orderFor(int page, ado::Engine engine)
{
    if (engine != ado::Engine::PostgreSQL)
        return ListDefinition(page).order;
    // Only the orders that can meet Nulls in dates or times are written out again; the other two
    // pages sort by their key field. A change to the booking or history order in makeLists has to
    // be repeated here.
    switch (page) {
    case 1: return QStringLiteral("ORDER BY BookedDate ASC NULLS FIRST, BookedTime ASC NULLS FIRST;");
    case 2: return QStringLiteral("ORDER BY DateIn DESC NULLS LAST, TimeIn DESC NULLS LAST;");
    default: return ListDefinition(page).order;
    }
}

} // namespace

// The lists are built on the first call and live until the program ends, so the returned reference
// can be kept. The range is tested while page is still signed; after the cast a negative page
// would be a huge index.
const ListDef& ListDefinition(int page)
{
    static const std::vector<ListDef> lists = makeLists();
    if (page < 0 || page >= int(lists.size()))
        throw ErrTrap::platformError(vb::errSubscriptOutOfRange);
    return lists[size_t(page)];
}

// Terms are joined as they come, so each must be a single comparison or bring its own brackets.
// For page 1 at level 50, with site 3 and filter 4, the result is the CreatedBy term, the
// BookedSiteID term and the bracketed BookedDate range, with " AND " between them.
QString ListCondition(const StatementArgs& args)
{
    const ListDef& list = ListDefinition(args.page);
    QString condition;
    auto add = [&](const QString& term) {
        if (term.isEmpty())
            return;
        if (!condition.isEmpty())
            condition += QStringLiteral(" AND ");
        condition += term;
    };
    // The level matters on the future list alone; at 75 or above the term is left out. CreatedBy
    // is not in that list's select text, so the view must supply it.
    if (args.page == 1 && args.secLevel < kLevelAllBookings)
        add(SQLText(args.login, vb::Value(QStringLiteral("CreatedBy"))));
    // Each list names its own site field, such as BookedSiteID for bookings and BadgeSiteID for
    // badges, so the term is built from the definition.
    if (!args.viewAllSites)
        add(SQLNumber(vb::Value(args.siteId), vb::Value(list.siteField)));
    add(filterTerm(args.page, args.filterCode, args.now));
    return condition;
}

// A page out of range raises in ListDefinition before any text is put together. The order clause
// goes last because it carries the closing semicolon.
QString ListStatement(const StatementArgs& args)
{
    const ListDef& list = ListDefinition(args.page);
    QString statement = list.select + kCrLf + QStringLiteral("FROM ") + list.view + kCrLf;
    const QString condition = ListCondition(args);
    if (!condition.isEmpty())
        statement += QStringLiteral("WHERE (") + condition + QStringLiteral(")") + kCrLf;
    return statement + orderFor(args.page, args.engine);
}

} // namespace GantroLists
