// The menu bar's items (caption, shortcut, command), the filter menu's
// events on the list it was opened over, the filter combo and the
// double-click on a list.

#include "tests/Gantro/shell/MainWindowFixture.h"

#include "UI/WyDialogs/WyFilters.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/ado/Recordset.h"
#include "platform/os/DocumentOpener.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridColumn.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;

// Starts each test from a desk whose four lists are already loaded, so the menu handlers can be
// called without showing the window.
class MenusTest : public MainWindowFixture {
protected:
    // The sign-in and the rows come before the window, and the lists are read after it. The record
    // of loads is emptied last, so a test sees only the reloads that it causes itself.
    void openDesk(int level)
    {
        signIn(level);
        day = addDeskDay();
        loadWindow();
        for (int page = 0; page < 4; ++page)
            window->VISDataLoad(page, true);
        loads.clear();
    }
    // This is the recordset the grid itself stands on, not a copy: moving, filtering or sorting it
    // shows in the grid.
    std::shared_ptr<ado::Recordset> rows(int page) { return window->datVIS[page]->recordset(); }
    DeskDay day;
};

TEST_P(MenusTest, EachItemHasItsCaptionShortcutAndCommand)
{
    openDesk(75);
    // The pointer to member lets one row name both the item list and the index in it. Separators
    // are left out, hence the gaps in the numbers, and an empty shortcut means that the item must
    // have none.
    const struct {
        QList<QAction*> frmGantroMain::*list;
        int index;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {&frmGantroMain::mnuFile, 0, "&Exit", "Ctrl+F4"},
        {&frmGantroMain::mnuTools, 0, "&Properties...", "F2"},
        {&frmGantroMain::mnuTools, 2, "Sites...", ""},
        {&frmGantroMain::mnuTools, 4, "&Refresh Data", "F5"},
        {&frmGantroMain::mnuTools, 5, "Reset filters\\sort", "Shift+F5"},
        {&frmGantroMain::mnuSites, 0, "Change Site...", "F6"},
        {&frmGantroMain::mnuSites, 1, "View All Sites", "Ctrl+F6"},
        {&frmGantroMain::mnuReports, 0, "Print &Panic List...", "Ctrl+P"},
        {&frmGantroMain::mnuReports, 2, "Current &Visits", ""},
        {&frmGantroMain::mnuReports, 3, "Future &Bookings", ""},
        {&frmGantroMain::mnuReports, 4, "&History", ""},
        {&frmGantroMain::mnuHelp, 0, "&Contents", "F1"},
        {&frmGantroMain::mnuHelp, 2, "&About", "Shift+F1"},
    };
    // The guide's shortcut table says what the menus do.
    QProcess pdftotext;
    // Needs the pdftotext program on the path; if it does not start, the wait fails and the test
    // stops. The layout option keeps a caption and its shortcut on one line, and the final "-"
    // sends the text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), frmGantroMain::HelpDocumentPath(), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // The renderer's font joins "fi" and "fl".
    const QString guide = QString::fromUtf8(pdftotext.readAllStandardOutput())
                              .replace(QChar(0xFB01), QStringLiteral("fi"))
                              .replace(QChar(0xFB02), QStringLiteral("fl"));
    for (const auto& item : items) {
        SCOPED_TRACE(item.caption);
        if (*item.shortcut) {
            // The ampersand only marks the access key in the menu, and the guide prints the
            // caption without it.
            const QString caption = QString::fromLatin1(item.caption).remove(QLatin1Char('&'));
            // Dots and plus signs are escaped because they mean something in a pattern. The line
            // end closes the match, so "F1" cannot be satisfied by a row that goes on to "F10".
            const QRegularExpression row(QRegularExpression::escape(caption) + QStringLiteral("\\s+")
                                         + QRegularExpression::escape(QLatin1String(item.shortcut)) + QStringLiteral("\\s*\\n"));
            EXPECT_TRUE(guide.contains(row)) << "the guide's shortcut table";
        }
        QAction* a = ((*window).*(item.list)).at(item.index);
        EXPECT_EQ(a->text(), QLatin1String(item.caption));
        EXPECT_EQ(a->shortcut().toString(), QLatin1String(item.shortcut));
        if (*item.shortcut) {
            // With the window context, the key works wherever the focus is inside the main window.
            EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
        }
    }
    for (auto [list, index] : {std::pair{&frmGantroMain::mnuTools, 1}, {&frmGantroMain::mnuTools, 3},
                               {&frmGantroMain::mnuReports, 1}, {&frmGantroMain::mnuHelp, 1}})
        EXPECT_TRUE(((*window).*list).at(index)->isSeparator()) << index;
    EXPECT_TRUE(window->mnuSites[1]->isCheckable());
    EXPECT_TRUE(window->mnuHeader[2]->menuAction()->isVisible()) << "the Reports menu from level 75";

    // Commands: the reports preview their lists, Contents opens the guide.
    print::PrintRecorder printer;
    CurrentSettings.ReportsDeviceName = QStringLiteral("<Default>");
    window->mnuReports[2]->trigger();
    window->mnuReports[3]->trigger();
    window->mnuReports[4]->trigger();
    // Stops here when a report is missing, as the lines below index the records. The panic list
    // then becomes the fourth.
    ASSERT_EQ(printer.records().size(), 3u);
    EXPECT_EQ(printer.records()[1].settings.previewCaption, QStringLiteral("PREVIEW - Future Bookings Report"));
    EXPECT_EQ(printer.records()[2].settings.previewCaption, QStringLiteral("PREVIEW - History Report"));
    window->mnuReports[0]->trigger();
    ASSERT_EQ(printer.records().size(), 4u);
    // Only the beginning is compared, because the caption goes on after the dash.
    EXPECT_TRUE(printer.records()[3].settings.previewCaption.startsWith(QStringLiteral("PREVIEW - Panic List Report - ")));
    os::DocumentOpenRecorder opener;
    window->mnuHelp[0]->trigger();
    EXPECT_EQ(opener.opened(), QStringList{frmGantroMain::HelpDocumentPath()});

    // "View All Sites" toggles its mark and reads the shown list again.
    window->mnuSites[1]->setEnabled(true);
    window->mnuSites[1]->trigger();
    EXPECT_TRUE(window->mnuSites[1]->isChecked());
    EXPECT_FALSE(loads.empty());
    EXPECT_TRUE(window->tdbVIS[0]->caption().contains(QStringLiteral("All Sites"))) << window->tdbVIS[0]->caption().toStdString();
    // No box may have come up so far, which makes the About box the first record.
    EXPECT_TRUE(prompts.records().empty());

    // About: the box, modal over the main window.
    window->mnuHelp[2]->trigger();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].kind, ui::PromptKind::ModalDialog);
}

