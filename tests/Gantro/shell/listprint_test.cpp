// Printing the lists through the grid's print preview (titles, landscape,
// footer, preview caption, the list printer, an empty list) and the panic
// list (its site scope, order and hidden columns, and the current list put
// back afterwards). Each list is rendered to PDF and its first page to PNG
// under build/test-output/shell.

#include "tests/Gantro/shell/MainWindowFixture.h"
#include "tests/support/ThrowAwayPrintServer.h"

#include "base/mdlWyBaseErrorReport.h"

#include "base/mdlWyADOUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "platform/ado/Recordset.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridColumn.h"
#include "platform/vb/Conversions.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;

class ListPrintTest : public MainWindowFixture {
protected:
    // The PNG pictures go to a folder shared by the shell tests and are told apart by file name,
    // while the PDFs go to printDir, a folder for the single test case.
    QString outputDir() const { return testOutputDir(QStringLiteral("shell")); }
    static QString printDir() { return testCaseOutputDir(QStringLiteral("shell")); }
    // Gives the page text with its layout kept and runs of spaces cut to one, so that "Page:   1
    // of 1" is found as "Page: 1 of 1". Line breaks stay, which means a value wrapped inside a
    // cell can't be looked up here; pdfSolid is for that.
    static QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        // If the tool can't be started the text is empty, so a check that something is printed
        // fails rather than passing by accident.
        return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ ]+")),
                                                                    QStringLiteral(" "));
    }
    // Draws page 1 only, at 60 dots per inch. With -singlefile the tool adds no page number, so
    // the result is exactly the prefix plus ".png", the name the callers look for.
    static void toPng(const QString& pdf, const QString& prefix)
    {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
        p.waitForFinished(30000);
    }
    // A second site with one visitor in the building, who sorts before
    // everyone of site 1 by name.
    void addSecondSiteVisit()
    {
        sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
        // The new site's key is whatever the engine gave it, so it's read back at once, before
        // another insert.
        const qint32 site = lastKey(QStringLiteral("SiteID"), QStringLiteral("Sites"));
        const qint32 visitor = addVisitor(QStringLiteral("Aaron Abbott"));
        const qint32 visit = addVisit(addBadge(visitor), vb::makeDate(2026, 12, 17), 9, 45);
        // addVisit is given no site, so the visit is moved to the new one afterwards.
        sql(QStringLiteral("UPDATE Visits SET VisitSiteID = %1 WHERE VisitID = %2").arg(site).arg(visit));
    }
    // A visitor of site 1 read after the others, who sorts first by name.
    void addLateVisit()
    {
        addVisit(addBadge(addVisitor(QStringLiteral("Abby Able"))), vb::makeDate(2026, 12, 17), 10, 5);
    }
    // The text of a PDF with every run of white space (a line break in a
    // wrapped cell too) taken out: a value printed whole, on one line or
    // wrapped, is found in it with its own spaces taken out.
    static QString pdfSolid(const QString& pdf)
    {
        // Raw mode gives the text in the order it was drawn instead of by position on the page. In
        // layout mode the second line of a wrapped cell would come after the first lines of the
        // neighbouring cells, and the value would be torn apart.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return solid(QString::fromUtf8(p.readAllStandardOutput()));
    }
    // Has to be applied to both sides of a comparison: the printed text and the value looked for.
    // "WX71 KLM" is searched as "WX71KLM", whether or not the cell was wrapped at the space.
    static QString solid(QString text)
    {
        // The renderer's font joins "ff", "fi" and "fl".
        text.replace(QChar(0xFB00), QStringLiteral("ff")).replace(QChar(0xFB01), QStringLiteral("fi"));
        text.replace(QChar(0xFB02), QStringLiteral("fl")).replace(QChar(0xFB03), QStringLiteral("ffi"));
        text.replace(QChar(0xFB04), QStringLiteral("ffl"));
        // White space here includes the form feed that the tool puts after each page, so a page
        // end doesn't part a text either.
        return text.remove(QRegularExpression(QStringLiteral("\\s+")));
    }
    // Every header and every value of the columns a print shows (the panic
    // list leaves out the messages and special-needs columns).
    static QStringList printedTexts(ui::DataGrid& grid, bool panic)
    {
        QStringList texts;
        // The texts come from the view's model, so they are the formatted values the operator sees
        // and not the raw fields.
        QAbstractItemModel* model = grid.view()->model();
        for (int i = 0; i < grid.columnCount(); ++i) {
            ui::DataGridColumn& c = grid.column(i);
            // A column hidden or narrowed to nothing isn't expected on paper, so neither its
            // caption nor its values are asked for.
            if (!c.visible() || c.width() <= 0)
                continue;
            if (panic && (c.dataField() == QStringLiteral("Messages") || c.dataField() == QStringLiteral("SpecialNeeds")))
                continue;
            texts << c.caption();
            // A check box has no text to search for; of such a column only the caption is
            // expected.
            if (c.valueItems().presentation() == ui::DataGridValueItems::CheckBox)
                continue;
            for (long r = 0; r < grid.rowCount(); ++r) {
                const QString t = model->data(model->index(int(r), i), Qt::DisplayRole).toString();
                // A blank value becomes an empty string once its white space is gone, and that is
                // found in any text, so it would check nothing.
                if (!t.trimmed().isEmpty())
                    texts << t;
            }
        }
        return texts;
    }
    // The columns the operator sees on the screen.
    static QStringList shownColumns(ui::DataGrid& grid)
    {
        QStringList shown;
        // Asks the view as well as the width, because a column can be out of sight either way: its
        // section hidden, or its width 0.
        for (int i = 0; i < grid.columnCount(); ++i)
            if (!grid.view()->isColumnHidden(i) && grid.column(i).width() > 0)
                shown << grid.column(i).caption();
        return shown;
    }
    // A desk's day whose names, companies, host, function, sites and
    // vehicle registrations are long (suffix makes them longer still), with
    // a second site so that the site column prints.
    void addLongNames(const QString& suffix)
    {
        // Comes first because the updates below find their rows by the short names that these two
        // calls put in.
        addDeskDay();
        addSecondSiteVisit();
        const struct {
            const char* from;
            const char* to;
        } names[] = {{"Alice Archer", "Dora Newcombe-Fairweather"},   {"Dan Dawson", "Maximilian Oyelaran-Whitcombe"},
                     {"Bruno Baker", "Bartholomew Ashby-Kingsley"},   {"Chloe Carter", "Chloe Carrington-Llewellyn"},
                     {"Eve Ellis", "Evangeline Ellsworth-Baptiste"}, {"Aaron Abbott", "Aaron Abernathy-Quartermaine"}};
        // The match is on the exact old name. An UPDATE that finds no row changes nothing and
        // reports nothing, so a name changed in the desk day's data has to be changed in this
        // table too.
        for (const auto& n : names)
            sql(QStringLiteral("UPDATE Visitors SET VisitorName = %1 WHERE VisitorName = %2")
                    .arg(text(QLatin1String(n.to) + suffix), text(QLatin1String(n.from))));
        sql(QStringLiteral("UPDATE Companies SET CompanyName = %1 WHERE CompanyName = 'Acme Fasteners Ltd'")
                .arg(text(QStringLiteral("Acme Fastener and Industrial Supplies Ltd") + suffix)));
        sql(QStringLiteral("UPDATE Sites SET SiteName = %1 WHERE SiteID = 1").arg(text(QStringLiteral("Main Reception North Building") + suffix)));
        sql(QStringLiteral("UPDATE Sites SET SiteName = %1 WHERE SiteID <> 1").arg(text(QStringLiteral("Harbour Road Distribution Centre") + suffix)));
        // A host's name is that of its employee, so the long name is given to a new employee and a
        // host made from it.
        sql(QStringLiteral("INSERT INTO Hosts (EmployeeID) VALUES (%1)").arg(addEmployee(QStringLiteral("Henrietta Featherstonehaugh") + suffix)));
        const qint32 host = lastKey(QStringLiteral("HostID"), QStringLiteral("Hosts"));
        sql(QStringLiteral("INSERT INTO Functions (FunctionName) VALUES (%1)").arg(text(QStringLiteral("Quarterly Supplier Review") + suffix)));
        const qint32 function = lastKey(QStringLiteral("FuncID"), QStringLiteral("Functions"));
        // Without a WHERE each row of the three tables gets the long host and function, so the
        // current, history and bookings lists all have to fit them.
        for (const char* table : {"Visits", "VisitsHistory", "Bookings"})
            sql(QStringLiteral("UPDATE %1 SET HostID = %2, FuncID = %3").arg(QLatin1String(table)).arg(host).arg(function));
        sql(QStringLiteral("UPDATE Visits SET VehicleReg = %1").arg(text(QStringLiteral("WX71 KLM") + suffix)));
    }

    // Names in the order they appear in a text.
    static std::vector<std::string> order(const QString& text, std::initializer_list<const char*> names)
    {
        // Pairs each name with the place where it first appears. A name that isn't in the text is
        // left out of the result, so one comparison checks both which names were printed and in
        // what order.
        std::vector<std::pair<qsizetype, std::string>> at;
        for (const char* n : names)
            if (const qsizetype i = text.indexOf(QLatin1String(n)); i >= 0)
                at.emplace_back(i, n);
        // Pairs compare by position first, which puts the names in reading order.
        std::sort(at.begin(), at.end());
        std::vector<std::string> out;
        for (auto& [i, n] : at)
            out.push_back(n);
        return out;
    }
};

