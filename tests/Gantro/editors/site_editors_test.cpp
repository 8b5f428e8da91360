// The site chooser and the site list editor on a real data file, with their
// launchers.
#include "tests/Gantro/editors/EditorDbFixture.h"
#include "tests/Gantro/editors/EditorTestSupport.h"

#include "Gantro/editors/GantroLaunchers.h"
#include "Gantro/editors/frmGantroSiteChange.h"
#include "Gantro/editors/frmGantroSiteE.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Format.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace mdlGantroEditors;

namespace {
// The fixed opening of the box for a failed save. It must match the program's text letter for
// letter, since the tests look for it at the start of the message.
const QString kSaveFailed =
    QStringLiteral("Save failed - please try again or contact system adminstrator of the problem persists");
}

// Gives each test three sites whose order by key (Main Site, Baker St, Annex) differs from their
// order by name (Annex, Baker St, Main Site). The list editor shows them by key and the chooser by
// name, so a row number here means a place in key order.
class SiteEditorsTest : public EditorDbFixture {
protected:
    void SetUp() override
    {
        EditorDbFixture::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so it has to be
        // asked for here before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Sites 1 "Main Site" (seeded), 2 "Baker St", 3 "Annex".
        for (const char* name : {"Baker St", "Annex"})
            sql(QStringLiteral("INSERT INTO Sites (SiteName, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) "
                               "VALUES ('%1', '2026-12-01 09:00:00', 'desk1', '2026-12-01 09:00:00', 'desk1')")
                    .arg(QLatin1String(name)));
    }

