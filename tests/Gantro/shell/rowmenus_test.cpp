// The lists' row menus and their commands: the right-click on a row's
// selector, the menu's enabling by the row, the queued command run by the
// pop-up timer's tick, the visit book-out, the booking cancel, the badge
// expiries, and a command that acts on the row right-clicked even when
// the list was read again while the menu was open.

#include "tests/Gantro/shell/MainWindowFixture.h"

#include "UI/WyDialogs/WyFilters.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "Gantro/editors/frmGantroEmployeeAE.h"
#include "platform/ado/Recordset.h"
#include "platform/print/Printer.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/KeyState.h"
#include "platform/vb/Conversions.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;
namespace ent = mdlGantroEntities;

// Drives the main window's lists by calling its mouse-up and timer handlers directly, then checks
// the menus shown, the reloads and the rows in the data file. A test writes rows, opens the desk,
// reloads a page, scripts an answer in prompts, right-clicks a row and runs the pop-up timer's
// tick by hand. The answer has to be scripted before the right-click, because the menu is shown
// inside the mouse-up call; the tick then carries out what was chosen. The helpers share the
// window, the connection, the recorded prompts and the recorded loads with the fixture, so tests
// clear the last two just before the step they measure.
class RowMenusTest : public MainWindowFixture {
protected:
    // The default level 75 is one at which the tests find the editors' menu items; tests that need
    // a desk just below it pass 74.
    void openDesk(int level = 75)
    {
        signIn(level);
        loadWindow();
        window->show();
        settle();
    }
    void settle()
    {
        // A fixed number of passes lets events that post further events run through, yet ends even
        // if something keeps posting.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The tab is clicked before the load so that the grid is the one on show when pointIn() later
    // searches it. These loads are recorded too, which is why tests that check loads clear the
    // record afterwards.
    void reload(int page)
    {
        clickTab(page);
        window->VISDataLoad(page, true);
        settle();
    }
    ui::DataGrid& grid(int page) { return *window->tdbVIS[page]; }

    // The keys of a list's rows in the order shown.
    std::vector<qint32> keys(int page)
    {
        // Cells are read through each row's bookmark, so the current row is not moved. A key's
        // place in the result is the row number rightClickRow() takes; a key the list does not
        // hold gives a place equal to the size, which callers rule out with ASSERT_LT.
        std::vector<qint32> out;
        ui::DataGrid& g = grid(page);
        for (long row = 0; row < g.rowCount(); ++row)
            out.push_back(vb::CLng(g.column(frmGantroMain::PageKeyFieldName(page)).cellValue(g.rowBookmark(row))));
        return out;
    }
    std::optional<vb::Value> bookmarkOfRow(int page, long row)
    {
        // A row number without a row shows as an empty bookmark and comes back as nullopt, so a
        // caller that dereferences the result must have checked the row number first.
        const vb::Value bm = grid(page).rowBookmark(row);
        if (bm.isEmpty())
            return std::nullopt;
        return bm;
    }

    // A point of the grid in an area (on a row when one is given), in twips.
    std::optional<std::pair<double, double>> pointIn(int page, int area, long row = -1)
    {
        // Tries the grid's pixels from the top left, leaving out the outermost ones, and returns
        // the first that hits the area. Asking the grid itself spares the tests from knowing row
        // heights or column widths. Pixels are turned into twips because that is the unit
        // pointAt() and the mouse handler take; a negative row accepts the area on whichever row
        // comes first.
        ui::DataGrid& g = grid(page);
        for (int y = 1; y < g.height() - 1; ++y)
            for (int x = 1; x < g.width() - 1; x += 2) {
                const double tx = ui::pixelsToTwipsX(x), ty = ui::pixelsToTwipsY(y);
                if (g.pointAt(tx, ty) == area && (row < 0 || g.rowContaining(ty) == row))
                    return std::make_pair(tx, ty);
            }
        return std::nullopt;
    }
    // The operator's right-click on a row's selector.
    void rightClickRow(int page, long row)
    {
        const auto at = pointIn(page, ui::DataGrid::AtRowSelector, row);
        // ASSERT_TRUE returns from the enclosing function, so this helper has to be void, and a
        // point that was not found is never dereferenced.
        ASSERT_TRUE(at) << "no row selector for row " << row;
        window->tdbVIS_MouseUp(page, 2, 0, at->first, at->second);
    }
    const ui::PromptRecord& lastMenu()
    {
        // Searched from the newest record back, so a box or a dialog shown after the menu does not
        // hide it. Use the result before the prompts are cleared, since it refers to the
        // recorder's own record.
        for (auto it = prompts.records().rbegin(); it != prompts.records().rend(); ++it)
            if (it->kind == ui::PromptKind::PopupMenu)
                return *it;
        // The failing path still has to return a reference to something that outlives the call;
        // the empty record has no items, so checks on it fail quietly after the failure reported
        // here.
        static ui::PromptRecord none;
        ADD_FAILURE() << "no menu shown";
        return none;
    }
    static bool enabled(const ui::PromptRecord& menu, const QString& caption)
    {
        // The caption must match exactly, with its "&" and dots. An item that is not in the menu
        // gives -1 and so false, the same answer as an item that is there but greyed.
        const int i = int(menu.menuItems.indexOf(caption));
        return i >= 0 && menu.menuItemsEnabled[size_t(i)];
    }
    std::vector<QString> boxes()
    {
        // Menus and dialogs are recorded among the prompts as well, so they are left out here; an
        // empty result means that no message was shown, not that nothing was.
        std::vector<QString> out;
        for (const auto& r : prompts.records())
            if (r.kind == ui::PromptKind::MessageBox)
                out.push_back(r.text);
        return out;
    }

    // Rows of each list for the commands.
    qint32 visitAt(const QString& name, int hour, qint32 employeeId = 0)
    {
        // A visit needs a badge and a badge needs a visitor, so the three are made from the inside
        // out and the visit's key is returned. All fall on the same day, so the hour is what tells
        // two visits' times apart.
        return addVisit(addBadge(addVisitor(name, employeeId)), vb::makeDate(2026, 12, 17), hour, 0);
    }
    qint32 bookingFor(const QString& name, int hour, bool mine = false)
    {
        ent::BookingEntity booking = ent::BookingEntityInit();
        booking.Valid = true;
        booking.Visitor.ID = vb::Value(addVisitor(name));
        booking.VisitType.ID = vb::Value(1);
        booking.BookedSite.ID = vb::Value(1);
        booking.BookedDate = vb::Value(vb::makeDate(2026, 12, 18));
        // A time without a date sits on 30 December 1899, day zero of the VB date type: hour 14 is
        // stored as 1899-12-30 14:00.
        booking.BookedTime = vb::Value(vb::makeDate(1899, 12, 30, hour, 0));
        booking.Created = deskStamp();
        // The stamp is taken first and its operator then replaced, so the other parts of the stamp
        // stay the same for both kinds of booking.
        if (mine)
            booking.Created.By = CurrentOperatorId();
        return ent::BookingEntityCreate(conn, booking).BookingID;
    }
    qint32 badgeOfVisit(qint32 visitId)
    {
        // Reads the open visit's row, so call it before the book-out: afterwards Visits no longer
        // holds the visit and there is no badge number to read.
        return vb::CLng(scalar(QStringLiteral("SELECT BadgeID FROM Visits WHERE VisitID = %1").arg(visitId)));
    }
    // An open visit is one with a row in Visits; a book-out takes the row away and leaves one in
    // VisitsHistory.
    bool visitOpen(qint32 visitId) { return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE VisitID = %1").arg(visitId)) == 1; }
    bool bookingThere(qint32 id) { return count(QStringLiteral("SELECT COUNT(*) FROM Bookings WHERE BookingID = %1").arg(id)) == 1; }
    bool flag(const QString& column, qint32 badgeId)
    {
        // Compared with zero and not with 1, since a true flag may be stored as -1, as one of the
        // tests here writes it.
        return vb::CLng(scalar(QStringLiteral("SELECT %1 FROM Badges WHERE BadgeID = %2").arg(column).arg(badgeId))) != 0;
    }

    // Another desk's change, made on the data file directly.
    void bookOutElsewhere(qint32 visitId)
    {
        // Works through the entity functions and not the window, so the list on screen keeps
        // showing the visit until it is read again. That stale list is what the callers need.
        const ent::VisitEntity visit = ent::VisitEntityGet(conn, visitId, false);
        ent::BookoutInfo info;
        info.BookoutMode = ent::BookoutModeNormal;
        const auto historic = ent::VisitEntityBookout(conn, visit, ent::BadgeEntityGet(conn, visit.BadgeID, false), info, deskStamp());
        ASSERT_FALSE(historic.Failed);
    }
};

namespace {

// ---- the fault: a reload between the right-click and the command -------------------

struct ReloadCase {
    const char* name;
    int page;
    // The menu caption as shown, "&" included, because the scripted choice is made by caption.
    const char* item;
    bool rowItselfGone;       // the other desk removes the right-clicked row, not the one before it
};


TEST_P(RowMenusTest, ACommandActsOnTheRowRightClickedThoughTheListWasReadAgain)
{
    // Each command runs twice. With false, the row before the right-clicked one goes, so a command
    // bound to the row's place would hit its neighbour. With true, the right-clicked row itself
    // goes, and the command has to find nothing instead of taking the row that moved up.
    const ReloadCase cases[] = {
        {"book-out", frmGantroMain::PageCurrent, "Bookout &Normal", false},
        {"cancel booking", frmGantroMain::PageFuture, "Cancel Future Booking", false},
        {"permanent expiry", frmGantroMain::PageBadges, "Permanently Expire", false},
        {"book-out of a visit gone", frmGantroMain::PageCurrent, "Bookout &Normal", true},
        {"cancel of a booking gone", frmGantroMain::PageFuture, "Cancel Future Booking", true},
        {"expiry of a badge gone", frmGantroMain::PageBadges, "Permanently Expire", true},
    };
    openDesk();
    // The badges list showing the badges not expired, so an expiry at
    // another desk takes a row out of it.
    mdlWyVBControlsUtilsADO::VBComboSyncEntry(*window->cboFilters[frmGantroMain::PageBadges], vb::Value(8));
    // Rows of earlier cases stay in the file, so the case number goes into the visitor names to
    // keep them apart: the second case makes "Visitor 1-0" to "Visitor 1-2".
    int n = 0;
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Three fresh rows of the list; the middle one is right-clicked.
        std::vector<qint32> made;
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("Visitor %1-%2").arg(n).arg(i);
            if (c.page == frmGantroMain::PageFuture)
                made.push_back(bookingFor(name, 9 + i));
            else {
                const qint32 visit = visitAt(name, 8 + i);
                // The badges list is keyed by badge, not by visit, so the key noted there is that
                // of the badge made along with the visit.
                made.push_back(c.page == frmGantroMain::PageBadges ? badgeOfVisit(visit) : visit);
            }
        }
        ++n;
        reload(c.page);
        // The list numbers the rows of a load; the rows numbered just before
        // and just after the right-clicked one are the other desk's target
        // and the row that would inherit the right-clicked one's number.
        const auto all = keys(c.page);
        const qint32 a = made[1];
        // The row is looked up by key because rows left by earlier cases may be shown above the
        // new ones.
        const long rowA = long(std::find(all.begin(), all.end(), a) - all.begin());
        ASSERT_LT(rowA, long(all.size()));
        const vb::Value oldBookmark = *bookmarkOfRow(c.page, rowA);
        ui::DataGridColumn& keyColumn = grid(c.page).column(frmGantroMain::PageKeyFieldName(c.page));
        // The neighbours come from the grid by bookmark number and not from the keys just made,
        // since the number is what a reload hands to another row. A number outside the list reads
        // as Null, which the two assertions below exclude.
        const vb::Value before = keyColumn.cellValue(vb::Value(vb::CDbl(oldBookmark) - 1));
        const vb::Value next = keyColumn.cellValue(vb::Value(vb::CDbl(oldBookmark) + 1));
        ASSERT_FALSE(before.isNull());
        ASSERT_FALSE(next.isNull());
        const qint32 b = vb::CLng(next);

        prompts.clear();
        // Scripted ahead of the right-click: the menu opens and takes its answer inside that call.
        prompts.then(ui::Answer::choose(QString::fromLatin1(c.item)));
        rightClickRow(c.page, rowA);
        // The choice is only noted so far. Nothing below runs the event loop on purpose before the
        // tick is called by hand, which leaves room for the other desk's change in between.
        ASSERT_TRUE(window->tmrPopupMenu->isActive()) << "the choice is queued";

        // Meanwhile another desk removes a row and this list is read again.
        const qint32 removed = c.rowItselfGone ? a : vb::CLng(before);
        if (c.page == frmGantroMain::PageCurrent)
            bookOutElsewhere(removed);
        else if (c.page == frmGantroMain::PageFuture) {
            ASSERT_TRUE(ent::BookingEntityDelete(conn, removed));
        } else {
            ASSERT_TRUE(ent::BadgeEntitySetExpired(conn, removed, deskStamp()));
        }
        // Loaded directly and not through reload(), whose settle() would run the event loop and
        // could let the active timer fire before the reloaded list is checked.
        window->VISDataLoad(c.page, true);
        if (!c.rowItselfGone) {
            // Proves that the trap is set. Say the three rows were numbered 4, 5 and 6 and 5 was
            // right-clicked: with 4 gone the reload numbers them 4 and 5, so the old bookmark 5
            // now reads the key of the row that was 6.
            ASSERT_EQ(vb::CLng(grid(c.page).column(frmGantroMain::PageKeyFieldName(c.page)).cellValue(oldBookmark)), b)
                << "the right-clicked row's old place now holds the next row";
        }

        // Cancelling a booking asks first; the other two commands ask nothing, so an answer is
        // scripted for this list alone.
        if (c.page == frmGantroMain::PageFuture)
            prompts.thenPress(ui::vbYes);
        window->tmrPopupMenu_Timer();

        if (c.page == frmGantroMain::PageCurrent) {
            EXPECT_FALSE(visitOpen(a));
            EXPECT_TRUE(visitOpen(b));
            // Exactly one finished visit in both variants: written by the command, or by the other
            // desk, in which case the command must not add a second.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1").arg(a)), 1);
            if (c.rowItselfGone) {
                EXPECT_EQ(boxes(), std::vector<QString>{QStringLiteral("Visit not found (maybe already booked out?)")});
            }
        } else if (c.page == frmGantroMain::PageFuture) {
            EXPECT_FALSE(bookingThere(a));
            EXPECT_TRUE(bookingThere(b));
        } else {
            EXPECT_TRUE(flag(QStringLiteral("IsExpired"), a));
            EXPECT_FALSE(flag(QStringLiteral("IsExpired"), b));
        }
        // Read again from the grid: the right-clicked row has left the list and its neighbour is
        // still in it, whichever desk made the change.
        const auto after = keys(c.page);
        EXPECT_EQ(std::find(after.begin(), after.end(), a), after.end()) << "the list shows the change";
        EXPECT_NE(std::find(after.begin(), after.end(), b), after.end());
    }
}

// ---- enabling and the queue ------------------------------------------------------------

TEST_P(RowMenusTest, TheMenuFollowsTheRowRightClicked)
{
    const qint32 staff = addEmployee(QStringLiteral("Sam Staff"));
    const qint32 visitor = visitAt(QStringLiteral("Vera Visitor"), 9);
    const qint32 employee = visitAt(QStringLiteral("Sam Staff"), 10, staff);
    // Marks one badge beforehand, so that "Expire on next book out" has a badge on which it should
    // be greyed and one on which it should not.
    sql(QStringLiteral("UPDATE Badges SET ToBeExpired = -1 WHERE BadgeID = %1").arg(badgeOfVisit(visitor)));
    openDesk();

    struct Case {
        int page;
        qint32 key;
        const char* item;
        bool enabled;
    };
    const Case cases[] = {
        {frmGantroMain::PageCurrent, visitor, "Edit &Employee...", false},
        {frmGantroMain::PageCurrent, employee, "Edit &Employee...", true},
        {frmGantroMain::PageBadges, badgeOfVisit(visitor), "Expire on next book out", false},
        {frmGantroMain::PageBadges, badgeOfVisit(employee), "Expire on next book out", true},
        {frmGantroMain::PageBadges, badgeOfVisit(visitor), "Edit &Employee...", false},
        {frmGantroMain::PageBadges, badgeOfVisit(employee), "Edit &Employee...", true},
    };
    // No answer is scripted in this loop, so each menu is dismissed. The state checked after it is
    // therefore that of a right-click alone, without a command.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " on " + std::to_string(c.key));
        reload(c.page);
        const auto all = keys(c.page);
        const long row = long(std::find(all.begin(), all.end(), c.key) - all.begin());
        ASSERT_LT(row, long(all.size()));
        rightClickRow(c.page, row);
        // For the rows expecting false this also passes if the item is absent; the matching rows
        // expecting true show that the caption exists in that list's menu.
        EXPECT_EQ(enabled(lastMenu(), QString::fromLatin1(c.item)), c.enabled);
        EXPECT_EQ(window->mPopupRow.key, vb::Value(c.key)) << "dismissed: the row stays remembered";
        EXPECT_FALSE(window->tmrPopupMenu->isActive()) << "dismissed: nothing queued";
        EXPECT_EQ(vb::CLng(grid(c.page).column(frmGantroMain::PageKeyFieldName(c.page)).value()), c.key)
            << "the row right-clicked becomes current";
    }
}

