// The visit dialog's window on SQLite: when it opens wide, view mode's locks
// (no Clear of the stored picture there), an employee's expected leave, the
// single controls, the pick lists' keys and the commands that open other
// dialogs. Review pictures go to build/test-output/visits/.

#include "tests/Gantro/visits/VisitWindowFixture.h"

#include "Gantro/badges/frmCameraCapture.h"
#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/editors/frmGantroVisitorAE.h"
#include "tests/Gantro/editors/EditorTestSupport.h"

#include "platform/ui/Twips.h"

#include <QFile>

using namespace visits_test;

// Runs the visit dialog against a real database and checks it from three sides: the widgets, the
// dialog's own logic records (WorkVisit, WorkBadge, WorkHistoric) and the stored rows or picture
// file. A test seeds its rows, opens a window through the fixture, acts on it, then reads the
// results back. Message boxes and child dialogs are answered from a queue in prompts, so an answer
// must be queued before the action that raises the box. The boxes shown pile up in
// prompts.records(), which is why tests with several scenarios clear it between them. The helpers
// below build the starting states that the tests share.
class VisitWindowTest : public VisitWindowFixture {
protected:
    // A visitor's picture in the store, as an earlier visit left it.
    void storePicture(qint32 visitorId)
    {
        ui::PictureBox box;
        box.setPicture(devices::TestPatternCamera::pattern(QSize(160, 120), 0, 1));
        ASSERT_TRUE(mdlGTAppsPictureUtils::GantliteVisitorPictureSave(visitorId, &box));
        ASSERT_GT(mdlGTAppsPictureUtils::PicFormatGet(visitorId), 0);
    }
    // A new visit with the company and the visitor chosen as the operator does.
    frmGantroVisitAE& newVisitWith(qint32 visitorId, const QString& company = QStringLiteral("Acme Ltd"))
    {
        frmGantroVisitAE& w = window();
        doubleClickCompany(w, company);
        list(w, VisitPickLists::Visitors)->setBoundText(QString::number(visitorId));
        return w;
    }
    static bool lockedList(frmGantroVisitAE& w, int i) { return list(w, i)->locked(); }
    // A visit of the visitor, signed in and booked out at the desk today.
    HistoricEntity finishedVisitOf(qint32 visitorId)
    {
        const VisitEntity open =
            VisitEntityGet(conn, addVisit(addBadge(visitorId, at(2026, 12, 17), at(2026, 12, 17))), false);
        return VisitEntityBookout(conn, open, BadgeEntityGet(conn, open.BadgeID, false),
                                  BookoutInfo{false, BookoutModeNormal}, deskStamp());
    }
};
GANTRO_DB_TEST_ENGINES(VisitWindowTest);