TEST_P(ListPrintTest, EachListPrintsLandscapeWithItsTitleCaptionAndFooter)
{
    signIn(75);
    addDeskDay();
    loadWindow();
    // Offers two printers: one to stand as the default and one that can be asked for by name
    // further down.
    print::PrintRecorder printer({QStringLiteral("Reception Desk Printer"), QStringLiteral("Back Office")});
    printer.setOutputFolder(printDir());
    CurrentSettings.ReportsDeviceName = QStringLiteral("<default>");
    const char* titles[] = {"Current Visitors Report", "Future Bookings Report", "History Report", "Active Badges Report"};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        window->ControlPrintGrid(page, false);
        // The recorder keeps all prints, so their number grows by one with each page: the print of
        // page 2 is the third record.
        ASSERT_EQ(printer.records().size(), size_t(page + 1));
        const print::PrintRecord& r = printer.records().back();
        EXPECT_EQ(r.kind, print::PrintRecord::Preview);
        EXPECT_EQ(r.settings.orientation, QPageLayout::Landscape);
        EXPECT_EQ(r.settings.previewCaption, QStringLiteral("PREVIEW - ") + QLatin1String(titles[page]));
        EXPECT_EQ(r.settings.previewZoom, 0);
        EXPECT_TRUE(r.settings.printerName.isEmpty()) << "\"<default>\" is the default printer in any case";
        // The header starts with a backslash and the letter t, two characters that the grid's
        // header format reads, not a tab character.
        EXPECT_EQ(window->tdbVIS[page]->printInfo().pageHeader, QStringLiteral("\\t") + QLatin1String(titles[page]));
        const QString text = pdfText(r.pdfFile);
        EXPECT_TRUE(text.contains(QLatin1String(titles[page]))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page: 1 of 1"))) << "the library footer";
        const QString png = outputDir() + QStringLiteral("/list-print-%1").arg(page);
        toPng(r.pdfFile, png);
        // Besides leaving a picture to look at, this shows that the PDF could be drawn.
        EXPECT_TRUE(QFileInfo::exists(png + QStringLiteral(".png")));
    }
    EXPECT_TRUE(prompts.records().empty());

    // A named printer that exists is used, in any letter case.
    CurrentSettings.ReportsDeviceName = QStringLiteral("back office");
    window->ControlPrintGrid(1, false);
    // What is handed on is the printer's own spelling, "Back Office", and not the setting's "back
    // office".
    EXPECT_EQ(printer.records().back().settings.printerName, QStringLiteral("Back Office"));
    EXPECT_TRUE(prompts.records().empty());
}