TEST_P(RowMenusTest, ABookingsMenuBelowTheEditorsLevelOffersOnlyItsFirstItems)
{
    const qint32 booking = bookingFor(QStringLiteral("Bruno Baker"), 14, true);
    openDesk(74);
    reload(frmGantroMain::PageFuture);
    // The list must hold just this booking, as the right-click below takes row 0 without looking
    // the key up.
    ASSERT_EQ(keys(frmGantroMain::PageFuture), std::vector<qint32>{booking});
    rightClickRow(frmGantroMain::PageFuture, 0);
    // The whole item list is compared, so an extra item below the level fails the test as much as
    // a lost one. "Cancel Future Booking" is among those that must not appear.
    EXPECT_EQ(lastMenu().menuItems, (QStringList{QStringLiteral("View..."), QStringLiteral("Edit &Employee...")}));
}

TEST_P(RowMenusTest, AQueuedCommandRunsOnceEvenUnderASecondTick)
{
    const qint32 a = visitAt(QStringLiteral("Alice Archer"), 9);
    openDesk();
    reload(frmGantroMain::PageCurrent);
    prompts.then(ui::Answer::choose(QStringLiteral("Bookout &Normal")));
    rightClickRow(frmGantroMain::PageCurrent, 0);
    // The queue is a menu index and an item index kept beside the remembered row; a menu index of
    // -1 stands for an empty queue, as checked after the run.
    ASSERT_EQ(window->mPopupMenuIndex, 0);
    ASSERT_EQ(window->mPopupItemIndex, 3);
    // A tick arriving while a command runs starts nothing.
    window->PopupTickBusy = true;
    // The busy tick has to leave the queue as it is and not just skip it: the same choice is
    // carried out by the next tick, with no new right-click.
    window->tmrPopupMenu_Timer();
    EXPECT_TRUE(visitOpen(a));
    window->PopupTickBusy = false;
    window->tmrPopupMenu_Timer();
    EXPECT_FALSE(visitOpen(a));
    // Both the row and the menu index are reset once the command has run. That is what makes a
    // late tick harmless, since the visit's key is no longer there to be booked out again.
    EXPECT_TRUE(window->mPopupRow.key.isNull());
    EXPECT_EQ(window->mPopupMenuIndex, -1);
    // The second tick finds the queue empty: nothing runs, nothing is said.
    window->tmrPopupMenu_Timer();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1").arg(a)), 1);
}