// One table row per reason to open wide, next to a plain visit that must stay narrow. The expired
// badge is tested after the loop on a finished visit, because there the label changes as well.
TEST_P(VisitWindowTest, OpensWideForAnotherSiteAnExpiredBadgeOrMessagesWithTheWideningButtonDisabled)
{
    const qint32 north = addSite(QStringLiteral("North Gate"));
    const struct {
        const char* name;
        // Zero stands for the North Gate site, whose ID is known only once the test has added it.
        // The visit is then stored with that ID, while 1 is used as it is.
        qint32 site;
        bool expired;
        const char* messages;
        bool wide;
        const char* label; // "" for the badge's barcode text
    } cases[] = {
        {"plain", 1, false, nullptr, false, ""},
        {"another site", 0, false, nullptr, true, ""},
        {"messages", 1, false, "Escort at all times", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 visitor = addVisitor(QString::fromLatin1(c.name), acme);
        const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17), c.expired);
        if (c.messages)
            sql(QStringLiteral("UPDATE Badges SET Messages = '%1' WHERE BadgeID = %2")
                    .arg(QString::fromLatin1(c.messages))
                    .arg(badge));
        const qint32 visit = addVisit(badge, c.site > 0 ? c.site : north);
        frmGantroVisitAE& w = window(vb::Value(visit));
        EXPECT_EQ(w.ExtraDetailsShown(), c.wide);
        // isVisibleTo answers whether the page would show if the window did, so the check does not
        // depend on the window being on screen.
        EXPECT_EQ(w.fmeVISPages(5)->isVisibleTo(&w), c.wide);
        // The strip's New button is the one that widens the window, so it must be off as soon as
        // the window is wide.
        EXPECT_EQ(w.strip()->NewEnabled(), !c.wide);
        // The widths are in twips, 1440 to the inch, and go through the same conversion as the
        // dialog's layout. At 96 dots per inch 8130 twips are 542 pixels and 11700 are 780.
        EXPECT_EQ(w.width(), ui::twipsToPixelsX(c.wide ? 11700 : 8130));
        const QString label = QString::fromLatin1(c.label);
        // Without a label of its own a case expects the barcode text built from its badge ID, so a
        // wide window alone must not change the badge label.
        EXPECT_EQ(w.lblBadgeMessage()->text(),
                  label.isEmpty() ? mdlGantroCommon::RPTBadgeBarcodeText(vb::Value(badge)) : label);
        if (c.messages) {
            EXPECT_EQ(w.txtMessages()->text(), QString::fromLatin1(c.messages));
        }
        if (c.site == 0) {
            EXPECT_EQ(list(w, VisitPickLists::Sites)->boundText(), QString::number(north));
            savePicture(w, QStringLiteral("visit-widened"));
        }
    }
    // A finished visit whose badge has expired since.
    {
        const qint32 visitor = addVisitor(QStringLiteral("Exp Ired"), acme);
        const HistoricEntity h = finishedVisitOf(visitor);
        ASSERT_FALSE(h.Failed);
        // The badge expires after the booking out, so the visit itself was finished on a valid
        // badge. True is stored as -1, as in Visual Basic.
        sql(QStringLiteral("UPDATE Badges SET IsExpired = -1 WHERE BadgeID = %1").arg(h.BadgeID));
        frmGantroVisitAE& w = historicWindow(vb::Value(h.HistoricID));
        EXPECT_TRUE(w.ExtraDetailsShown());
        EXPECT_FALSE(w.strip()->NewEnabled());
        EXPECT_EQ(w.lblBadgeMessage()->text(), QStringLiteral("  Badge Expired  "));
    }
    // ">>" widens a narrow window once and for all.
    frmGantroVisitAE& w = window();
    ASSERT_FALSE(w.ExtraDetailsShown());
    // Calls the handler directly on a new visit, which has none of the reasons above to be wide.
    // The narrow state is asserted first, as the checks after it would otherwise prove nothing.
    w.NewClicked();
    EXPECT_TRUE(w.ExtraDetailsShown());
    EXPECT_FALSE(w.strip()->NewEnabled());
    EXPECT_EQ(w.width(), ui::twipsToPixelsX(11700));
    // Covers the whole test: none of the windows opened above may have raised a box either.
    EXPECT_TRUE(prompts.records().empty()) << boxes().join(QLatin1Char('\n')).toStdString();
}

// Opens a booked-out visit from the history and goes through the controls by kind: lists and text
// boxes are locked, date inputs are read-only, the expected leave is hidden and buttons are
// disabled. A control added to the dialog needs its own line here, since nothing walks the whole
// window.
TEST_P(VisitWindowTest, ViewModeLocksEverythingButTheCompanyAndVisitorEditButtons)
{
    const qint32 visitor = addVisitor(QStringLiteral("Ann Smith"), acme);
    const HistoricEntity h = finishedVisitOf(visitor);
    ASSERT_FALSE(h.Failed);

    frmGantroVisitAE& w = historicWindow(vb::Value(h.HistoricID));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("View Visit"));
    EXPECT_EQ(w.strip()->Style(), 1);
    EXPECT_EQ(w.pickLists().companyNameBox()->text(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(list(w, VisitPickLists::Visitors)->boundText(), QString::number(visitor));
    EXPECT_FALSE(w.tdtTime(1)->valueIsNull()) << "the date out is shown";
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(lockedList(w, i)) << i;
    EXPECT_TRUE(w.txtVehicleReg()->locked());
    EXPECT_TRUE(w.txtMessages()->locked());
    EXPECT_TRUE(w.tdtTime(3)->readOnly());
    EXPECT_TRUE(w.ttmTime(4)->isHidden());
    EXPECT_TRUE(w.chkNextDay()->isHidden());
    EXPECT_TRUE(w.pickLists().cmdEdit(0)->isEnabled());
    EXPECT_TRUE(w.pickLists().cmdEdit(1)->isEnabled());
    for (QPushButton* b : {w.pickLists().cmdAdd(0), w.pickLists().cmdAdd(1), w.pickLists().cmdEdit(2),
                           w.pickLists().cmdAdd(4), w.pickLists().cmdEdit(4), w.cmdSnapshot(1), w.cmdSnapshot(2)})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Keys in a locked list change nothing.
    const vb::Value site = w.logic().WorkHistoric.VisitSite.ID;
    QTest::keyClick(list(w, VisitPickLists::Sites), Qt::Key_Delete);
    EXPECT_EQ(list(w, VisitPickLists::Sites)->boundText(), QStringLiteral("1"));
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(w.logic().WorkHistoric.VisitSite.ID),
              mdlWyBaseNumberUtils::NumToLong(site));
    savePicture(w, QStringLiteral("visit-finished"));
    // Close writes nothing.
    const qint32 before = rows("VisitsHistory");
    w.CancelClicked();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(rows("VisitsHistory"), before);
    EXPECT_TRUE(prompts.records().empty()) << boxes().join(QLatin1Char('\n')).toStdString();
}

