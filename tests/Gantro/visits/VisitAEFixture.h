/*
 * Lets a test drive VisitAELogic directly against a database. SetUp seeds a company, a host and a
 * function, and dialog() pairs each logic object with a recording view of its own. Data runs in a
 * loop: the logic calls the view, the view copies WorkVisit and WorkBadge into its values, and the
 * logic reads them back through VisitUIValuesGet. A test must therefore change the values after
 * the last refresh, because the next one overwrites them. Dialogs and views are matched by index
 * in two vectors, so the two must grow together. The operator and the site are program globals,
 * set before a dialog is built.
 */
#pragma once
// The visit dialog's logic on a real data file, without a window: a recording
// view stands in for the window. It shows the records as the window would
// (UIRefresh and BadgeUILoad copy them into the values the window hands
// back), so a dialog nobody touched reads back what it showed, and a test
// types into it by changing those values.

#include "tests/entities/EntityDbFixture.h"
#include "tests/support/ShellTestSupport.h"

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/visits/VisitAELogic.h"
#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/mdlGantroEntities.h"
#include "platform/vb/Format.h"

#include <QStringList>

#include <memory>
#include <set>

namespace visits_test {

using namespace mdlGantroEntities;
using GantroVisits::VisitAELogic;
using GantroVisits::VisitUIValues;
using mdlWyBaseRecords::GenericREFInit;

// Where the logic asks the view a question, the answer comes from a field (printAnswer,
// holdsPicture, bitmapOnly, multiEntryChecked), so a test picks the branch by setting that field
// before it acts.
class RecordingView : public GantroVisits::VisitAEView {
public:
    // Null while the logic is being constructed, because the logic needs the view first. The
    // loading methods check for this and then only log the call.
    VisitAELogic* logic = nullptr;
    VisitUIValues values;       // what the controls hold
    QStringList calls;          // the view's procedures, in order
    bool multiEntryChecked = false;
    bool multiEntryVisible = false;
    // Starts at -1 so that a strip never styled can be told from one set to style 0.
    qint32 style = -1;
    int hidden = 0;
    int refreshed = 0;
    QString caption;
    bool holdsPicture = false;
    std::set<qint32> bitmapOnly; // visitors whose picture is stored as a bitmap only
    std::vector<qint32> stored;  // visitors whose picture was stored
    std::vector<qint32> printed; // visits whose badge was printed
    bool printAnswer = true;
    QStringList raiseIn;         // procedures that raise a run-time error

    // Matches the exact procedure name. In this class only SnapshotLoadVisitor and SnapshotStore
    // ask, so another name put in raiseIn has no effect.
    void raiseIfAsked(const char* procedure) const
    {
        if (raiseIn.contains(QLatin1String(procedure)))
            throw vb::RuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
    }