// ---- the commands ---------------------------------------------------------------------------

TEST_P(RowMenusTest, BookingOutWritesTheModeAndExpiresAMarkedBadge)
{
    // The two cases differ in the mode letter, the admin mark and the badge's fate: the normal
    // book-out leaves an unmarked badge valid, the admin one turns a badge marked "to be expired"
    // into an expired one.
    struct Case {
        const char* item;
        bool admin;
        const char* letter;
        bool markedToExpire;
    };
    const Case cases[] = {
        {"Bookout &Normal", false, "N", false},
        {"Bookout &Admin", true, "A", true},
    };
    openDesk();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const qint32 visit = visitAt(QStringLiteral("Out %1").arg(n++), 9);
        // Noted now because the visit's row, from which the badge number is read, is gone after
        // the book-out.
        const qint32 badge = badgeOfVisit(visit);
        if (c.markedToExpire) {
            ASSERT_TRUE(ent::BadgeEntitySetToBeExpired(conn, badge, deskStamp()));
        }
        reload(frmGantroMain::PageCurrent);
        const auto all = keys(frmGantroMain::PageCurrent);
        const long row = long(std::find(all.begin(), all.end(), visit) - all.begin());
        prompts.clear();
        prompts.then(ui::Answer::choose(QString::fromLatin1(c.item)));
        rightClickRow(frmGantroMain::PageCurrent, row);
        // Cleared after the right-click, so that what is recorded from here on was loaded by the
        // command alone.
        loads.clear();
        window->tmrPopupMenu_Timer();
        EXPECT_TRUE(boxes().empty());
        EXPECT_FALSE(visitOpen(visit));
        const QString where = QStringLiteral(" FROM VisitsHistory WHERE VisitID = %1").arg(visit);
        EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT BookoutMode") + where)), QString::fromLatin1(c.letter));
        EXPECT_EQ(vb::CLng(scalar(QStringLiteral("SELECT AdminBookOut") + where)) != 0, c.admin);
        EXPECT_EQ(flag(QStringLiteral("IsExpired"), badge), c.markedToExpire);
        EXPECT_EQ(loads, std::vector<int>{frmGantroMain::PageCurrent}) << "the visible list reloads";
        const auto after = keys(frmGantroMain::PageCurrent);
        EXPECT_EQ(std::find(after.begin(), after.end(), visit), after.end());
    }
}