// The header's index follows the bar, so 2 is Reports and 3 is Help. Help stays for an operator
// who gets no reports.
TEST_P(MenusTest, ReportsMenuOnlyFromEditorLevel)
{
    signIn(50);
    loadWindow();
    EXPECT_FALSE(window->mnuHeader[2]->menuAction()->isVisible());
    EXPECT_TRUE(window->mnuHeader[3]->menuAction()->isVisible());
}

TEST_P(MenusTest, FilterMenuEventsActOnTheListTheMenuWasOpenedOver)
{
    openDesk(75);
    // The events are emitted straight from the filter object, so no popup has to be opened.
    // mFilterListIndex stands in for the right-click and names the list to act on.
    WyFilters& filters = *window->mWyFilters;
    auto rs = rows(0);
    const long all = rs->recordCount();
    ASSERT_EQ(all, 2);

    // Before any right-click nothing happens.
    window->mFilterListIndex = -1;
    emit filters.FilterBySelection(vb::Value(QStringLiteral("VisitorName = 'Alice Archer'")));
    EXPECT_EQ(rs->recordCount(), all);

    window->mFilterListIndex = 0;
    emit filters.FilterBySelection(vb::Value(QStringLiteral("CompanyName = 'Acme Fasteners Ltd'")));
    // A second selection narrows the first: each clause gets its own brackets and they are joined
    // with AND, which leaves one of the two rows.
    emit filters.FilterBySelection(vb::Value(QStringLiteral("VisitorName = 'Dan Dawson'")));
    EXPECT_EQ(vb::CStr(rs->filter()),
              QStringLiteral("(CompanyName = 'Acme Fasteners Ltd') AND (VisitorName = 'Dan Dawson')"));
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_TRUE(window->tdbVIS[0]->caption().contains(QStringLiteral("Filtered")));
    emit filters.FilterBySelection(vb::Value::null());
    EXPECT_EQ(rs->recordCount(), 1) << "a Null clause changes nothing";

    // The clause arrives with its direction already in it and becomes the recordset's sort as it
    // stands.
    emit filters.SortDescending(vb::Value(QStringLiteral("VisitorName DESC")));
    EXPECT_EQ(rs->sort(), QStringLiteral("VisitorName DESC"));
    EXPECT_TRUE(window->tdbVIS[0]->caption().contains(QStringLiteral("Sorted")));

    emit filters.RemoveFilterSort();
    EXPECT_EQ(rs->recordCount(), all);
    EXPECT_TRUE(rs->sort().isEmpty());
    EXPECT_FALSE(window->tdbVIS[0]->caption().contains(QStringLiteral("Filtered")));
    EXPECT_FALSE(window->tdbVIS[0]->caption().contains(QStringLiteral("Sorted")));
    // Goes to the first row explicitly, so the check is about the order of the rows and not about
    // where the filter left the current one.
    rs->moveFirst();
    EXPECT_EQ(vb::CLng(window->tdbVIS[0]->column(QStringLiteral("VisitID")).value()), day.inBuilding) << "load order";

    // Find only moves the current row, here from the first visit to yesterday's, and the record
    // count stays the same.
    emit filters.Find(vb::Value(QStringLiteral("VisitorName = 'Dan Dawson'")));
    EXPECT_EQ(vb::CLng(window->tdbVIS[0]->column(QStringLiteral("VisitID")).value()), day.fromYesterday);
    EXPECT_EQ(rs->recordCount(), all) << "Find hides nothing";

    print::PrintRecorder printer;
    CurrentSettings.ReportsDeviceName = QStringLiteral("<Default>");
    // The print event goes by the same index, so 3 must print the badges although the events
    // before acted on list 0.
    window->mFilterListIndex = 3;
    emit filters.PrintClicked();
    ASSERT_EQ(printer.records().size(), 1u);
    EXPECT_EQ(printer.records()[0].settings.previewCaption, QStringLiteral("PREVIEW - Active Badges Report"));
}