// The print must go on after the warning: one box, one preview, and the default printer's name on
// the grid.
TEST_P(ListPrintTest, AnUnknownPrinterWarnsOnceAndTheDefaultPrinterIsUsed)
{
    signIn(75);
    addDeskDay();
    loadWindow();
    print::PrintRecorder printer;
    CurrentSettings.ReportsDeviceName = QStringLiteral("Third Floor Laser");
    window->ControlPrintGrid(0, false);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("WARNING: Unable to use printer called 'Third Floor Laser'.\r\n"
                                                        "Continuing, using the default printer!"));
    EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Exclamation);
    ASSERT_EQ(printer.records().size(), 1u);
    EXPECT_EQ(printer.records()[0].kind, print::PrintRecord::Preview);
    EXPECT_EQ(window->tdbVIS[0]->printerName(), QStringLiteral("Reception Desk Printer"));
}

// A list printed from the preview goes to the print server like a badge: a
// queue that refuses jobs (cupsreject) is told once with the server's reason
// and logged; one that takes it holds the job (here: stopped).
TEST_P(ListPrintTest, AListTheServerRefusesFromThePreviewIsToldAndLogged)
{
    // A print server for this test alone, so queues can be stopped and made to refuse without
    // touching the machine's own. Without one the test is skipped.
    ThrowAwayPrintServer cups;
    START_PRINT_SERVER_OR_SKIP(cups);
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Lists"), 0)) << cups.toolOutput().toStdString();
    // A stopped queue still accepts jobs but doesn't work them off. The job therefore stays active
    // and can be counted, where a running queue might have finished it before the count.
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsdisable"), {QStringLiteral("Lists")}));
    ThrowAwayPrintServer::ServerInUse use(cups);
    print::QtPrintHandler machine;
    // Puts the real Qt printing in place, because a recorder would never reach the server. The
    // earlier handler is kept to be put back at the end.
    print::PrintHandler* previous = print::installPrintHandler(&machine);
    QTemporaryDir logs;
    // Logs to a folder of this test's own, so the single entry counted below can't come from
    // elsewhere.
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value("Gantro"), vb::Value(true), vb::Value(logs.path()));
    signIn(75);
    addDeskDay();
    loadWindow();
    CurrentSettings.ReportsDeviceName = QStringLiteral("Lists");

    // Has to be there before the list is printed: the preview is open inside ControlPrintGrid,
    // which comes back only when the preview has been dealt with.
    PrintFromPreview operatorAtTheDesk;
    window->ControlPrintGrid(0, false);
    EXPECT_TRUE(operatorAtTheDesk.asked());
    EXPECT_TRUE(prompts.records().empty()) << prompts.last().text.toStdString();
    EXPECT_EQ(cups.activeJobs(QStringLiteral("Lists")), 1) << "held by the stopped queue";

    // From here the queue refuses new jobs, while the one it holds stays.
    ASSERT_TRUE(cups.tool(QStringLiteral("cupsreject"), {QStringLiteral("Lists")}));
    // Readies the operator for a second preview, so that asked() below speaks of this print and
    // not of the first.
    operatorAtTheDesk.again();
    window->ControlPrintGrid(0, false);
    EXPECT_TRUE(operatorAtTheDesk.asked());
    ASSERT_EQ(prompts.count(), 1u);
    // Our own sentence names the list and the printer; the second line is the server's reason,
    // passed on as it came.
    EXPECT_EQ(prompts.last().text, QStringLiteral("Unable to print 'Current Visitors Report' on the printer 'Lists'.\r\n"
                                                  "Destination \"Lists\" is not accepting jobs."));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    QString logText;
    for (const QString& f : QDir(logs.path()).entryList({QStringLiteral("Err-*.log")}, QDir::Files)) {
        QFile log(QDir(logs.path()).filePath(f));
        if (log.open(QIODevice::ReadOnly))
            logText += QString::fromUtf8(log.readAll());
    }
    // The error number must be found exactly once: a refusal logged at two levels of the call
    // would count 2.
    EXPECT_EQ(logText.count(QStringLiteral("482")), 1) << logText.toStdString();
    EXPECT_TRUE(logText.contains(QStringLiteral("ControlPrintGrid"))) << logText.toStdString();
    // Still the one job from before: the refused list left nothing in the queue.
    EXPECT_EQ(cups.activeJobs(QStringLiteral("Lists")), 1);
    // Done while the temporary folder still exists, as it is removed when the test returns.
    mdlWyBaseErrorReport::ErrReportResetForTesting();
    // The handler in use is a local object, so it has to be replaced before the test returns.
    print::installPrintHandler(previous);
}