TEST_P(RowMenusTest, BookOutOfAVisitBookedOutAtAnotherDeskSaysSoAndReloadsNothing)
{
    const qint32 visit = visitAt(QStringLiteral("Alice Archer"), 9);
    openDesk();
    reload(frmGantroMain::PageCurrent);
    bookOutElsewhere(visit);
    loads.clear();
    // Called with the key directly, without menu or timer, so the box is the first and only prompt
    // recorded.
    window->VisitBookout(MainConnection, visit, false);
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Visit not found (maybe already booked out?)"));
    EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Exclamation);
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("Gantro"));
    // The list on screen still shows the visit here; the refused book-out leaves it so and does
    // not load the page again.
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VisitsHistory WHERE VisitID = %1").arg(visit)), 1);
}

TEST_P(RowMenusTest, CancellingABookingAsksFirst)
{
    openDesk();
    // "No" comes first and leaves its booking in the list for the second pass, which is why the
    // row is looked up by key each time.
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbYes ? "Yes" : "No");
        const qint32 booking = bookingFor(QStringLiteral("Bruno %1").arg(answer), 14);
        reload(frmGantroMain::PageFuture);
        const auto all = keys(frmGantroMain::PageFuture);
        const long row = long(std::find(all.begin(), all.end(), booking) - all.begin());
        prompts.clear();
        // Two answers in the order they are used: the first picks the menu item, the second
        // presses the button of the box that the command shows at the tick.
        prompts.then(ui::Answer::choose(QStringLiteral("Cancel Future Booking"))).thenPress(answer);
        rightClickRow(frmGantroMain::PageFuture, row);
        loads.clear();
        window->tmrPopupMenu_Timer();
        // The menu was recorded first, so the box is the last record.
        const ui::PromptRecord& box = prompts.records().back();
        EXPECT_EQ(box.text, QStringLiteral("Cancel future booking"));
        EXPECT_EQ(box.title, QStringLiteral("Cancel Future Booking"));
        EXPECT_EQ(box.icon, ui::MsgBoxIcon::Question);
        // With "No" as the default button, confirming the box without choosing keeps the booking.
        EXPECT_EQ(box.defaultButton, ui::vbNo);
        EXPECT_EQ(bookingThere(booking), answer == ui::vbNo);
        // A declined cancel must cause no load at all; a confirmed one loads the bookings page
        // exactly once.
        EXPECT_EQ(loads, answer == ui::vbYes ? std::vector<int>{frmGantroMain::PageFuture} : std::vector<int>{});
    }
}