    // The account running the tests gets a rights row and an employee; an
    // administrator row for someone else keeps the login rule from promoting it.
    void giveOperator(int level, bool canChangeSite, qint32 homeSite)
    {
        // The rights rows go before the employees they refer to. Clearing both tables leaves only
        // the two people added below.
        sql(QStringLiteral("DELETE FROM EmployeeSecurity"));
        sql(QStringLiteral("DELETE FROM Employees"));
        // A homeSite of 0 or less is stored as NULL, which is how a test sets up an operator
        // without a home site.
        sql(QStringLiteral("INSERT INTO Employees (EmployeeID, EmpName, HomeSiteID) VALUES (10, 'Desk Operator', %1)")
                .arg(homeSite > 0 ? QString::number(homeSite) : QStringLiteral("NULL")));
        sql(QStringLiteral("INSERT INTO Employees (EmployeeID, EmpName, HomeSiteID) VALUES (11, 'Boss', 1)"));
        // The login must be the account that runs the tests, or the rights would not be found for
        // it. Flags are stored as -1 for yes and 0 for no.
        sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, CanChangeSite, SecLevel) "
                           "VALUES (10, %1, %2, %3)")
                .arg(quote(vb::CStr(operatorName())), canChangeSite ? QStringLiteral("-1") : QStringLiteral("0"))
                .arg(level));
        sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, CanChangeSite, SecLevel) "
                           "VALUES (11, 'boss-not-this-account', -1, 95)"));
        // What the program held before: only the database counts now.
        setOperatorLevel(level, !canChangeSite);
    }

    // Keeps the order of the list, so comparing the result also checks how the entries are sorted.
    static QStringList listed(ui::DropDownList& list)
    {
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names << list.itemText(i);
        return names;
    }

    // Reads the stored name from the data file and not from a grid, so it tells whether an edit
    // was really written.
    QString siteName(qint32 id)
    {
        return vb::CStr(scalar(QStringLiteral("SELECT SiteName FROM Sites WHERE SiteID = %1").arg(id)));
    }

    // The editor as its launcher prepares it.
    std::unique_ptr<frmGantroSiteE> openSiteEditor(const vb::Value& siteId = vb::Value(1))
    {
        // The flags and the site are set before show(), as the form needs them when it opens. The
        // caller owns the form.
        auto form = std::make_unique<frmGantroSiteE>();
        form->setDataChanged(false);
        form->setReadOnly(false);
        form->setSiteID(siteId);
        form->show();
        // Lets pending events run, so that the grid is laid out before a test clicks or types in
        // it.
        QApplication::processEvents();
        return form;
    }

    // Opens the grid's cell editor on a row's Site Name and types into it,
    // as the operator does, leaving it open.
    static QLineEdit* typeIntoOpenCell(frmGantroSiteE& form, int row, const QString& text)
    {
        // The row is the grid's row, so with the sites of SetUp row 1 is site 2.
        ui::DataGrid& g = *form.grid();
        const int column = g.column(QStringLiteral("SiteName")).index();
        QTableView* view = g.view();
        const QModelIndex index = view->model()->index(row, column);
        view->setCurrentIndex(index);
        view->edit(index);
        // The cell editor has to be on show before it can be looked for and typed into.
        QApplication::processEvents();
        QLineEdit* editor = nullptr;
        // The view places its cell editors on the viewport. Only a visible one is taken, as an
        // editor closed earlier may not have been deleted yet.
        for (auto* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        // No editor opened, for instance because the column is locked. The caller must check for
        // null.
        if (!editor)
            return nullptr;
        // Selects the old name so that the typing replaces it; otherwise the new text could be
        // joined to the stored one.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }
};

// ---- the site chooser --------------------------------------------------------------------

TEST_P(SiteEditorsTest, ChooserOffersTheSitesTheOperatorsRightsAllow)
{
    // One operator and one way out of the chooser, with what the list must show and what the
    // launcher must hand back.
    struct Case {
        const char* name;
        bool canChangeSite;
        qint32 home, current;
        QStringList listed;
        QString selected; // "" none
        bool ok;          // OK (else Cancel)
        bool changed;
        qint32 chosen;
    };
    // Take the fourth row: home site 2, current site 3 and no right to change. Only "Baker St" is
    // listed, the current site is not in it, so nothing is selected and even OK gives false and 0.
    const Case cases[] = {
        {"may change: every site by name, current selected", true, 1, 3, {"Annex", "Baker St", "Main Site"}, "Annex", true, true, 3},
        {"may change, Cancel", true, 1, 2, {"Annex", "Baker St", "Main Site"}, "Baker St", false, false, 0},
        {"home site only, current is home", false, 2, 2, {"Baker St"}, "Baker St", true, true, 2},
        {"home site only, current elsewhere: nothing selected", false, 2, 3, {"Baker St"}, "", true, false, 0},
        {"no home site: empty list", false, 0, 1, {}, "", true, false, 0},
        {"no home site, Cancel", false, 0, 1, {}, "", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Besides the database rows this leaves the opposite right in the program's memory, so a
        // chooser that trusted the held value would fail in every case.
        giveOperator(75, c.canChangeSite, c.home);
        mdlGantroCommon::CurrentSiteID = c.current;
        prompts.clear();
        // Capturing by reference is fine here, because the answer runs while LaunchSiteChanger is
        // still on the stack.
        prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
            auto& chooser = static_cast<frmGantroSiteChange&>(d);
            EXPECT_EQ(d.windowTitle(), "Select a Site");
            ui::DropDownList& list = *chooser.sitesList();
            EXPECT_EQ(listed(list), c.listed);
            // The text is read only when an entry is selected, so "none" is compared as an empty
            // string.
            EXPECT_EQ(list.currentIndex() >= 0 ? list.currentText() : QString(), c.selected);
            if (c.ok)
                chooser.OKClicked();
            else
                chooser.CancelClicked();
        }));
        // Starts at -1, which no case expects, so a 0 at the end shows that the launcher wrote it.
        qint32 chosen = -1;
        EXPECT_EQ(LaunchSiteChanger(vb::Value(c.current), nullptr, chosen), c.changed);
        EXPECT_EQ(chosen, c.chosen);
        // The rights came from the database, not from what was held.
        EXPECT_EQ(mdlGantroCommon::CurrentUserSecurity.CanChangeSite, c.canChangeSite);
        EXPECT_EQ(mdlGantroCommon::CurrentSiteID, c.current); // the chooser writes nothing
        // The chooser itself counts as one, so any message box would make it two.
        EXPECT_EQ(prompts.count(), 1u); // no box beside the dialog
    }
    EXPECT_EQ(endRuns, 0);
}