// Viewing a finished visit shows the visitor's picture but offers no Clear:
// the picture in the shared folder stays, whatever the operator presses,
// also after the visitor is chosen again through the visitor editor.
TEST_P(VisitWindowTest, ViewModeShowsThePictureAndOffersNoClear)
{
    const qint32 visitor = addVisitor(QStringLiteral("Pia Pictured"), acme);
    storePicture(visitor);
    const QString stored = mdlGTAppsPictureUtils::PicFileFind(visitor, QStringLiteral("jpg"));
    ASSERT_FALSE(stored.isEmpty());
    // The lambda reads the file and closes it before the dialog opens, so the test holds no handle
    // that could get in the way of an erase. It gives an empty array if the file cannot be opened,
    // which the next assertion catches.
    const QByteArray before = [&] {
        QFile f(stored);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    const HistoricEntity h = finishedVisitOf(visitor);
    ASSERT_FALSE(h.Failed);

    frmGantroVisitAE& w = historicWindow(vb::Value(h.HistoricID));
    w.show();
    ASSERT_EQ(w.windowTitle(), QStringLiteral("View Visit"));
    EXPECT_TRUE(w.imgSnapshot(0)->hasPicture()) << "the stored picture is shown";
    EXPECT_FALSE(w.cmdSnapshot(0)->isEnabled());
    savePicture(w, QStringLiteral("visit-view-picture"));

    // Should anything turn the button on, a press reaches the handler itself
    // (the operator would answer Yes): it asks nothing, clears nothing, and
    // its refresh turns the button off again.
    prompts.thenPress(ui::vbYes);
    w.cmdSnapshot(0)->setEnabled(true);
    QTest::mouseClick(w.cmdSnapshot(0), Qt::LeftButton);
    EXPECT_FALSE(w.cmdSnapshot(0)->isEnabled()) << "the handler's refresh turns Clear off";
    EXPECT_TRUE(w.imgSnapshot(0)->hasPicture()) << "the picture shown stays";
    // Choosing the visitor again (after the visitor editor) refreshes the button.
    w.logic().VisitorSelected(visitor);
    EXPECT_TRUE(w.imgSnapshot(0)->hasPicture());
    EXPECT_FALSE(w.cmdSnapshot(0)->isEnabled());
    w.CancelClicked();

    // A cleared picture reports format 0, so the unchanged 2 shows that the store still knows the
    // picture. The byte comparison below then shows that the file was not rewritten either.
    EXPECT_EQ(mdlGTAppsPictureUtils::PicFormatGet(visitor), 2);
    QFile f(stored);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the picture file is untouched";
    for (const auto& r : prompts.records())
        EXPECT_NE(r.givenTitle, QStringLiteral("Clear Stored Snapshot")) << "no question asked";
}

// The arithmetic under test: 31 January 2027 20:00 plus 8 working hours is 1 February 04:00. This
// crosses midnight and the end of the month at once, so the dialog must show 04:00 with Next Day
// ticked and store the date in February.
TEST_P(VisitWindowTest, AnEmployeeSignedInAtEightInTheEveningLeavesAtFourTheNextDayInTheNextMonth)
{
    // No minutes added before an employee counts as still in.
    sql(QStringLiteral("UPDATE SystemSettings SET VarValue = '' WHERE VarName = 'SuspectStillIn'"));
    clock.set(QDateTime(QDate(2027, 1, 31), QTime(20, 0, 0)));
    const qint32 employee = addEmployee(QStringLiteral("Eve Worker"), QStringLiteral("8"));
    // The visitor row belongs to company 1, the own organisation, and points to the employee row.
    // The hours come from the employee, so without this link there would be nothing to compute the
    // leave from.
    const qint32 visitor = addVisitor(QStringLiteral("Eve Worker"), 1, employee);

    frmGantroVisitAE& w = newVisitWith(visitor, QStringLiteral("Our Organisation"));
    w.show();
    EXPECT_EQ(w.ttmTime(4)->text(), QStringLiteral("04:00"));
    EXPECT_TRUE(w.chkNextDay()->isChecked());
    EXPECT_TRUE(w.ttmTime(4)->readOnly()) << "an employee's leave is computed";
    EXPECT_FALSE(w.chkNextDay()->isEnabled());
    list(w, VisitPickLists::Hosts)->setBoundText(QString::number(host));
    // Type 3 is the one offered for the own organisation. It is set only if the dialog has not
    // chosen a type by itself, so the save is not held up by a missing type in either case.
    if (list(w, VisitPickLists::VisitTypes)->boundText().isEmpty())
        list(w, VisitPickLists::VisitTypes)->setBoundText(QStringLiteral("3"));

    prompts.thenPress(ui::vbNo); // "Print Badge?"
    w.OKClicked();
    ASSERT_TRUE(w.isHidden()) << boxes().join(QLatin1Char('\n')).toStdString();
    // The time box shows hours and minutes only, so the day can be checked only in the stored
    // value. The query needs no filter because it runs before any other visit is saved.
    EXPECT_EQ(vb::Format(scalar(QStringLiteral("SELECT AlertAt FROM Visits")), QStringLiteral("yyyy-mm-dd hh:nn")),
              QStringLiteral("2027-02-01 04:00"));

    // A visitor's leave is the operator's to type, with its spin buttons and "Next Day".
    frmGantroVisitAE& v = newVisitWith(addVisitor(QStringLiteral("Val Visitor"), acme));
    EXPECT_FALSE(v.ttmTime(4)->readOnly());
    EXPECT_TRUE(v.ttmTime(4)->valueIsNull());
    EXPECT_NE(v.ttmTime(4)->spinVisible(), 0);
    EXPECT_TRUE(v.chkNextDay()->isEnabled());
    EXPECT_EQ(v.ttmTime(4)->backColor(), quint32(ui::kOleEditableGreen));
}

// The counterpart of the test above: with no hours there is nothing to add, so the time stays null
// and Next Day unticked. The box is still read-only, because that follows from being an employee
// and not from having a computed time.
TEST_P(VisitWindowTest, AnEmployeeWithoutHoursGetsNoExpectedLeave)
{
    const qint32 employee = addEmployee(QStringLiteral("Hal Hourless"));
    frmGantroVisitAE& w = newVisitWith(addVisitor(QStringLiteral("Hal Hourless"), 1, employee),
                                       QStringLiteral("Our Organisation"));
    EXPECT_TRUE(w.ttmTime(4)->valueIsNull());
    EXPECT_TRUE(w.ttmTime(4)->readOnly());
    EXPECT_FALSE(w.chkNextDay()->isChecked());
}

TEST_P(VisitWindowTest, SingleControls)
{
    // The region names the vehicle registration.
    for (const auto& [region, text] : {std::pair{2, "Auto &Lic. No:"}, std::pair{1, "Vehicle &Reg:"},
                                       std::pair{0, "Vehicle &Reg:"}}) {
        // The region is a global setting, so it is changed before a new window is opened for each
        // value. It is set to 1 again after the loop, so that the windows below do not inherit the
        // last value tried.
        mdlGantroCommon::CurrentSettings.Region = region;
        EXPECT_EQ(window().lblCarReg()->text(), QString::fromLatin1(text)) << region;
    }
    mdlGantroCommon::CurrentSettings.Region = 1;

    // Typed letters become capitals; other characters stay as typed; 20 at most.
    frmGantroVisitAE& w = window();
    QTest::keyClicks(w.txtVehicleReg(), QStringLiteral("abcd 12-x"));
    EXPECT_EQ(w.txtVehicleReg()->text(), QStringLiteral("ABCD 12-X"));
    // Nine characters are already in the box, so the first eleven of these fit and the rest are
    // dropped.
    QTest::keyClicks(w.txtVehicleReg(), QStringLiteral("zzzzzzzzzzzzzzz"));
    EXPECT_EQ(w.txtVehicleReg()->text().size(), 20);

    // The expiry refuses a day outside its range and keeps what it had.
    ui::DateInput& expiry = *w.tdtTime(3);
    const vb::Value before = expiry.value();
    ASSERT_FALSE(before.isNull());
    bool refused = false;
    // Qt calls slots in the order they were connected. The dialog connected its own when it was
    // built, so this one runs after it and can see the cancel flag the dialog has set.
    QObject::connect(&expiry, &ui::NullableInput::invalidEntry, [&](const QString&, bool* cancel) {
        refused = true;
        EXPECT_TRUE(cancel && *cancel) << "the dialog cancels the entry";
    });
    expiry.lineEdit()->selectAll();
    QTest::keyClicks(expiry.lineEdit(), QStringLiteral("01/01/2001"));
    // A refused entry makes commitText return false. The value is then compared by its date serial
    // with the one kept above, as the typed text must not have reached it.
    EXPECT_FALSE(expiry.commitText());
    EXPECT_TRUE(refused);
    EXPECT_EQ(vb::CDate(expiry.value()).serial, vb::CDate(before).serial);

    // The own organisation's row is bold in the company grid.
    ui::DataGrid* grid = w.pickLists().tdbVIS();
    const QStringList names = gridNames(w);
    const int own = int(names.indexOf(QStringLiteral("Our Organisation")));
    const int other = int(names.indexOf(QStringLiteral("Acme Ltd")));
    // indexOf gives -1 for a name that is not in the grid. Stopping here keeps that from being
    // used as a row number, where the font checks would read an invalid index.
    ASSERT_GE(own, 0);
    ASSERT_GE(other, 0);
    QTableView* view = grid->view();
    int column = 0;
    // There is no break, so the last column that is not hidden is taken. The bold font is then
    // read from the model for that cell, without painting the grid.
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c))
            column = c;
    EXPECT_TRUE(view->model()->index(own, column).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(view->model()->index(other, column).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(grid->column(QStringLiteral("CompanyName")).caption(), QStringLiteral("<Dbl Click> Select Company Name"));
}

TEST_P(VisitWindowTest, ChoosingTheOwnOrganisationSwitchesToTheEmployeesVisitTypes)
{
    frmGantroVisitAE& w = window();
    doubleClickCompany(w, QStringLiteral("Acme Ltd"));
    list(w, VisitPickLists::VisitTypes)->setBoundText(QStringLiteral("1"));
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(w.logic().WorkVisit.VisitType.ID), 1);
    // Reads the type IDs now offered from a clone of the list's recordset, so that walking the
    // rows does not move the row the list itself stands on.
    auto types = [&] {
        QStringList ids;
        auto rs = w.pickLists().datVisits(VisitPickLists::VisitTypes)->recordset()->clone();
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            ids << vb::CStr(rs->value(QStringLiteral("VTID")));
        return ids;
    };
    EXPECT_EQ(types(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    doubleClickCompany(w, QStringLiteral("Our Organisation"));
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(w.logic().WorkVisit.Company.ID), 1);
    EXPECT_EQ(types(), QStringList{QStringLiteral("3")});
    EXPECT_TRUE(list(w, VisitPickLists::VisitTypes)->boundText().isEmpty());
    EXPECT_TRUE(w.logic().WorkVisit.VisitType.ID.isNull()) << "a visitors' type is dropped";
    // Compares the pointers, not the contents: after the list is refilled the logic must hold the
    // very recordset the list shows, or the limits would be taken from the former company's types.
    EXPECT_EQ(w.logic().VisitTypeRows, w.pickLists().datVisits(VisitPickLists::VisitTypes)->recordset())
        << "the badge limits come from the list's rows";

    // Back to a visitor company: an employee type that is not offered is dropped too.
    list(w, VisitPickLists::VisitTypes)->setBoundText(QStringLiteral("3"));
    doubleClickCompany(w, QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(w.logic().WorkVisit.VisitType.ID.isNull());
}

TEST_P(VisitWindowTest, DeleteEmptiesTheHostAndEscPutsTheLoadedSiteBack)
{
    const qint32 north = addSite(QStringLiteral("North Gate"));
    const qint32 visitor = addVisitor(QStringLiteral("Ann Smith"), acme);
    const qint32 visit = addVisit(addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17)));
    frmGantroVisitAE& w = window(vb::Value(visit));
    w.show();
    ASSERT_EQ(list(w, VisitPickLists::Hosts)->boundText(), QString::number(host));

    QTest::keyClick(list(w, VisitPickLists::Hosts), Qt::Key_Delete);
    EXPECT_TRUE(list(w, VisitPickLists::Hosts)->boundText().isEmpty());
    EXPECT_TRUE(w.logic().WorkVisit.Host.ID.isNull());

    list(w, VisitPickLists::Sites)->setBoundText(QString::number(north));
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(w.logic().WorkVisit.VisitSite.ID), north);
    // Esc goes back to the value loaded with the visit, not to an empty list: the site was loaded
    // as 1, changed to North Gate, and must read 1 again in both the list and the record.
    QTest::keyClick(list(w, VisitPickLists::Sites), Qt::Key_Escape);
    EXPECT_EQ(list(w, VisitPickLists::Sites)->boundText(), QStringLiteral("1"));
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(w.logic().WorkVisit.VisitSite.ID), 1);
    EXPECT_FALSE(w.isHidden()) << "Esc in a list does not close the dialog" << boxes().join(QLatin1Char('\n')).toStdString();

    // Delete in the visitor list empties the visitor, without a box.
    QTest::keyClick(list(w, VisitPickLists::Visitors), Qt::Key_Delete);
    EXPECT_TRUE(list(w, VisitPickLists::Visitors)->boundText().isEmpty());
    EXPECT_TRUE(w.logic().WorkVisit.Visitor.ID.isNull());
    EXPECT_TRUE(prompts.records().empty()) << boxes().join(QLatin1Char('\n')).toStdString();
    QTest::keyClick(list(w, VisitPickLists::Visitors), Qt::Key_Escape);
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(w.logic().WorkVisit.Visitor.ID), visitor);

    // Without a host the visitor's visit needs a function.
    prompts.thenPress(ui::vbNo);
    // The host is still empty from the first step, since Esc was pressed in the site and visitor
    // lists and not in the host list. That is what makes OK fail here. The first box is checked,
    // so a later one would not disturb the test.
    w.OKClicked();
    ASSERT_FALSE(prompts.records().empty());
    EXPECT_EQ(prompts.records().front().givenTitle, QStringLiteral("Invalid Visit Record"));
    EXPECT_FALSE(w.isHidden());
}