TEST_P(RowMenusTest, TheBadgeExpiriesMarkTheBadgeAndReload)
{
    openDesk();
    struct Case {
        const char* item;
        const char* column;
    };
    // The two commands write different columns: one expires the badge at once, the other only
    // marks it for its next book-out.
    const Case cases[] = {{"Permanently Expire", "IsExpired"}, {"Expire on next book out", "ToBeExpired"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const qint32 badge = badgeOfVisit(visitAt(QStringLiteral("Badge %1").arg(n++), 9));
        reload(frmGantroMain::PageBadges);
        const auto all = keys(frmGantroMain::PageBadges);
        const long row = long(std::find(all.begin(), all.end(), badge) - all.begin());
        prompts.clear();
        prompts.then(ui::Answer::choose(QString::fromLatin1(c.item)));
        rightClickRow(frmGantroMain::PageBadges, row);
        loads.clear();
        window->tmrPopupMenu_Timer();
        // The one record is the menu itself, so neither a question nor a message followed it.
        EXPECT_EQ(prompts.records().size(), 1u) << "nothing is asked";
        EXPECT_TRUE(flag(QString::fromLatin1(c.column), badge));
        EXPECT_EQ(loads, std::vector<int>{frmGantroMain::PageBadges});
    }
}

TEST_P(RowMenusTest, TheEmployeeCommandSelectsItsRowAgainAfterASave)
{
    const qint32 staff = addEmployee(QStringLiteral("Sam Staff"));
    // The visit has one before and one after it by time, so the list has other rows for the
    // operator to move to.
    visitAt(QStringLiteral("Alice Archer"), 8);
    const qint32 visit = visitAt(QStringLiteral("Sam Staff"), 9, staff);
    visitAt(QStringLiteral("Zoe Zed"), 10);
    openDesk();
    reload(frmGantroMain::PageCurrent);
    ui::DataGrid& g = grid(frmGantroMain::PageCurrent);
    const auto all = keys(frmGantroMain::PageCurrent);
    const long row = long(std::find(all.begin(), all.end(), visit) - all.begin());
    // The cancelled pass comes first, as it changes nothing in the file: the row number found
    // above still holds for the second pass.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        prompts.clear();
        QString title;
        prompts.then(ui::Answer::choose(QStringLiteral("Edit &Employee...")));
        // Runs while the editor is open. The title is copied out because the dialog is gone by the
        // time it is checked; it shows that the employee of the remembered row was opened and not
        // that of the row moved to.
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            title = d.windowTitle();
            // An unchecked cast: it relies on the employee editor being the next dialog that the
            // command opens.
            auto& editor = static_cast<mdlGantroEditors::frmGantroEmployeeAE&>(d);
            if (save) {
                // Box 2 is the department, which the last check of this test reads back from
                // Employees.
                d.findChild<ui::TextBox*>(QStringLiteral("txtDetails(2)"))->setText(QStringLiteral("Finance"));
                editor.OKClicked();
            } else {
                editor.CancelClicked();
            }
        }));
        rightClickRow(frmGantroMain::PageCurrent, row);
        // The operator moves to another row before the command runs.
        g.setBookmark(g.rowBookmark(row == 0 ? 1 : 0));
        window->tmrPopupMenu_Timer();
        EXPECT_TRUE(title.contains(QStringLiteral("Sam Staff"))) << title.toStdString();
        // After a save the command goes back to the visit's row; after a cancel the row the
        // operator moved to stays current.
        const qint32 current = vb::CLng(g.column(QStringLiteral("VisitID")).value());
        EXPECT_EQ(current == visit, save) << "selected again only after a save";
    }
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT Dept FROM Employees WHERE EmployeeID = %1").arg(staff))),
              QStringLiteral("Finance"));
}