// No desk day is added here, so the history has no rows. The box carries the report's title, and
// nothing reaches the printer.
TEST_P(ListPrintTest, AnEmptyListIsNotPrinted)
{
    signIn(75);
    loadWindow();
    print::PrintRecorder printer;
    // Written with a capital D on purpose: taken for a printer's name it would bring a warning,
    // and the count of one box below would fail.
    CurrentSettings.ReportsDeviceName = QStringLiteral("<Default>");
    window->ControlPrintGrid(2, false);
    EXPECT_TRUE(printer.records().empty());
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Nothing to print!"));
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("History Report"));
    EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Information);
}

TEST_P(ListPrintTest, PanicListCoversTheOperatorsSitesByNameAndPutsTheListBack)
{
    // Without the right to change site the operator gets site 1 only. With it, Aaron Abbott of the
    // second site comes last although his name sorts first: the order is by site, then by name.
    const struct {
        bool canChangeSite;
        std::vector<std::string> order;
    } cases[] = {{false, {"Abby Able", "Alice Archer", "Dan Dawson"}},
                 {true, {"Abby Able", "Alice Archer", "Dan Dawson", "Aaron Abbott"}}};
    signIn(75);
    addDeskDay();
    addLateVisit();
    addSecondSiteVisit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canChangeSite);
        // The right is set in the table and in the signed-in user's settings, so both agree
        // whichever the program asks. -1 is VB's True.
        sql(QStringLiteral("UPDATE EmployeeSecurity SET CanChangeSite = %1").arg(c.canChangeSite ? -1 : 0));
        CurrentUserSecurity.CanChangeSite = c.canChangeSite;
        loadWindow();
        window->VISDataLoad(0, true);
        // The operator's own view: a filter entry, a user filter, a sort and a selected visit.
        ui::DataGrid& grid = *window->tdbVIS[0];
        auto rs = window->datVIS[0]->recordset();
        // The view is made to differ from the panic list in both filter and order: Alice is
        // filtered out and names run backwards. The panic list has to print her all the same, in
        // ascending order.
        rs->setFilter(vb::Value(QStringLiteral("VisitorName <> 'Alice Archer'")));
        rs->setSort(QStringLiteral("VisitorName DESC"));
        rs->moveFirst();
        // The visit on the current row, taken after filter and sort are set, as these decide which
        // row comes first.
        const vb::Value selected = grid.column(QStringLiteral("VisitID")).value();
        const vb::Value codeBefore = mdlWyVBControlsUtilsADO::VBComboItemDataGet(*window->cboFilters[0], vb::Value(0));

        print::PrintRecorder printer;
        printer.setOutputFolder(printDir());
        window->PanicListPrint();
        ASSERT_EQ(printer.records().size(), 1u);
        const QString text = pdfText(printer.records()[0].pdfFile);
        EXPECT_TRUE(text.contains(QStringLiteral("Panic List Report - "))) << text.toStdString();
        // Aaron Abbott is looked for in both rounds. In the first he must be missing, which shows
        // as a list of three names.
        EXPECT_EQ(order(text, {"Abby Able", "Alice Archer", "Dan Dawson", "Aaron Abbott"}), c.order);
        // "Msgs" is the caption of the Messages column; it must be off the paper while the column
        // is visible again on the screen.
        EXPECT_FALSE(text.contains(QStringLiteral("Msgs")));
        EXPECT_TRUE(grid.column(QStringLiteral("Messages")).visible());
        EXPECT_TRUE(grid.column(QStringLiteral("SpecialNeeds")).visible());
        // The picture is taken only in the round with both sites, the fuller list.
        if (c.canChangeSite)
            toPng(printer.records()[0].pdfFile, outputDir() + QStringLiteral("/panic-list"));

        // Put back: filter, sort, entry, "View All Sites" and the selected visit.
        rs = window->datVIS[0]->recordset();
        // The recordset was fetched from the data control again just above, since the one held
        // from before the print need not be the one the list uses now.
        EXPECT_EQ(vb::CStr(rs->filter()), QStringLiteral("VisitorName <> 'Alice Archer'"));
        EXPECT_EQ(rs->sort(), QStringLiteral("VisitorName DESC"));
        EXPECT_EQ(mdlWyVBControlsUtilsADO::VBComboItemDataGet(*window->cboFilters[0], vb::Value(0)), codeBefore);
        EXPECT_FALSE(window->mnuSites[1]->isChecked());
        EXPECT_EQ(grid.column(QStringLiteral("VisitID")).value(), selected);
        // Both flags must be down again; one left up would tell the window that the print is still
        // going on.
        EXPECT_FALSE(window->mBusy);
        EXPECT_FALSE(window->PanicListBusy);
        EXPECT_TRUE(prompts.records().empty());
        // The next round changes the user's rights and loads a new window, so this one has to go
        // first.
        window.reset();
    }
}