TEST_P(MenusTest, DoubleClickOnTheRowHeightAreaDoublesThatGridsRowsOnly)
{
    openDesk(75);
    window->show();
    clickTab(0);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ui::DataGrid& grid = *window->tdbVIS[0];
    QHeaderView* vh = grid.view()->verticalHeader();
    // Aims at the middle of the row header and the last pixel of the first row, position + size -
    // 1, which is the edge where a row's height is dragged.
    const QPoint inView(vh->x() + vh->width() / 2, vh->y() + vh->sectionViewportPosition(0) + vh->sectionSize(0) - 1);
    const QPoint inGrid = grid.view()->mapTo(&grid, inView);
    // The mouse record holds twips, as the grid's mouse events do, so the pixels are converted.
    const float x = float(ui::pixelsToTwipsX(inGrid.x())), y = float(ui::pixelsToTwipsY(inGrid.y()));
    const double before = grid.rowHeight();
    const double other = window->tdbVIS[1]->rowHeight();

    // The right button's last event: nothing.
    window->mGridMouse[0] = mdlWyTrueDBGrid7xOleDBUtils::GRIDMouseInfoMake(2, 0, x, y);
    window->tdbVIS_DblClick(0);
    EXPECT_EQ(grid.rowHeight(), before);

    window->mGridMouse[0] = mdlWyTrueDBGrid7xOleDBUtils::GRIDMouseInfoMake(1, 0, x, y);
    // Makes sure that the point really hits the row height area. Otherwise the double-clicks below
    // would test some other part of the grid.
    ASSERT_EQ(mdlWyTrueDBGrid7xOleDBUtils::GRIDPointAtMouse(grid, window->mGridMouse[0]), ui::DataGrid::AtRowSize);
    window->tdbVIS_DblClick(0);
    // A height of 0 puts the rows back to their natural height, which is then read as the measure
    // for the doubling.
    grid.setRowHeight(0);
    const double natural = grid.rowHeight();
    EXPECT_NEAR(before, natural, 1.0);
    // Again, from the natural height: twice it.
    window->tdbVIS_DblClick(0);
    // Row heights are whole pixels of 15 twips, so 16 allows for one pixel of rounding.
    EXPECT_NEAR(grid.rowHeight(), 2 * natural, 16.0);
    EXPECT_EQ(window->tdbVIS[1]->rowHeight(), other);

    // A badge row opens nothing; a busy guard keeps a second one out.
    window->mGridMouse[3] = mdlWyTrueDBGrid7xOleDBUtils::GRIDMouseInfoMake(1, 0, x, y);
    window->tdbVIS_DblClick(3);
    EXPECT_TRUE(prompts.records().empty());
}

TEST_P(MenusTest, FilterComboReloadsItsListUnlessBusy)
{
    openDesk(75);
    // A click while the window is busy is dropped and not kept for later: after the flag is
    // cleared, one more click gives one load, not two.
    window->mBusy = true;
    window->cboFilters_Click(1);
    EXPECT_TRUE(loads.empty());
    window->mBusy = false;
    window->cboFilters_Click(1);
    EXPECT_EQ(loads, std::vector<int>{1});
}

GANTRO_DB_TEST_ENGINES(MenusTest);