TEST_P(VisitWindowTest, CommandsThatOpenOtherDialogs)
{
    // The two "Please select" boxes, and no editor opened.
    {
        frmGantroVisitAE& w = window();
        w.pickLists().cmdEdit(1)->click();
        w.pickLists().cmdAdd(1)->click();
        QStringList texts;
        for (const auto& r : prompts.records())
            texts << r.text;
        // The order matters: editing without a visitor comes first, then adding without a company.
        // An editor opened by either button would break the exact match if it left a record of its
        // own.
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Please select a visitor."), QStringLiteral("Please select a company.")}));
        EXPECT_EQ(prompts.records().back().title, QStringLiteral("Gantro"));
        prompts.clear();
    }
    // A visitor added in the editor is chosen with its badge prepared.
    {
        frmGantroVisitAE& w = window();
        doubleClickCompany(w, QStringLiteral("Acme Ltd"));
        // The callback runs while the click below is still waiting for the editor to close, so it
        // has to be queued first and must finish with OK. The cast relies on the visitor editor
        // being the next dialog to open.
        prompts.then(ui::Answer::fillDialog([](QDialog& d) {
            auto& editor = static_cast<mdlGantroEditors::frmGantroVisitorAE&>(d);
            QTest::keyClicks(child<ui::TextBox>(editor, QStringLiteral("txtHeader(0)")), QStringLiteral("Nina New"));
            editor.OKClicked();
        }));
        w.pickLists().cmdAdd(1)->click();
        const qint32 nina = count(QStringLiteral("SELECT VisitorID FROM Visitors WHERE VisitorName = 'Nina New'"));
        ASSERT_GT(nina, 0) << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(list(w, VisitPickLists::Visitors)->boundText(), QString::number(nina));
        EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(w.logic().WorkVisit.Visitor.ID), nina);
        // A badge ID of 0 means that the badge is prepared in memory but not stored yet, although
        // it already carries the new visitor.
        EXPECT_EQ(w.logic().WorkBadge.BadgeID, 0);
        EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(w.logic().WorkBadge.Visitor.ID), nina);
        EXPECT_EQ(w.lblBadgeMessage()->text(), QStringLiteral("  New Badge  "));
        EXPECT_TRUE(w.DataChanged());
        savePicture(w, QStringLiteral("visit-new"));
        prompts.clear();
    }
    // Store, then Cancel without saving: no picture is written.
    {
        // The camera lives until the end of this block. The block further down that expects the
        // no-camera box depends on it being gone by then.
        devices::TestPatternCamera camera;
        const qint32 ann = addVisitor(QStringLiteral("Ann Smith"), acme);
        frmGantroVisitAE& w = newVisitWith(ann);
        w.show();
        prompts.then(ui::Answer::fillDialog([](QDialog& d) {
            auto& cam = static_cast<mdlWyGTAppsCamUtils::frmCameraCapture&>(d);
            cam.cmdCapture_Click();
            cam.OKClicked();
        }));
        // Capture opens the snapshot dialog, which the queued callback answers. Store then moves
        // the result to the visitor's picture, box 0, where Clear becomes available although
        // nothing is saved yet.
        w.cmdSnapshot(1)->click();
        w.cmdSnapshot(2)->click();
        EXPECT_TRUE(w.imgSnapshot(0)->hasPicture());
        EXPECT_TRUE(w.cmdSnapshot(0)->isEnabled());
        prompts.thenPress(ui::vbNo); // "Data changed, do you wish to save?"
        w.CancelClicked();
        EXPECT_TRUE(w.isHidden());
        EXPECT_EQ(mdlGTAppsPictureUtils::PicFormatGet(ann), 0);
        EXPECT_EQ(rows("Visits"), 0);
        prompts.clear();
    }
    // A function added through its prompt becomes the visit's function.
    {
        frmGantroVisitAE& w = window();
        prompts.thenEnter(QStringLiteral("Fire Drill"));
        w.pickLists().cmdAdd(4)->click();
        const qint32 drill = count(QStringLiteral("SELECT FuncID FROM Functions WHERE FunctionName = 'Fire Drill'"));
        ASSERT_GT(drill, 0) << boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(list(w, VisitPickLists::Functions)->boundText(), QString::number(drill));
        EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(w.logic().WorkVisit.Function.ID), drill);
        prompts.clear();
    }
    // Without a camera the Capture button is enabled again by the load and
    // gives the snapshot dialog's no-camera box.
    {
        frmGantroVisitAE& w = window();
        EXPECT_TRUE(w.cmdSnapshot(1)->isEnabled());
        w.cmdSnapshot(1)->click();
        // Exactly one box may have appeared, which holds only because the earlier blocks cleared
        // their records.
        ASSERT_EQ(prompts.count(), 1u);
        EXPECT_EQ(prompts.last().text, mdlWyGTAppsCamUtils::NoCameraText());
        EXPECT_FALSE(w.imgSnapshot(1)->hasPicture());
        prompts.clear();
    }
    // Clear erases the stored picture at once; No leaves it.
    {
        const qint32 bob = addVisitor(QStringLiteral("Bob Stored"), acme);
        storePicture(bob);
        frmGantroVisitAE& w = newVisitWith(bob);
        ASSERT_TRUE(w.imgSnapshot(0)->hasPicture());
        ASSERT_TRUE(w.cmdSnapshot(0)->isEnabled());
        prompts.thenPress(ui::vbNo);
        w.cmdSnapshot(0)->click();
        EXPECT_GT(mdlGTAppsPictureUtils::PicFormatGet(bob), 0);
        // This refers to the record inside prompts, so it is read in full before the second click
        // raises another box.
        const ui::PromptRecord& q = prompts.last();
        EXPECT_EQ(q.givenTitle, QStringLiteral("Clear Stored Snapshot"));
        EXPECT_EQ(q.defaultButton, ui::vbNo);
        EXPECT_EQ(q.text, QStringLiteral("Permanently clear the stored image from the database?\r\n\r\n**WARNING** The "
                                         "image will be cleared immediately - <Cancel> will not undo!"));
        prompts.thenPress(ui::vbYes);
        w.cmdSnapshot(0)->click();
        EXPECT_EQ(mdlGTAppsPictureUtils::PicFormatGet(bob), 0) << "erased before any save";
        EXPECT_FALSE(w.imgSnapshot(0)->hasPicture());
        EXPECT_FALSE(w.cmdSnapshot(0)->isEnabled());
        prompts.clear();
    }
}