TEST_P(ListPrintTest, BelowEditorLevelTheFirstPanicListIsSortedBySiteAndName)
{
    signIn(50);
    addDeskDay();
    addLateVisit();
    loadWindow();
    // Makes sure of the starting point: the list has no open recordset, so the panic list has to
    // read it by itself and has no earlier sort to rely on.
    ASSERT_FALSE(mdlWyADOUtils::WyADORecordsetIsOpen(window->datVIS[0]->recordset(), false))
        << "no Current page: the list was never read";
    print::PrintRecorder printer;
    printer.setOutputFolder(printDir());
    window->PanicListPrint();
    ASSERT_EQ(printer.records().size(), 1u);
    // Abby Able was added last, so her coming first shows that the rows were sorted and not left
    // in the order of entry.
    EXPECT_EQ(order(pdfText(printer.records()[0].pdfFile), {"Abby Able", "Alice Archer", "Dan Dawson"}),
              (std::vector<std::string>{"Abby Able", "Alice Archer", "Dan Dawson"}));
}

// The tests further down are covered as well: GoogleTest pairs suites with their instantiations
// when the run starts, not in the order of the source.
GANTRO_DB_TEST_ENGINES(ListPrintTest);

// Every value and header of each list and of the panic list appears whole in
// the printed page: columns take the width their values need, wrap inside a
// cell when the page is too narrow, and never cut a value.
TEST_P(ListPrintTest, EveryPrintedValueAppearsWhole)
{
    // Each round is harder to fit: names that are merely long, names that must wrap at spaces, and
    // a single word with no space to wrap at.
    const struct {
        const char* what;
        const char* suffix;
    } cases[] = {{"long names", ""},
                 {"names too long for one line",
                  " and Associated Companies of the Northern and Western Regions Trading Group"},
                 {"words too long for the page even in small type",
                  " Wolfeschlegelsteinhausenbergerdorffvoralternwarengewissenhaftschaferswessen"}};
    signIn(75, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // True for any suffix at all; the tag below tells the second and third rounds apart.
        const bool longest = *c.suffix != 0;
        // From the second round on, the earlier window and rows are cleared away. Visits go before
        // the badges they use, and badges before their visitors. Company 1 and site 1 stay, and
        // the site gets its new name by its key.
        if (window) {
            window.reset();
            sql(QStringLiteral("DELETE FROM Visits"));
            sql(QStringLiteral("DELETE FROM VisitsHistory"));
            sql(QStringLiteral("DELETE FROM Bookings"));
            sql(QStringLiteral("DELETE FROM Badges"));
            sql(QStringLiteral("DELETE FROM Visitors"));
            sql(QStringLiteral("DELETE FROM Companies WHERE CompanyID <> 1"));
            sql(QStringLiteral("DELETE FROM Sites WHERE SiteID <> 1"));
        }
        addLongNames(QString::fromLatin1(c.suffix));
        // Gives each badge a message, so the lists have a long text to wrap and the panic list has
        // something to leave out.
        sql(QStringLiteral("UPDATE Badges SET Messages = 'Collect the parcel left at the security gate'"));
        sql(QStringLiteral("UPDATE Visitors SET SpecialNeeds = 'Uses a wheelchair: ground-floor rooms only'"));
        CurrentUserSecurity.CanChangeSite = true;
        loadWindow();
        // Ticks "View All Sites", so that the rows of both sites are shown and the site names have
        // to fit too.
        window->mnuSites[1]->setChecked(true);
        print::PrintRecorder printer;
        printer.setOutputFolder(printDir());
        // Keeps the pictures of the rounds from overwriting each other: no tag for the first,
        // "-longest" for the suffix of several words, and "-unbroken" for the one with a single
        // space, in front of its one word.
        const QString tag = !longest ? QString()
                          : QString::fromLatin1(c.suffix).startsWith(QLatin1Char(' ')) && QString::fromLatin1(c.suffix).count(QLatin1Char(' ')) > 1
                          ? QStringLiteral("-longest")
                          : QStringLiteral("-unbroken");
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(page);
            window->ControlPrintGrid(page, false);
            ASSERT_FALSE(printer.records().empty());
            const QString pdf = printer.records().back().pdfFile;
            const QString printed = pdfSolid(pdf);
            const QStringList texts = printedTexts(*window->tdbVIS[page], false);
            // Guards the loop below, which would pass without checking anything if no texts were
            // gathered.
            EXPECT_GT(texts.size(), 10);
            for (const QString& t : texts)
                EXPECT_TRUE(printed.contains(solid(t))) << t.toStdString() << " is not whole in " << pdf.toStdString();
            toPng(pdf, outputDir() + QStringLiteral("/list-print-long-%1%2").arg(page).arg(tag));
        }
        window->PanicListPrint();
        const QString pdf = printer.records().back().pdfFile;
        const QString printed = pdfSolid(pdf);
        // The texts are read after the print, when the hidden columns are back on the grid, so the
        // helper has to be told to pass over the two that a panic list doesn't print.
        const QStringList texts = printedTexts(*window->tdbVIS[0], true);
        for (const QString& t : texts)
            EXPECT_TRUE(printed.contains(solid(t))) << t.toStdString() << " is not whole in " << pdf.toStdString();
        EXPECT_TRUE(printed.contains(solid(QStringLiteral("Harbour Road Distribution Centre") + QLatin1String(c.suffix))));
        // The message text as it looks with its white space taken out.
        EXPECT_FALSE(printed.contains(QStringLiteral("Collectthe"))) << "the panic list leaves the messages out";
        // Three dots would be the sign of a value cut short to fit its cell.
        EXPECT_FALSE(printed.contains(QStringLiteral("...")));
        toPng(pdf, outputDir() + QStringLiteral("/panic-list-long") + tag);
        EXPECT_TRUE(prompts.records().empty());
    }
}