// ---- the data area, the header and the left button ----------------------------------------

TEST_P(RowMenusTest, DataAreaClicksOfferTheFieldUnderThePointer)
{
    const qint32 visit = visitAt(QStringLiteral("Alice Archer"), 9);
    // Fills the cell, so the missing field items for SpecialNeeds come from the field itself and
    // not from an empty value.
    sql(QStringLiteral("UPDATE Visitors SET SpecialNeeds = 'Wheelchair' WHERE VisitorID = "
                       "(SELECT VisitorID FROM Badges WHERE BadgeID = %1)").arg(badgeOfVisit(visit)));
    openDesk();
    reload(frmGantroMain::PageCurrent);
    ui::DataGrid& g = grid(frmGantroMain::PageCurrent);
    // Like pointIn(), but for a named field in the first row. The order of the conditions matters:
    // cellContaining() sets row and column, and these are read only after it has succeeded.
    auto cellPoint = [&](const QString& field) -> std::optional<std::pair<double, double>> {
        for (int y = 1; y < g.height() - 1; ++y)
            for (int x = 1; x < g.width() - 1; x += 2) {
                const double tx = ui::pixelsToTwipsX(x), ty = ui::pixelsToTwipsY(y);
                long row = -1;
                int column = -1;
                if (g.pointAt(tx, ty) == ui::DataGrid::AtDataArea && g.cellContaining(tx, ty, row, column) && row == 0 &&
                    g.column(column).dataField() == field)
                    return std::make_pair(tx, ty);
            }
        return std::nullopt;
    };
    struct Case {
        const char* field;
        bool fieldOffered;   // the menu's field items
    };
    const Case cases[] = {
        {"SpecialNeeds", false},
        {"Messages", false},
        {"VisitorName", true},
        {"HostName", true}, // empty: the field with a Null value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const auto at = cellPoint(QString::fromLatin1(c.field));
        ASSERT_TRUE(at);
        prompts.clear();
        window->tdbVIS_MouseUp(frmGantroMain::PageCurrent, 2, 0, at->first, at->second);
        ASSERT_EQ(prompts.records().size(), 1u);
        EXPECT_EQ(prompts.records()[0].kind, ui::PromptKind::PopupMenu);
        // The last field name is Null exactly when the click offered no field items, so it stands
        // for them here. HostName shows that an empty cell still has a name, with a Null value.
        EXPECT_EQ(window->mWyFilters->LastFieldName().isNull(), !c.fieldOffered);
        if (QString::fromLatin1(c.field) == QLatin1String("VisitorName")) {
            EXPECT_EQ(vb::CStr(window->mWyFilters->LastFieldValue()), QStringLiteral("Alice Archer"));
        } else {
            EXPECT_TRUE(window->mWyFilters->LastFieldValue().isNull());
        }
        EXPECT_TRUE(prompts.records()[0].menuItems.contains(QStringLiteral("Print...")) ||
                    std::any_of(prompts.records()[0].menuItems.begin(), prompts.records()[0].menuItems.end(),
                                [](const QString& t) { return t.contains(QStringLiteral("Print")); }))
            << "the print item at the editors' level";
        EXPECT_EQ(window->mFilterListIndex, frmGantroMain::PageCurrent);
    }

    // A column header: no menu, yet the list is the filter menu's list.
    const auto header = pointIn(frmGantroMain::PageCurrent, ui::DataGrid::AtColumnHeader);
    ASSERT_TRUE(header);
    prompts.clear();
    // Set to a number no page has, so that the page number found afterwards must have been written
    // by this click.
    window->mFilterListIndex = -1;
    window->tdbVIS_MouseUp(frmGantroMain::PageCurrent, 2, 0, header->first, header->second);
    EXPECT_TRUE(prompts.records().empty());
    EXPECT_EQ(window->mFilterListIndex, frmGantroMain::PageCurrent);

    // The left button only remembers the release.
    const auto selector = pointIn(frmGantroMain::PageCurrent, ui::DataGrid::AtRowSelector, 0);
    ASSERT_TRUE(selector);
    window->mFilterListIndex = -1;
    window->tdbVIS_MouseUp(frmGantroMain::PageCurrent, 1, 0, selector->first, selector->second);
    EXPECT_TRUE(prompts.records().empty());
    EXPECT_EQ(window->mFilterListIndex, -1);
    // The button is noted for each grid on release, even though the left one opens no menu and
    // leaves the filter list alone.
    EXPECT_EQ(window->mGridMouse[frmGantroMain::PageCurrent].Button, 1);
}

