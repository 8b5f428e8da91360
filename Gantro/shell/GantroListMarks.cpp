// The lists' row marks and cell tips (see GantroListMarks.h).

#include "Gantro/shell/GantroListMarks.h"

#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroGlobals.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/CompanyEntity.h"
#include "entities/EmployeeEntity.h"
#include "entities/HostEntity.h"
#include "entities/VisitEntity.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataGridColumn.h"
#include "platform/vb/Conversions.h"

#include <optional>

namespace GantroListMarks {

using mdlGantroCommon::MainConnection;
using mdlGantroCommon::RPTBadgeBarcodeText;

namespace {

// Pages of the main window.
constexpr int kCurrent = 0, kFuture = 1, kHistory = 2, kBadges = 3;

const QString kCrLf = QStringLiteral("\r\n");

// The date a value holds, when it holds one.
std::optional<double> dateOf(const vb::Value& v)
{
    // An absent value is turned away before IsDate sees it, and CDate is reached only by what
    // IsDate accepts. The callers test the optional first, so a row without the date simply gets
    // no mark from that rule.
    if (v.isAbsent() || !vb::IsDate(v))
        return std::nullopt;
    return vb::CDate(v).serial;
}

// An absent value becomes an empty text instead of going to CStr. ListCellTipBuild builds on this:
// an empty message body means no tip at all.
QString textOf(const vb::Value& v)
{
    return v.isAbsent() ? QString() : vb::CStr(v);
}

// Sets colour and weight together, so a later mark replaces an earlier one completely.
void mark(ui::RowStyle& style, const QColor& colour, bool bold)
{
    style.foreColour = colour;
    style.bold = bold;
}

} // namespace

// Blue is the earlier stage on a page: the alert time or the booked start has passed, or the badge
// is flagged to be expired. Red stands for the logout time, the booked day or the expiry having
// passed.
QColor MarkBlue()
{
    return QColor(0, 0, 255);
}

QColor MarkRed()
{
    return QColor(255, 0, 0);
}

// Blue is tried before red because the last mark made is the one returned. For a current visit
// with AlertAt 100.5 and LogoutAt 100.75, a now of 100.6 gives blue and 100.8 gives red. The
// comparisons are strict, so at exactly 100.5 the row is still plain.
ui::RowStyle ListRowStyleDecide(int page, const RowValue& value, double now)
{
    ui::RowStyle style;
    ErrTrap trap;
    // In the steps that mark, the call to mark comes last, after the values are read. A step that
    // fails therefore leaves the style as the step before it set it.
    auto step = [&](auto&& f) {
        if (!trap.step(f)) {
            // Drawn for every row: no box and no log line.
            trap.report(QStringLiteral("tdbVIS_FetchRowStyle"), vb::Value::missing(), true, true);
            trap.clear();
        }
    };
    switch (page) {
    case kCurrent:
        step([&] {
            if (auto at = dateOf(value(QStringLiteral("AlertAt"))); at && now > *at)
                mark(style, MarkBlue(), true);
        });
        step([&] {
            if (auto at = dateOf(value(QStringLiteral("LogoutAt"))); at && now > *at)
                mark(style, MarkRed(), true);
        });
        break;
    case kFuture: {
        // Filled by the first step and read by the two after it. Without a usable BookedDate both
        // stay empty and the booking is not marked.
        std::optional<double> due, start;
        step([&] {
            const vb::Value booked = value(QStringLiteral("BookedDate"));
            auto day = dateOf(booked);
            if (!day)
                return;
            // Stored before the time is looked at: if reading or joining BookedTime then fails,
            // start stays empty and blue is skipped, but the red test can still succeed.
            due = mdlWyBaseDateUtils::DateEndOfDay(*day).serial;
            const vb::Value time = mdlWyBaseStringUtils::VarBlankToNull(value(QStringLiteral("BookedTime")));
            // A booking without a time takes the end of its day as its start, so both tests turn
            // true together and red shows. With BookedDate 100 and BookedTime 0.5, start is 100.5:
            // a now of 100.6 gives blue, and 101.2, past the end of day 100, gives red.
            start = time.isNull() ? due : dateOf(mdlWyBaseDateUtils::DateTimeJoin(booked, time));
        });
        step([&] {
            if (start && now > *start)
                mark(style, MarkBlue(), true);
        });
        step([&] {
            if (due && now > *due)
                mark(style, MarkRed(), true);
        });
        break;
    }
    case kBadges:
        // This flag comes from the row and is not worked out from now; only the expiry test below
        // depends on the clock.
        step([&] {
            if (mdlWyBaseNumberUtils::NumToBool(value(QStringLiteral("ToBeExpired"))))
                mark(style, MarkBlue(), false);
        });
        step([&] {
            if (auto at = dateOf(value(QStringLiteral("ExpiresAt"))); at && now > *at)
                mark(style, MarkRed(), true);
        });
        break;
    default: // the history keeps the plain style
        break;
    }
    return style;
}

namespace {

enum class Rule { None, Messages, SpecialNeeds, Host, Company, Person, BookoutMode, BadgeReference, ToBeExpired };

// Picks the tip rule by page and data field, so one field can have a tip on one list and none on
// another: BadgePrinted has one for bookings and badges only. A rule may read other fields than
// the one it is listed under. Host, for example, needs HostID, so a new entry is only useful where
// the page's select text supplies that ID too.
Rule ruleFor(int page, const QString& field)
{
    struct Entry {
        const char* field;
        Rule rule;
    };
    static const std::vector<Entry> current = {{"Messages", Rule::Messages},       {"SpecialNeeds", Rule::SpecialNeeds},
                                               {"HostName", Rule::Host},           {"CompanyName", Rule::Company},
                                               {"VisitorName", Rule::Person},      {"IsEmployee", Rule::Person}};
    static const std::vector<Entry> future = {{"Messages", Rule::Messages},       {"SpecialNeeds", Rule::SpecialNeeds},
                                              {"HostName", Rule::Host},           {"CompanyName", Rule::Company},
                                              {"BadgePrinted", Rule::BadgeReference}, {"VisitorName", Rule::Person},
                                              {"IsEmployee", Rule::Person}};
    static const std::vector<Entry> history = {{"BookoutMode", Rule::BookoutMode}, {"HostName", Rule::Host},
                                               {"CompanyName", Rule::Company},     {"VisitorName", Rule::Person},
                                               {"IsEmployee", Rule::Person}};
    static const std::vector<Entry> badges = {{"Messages", Rule::Messages},       {"SpecialNeeds", Rule::SpecialNeeds},
                                              {"CompanyName", Rule::Company},     {"VisitorName", Rule::Person},
                                              {"IsEmployee", Rule::Person},       {"BadgePrinted", Rule::BadgeReference},
                                              {"ToBeExpired", Rule::ToBeExpired}};
    const std::vector<Entry>* table = nullptr;
    switch (page) {
    case kCurrent: table = &current; break;
    case kFuture: table = &future; break;
    case kHistory: table = &history; break;
    case kBadges: table = &badges; break;
    default: return Rule::None;
    }
    // Case is ignored, so a grid column whose data field is spelled "hostname" still finds its
    // rule.
    for (const Entry& e : *table)
        if (field.compare(QLatin1String(e.field), Qt::CaseInsensitive) == 0)
            return e.rule;
    return Rule::None;
}

// An ID of the row, set when above 0.
qint32 idOf(const RowValue& value, const char* field)
{
    return mdlWyBaseNumberUtils::NumToLong(value(QLatin1String(field)));
}

// Added below the heading when an entity comes back with Valid unset. A read that throws does not
// get here; it ends the step.
const QString kProblem = QStringLiteral("<Problem reading data!>");

} // namespace

// The rule's branch fills text, and the common end turns it into tip and multiLine. A row below -1
// is neither header nor data and gets no text from any rule.
bool ListCellTipBuild(int page, const QString& field, long row, const RowValue& value, QString& tip, bool* multiLine)
{
    using namespace mdlGantroEntities;
    QString text;
    ErrTrap trap;
    auto step = [&](auto&& f) {
        if (!trap.step(f)) {
            // No box over a floating tip; the log keeps the failure.
            trap.report(QStringLiteral("tdbVIS_FetchCellTips"), vb::Value::missing(), false, true);
            trap.clear();
        }
    };

    const Rule rule = ruleFor(page, field);
    switch (rule) {
    case Rule::None:
        break;
    case Rule::Messages:
    case Rule::SpecialNeeds: {
        const bool messages = rule == Rule::Messages;
        if (row == -1) {
            text = messages ? QStringLiteral("Messages") : QStringLiteral("Special Needs");
        } else if (row >= 0) {
            QString body, name;
            // Body and name are read in separate steps, so a name that cannot be read leaves empty
            // quotes in the heading instead of losing the message.
            step([&] { body = textOf(value(messages ? QStringLiteral("Messages") : QStringLiteral("SpecialNeeds"))); });
            step([&] { name = textOf(value(QStringLiteral("VisitorName"))); });
            // With an empty body text stays empty too, and the cell shows no tip rather than a
            // bare heading.
            if (!body.isEmpty())
                text = (messages ? QStringLiteral("Messages for '") : QStringLiteral("Special Needs for '")) + name
                       + QStringLiteral("'::") + kCrLf + body;
        }
        break;
    }
    case Rule::Host:
        if (row < 0)
            break;
        step([&] {
            // The tip goes by the ID, not by the name shown in the cell. An ID of 0 or below is
            // answered here without a database read.
            const qint32 id = idOf(value, "HostID");
            if (id <= 0) {
                text = QStringLiteral("No Host Set");
                return;
            }
            // The heading is set before the read, so when the read throws the tip still says
            // "Host::" and only the details are left out. The company and employee rules work the
            // same way.
            text = QStringLiteral("Host::") + kCrLf;
            const HostEntity host = HostEntityGet(MainConnection, id, false);
            if (host.Valid)
                text += QStringLiteral("Name: ") + host.HostName + kCrLf + QStringLiteral("Site: ") + host.HomeSite.Name
                        + kCrLf + QStringLiteral("Dept: ") + host.Dept + kCrLf + QStringLiteral("TeleExt: ")
                        + host.TeleExt;
            else
                text += kProblem;
        });
        break;
    case Rule::Company:
        if (row < 0)
            break;
        step([&] {
            const qint32 id = idOf(value, "CompanyID");
            if (id <= 0) {
                text = QStringLiteral("No Company Set");
                return;
            }
            text = QStringLiteral("Company::") + kCrLf;
            const CompanyEntity company = CompanyEntityGet(MainConnection, id, false);
            if (!company.Valid) {
                text += kProblem;
                return;
            }
            // The same eight blanks go to the address formatter and in front of the placeholder,
            // so "<Not Set>" is indented like an address.
            const QString indent(8, QLatin1Char(' '));
            text += QStringLiteral("Name: ") + company.CompanyName + kCrLf;
            QString address = mdlWyBaseRecords::AddressLinesFormat(company.Address, true, false, indent);
            if (address.isEmpty())
                address = indent + QStringLiteral("<Not Set>");
            text += QStringLiteral("Addr: ") + kCrLf + address + kCrLf;
            const std::pair<const char*, QString> contacts[] = {{"Tel: ", company.Contact.Tel},
                                                                {"Fax: ", company.Contact.Fax},
                                                                {"WWW: ", company.Contact.WWW}};
            // The address part ends with a CR LF and each contact begins with another, which puts
            // a blank line before the first contact shown. Contacts that are empty or only blanks
            // are skipped; if none is left, the trailing CR LF goes in the final trim.
            for (const auto& [label, v] : contacts)
                if (!v.trimmed().isEmpty())
                    text += kCrLf + QLatin1String(label) + v;
        });
        break;
    case Rule::Person:
        if (row < 0)
            break;
        step([&] {
            const qint32 id = idOf(value, "EmployeeID");
            if (id <= 0) {
                // Serves both the VisitorName and the IsEmployee column. Here the name comes from
                // the row itself, and if it cannot be read the assignment does not happen and
                // there is no tip.
                text = QStringLiteral("Visitor::") + kCrLf + textOf(value(QStringLiteral("VisitorName"))) + kCrLf
                       + QStringLiteral("Not an employee!");
                return;
            }
            text = QStringLiteral("Employee::") + kCrLf;
            const EmployeeEntity employee = EmployeeEntityGet(MainConnection, id, false);
            if (employee.Valid)
                text += QStringLiteral("Name: ") + employee.EmpName + kCrLf + QStringLiteral("Site: ")
                        + employee.HomeSite.Name + kCrLf + QStringLiteral("Dept: ") + employee.Dept + kCrLf
                        + QStringLiteral("TeleExt: ") + employee.TeleExt;
            else
                text += kProblem;
        });
        break;
    case Rule::BookoutMode:
        if (row == -1)
            text = QStringLiteral("Bookout Mode");
        else if (row >= 0)
            step([&] { text = BookoutModeText(BookoutModeFromCode(value(QStringLiteral("BookoutMode"))), false); });
        break;
    case Rule::BadgeReference:
        if (row < 0)
            break;
        step([&] {
            // The whole text is built before it is assigned, so a failure in the barcode text
            // leaves no tip, not even the heading.
            const qint32 id = idOf(value, "BadgeID");
            text = QStringLiteral("Badge Reference::") + kCrLf
                   + (id > 0 ? RPTBadgeBarcodeText(vb::Value(int(id))) : QStringLiteral("Not yet printed"));
        });
        break;
    // Only the column header has a tip. It returns directly, past the common end, and so sets
    // multiLine itself; data rows fall through with an empty text.
    case Rule::ToBeExpired:
        if (row == -1) {
            tip = QStringLiteral("To Be Expired");
            if (multiLine)
                *multiLine = false;
            return true;
        }
        break;
    }
    // Both outputs are left untouched here, multiLine as well as tip, so a caller must look at the
    // result before using multiLine.
    if (text.isEmpty())
        return false;
    if (multiLine)
        *multiLine = text.contains(kCrLf);
    tip = mdlWyBaseStringUtils::StrTrimTrailingCRLF(text);
    return true;
}

// The callbacks hold a plain pointer to the grid and must not run after it is gone. The page is
// copied into them, so a grid that is to serve another page needs installing again.
void ListMarksInstall(int page, ui::DataGrid& grid)
{
    ui::DataGrid* g = &grid;
    // Turns a bookmark into a RowValue for that row. The bookmark is captured by copy, and a cell
    // is read only when a rule asks for its field, so a page is not asked for columns its rules do
    // not use.
    auto rowValue = [g](const vb::Value& bookmark) {
        return [g, bookmark](const QString& field) -> vb::Value { return g->column(field).cellValue(bookmark); };
    };
    if (page != kHistory)
        grid.setRowStyleCallback([page, rowValue](long, const vb::Value& bookmark, ui::RowStyle& style) {
            // Now is read once per request.
            const ui::RowStyle decided = ListRowStyleDecide(page, rowValue(bookmark), ui::Now().serial);
            // An invalid colour means that no rule marked the row. The style handed in by the grid
            // is then kept as it is, weight included.
            if (decided.foreColour.isValid()) {
                style.foreColour = decided.foreColour;
                style.bold = decided.bold;
            }
        });
    grid.setCellTipCallback([page, g, rowValue](int column, long row, const vb::Value& bookmark, QString& tip) {
        QString field;
        ErrTrap trap;
        // The grid names the column by index while the rules go by data field. If that lookup
        // fails there is no rule to choose, so the tip is left alone.
        if (!trap.step([&] { field = g->column(column).dataField(); })) {
            trap.report(QStringLiteral("tdbVIS_FetchCellTips"), vb::Value::missing(), false, true);
            return;
        }
        ListCellTipBuild(page, field, row, rowValue(bookmark), tip);
    });
}

} // namespace GantroListMarks