// The messages and special-needs columns come back on the screen however
// the panic list ends: printed, its print failing, or cancelled in the
// preview; and with their widths, also on a grid whose last column
// stretches over the rest of the row (such a grid lays its sections out
// again when a column is hidden and tells the hidden one as 0 wide).
TEST_P(ListPrintTest, ThePanicListGivesTheHiddenColumnsBackOnTheScreen)
{
    signIn(75);
    addDeskDay();
    loadWindow();
    window->VISDataLoad(0, true);
    ui::DataGrid& grid = *window->tdbVIS[0];
    const QStringList before = shownColumns(grid);
    // Without both captions in the starting list, comparing it with the columns shown afterwards
    // would say nothing about their coming back.
    ASSERT_TRUE(before.contains(QStringLiteral("Msgs")));
    ASSERT_TRUE(before.contains(QStringLiteral("S.N.")));
    // Widths are compared as well as visibility, as a column could come back on the screen with a
    // different size.
    const auto widths = [&grid] {
        QList<int> w;
        for (int i = 0; i < grid.columnCount(); ++i)
            w << grid.column(i).width();
        return w;
    };
    const QList<int> widthsBefore = widths();

    enum How { Printed, PrintFails, CancelledInPreview };
    const struct {
        const char* what;
        How how;
        size_t boxes;
    } cases[] = {{"printed", Printed, 0}, {"print fails", PrintFails, 1}, {"cancelled in the preview", CancelledInPreview, 0}};
    // Runs all three endings on both kinds of grid, six rounds on the same window, so a column
    // lost in one round also shows in the later ones.
    for (const bool stretched : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (stretched ? ", last column stretched" : ""));
            grid.setExtendRightColumn(stretched);
            // The sections of a stretched grid get their real sizes only when the window is shown
            // and its layout events are worked off.
            window->show();
            QApplication::processEvents();
            // The number of boxes is checked for each round, so those of the round before must not
            // count.
            prompts.clear();
            QStringList inPrint;
            // Made only in the rounds that record their prints; the cancelled round needs the real
            // handler, which opens a preview window.
            std::optional<print::PrintRecorder> recorder;
            print::QtPrintHandler machine;
            print::PrintHandler* previous = nullptr;
            QTimer closer;
            if (c.how == CancelledInPreview) {
                previous = print::installPrintHandler(&machine);
                // The preview is closed as its window's close box would.
                QObject::connect(&closer, &QTimer::timeout, [&] {
                    // PanicListPrint doesn't return while the preview is open, so this runs from
                    // the timer inside the preview's own event loop. The columns are noted before
                    // the preview is rejected, because afterwards they are put back.
                    for (QWidget* w : QApplication::topLevelWidgets()) {
                        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w); preview && preview->isVisible()) {
                            inPrint = shownColumns(grid);
                            preview->reject();
                        }
                    }
                });
                // The timer repeats, so it doesn't matter how long the preview takes to appear:
                // ticks before that find no visible dialog and do nothing.
                closer.start(20);
            } else {
                recorder.emplace();
                recorder->setFailing(c.how == PrintFails);
            }
            window->PanicListPrint();
            // Stopped at once, so that it can't act on a later preview or overwrite what it noted.
            closer.stop();
            if (previous)
                print::installPrintHandler(previous);
            if (c.how == CancelledInPreview) {
                EXPECT_FALSE(inPrint.contains(QStringLiteral("Msgs"))) << "hidden while the preview is open";
                // An empty list would mean that the preview was never seen, and the check above
                // would then pass for the wrong reason.
                EXPECT_FALSE(inPrint.isEmpty());
            } else {
                // The recorder keeps a failed print too, so one record is expected in both rounds.
                ASSERT_EQ(recorder->records().size(), 1u);
            }
            // Lets a layout still waiting in the event queue run first; it could change the
            // columns once more after the print.
            QApplication::processEvents();
            EXPECT_EQ(shownColumns(grid), before);
            EXPECT_EQ(widths(), widthsBefore);
            EXPECT_EQ(prompts.count(), c.boxes);
            if (c.how == PrintFails) {
                ASSERT_EQ(prompts.count(), 1u);
                // The title goes on with the time of printing, so only the beginning and the end
                // of the message are compared.
                EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Unable to print 'Panic List Report - ")))
                    << prompts.last().text.toStdString();
                EXPECT_TRUE(prompts.last().text.endsWith(QStringLiteral("on the printer 'Reception Desk Printer'.\r\n"
                                                                        "The printer is off line.")))
                    << prompts.last().text.toStdString();
            }
        }
    }
}

