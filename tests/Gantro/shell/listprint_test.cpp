// Printing the lists through the grid's print preview (titles, landscape,
// footer, preview caption, the list printer, an empty list) and the panic
// list (its site scope, order and hidden columns, and the current list put
// back afterwards). Each list is rendered to PDF and its first page to PNG
// under build/test-output/shell.

#include "tests/Gantro/shell/MainWindowFixture.h"

#include "base/mdlWyADOUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "platform/ado/Recordset.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridColumn.h"
#include "platform/vb/Conversions.h"

#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;

class ListPrintTest : public MainWindowFixture {
protected:
    QString outputDir() const { return testOutputDir(QStringLiteral("shell")); }
    static QString printDir() { return testCaseOutputDir(QStringLiteral("shell")); }
    static QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ ]+")),
                                                                    QStringLiteral(" "));
    }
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
        const qint32 site = lastKey(QStringLiteral("SiteID"), QStringLiteral("Sites"));
        const qint32 visitor = addVisitor(QStringLiteral("Aaron Abbott"));
        const qint32 visit = addVisit(addBadge(visitor), vb::makeDate(2026, 12, 17), 9, 45);
        sql(QStringLiteral("UPDATE Visits SET VisitSiteID = %1 WHERE VisitID = %2").arg(site).arg(visit));
    }
    // A visitor of site 1 read after the others, who sorts first by name.
    void addLateVisit()
    {
        addVisit(addBadge(addVisitor(QStringLiteral("Abby Able"))), vb::makeDate(2026, 12, 17), 10, 5);
    }
    // Names in the order they appear in a text.
    static std::vector<std::string> order(const QString& text, std::initializer_list<const char*> names)
    {
        std::vector<std::pair<qsizetype, std::string>> at;
        for (const char* n : names)
            if (const qsizetype i = text.indexOf(QLatin1String(n)); i >= 0)
                at.emplace_back(i, n);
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
    print::PrintRecorder printer({QStringLiteral("Reception Desk Printer"), QStringLiteral("Back Office")});
    printer.setOutputFolder(printDir());
    CurrentSettings.ReportsDeviceName = QStringLiteral("<default>");
    const char* titles[] = {"Current Visitors Report", "Future Bookings Report", "History Report", "Active Badges Report"};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        window->ControlPrintGrid(page, false);
        ASSERT_EQ(printer.records().size(), size_t(page + 1));
        const print::PrintRecord& r = printer.records().back();
        EXPECT_EQ(r.kind, print::PrintRecord::Preview);
        EXPECT_EQ(r.settings.orientation, QPageLayout::Landscape);
        EXPECT_EQ(r.settings.previewCaption, QStringLiteral("PREVIEW - ") + QLatin1String(titles[page]));
        EXPECT_EQ(r.settings.previewZoom, 0);
        EXPECT_TRUE(r.settings.printerName.isEmpty()) << "\"<default>\" is the default printer in any case";
        EXPECT_EQ(window->tdbVIS[page]->printInfo().pageHeader, QStringLiteral("\\t") + QLatin1String(titles[page]));
        const QString text = pdfText(r.pdfFile);
        EXPECT_TRUE(text.contains(QLatin1String(titles[page]))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page: 1 of 1"))) << "the library footer";
        const QString png = outputDir() + QStringLiteral("/list-print-%1").arg(page);
        toPng(r.pdfFile, png);
        EXPECT_TRUE(QFileInfo::exists(png + QStringLiteral(".png")));
    }
    EXPECT_TRUE(prompts.records().empty());

    // A named printer that exists is used, in any letter case.
    CurrentSettings.ReportsDeviceName = QStringLiteral("back office");
    window->ControlPrintGrid(1, false);
    EXPECT_EQ(printer.records().back().settings.printerName, QStringLiteral("Back Office"));
    EXPECT_TRUE(prompts.records().empty());
}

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

TEST_P(ListPrintTest, AnEmptyListIsNotPrinted)
{
    signIn(75);
    loadWindow();
    print::PrintRecorder printer;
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
        sql(QStringLiteral("UPDATE EmployeeSecurity SET CanChangeSite = %1").arg(c.canChangeSite ? -1 : 0));
        CurrentUserSecurity.CanChangeSite = c.canChangeSite;
        loadWindow();
        window->VISDataLoad(0, true);
        // The operator's own view: a filter entry, a user filter, a sort and a selected visit.
        ui::DataGrid& grid = *window->tdbVIS[0];
        auto rs = window->datVIS[0]->recordset();
        rs->setFilter(vb::Value(QStringLiteral("VisitorName <> 'Alice Archer'")));
        rs->setSort(QStringLiteral("VisitorName DESC"));
        rs->moveFirst();
        const vb::Value selected = grid.column(QStringLiteral("VisitID")).value();
        const vb::Value codeBefore = mdlWyVBControlsUtilsADO::VBComboItemDataGet(*window->cboFilters[0], vb::Value(0));

        print::PrintRecorder printer;
        printer.setOutputFolder(printDir());
        window->PanicListPrint();
        ASSERT_EQ(printer.records().size(), 1u);
        const QString text = pdfText(printer.records()[0].pdfFile);
        EXPECT_TRUE(text.contains(QStringLiteral("Panic List Report - "))) << text.toStdString();
        EXPECT_EQ(order(text, {"Abby Able", "Alice Archer", "Dan Dawson", "Aaron Abbott"}), c.order);
        EXPECT_FALSE(text.contains(QStringLiteral("Msgs")));
        EXPECT_TRUE(grid.column(QStringLiteral("Messages")).visible());
        EXPECT_TRUE(grid.column(QStringLiteral("SpecialNeeds")).visible());
        if (c.canChangeSite)
            toPng(printer.records()[0].pdfFile, outputDir() + QStringLiteral("/panic-list"));

        // Put back: filter, sort, entry, "View All Sites" and the selected visit.
        rs = window->datVIS[0]->recordset();
        EXPECT_EQ(vb::CStr(rs->filter()), QStringLiteral("VisitorName <> 'Alice Archer'"));
        EXPECT_EQ(rs->sort(), QStringLiteral("VisitorName DESC"));
        EXPECT_EQ(mdlWyVBControlsUtilsADO::VBComboItemDataGet(*window->cboFilters[0], vb::Value(0)), codeBefore);
        EXPECT_FALSE(window->mnuSites[1]->isChecked());
        EXPECT_EQ(grid.column(QStringLiteral("VisitID")).value(), selected);
        EXPECT_FALSE(window->mBusy);
        EXPECT_FALSE(window->PanicListBusy);
        EXPECT_TRUE(prompts.records().empty());
        window.reset();
    }
}

TEST_P(ListPrintTest, BelowEditorLevelTheFirstPanicListIsSortedBySiteAndName)
{
    signIn(50);
    addDeskDay();
    addLateVisit();
    loadWindow();
    ASSERT_FALSE(mdlWyADOUtils::WyADORecordsetIsOpen(window->datVIS[0]->recordset(), false))
        << "no Current page: the list was never read";
    print::PrintRecorder printer;
    printer.setOutputFolder(printDir());
    window->PanicListPrint();
    ASSERT_EQ(printer.records().size(), 1u);
    EXPECT_EQ(order(pdfText(printer.records()[0].pdfFile), {"Abby Able", "Alice Archer", "Dan Dawson"}),
              (std::vector<std::string>{"Abby Able", "Alice Archer", "Dan Dawson"}));
}

GANTRO_DB_TEST_ENGINES(ListPrintTest);