// Three ways of leaving without OK, tried on the form itself and not through the launcher.
TEST_P(SiteEditorsTest, ChooserCancelAndCloseBoxLeaveNothingChosen)
{
    giveOperator(75, true, 1);
    for (int how : {0, 1, 2}) {
        frmGantroSiteChange chooser;
        chooser.setDataChanged(false);
        // The operator may use all sites, so site 2 is a valid choice in the list. The empty
        // result below therefore comes from the way out and not from a lack of choice.
        chooser.setSiteID(vb::Value(2));
        chooser.show();
        if (how == 0)
            chooser.CancelClicked();
        else if (how == 1)
            pressCloseBox(chooser);
        else
            QTest::keyClick(&chooser, Qt::Key_Escape);
        EXPECT_FALSE(chooser.isVisible()) << how;
        EXPECT_FALSE(chooser.DataChanged());
        EXPECT_TRUE(chooser.SelectedSiteID().isEmpty());
    }
}

// The right is taken away in the data file only, and the program is not told. The next chooser
// must find out by itself.
TEST_P(SiteEditorsTest, ChooserHonoursARightRevokedWhileTheProgramRuns)
{
    giveOperator(75, true, 2);
    {
        // The list is already filled without show(). The inner block destroys this chooser before
        // the right is withdrawn, so nothing of it carries over.
        frmGantroSiteChange chooser;
        EXPECT_EQ(listed(*chooser.sitesList()).size(), 3);
    }
    sql(QStringLiteral("UPDATE EmployeeSecurity SET CanChangeSite = 0 WHERE EmployeeID = 10"));
    frmGantroSiteChange chooser;
    chooser.setSiteID(vb::Value(2));
    // Without the right only the home site is left, which is site 2.
    EXPECT_EQ(listed(*chooser.sitesList()), QStringList{"Baker St"});
    if (!isPg())
        savePicture(chooser, QStringLiteral("site-chooser"));
}

// ---- the site list editor ------------------------------------------------------------------