TEST_P(VisitWindowTest, MultipleEntryShowsApplyOnlyOnANewVisit)
{
    const qint32 visitor = addVisitor(QStringLiteral("Ann Smith"), acme);
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 visit = addVisit(badge);
    const qint32 booking = addBooking(addVisitor(QStringLiteral("Ben Booked"), acme),
                                      addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17)));

    frmGantroVisitAE& fresh = window();
    EXPECT_FALSE(fresh.chkMultiEntry()->isHidden());
    EXPECT_TRUE(fresh.strip()->ApplyEnabled());
    EXPECT_EQ(fresh.strip()->ApplyToolTip(), QStringLiteral("Saves the new visit, and clears for a new visitor"));
    fresh.chkMultiEntry()->click();
    EXPECT_TRUE(fresh.strip()->ApplyVisible());
    fresh.chkMultiEntry()->click();
    EXPECT_FALSE(fresh.strip()->ApplyVisible());

    frmGantroVisitAE& open = window(vb::Value(visit));
    EXPECT_TRUE(open.chkMultiEntry()->isHidden());
    // click() toggles a hidden check box as long as it is enabled. This shows that Apply stays
    // away because the visit is not new, and not merely because the box cannot be reached.
    open.chkMultiEntry()->click();
    EXPECT_FALSE(open.strip()->ApplyVisible());

    // Built by hand, as the booking must be set on a dialog that has not loaded anything. The
    // fixture's list owns it, and the reference stays good when the list grows because the list
    // holds pointers.
    windows.push_back(std::make_unique<frmGantroVisitAE>());
    frmGantroVisitAE& fromBooking = *windows.back();
    fromBooking.setBookingID(vb::Value(booking));
    EXPECT_TRUE(fromBooking.chkMultiEntry()->isHidden());
    fromBooking.chkMultiEntry()->click();
    EXPECT_FALSE(fromBooking.strip()->ApplyVisible());
}

// Choosing a company and a visitor is enough to make the visit changed, so both ways out must ask
// first. Esc is sent to the window itself here; pressed inside a pick list it would restore that
// list instead.
TEST_P(VisitWindowTest, TheCloseBoxAndEscapeAskBeforeLeavingAChangedVisit)
{
    const qint32 ann = addVisitor(QStringLiteral("Ann Smith"), acme);
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        frmGantroVisitAE& w = newVisitWith(ann);
        w.show();
        prompts.thenPress(ui::vbCancel);
        if (escape) {
            QTest::keyClick(&w, Qt::Key_Escape);
        } else {
            pressCloseBox(w);
        }
        ASSERT_FALSE(prompts.records().empty());
        EXPECT_EQ(prompts.last().givenTitle, QStringLiteral("Data Changed"));
        EXPECT_TRUE(w.isVisible()) << "Cancel keeps the dialog open";
        // Cleared so that the second pass cannot be satisfied by the box the first one left
        // behind.
        prompts.clear();
    }
}