TEST_P(RowMenusTest, BelowTheEditorsLevelTheFilterMenuHasNoPrintItem)
{
    bookingFor(QStringLiteral("Bruno Baker"), 14, true);
    openDesk(74);
    reload(frmGantroMain::PageFuture);
    // A point in the data area, not on the selector, because the selector opens the row menu and
    // the data area the filter menu.
    const auto at = pointIn(frmGantroMain::PageFuture, ui::DataGrid::AtDataArea, 0);
    ASSERT_TRUE(at);
    window->tdbVIS_MouseUp(frmGantroMain::PageFuture, 2, 0, at->first, at->second);
    const ui::PromptRecord& menu = lastMenu();
    EXPECT_FALSE(std::any_of(menu.menuItems.begin(), menu.menuItems.end(),
                             [](const QString& t) { return t.contains(QStringLiteral("Print")); }));
    // The filter object's own flags are checked besides the menu, so the print item is neither
    // shown nor left enabled behind the scenes.
    EXPECT_FALSE(window->mWyFilters->PrintVisible());
    EXPECT_FALSE(window->mWyFilters->PrintEnabled());
}

// ---- selecting a row by its key ------------------------------------------------------------

TEST_P(RowMenusTest, GridSelectByIDMovesOnlyToARowTheListHolds)
{
    const qint32 first = bookingFor(QStringLiteral("Anna"), 9);
    const qint32 second = bookingFor(QStringLiteral("Bert"), 10);
    openDesk();
    reload(frmGantroMain::PageFuture);
    ui::DataGrid& g = grid(frmGantroMain::PageFuture);
    auto current = [&] { return vb::CLng(g.column(QStringLiteral("BookingID")).value()); };
    // Starts from a known row; otherwise the first case could pass without any move.
    window->GridSelectByID(frmGantroMain::PageFuture, vb::Value(first));
    ASSERT_EQ(current(), first);
    struct Case {
        const char* name;
        vb::Value id;
        qint32 expected;
    };
    // The cases build on each other. "found" moves to the second booking, the next four must leave
    // it there, and "found again" returns to the first. The absent key is 100 past the last one
    // made, so no row has it.
    const Case cases[] = {
        {"found", vb::Value(second), second},
        {"0", vb::Value(0), second},
        {"Null", vb::Value::null(), second},
        {"absent", vb::Value(second + 100), second},
        {"text", vb::Value(QStringLiteral("x")), second},
        {"found again", vb::Value(first), first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->GridSelectByID(frmGantroMain::PageFuture, c.id);
        EXPECT_EQ(current(), c.expected);
    }
    // A row the list's right-click filter hides is not selected.
    window->datVIS[frmGantroMain::PageFuture]->recordset()->setFilter(vb::Value(QStringLiteral("BookingID = %1").arg(first)));
    // The grid has to take up the filtered recordset before the search; after that only the first
    // booking is left to find, and the current row must not move.
    g.rebind();
    window->GridSelectByID(frmGantroMain::PageFuture, vb::Value(second));
    EXPECT_EQ(current(), first);
}

} // namespace