    void UIRefresh() override
    {
        calls << QStringLiteral("UIRefresh");
        ++refreshed;
        // In view mode the call is logged and counted, but the values keep what they held before.
        if (!logic || logic->FormMode == VisitAELogic::FormModeView)
            return;
        const VisitEntity& v = logic->WorkVisit;
        values.VehicleReg = mdlWyBaseStringUtils::StrFromVar(v.VehicleReg);
        values.DateIn = v.DateIn;
        values.TimeIn = v.TimeIn;
        values.ExpectedLeave = v.AlertAt;
        // Cleared first, so a visit without a leave time or a date in reads as the same day.
        // Otherwise whole days are compared: in on 17 Dec and leaving 18 Dec at 01:00 gives true,
        // leaving 17 Dec at 23:00 gives false.
        values.NextDay = false;
        if (!v.AlertAt.isAbsent() && !v.DateIn.isAbsent())
            values.NextDay = vb::datePart(vb::CDate(v.AlertAt)).serial > vb::CDate(v.DateIn).serial;
        // One refresh outside view mode therefore leaves two entries in calls, UIRefresh and then
        // BadgeUILoad.
        BadgeUILoad();
    }
    void BadgeUILoad() override
    {
        calls << QStringLiteral("BadgeUILoad");
        if (!logic)
            return;
        values.Messages = logic->WorkBadge.Messages;
        values.ValidFrom = vb::Value(logic->WorkBadge.ValidFrom);
        values.ExpiresAt = logic->WorkBadge.ExpiresAt;
    }
    // Computes nothing: values.ExpectedLeave stays as it was, so a test that needs a leave time
    // sets it itself.
    void ExpectedLeaveCompute() override { calls << QStringLiteral("ExpectedLeaveCompute"); }
    bool SetSelectedVisType(const vb::Value& vtid) override
    {
        calls << QStringLiteral("SetSelectedVisType %1").arg(mdlWyBaseNumberUtils::NumToLong(vtid));
        return true;
    }
    void CompanySelectByID(qint32 companyId) override { calls << QStringLiteral("CompanySelectByID %1").arg(companyId); }
    void CaptionSet(const QString& text) override { caption = text; }
    VisitUIValues VisitUIValuesGet() const override { return values; }
    bool MultiEntryChecked() const override { return multiEntryChecked; }
    void MultiEntryVisibleSet(bool visible) override { multiEntryVisible = visible; }
    void ActionStripStyleSet(qint32 s) override { style = s; }
    void DialogHide() override { ++hidden; }
    // Drops a picture the test announced earlier, so holdsPicture has to be set after the last
    // call of this.
    void SnapshotEmpty() override { holdsPicture = false; }
    void SnapshotLoadVisitor(qint32) override { raiseIfAsked("SnapshotLoadVisitor"); }
    bool SnapshotHoldsPicture() const override { return holdsPicture; }
    bool SnapshotStoredAsBitmapOnly(qint32 visitorId) override { return bitmapOnly.count(visitorId) > 0; }
    bool SnapshotStore(qint32 visitorId) override
    {
        // Raises before the visitor is recorded, so a store that fails leaves no trace in stored.
        raiseIfAsked("SnapshotStore");
        stored.push_back(visitorId);
        return true;
    }
    void SnapshotClearEnabledSet(bool) override {}
    bool PrintBadge(mdlWyADOUtils::ADOConnectionInfo&, qint32 visitId, qint32, bool) override
    {
        // Recorded before the answer is given, so an attempt shows up in printed even when
        // printAnswer is false.
        printed.push_back(visitId);
        return printAnswer;
    }
};

// The rows of the data file a test builds on: a visitor company with a
// visitor, a host and a function.
class VisitAEFixture : public EntityDbFixture {
protected:
    void SetUp() override
    {
        EntityDbFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked again here before any row is inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        operatorLevel(90);
        mdlGantroCommon::CurrentSiteID = 1;
        acme = addCompany(QStringLiteral("Acme Ltd"));
        host = addHost(QStringLiteral("Pat Host"));
        function = addFunction(QStringLiteral("Delivery"));
    }

    void TearDown() override
    {
        // Each logic object was built on references to its view and a connection, so the dialogs
        // go first, then the views, and the base class is torn down last.
        dialogs.clear();
        views.clear();
        EntityDbFixture::TearDown();
    }

    // The operator, accepted at that level.
    static void operatorLevel(qint32 level)
    {
        // Starts from a blank record, so nothing of an earlier operator survives when a test
        // changes the level halfway through.
        mdlGantroCommon::CurrentUserSecurity = EmpSecurityEntityInit();
        mdlGantroCommon::CurrentUserSecurity.Valid = true;
        mdlGantroCommon::CurrentUserSecurity.Loaded = true;
        mdlGantroCommon::CurrentUserSecurity.EmployeeID = 1;
        mdlGantroCommon::CurrentUserSecurity.SecLevel = level;
    }