TEST_P(SiteEditorsTest, ListEditorRightsDecideCaptionLocksAndAdding)
{
    // 89 and 90 lie on either side of the limit for editing; 75 is a level well below it.
    struct Case { int level; QString caption; bool locked; };
    for (const Case& c : {Case{75, "View Sites", true}, Case{89, "View Sites", true}, Case{90, "Edit Sites", false}}) {
        SCOPED_TRACE(c.level);
        setOperatorLevel(c.level);
        // Opened on site 2 and not on the first row, so the position checked below cannot be right
        // by accident.
        auto form = openSiteEditor(vb::Value(2));
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ(form->addSiteAction()->isEnabled(), !c.locked);
        ui::DataGrid& g = *form->grid();
        EXPECT_EQ(g.allowUpdate(), !c.locked);
        EXPECT_EQ(g.column(QStringLiteral("SiteName")).locked(), c.locked);
        // The colour follows the lock: the name cell turns yellow when it cannot be edited, while
        // the stamp columns are yellow at every level.
        EXPECT_EQ(g.column(QStringLiteral("SiteName")).backColour(),
                  c.locked ? ui::kOleReadOnlyYellow : ui::kOleWindowBackground);
        EXPECT_EQ(g.column(QStringLiteral("SiteName")).caption(), "Site Name");
        EXPECT_TRUE(g.column(QStringLiteral("UpdatedBy")).locked());
        EXPECT_EQ(g.column(QStringLiteral("UpdatedBy")).caption(), "Last Changed By");
        EXPECT_EQ(g.column(QStringLiteral("UpdatedAt")).caption(), "Last Changed At");
        EXPECT_EQ(g.column(QStringLiteral("UpdatedAt")).backColour(), ui::kOleReadOnlyYellow);
        EXPECT_FALSE(g.column(QStringLiteral("SiteID")).visible());
        EXPECT_FALSE(g.column(QStringLiteral("CreatedAt")).visible());
        EXPECT_FALSE(g.column(QStringLiteral("CreatedBy")).visible());
        EXPECT_EQ(vb::CLng(g.recordset()->value(QStringLiteral("SiteID"))), 2); // positioned on the site
        // Below 90, "Add new site" does nothing even when called.
        form->AddSite();
        // Three sites as set up, and four once the add is allowed. The editable case is the last
        // one, so its extra site does not upset the counts of the others.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Sites")), c.locked ? 3 : 4);
        if (!isPg())
            savePicture(*form, c.locked ? QStringLiteral("site-list-readonly") : QStringLiteral("site-list-editable"));
        form->CloseClicked();
        EXPECT_FALSE(form->isVisible());
    }
    // The add refused to a lower level is silent: no box tells the operator.
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(SiteEditorsTest, SiteNamesOfOneToThirtyTwoCharactersAreWrittenWithTheStamp)
{
    struct Case { QString name; bool accepted; };
    // Both ends of the allowed length and the first value beyond each: 0 and 33 are refused, 1 and
    // 32 are taken. Three blanks count as three characters and are stored untrimmed.
    const Case cases[] = {
        {"", false},
        {"A", true},
        {QString(32, QChar('n')), true},
        {QString(33, QChar('n')), false},
        {"   ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        // Puts the name back, since an accepted case before this one has changed it.
        sql(QStringLiteral("UPDATE Sites SET SiteName = 'Baker St' WHERE SiteID = 2"));
        auto form = openSiteEditor(vb::Value(2));
        ui::DataGrid& g = *form->grid();
        // The form opened on site 2, so the recordset's position gives its row in the grid.
        const long row = g.recordset()->viewPosition();
        // The empty name goes in as null. The result tells whether the grid took the value;
        // nothing needs to be in the database yet.
        const bool took = g.editCell(row, g.column(QStringLiteral("SiteName")).index(),
                                     c.name.isEmpty() ? vb::Value::null() : vb::Value(c.name));
        EXPECT_EQ(took, c.accepted);
        EXPECT_EQ(form->DataChanged(), c.accepted);
        // Closing writes the pending row, so the data file is read only after this step.
        form->CloseClicked();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(siteName(2), c.accepted ? c.name : QStringLiteral("Baker St"));
        if (c.accepted) {
            EXPECT_EQ(vb::CStr(scalar("SELECT UpdatedBy FROM Sites WHERE SiteID = 2")), vb::CStr(operatorName()));
            // The clock is fixed for the tests, so the time stamp can be compared exactly.
            EXPECT_EQ(vb::CDate(scalar("SELECT UpdatedAt FROM Sites WHERE SiteID = 2")).serial,
                      vb::fromQDateTime(fixedNow()).serial);
            // An edit renews the Updated fields only; who created the site stays as SetUp stored
            // it.
            EXPECT_EQ(vb::CStr(scalar("SELECT CreatedBy FROM Sites WHERE SiteID = 2")), "desk1");
        }
    }
    EXPECT_EQ(prompts.count(), 0u);
}

// The operator has typed but not left the cell. Each way out must first take the open text into
// the row and then write the row.
TEST_P(SiteEditorsTest, AnEditStillOpenIsWrittenByCloseCloseBoxEscapeAndAdding)
{
    // how picks the way out in the switch below, and stored is what the data file must hold
    // afterwards.
    struct Case { const char* name; int how; QString typed; QString stored; };
    const Case cases[] = {
        {"Close", 0, "Baker Street", "Baker Street"},
        {"close box", 1, "Baker Street West", "Baker Street West"},
        {"Escape", 2, "Baker Street East", "Baker Street East"},
        {"Add new site", 3, "Baker Street North", "Baker Street North"},
        {"Close with a name too long: dropped", 0, QString(40, QChar('z')), "Baker St"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("UPDATE Sites SET SiteName = 'Baker St' WHERE SiteID = 2"));
        auto form = openSiteEditor(vb::Value(2));
        // Row 1 is site 2. It stays so even after the case that adds a site, because the new key
        // sorts last.
        QLineEdit* editor = typeIntoOpenCell(*form, 1, c.typed);
        ASSERT_NE(editor, nullptr);
        // Without an open editor the cases would prove nothing about unfinished edits, so the test
        // stops here.
        ASSERT_TRUE(form->grid()->editorOpen());
        switch (c.how) {
        case 0: form->CloseClicked(); break;
        case 1: pressCloseBox(*form); break;
        // The key is sent to the form and not to the cell editor, so it acts as leaving the form
        // and not as giving up the edit.
        case 2: QTest::keyClick(form.get(), Qt::Key_Escape); break;
        case 3: form->addSiteAction()->trigger(); break;
        }
        // Adding a site is the only one of the ways that keeps the form open.
        EXPECT_EQ(form->isVisible(), c.how == 3);
        // The 40 characters of the last case are over the limit of 32, so the old name stays and
        // the form still closes.
        EXPECT_EQ(siteName(2), c.stored);
        EXPECT_FALSE(form->grid()->editorOpen());
    }
    EXPECT_EQ(prompts.count(), 0u);
}

// A conflict met on closing: the form must not overwrite the other desk's name and must not close
// before the operator has seen it.
TEST_P(SiteEditorsTest, ARowAnotherDeskChangedIsRefusedShownAndReadAgain)
{
    auto form = openSiteEditor(vb::Value(2));
    ui::DataGrid& g = *form->grid();
    // This changes the row in the grid only. The write is still to come, which leaves room for the
    // other desk to get in between.
    ASSERT_TRUE(g.editCell(1, g.column(QStringLiteral("SiteName")).index(), vb::Value(QStringLiteral("Mine"))));
    // Another desk renames the site meanwhile.
    {
        // A connection of its own stands for the other desk. It is closed at the end of the block,
        // before the form tries to write.
        auto other = openConnection();
        other->execute(QStringLiteral("UPDATE Sites SET SiteName = 'Theirs', UpdatedBy = 'desk2' WHERE SiteID = 2"));
    }
    form->CloseClicked();
    EXPECT_TRUE(form->isVisible()); // stays once, showing the stored name
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, "Edit Sites");
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    EXPECT_TRUE(prompts.last().text.startsWith(kSaveFailed + "\r\n\r\n")) << prompts.last().text.toStdString();
    // The 4 stands for the two line breaks, CR LF twice. There must be some reason after them, but
    // its wording is left open, as it may differ between the engines.
    EXPECT_GT(prompts.last().text.size(), kSaveFailed.size() + 4);
    // The grid must show the name now stored, so the operator's "Mine" is gone from the screen as
    // well as from the pending edit.
    EXPECT_EQ(vb::CStr(g.cellAt(1, g.column(QStringLiteral("SiteName")).index())), "Theirs");
    EXPECT_EQ(siteName(2), "Theirs");
    // The refused edit was dropped and the row read again, so nothing is left to write and the
    // second close goes through.
    form->CloseClicked();
    EXPECT_FALSE(form->isVisible());
}

// The same conflict, but met when the row is left and not when the form is closed, so the report
// must come from the grid's own write.
TEST_P(SiteEditorsTest, ARefusedRowLeftByMovingToAnotherRowIsReportedToo)
{
    auto form = openSiteEditor(vb::Value(2));
    ui::DataGrid& g = *form->grid();
    const int nameColumn = g.column(QStringLiteral("SiteName")).index();
    ASSERT_TRUE(g.editCell(1, nameColumn, vb::Value(QStringLiteral("Mine"))));
    {
        auto other = openConnection();
        other->execute(QStringLiteral("UPDATE Sites SET SiteName = 'Theirs' WHERE SiteID = 2"));
    }
    // The operator goes down a row: the grid writes the row, the database refuses it.
    QTest::keyClick(g.view(), Qt::Key_Down);
    // Lets the row change and everything it sets off finish before the boxes are counted.
    QApplication::processEvents();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_TRUE(prompts.last().text.startsWith(kSaveFailed + "\r\n\r\n"));
    EXPECT_EQ(vb::CStr(g.cellAt(1, nameColumn)), "Theirs");
    EXPECT_TRUE(form->isVisible());
    form->CloseClicked(); // nothing pending: closes at once
    EXPECT_FALSE(form->isVisible());
    // Still the one box from the refused row: closing does not report it again.
    EXPECT_EQ(prompts.count(), 1u);
}

TEST_P(SiteEditorsTest, AddNewSiteNamesItByItsIdAndSelectsIt)
{
    // Another desk renames a site: the add reads every row again.
    auto form = openSiteEditor(vb::Value(1));
    {
        auto other = openConnection();
        other->execute(QStringLiteral("UPDATE Sites SET SiteName = 'Annex Two' WHERE SiteID = 3"));
    }
    // The add reads all the rows again, so it also brings in the other desk's new name, checked
    // below in row 2, which is site 3.
    form->AddSite();
    EXPECT_TRUE(form->DataChanged());
    const qint32 id = lastKey(QStringLiteral("SiteID"), QStringLiteral("Sites"));
    // The name contains the row's own key, so it can only be made once the key is known: site 4
    // becomes "SiteName #4".
    EXPECT_EQ(siteName(id), QStringLiteral("SiteName #%1").arg(id));
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT CreatedBy FROM Sites WHERE SiteID = %1").arg(id))),
              vb::CStr(operatorName()));
    EXPECT_EQ(vb::CStr(scalar(QStringLiteral("SELECT UpdatedBy FROM Sites WHERE SiteID = %1").arg(id))),
              vb::CStr(operatorName()));
    ui::DataGrid& g = *form->grid();
    EXPECT_EQ(vb::CLng(g.recordset()->value(QStringLiteral("SiteID"))), id);
    // Three sites from SetUp and the new one; the form stands on the new one.
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_EQ(vb::CStr(g.cellAt(2, g.column(QStringLiteral("SiteName")).index())), "Annex Two");
    // The grid keeps its columns across the re-binding.
    EXPECT_FALSE(g.column(QStringLiteral("SiteID")).visible());
    EXPECT_EQ(g.column(QStringLiteral("SiteName")).caption(), "Site Name");
    EXPECT_EQ(g.column(QStringLiteral("SiteName")).order(), 0);
    EXPECT_TRUE(g.column(QStringLiteral("UpdatedAt")).locked());
    EXPECT_EQ(prompts.count(), 0u);
}