// "Re-print Badge" with a printer that cannot print: the operator is told
// once, with the printer and the reason, and the badge stays unprinted.
TEST_P(RowMenusTest, ReprintingABadgeOnAPrinterThatFailsSaysWhyOnce)
{
    openDesk();
    const qint32 visit = visitAt(QStringLiteral("Paula Printer"), 9);
    const qint32 badge = badgeOfVisit(visit);
    // Set to 0 beforehand, so a badge wrongly marked as printed after the failure would show up in
    // the last check.
    sql(QStringLiteral("UPDATE Badges SET BadgePrinted = 0 WHERE BadgeID = %1").arg(badge));
    reload(frmGantroMain::PageCurrent);
    const auto rows = keys(frmGantroMain::PageCurrent);
    const long row = long(std::find(rows.begin(), rows.end(), visit) - rows.begin());
    ASSERT_LT(row, long(rows.size()));
    // The recorder stands in for the machine's printers and offers this single one, so "<Default>"
    // in the settings can only lead to it, and the box can name it.
    print::PrintRecorder printer({QStringLiteral("Front Desk Card Printer")});
    printer.setFailing(true, QStringLiteral("No printer is installed, or the print server does not answer."));
    CurrentSettings.BadgesDeviceName = QStringLiteral("<Default>");

    prompts.clear();
    prompts.then(ui::Answer::choose(QStringLiteral("Re-&print Badge (+<SHIFT> for preview)")));
    rightClickRow(frmGantroMain::PageCurrent, row);
    window->tmrPopupMenu_Timer();
    // One recorded job means one attempt: a failing printer is not tried again, and so the
    // operator sees one box with the reason on its second line.
    ASSERT_EQ(printer.records().size(), 1u);
    EXPECT_EQ(boxes(), std::vector<QString>{QStringLiteral("Unable to print the badge on the printer 'Front Desk Card Printer'.\r\n"
                                                           "No printer is installed, or the print server does not answer.")});
    EXPECT_FALSE(flag(QStringLiteral("BadgePrinted"), badge));
}

// Creates the tests above for the engines the macro lists; without it the parameterized tests
// would have no instances to run.
GANTRO_DB_TEST_ENGINES(RowMenusTest);