// A list that cannot be read again prints the rows last read, says so
// first, and tells in its title when they were read; a list never read
// prints nothing.
TEST_P(ListPrintTest, AListThatCannotBeReadAgainPrintsItsLastRowsWithTheirTime)
{
    signIn(75);
    addDeskDay();
    loadWindow();
    window->VISDataLoad(0, true); // read at 10:30:00
    // Moves the clock from 10:30:00 to 10:45:20, so the time of reading and the time of printing
    // can be told apart in the title, where they show as 10:30 and 10:45.
    clock.set(fixedNow().addSecs(15 * 60 + 20));
    // With its view gone the list can't be read again, while the rows from the first reading are
    // still in the window.
    sql(QStringLiteral("DROP VIEW vwVisitsCurrent"));
    print::PrintRecorder printer;
    printer.setOutputFolder(printDir());

    window->PanicListPrint();
    ASSERT_EQ(printer.records().size(), 1u);
    const QString title = printer.records()[0].settings.previewCaption;
    // The title carries both times: when the list was printed, and in brackets how old its rows
    // are.
    EXPECT_EQ(title, QStringLiteral("PREVIEW - Panic List Report - 10:45 AM Thursday, 17 December 2026 (list as read at 10:30 AM)"));
    const QString text = pdfText(printer.records()[0].pdfFile);
    EXPECT_TRUE(text.contains(QStringLiteral("(list as read at 10:30 AM)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Alice Archer")));
    int told = 0;
    // The matching boxes are counted among all that were shown, so other messages don't disturb
    // the test, but this one must come exactly once.
    for (const auto& r : prompts.records()) {
        // What was printed, and why the list is not read again (the engine's word).
        if (r.text.startsWith(QStringLiteral("The list could not be read again.\r\n"))
            && r.text.contains(QStringLiteral("vwVisitsCurrent"), Qt::CaseInsensitive)
            && r.text.endsWith(QStringLiteral("\r\nThe list printed is the one read at 10:30 AM."))) {
            ++told;
            EXPECT_EQ(r.icon, ui::MsgBoxIcon::Exclamation);
            // The box has the plain title: the note in brackets is added only to what is printed.
            EXPECT_EQ(r.title, QStringLiteral("Panic List Report - 10:45 AM Thursday, 17 December 2026"));
        }
    }
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(window->PanicListBusy);

    // The history list was never read: it cannot be printed.
    prompts.clear();
    sql(QStringLiteral("DROP VIEW vwVisitsHistory"));
    // There are no earlier rows to fall back on here, so the number of prints must stay at the one
    // from the panic list.
    window->ControlPrintGrid(2, false);
    EXPECT_EQ(printer.records().size(), 1u);
    ASSERT_GE(prompts.count(), 1u);
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("The list could not be read, so it cannot be printed.\r\n")))
        << prompts.last().text.toStdString();
    // Letter case is ignored because the reason is in the database engine's own words, and engines
    // may spell the view's name differently.
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("vwVisitsHistory"), Qt::CaseInsensitive)) << prompts.last().text.toStdString();
    EXPECT_EQ(prompts.last().title, QStringLiteral("History Report"));
}