TEST_P(SiteEditorsTest, AddNewSiteAtOneThousandUsesTheRegionalThousandsSeparator)
{
    // Holds for this test only. German regional settings group thousands with a dot, so the
    // separator in the name shows which settings were used.
    vb::ScopedRegionalLocale de(QLocale(QLocale::German, QLocale::Germany));
    // Moves the key counter to 999 so that the next site gets 1000, the first key with a
    // separator. Each engine keeps its counter in its own place. The SQLite row can be updated
    // because the inserts in SetUp have already created it.
    if (isPg())
        sql(QStringLiteral("SELECT setval(pg_get_serial_sequence('sites', 'siteid'), 999)"));
    else
        sql(QStringLiteral("UPDATE sqlite_sequence SET seq = 999 WHERE name = 'Sites'"));
    auto form = openSiteEditor(vb::Value(1));
    form->AddSite();
    EXPECT_EQ(siteName(1000), "SiteName #1.000");
    // The naming rule can be asked directly without adding a site, here with a number that needs
    // two separators.
    EXPECT_EQ(frmGantroSiteE::SiteNameForNewSite(1234567), "SiteName #1.234.567");
    EXPECT_EQ(prompts.count(), 0u);
}

// The result tells the caller whether to read its own sites again: false when the editor was only
// looked at, true once a name was changed.
TEST_P(SiteEditorsTest, LauncherTellsWhetherSitesChanged)
{
    prompts.then(ui::Answer::fillDialog([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Edit Sites");
        static_cast<frmGantroSiteE&>(d).CloseClicked();
    }));
    EXPECT_FALSE(LaunchSiteEdit(vb::Value(1), nullptr));
    prompts.then(ui::Answer::fillDialog([](QDialog& d) {
        auto& form = static_cast<frmGantroSiteE&>(d);
        ui::DataGrid& g = *form.grid();
        // Row 0 is site 1, the seeded "Main Site".
        g.editCell(0, g.column(QStringLiteral("SiteName")).index(), vb::Value(QStringLiteral("Head Office")));
        // left open: the recorder closes it as by Escape, which writes it
    }));
    // The edit was still pending when the dialog was left, so true here also depends on the
    // closing step having written it.
    EXPECT_TRUE(LaunchSiteEdit(vb::Value(1), nullptr));
    EXPECT_EQ(siteName(1), "Head Office");
}

// Creates the runnable tests from the TEST_P cases. With GANTRO_TEST_POSTGRESQL defined ahead of
// the include, the same cases run on PostgreSQL, which is what the isPg() branches above are for.
GANTRO_DB_TEST_ENGINES(SiteEditorsTest);