    qint32 addCompany(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('%1')").arg(name));
        return lastKey(QStringLiteral("CompanyID"), QStringLiteral("Companies"));
    }
    // The hours are SQL text, not a number: the default writes a database NULL, while "8" would
    // write the value 8.
    qint32 addEmployee(const QString& name, const QString& hours = QStringLiteral("NULL"))
    {
        sql(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID, HrsInBldPerDay) VALUES ('%1', 1, %2)")
                .arg(name, hours));
        return lastKey(QStringLiteral("EmployeeID"), QStringLiteral("Employees"));
    }
    // A host is a row that points to an employee. With employeeId 0 an employee of that name is
    // made first; otherwise the given one is used and the name is ignored.
    qint32 addHost(const QString& name, qint32 employeeId = 0)
    {
        if (employeeId == 0)
            employeeId = addEmployee(name);
        sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (%1)").arg(employeeId));
        return lastKey(QStringLiteral("HostID"), QStringLiteral("Hosts"));
    }
    qint32 addFunction(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES ('%1')").arg(name));
        return lastKey(QStringLiteral("FuncID"), QStringLiteral("Functions"));
    }
    qint32 addSite(const QString& name)
    {
        sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('%1')").arg(name));
        return lastKey(QStringLiteral("SiteID"), QStringLiteral("Sites"));
    }
    // An employeeId of 0 or less is stored as NULL, which makes a visitor with no employee behind
    // it.
    qint32 addVisitor(const QString& name, qint32 companyId, qint32 employeeId = 0)
    {
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID, EmployeeID) VALUES ('%1', %2, %3)")
                .arg(name)
                .arg(companyId)
                .arg(employeeId > 0 ? QString::number(employeeId) : QStringLiteral("NULL")));
        return lastKey(QStringLiteral("VisitorID"), QStringLiteral("Visitors"));
    }
    // A stored badge of the visitor, valid from validFrom to the end of expiresOn.
    qint32 addBadge(qint32 visitorId, vb::Date validFrom, vb::Date expiresOn, bool expired = false, qint32 vtid = 1,
                    ADOConnectionInfo* on = nullptr)
    {
        BadgeEntity b = BadgeEntityInit();
        b.Valid = true;
        b.Visitor.ID = vb::Value(visitorId);
        b.VisitType.ID = vb::Value(vtid);
        b.BadgeSite.ID = vb::Value(1);
        b.ValidFrom = validFrom;
        b.ExpiresAt = vb::Value(mdlWyBaseDateUtils::DateEndOfDay(expiresOn.serial));
        b.IsExpired = expired;
        b.Created = deskStamp();
        const BadgeEntity made = BadgeEntityCreate(on ? *on : conn, b);
        // A failure is noted but does not stop the test, since the fatal ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_FALSE(made.Failed);
        return made.BadgeID;
    }
    qint32 addVisit(qint32 badgeId, qint32 siteId = 1, vb::Date timeIn = at(2026, 12, 17, 9, 15))
    {
        VisitEntity v = VisitEntityInit();
        v.Valid = true;
        v.BadgeID = badgeId;
        v.VisitSite.ID = vb::Value(siteId);
        v.Host.ID = vb::Value(host);
        // One moment is split over two columns: the default 17 Dec 2026 09:15 is stored as the
        // date 17 Dec and the time 09:15.
        v.DateIn = vb::Value(vb::datePart(timeIn));
        v.TimeIn = vb::Value(vb::timePart(timeIn));
        v.Created = deskStamp();
        const VisitEntity made = VisitEntityCreate(conn, v);
        EXPECT_FALSE(made.Failed);
        return made.VisitID;
    }
    // The day is fixed at 17 Dec 2026, the same day as the badge made by booked(), and no booked
    // time is set.
    qint32 addBooking(qint32 visitorId, qint32 badgeId)
    {
        BookingEntity b = BookingEntityInit();
        b.Valid = true;
        b.Visitor.ID = vb::Value(visitorId);
        b.BadgeID = badgeId;
        b.BookedDate = vb::Value(at(2026, 12, 17));
        b.BookedSite.ID = vb::Value(1);
        b.Host.ID = vb::Value(host);
        b.Function.ID = vb::Value(function);
        b.VisitType.ID = vb::Value(1);
        b.Created = deskStamp();
        const BookingEntity made = BookingEntityCreate(conn, b);
        EXPECT_FALSE(made.Failed);
        return made.BookingID;
    }
    // A visitor of Acme with a badge valid today and a booking on it.
    struct Booked {
        qint32 visitor, badge, booking;
    };
    Booked booked(const QString& name)
    {
        Booked b{};
        b.visitor = addVisitor(name, acme);
        // Valid from and expiry are the same day, which gives a badge good for 17 Dec alone. The
        // visitor has to exist first, and the booking below needs both keys.
        b.badge = addBadge(b.visitor, at(2026, 12, 17), at(2026, 12, 17));
        b.booking = addBooking(b.visitor, b.badge);
        return b;
    }

    // The visit-type list as the window's pick list holds it: disconnected rows
    // of vwVisitTypes.
    mdlWyADOUtils::RecordsetPtr visitTypeRows(ADOConnectionInfo& on)
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
            on, QStringLiteral("SELECT VTID, VTIndicator, VTName, IsEmployee, MaxBadgeDuration\r\nFROM vwVisitTypes"),
            mdlWyADOUtils::WyADOCursorClientStatic, true);
        EXPECT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, false));
        // The expectation above does not stop the function, so a null recordset can still arrive
        // here.
        if (rs)
            rs->disconnect();
        return rs;
    }

    // A loaded dialog on a connection (the fixture's own unless given).
    VisitAELogic& dialog(ADOConnectionInfo* on = nullptr)
    {
        ADOConnectionInfo& c = on ? *on : conn;
        // The view comes first because the logic's constructor takes a reference to it. Both are
        // held by pointer, so references returned earlier stay valid when the vectors grow.
        views.push_back(std::make_unique<RecordingView>());
        dialogs.push_back(std::make_unique<VisitAELogic>(c, *views.back()));
        // Linked before FormLoad, so the view can already copy records if loading calls it.
        views.back()->logic = dialogs.back().get();
        dialogs.back()->FormLoad(false);
        dialogs.back()->VisitTypeRows = visitTypeRows(c);
        return *dialogs.back();
    }
    // Looks the dialog up by address and throws for one that dialog() did not make.
    RecordingView& viewOf(const VisitAELogic& d)
    {
        for (std::size_t i = 0; i < dialogs.size(); ++i)
            if (dialogs[i].get() == &d)
                return *views[i];
        throw std::logic_error("no such dialog");
    }

    // A new visit at the desk as the operator fills it in: the company, the
    // visitor, the host and the function chosen (visit type from the badge).
    VisitAELogic& newVisitFor(qint32 visitorId, ADOConnectionInfo* on = nullptr)
    {
        VisitAELogic& d = dialog(on);
        // A Null id asks for a new visit. It is set before the choices, which are written straight
        // into WorkVisit.
        d.setVisitID(vb::Value::null());
        choose(d, visitorId);
        return d;
    }
    void choose(VisitAELogic& d, qint32 visitorId, qint32 companyId = 0)
    {
        d.WorkVisit.Company.ID = vb::Value(companyId > 0 ? companyId : acme);
        // Blanked first, so a type found after VisitorSelected comes from this visitor and not
        // from an earlier choice. If none is found, type 1 is filled in below.
        d.WorkVisit.VisitType = GenericREFInit();
        d.VisitorSelected(visitorId);
        d.WorkVisit.Host.ID = vb::Value(host);
        d.WorkVisit.Function.ID = vb::Value(function);
        if (NumToLongOf(d.WorkVisit.VisitType.ID) <= 0)
            d.WorkVisit.VisitType.ID = vb::Value(1);
        // Shows the badge that choosing the visitor left in WorkBadge; without this the values
        // could still hold the dates of the badge before it.
        viewOf(d).BadgeUILoad();
    }
    static qint32 NumToLongOf(const vb::Value& v) { return mdlWyBaseNumberUtils::NumToLong(v); }

    // The boxes shown, as "title|text".
    QStringList boxes() const
    {
        QStringList out;
        for (const auto& r : prompts.records())
            out << r.givenTitle + QLatin1Char('|') + r.text;
        return out;
    }
    QStringList boxTitles() const
    {
        QStringList out;
        for (const auto& r : prompts.records())
            out << r.givenTitle;
        return out;
    }

    qint32 rows(const char* table) { return count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))); }
    qint32 usage(qint32 badgeId)
    {
        return count(QStringLiteral("SELECT UsageCount FROM Badges WHERE BadgeID = %1").arg(badgeId));
    }

    ScopedShellState shell;
    qint32 acme = 0;
    qint32 host = 0;
    qint32 function = 0;
    std::vector<std::unique_ptr<RecordingView>> views;
    // Declared after views, so the dialogs would also be destroyed first if the members were left
    // to their destructors.
    std::vector<std::unique_ptr<VisitAELogic>> dialogs;
};

} // namespace visits_test
