// Binding the current-visitors list of 100,000 rows to the grid, with the
// list's own column set-up and a row-style callback, and drawing its first
// page; against the same rows bound to a plain QTableView over a minimal
// model that shows the same fields at the same widths and row height, so
// that both draw the same page. Both read the same open recordset.
//
// Figure (grid time / plain view time, BenchRatio.h):
//   grid_bind_first_page

#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "bench/BenchRatio.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/vb/Conversions.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using namespace mdlWyTrueDBGrid7xOleDBUtils;

// Times a grid that is bound to a ready recordset, set up and painted once, beside a bare table
// view doing the same. ListData fills a SQLite file and keeps the opened recordset, which both
// sides reach through data(). shownPage() sets up one grid off the clock and reads back its
// visible columns, so the plain view can copy the page. main creates the QApplication and fixes
// the clock before it calls shownPage(), because widgets need the one and rowStyle compares dates
// with the other.
constexpr int kRows = 100000;

struct ListData {
    QTemporaryDir dir;
    std::shared_ptr<ado::Connection> connection;
    std::shared_ptr<ado::Recordset> list;

    ListData()
    {
        // The extension does not decide the format: Qt's SQLite driver writes this file, and the
        // connection string further down names the same path.
        const QString file = dir.filePath(QStringLiteral("GantroDAT.MDB"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(file);
            if (!db.open())
                fail("open", db.lastError().text());
            QSqlQuery q(db);
            q.exec(QStringLiteral(
                "CREATE TABLE Visits (VisitID INTEGER PRIMARY KEY AUTOINCREMENT, HostID INTEGER, FuncID INTEGER,"
                " EmployeeID INTEGER, CompanyID INTEGER, VisitSiteID INTEGER, AlertAt DATETIME, LogoutAt DATETIME,"
                " VTIndicator TEXT, Messages TEXT, SpecialNeeds TEXT, VisitorName TEXT COLLATE NOCASE,"
                " CompanyName TEXT COLLATE NOCASE, HostName TEXT, FunctionName TEXT, DateIn DATETIME,"
                " TimeIn DATETIME, VisitSiteName TEXT, VehicleReg TEXT, IsEmployee SMALLINT)"));
            // One transaction spans all the inserts. Without it SQLite would commit every row on
            // its own, and the fill would take far longer.
            db.transaction();
            // VisitID is left out, so SQLite numbers the rows itself. The 19 placeholders must
            // stay in step with the column list and with the values in row below.
            q.prepare(QStringLiteral(
                "INSERT INTO Visits (HostID, FuncID, EmployeeID, CompanyID, VisitSiteID, AlertAt, LogoutAt,"
                " VTIndicator, Messages, SpecialNeeds, VisitorName, CompanyName, HostName, FunctionName, DateIn,"
                " TimeIn, VisitSiteName, VehicleReg, IsEmployee) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            // A fixed seed gives the same draws on each run, so timings from different runs are
            // over the same rows.
            std::mt19937 rng(20261217);
            std::uniform_int_distribution<int> pick(0, 9999);
            for (int i = 0; i < kRows; ++i) {
                // One draw decides the whole row. For n = 35 the day is 1 + 35 % 28 = 8, the time
                // 13:35, the site 3; 35 is divisible by 7 and 5, so the row has an employee,
                // IsEmployee is -1 and there is a message, but no special need, as 35 % 11 is 2.
                const int n = pick(rng);
                // The day stays within 1 to 28 and the hour below within 8 to 17, so the text is a
                // valid date and time for any n.
                const QString day = QStringLiteral("2026-12-%1").arg(1 + n % 28, 2, 10, QLatin1Char('0'));
                const QString at = QStringLiteral(" %1:%2:00").arg(8 + n % 10, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
                // Times without a day are stored on 1899-12-30, the zero day of OLE dates, and
                // Yes/No as -1 and 0, the way Visual Basic stores True and False. A null QString
                // is bound as NULL.
                const QVariantList row{n % 300, n % 12, n % 7 == 0 ? QVariant(n) : QVariant(), n % 500, 1 + n % 3,
                                       day + at, day + QStringLiteral(" 23:00:00"), QStringLiteral("V"),
                                       n % 5 == 0 ? QStringLiteral("Call reception") : QString(),
                                       n % 11 == 0 ? QStringLiteral("Wheelchair") : QString(),
                                       QStringLiteral("Visitor %1").arg(n), QStringLiteral("Company %1").arg(n % 500),
                                       QStringLiteral("Host %1").arg(n % 300), QStringLiteral("Function %1").arg(n % 12),
                                       day + QStringLiteral(" 00:00:00"), QStringLiteral("1899-12-30") + at,
                                       QStringLiteral("Site %1").arg(1 + n % 3), QStringLiteral("AB%1 XYZ").arg(n % 100),
                                       n % 7 == 0 ? -1 : 0};
                for (int k = 0; k < row.size(); ++k)
                    q.bindValue(k, row[k]);
                if (!q.exec())
                    fail("insert", q.lastError().text());
            }
            db.commit();
            q.finish();
            db.close();
        }
        // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, which is
        // why db and q live in the inner block that has just closed.
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        connection = std::make_shared<ado::Connection>();
        connection->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file));
        list = std::make_shared<ado::Recordset>();
        list->open(QStringLiteral("SELECT * FROM Visits ORDER BY VisitID"), connection, ado::adOpenKeyset,
                   ado::adLockReadOnly);
        list->disconnect();
        // Counted after the disconnect, so the check covers the recordset in the state in which
        // both benchmarks read it.
        if (list->recordCount() != kRows)
            fail("rows", QString::number(list->recordCount()));
    }

    // Ends the process with status 1, so the code after a check can rely on it having passed and
    // no figure is reported over a half-filled list.
    static void fail(const char* what, const QString& why)
    {
        std::fprintf(stderr, "%s: %s\n", what, why.toUtf8().constData());
        std::exit(1);
    }
};

ListData& data()
{
    // Built on the first call instead of at program start, since Qt's SQL drivers need an
    // application object to load. That first call comes from shownPage() in main, which keeps the
    // fill out of the timings.
    static ListData d;
    return d;
}

// The current-visitors list's columns as the main window sets them up.
void currentListSetUp(ui::DataControl& dc, ui::DataGrid& grid, QWidget& form)
{
    using mdlWyBaseNumberUtils::NumMMToTwips;
    // Both callers bind the recordset before they call this, as the columns are looked up by field
    // name. The standard set-up runs first so that the settings after it have the last word.
    GRIDSetupStandard(grid);
    grid.setMultiSelect(ui::DataGrid::MultiSelectNone);
    grid.setCellTips(ui::DataGrid::CellTipsFloating);
    grid.setFetchRowStyle(true);
    // Hidden columns stay in the grid. rowStyle reads AlertAt and LogoutAt through their columns,
    // so these two must be hidden and not removed.
    for (const char* hidden : {"VisitID", "HostID", "FuncID", "EmployeeID", "CompanyID", "VisitSiteID", "AlertAt",
                               "LogoutAt"})
        GRIDColumnHide(grid.column(QString::fromLatin1(hidden)), true, false);
    struct Shown {
        const char* field;
        const char* caption;
        float mm;
        char kind; // p plain, d date, t time, c check box
    };
    // The order of the entries is the display order. These twelve and the eight hidden fields make
    // up the twenty columns of the table; a new column in the table belongs in one of the two
    // lists.
    const Shown shown[] = {
        {"VTIndicator", "VT", 5, 'p'},      {"Messages", "Msgs", 8, 'p'},      {"SpecialNeeds", "S.N.", 8, 'p'},
        {"VisitorName", "Visitor Name", 30, 'p'}, {"CompanyName", "Company", 35, 'p'}, {"HostName", "Host", 20, 'p'},
        {"FunctionName", "Function", 20, 'p'}, {"DateIn", "Date In", 14, 'd'}, {"TimeIn", "Time In", 12, 't'},
        {"VisitSiteName", "Site", 15, 'p'}, {"VehicleReg", "Vehicle Reg", 18, 'p'}, {"IsEmployee", "IsEmployee", 0, 'c'},
    };
    int position = 0;
    for (const Shown& s : shown) {
        ui::DataGridColumn& c = grid.column(QString::fromLatin1(s.field));
        c.setCaption(QString::fromLatin1(s.caption));
        // VTIndicator gets position 0 and IsEmployee 11. shownPage() later sorts by these
        // positions.
        c.setOrder(position++);
        switch (s.kind) {
        case 'd':
            GRIDColumnAsDate(c, s.mm, QStringLiteral("dd/mm/yyyy"));
            GRIDColumnWidthAutoSetDate(c, form);
            break;
        case 't': GRIDColumnAsTime(c, s.mm, QStringLiteral("hh:nn")); break;
        // The check box helper takes no width, so the 0 in the table for this column is not used.
        case 'c': GRIDColumnAsCheckbox(c); break;
        // setWidth is given twips, so the millimetres are converted here. The date and time
        // helpers receive the millimetres as they stand.
        default: c.setWidth(NumMMToTwips(s.mm)); break;
        }
    }
    GRIDCheckRODefault(&dc, grid);
}

// A row style as the main window decides it: past the alert time blue, past
// the logout time red and bold.
void rowStyle(ui::DataGrid& grid, const vb::Value& bookmark, ui::RowStyle& style)
{
    const double now = ui::Now().serial;
    const vb::Value alert = grid.column(QStringLiteral("AlertAt")).cellValue(bookmark);
    const vb::Value logout = grid.column(QStringLiteral("LogoutAt")).cellValue(bookmark);
    // A value that is not a date, such as an empty one, leaves the style as it was.
    if (alert.isDate() && alert.dateValue().serial < now)
        style.foreColour = QColor(0, 0, 255);
    // Tested after the alert so that red replaces blue when both times have passed. At the fixed
    // clock, 15 December 12:00, a row of 8 December is red and bold, while one of 15 December with
    // its alert at 10:42 and logout at 23:00 stays blue.
    if (logout.isDate() && logout.dateValue().serial < now) {
        style.foreColour = QColor(255, 0, 0);
        style.bold = true;
    }
}

// The reference: the list's shown fields in their order, as plain text.
class MinimalModel : public QAbstractTableModel {
public:
    // fields maps a view column to a field index of the recordset. The model shares the recordset
    // and copies no rows, so each cell is read when the view asks for it.
    MinimalModel(std::shared_ptr<ado::Recordset> rs, const std::vector<int>& fields)
        : rs_(std::move(rs)), fields_(fields)
    {
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(rs_->viewCount()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return int(fields_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles get an invalid QVariant, which leaves font, colour and alignment to the
        // view's defaults.
        if (role != Qt::DisplayRole)
            return {};
        const vb::Value v = rs_->viewValue(index.row(), fields_[size_t(index.column())]);
        // An absent value becomes empty text here and does not reach CStr.
        return v.isAbsent() ? QString() : vb::CStr(v);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole || o != Qt::Horizontal)
            return {};
        // Shows the field name and not the grid's caption, so the heading reads VTIndicator where
        // the grid has VT.
        return rs_->field(fields_[size_t(section)]).name;
    }

private:
    std::shared_ptr<ado::Recordset> rs_;
    std::vector<int> fields_;
};

// What the grid shows after its set-up, for the reference to show the same
// page: the shown fields in display order, their widths, the row height.
struct ShownPage {
    // fields and widths run in parallel: entry k of both describes the k-th visible column from
    // the left.
    std::vector<int> fields;
    std::vector<int> widths;
    int rowHeight = 0;
};

ShownPage shownPage()
{
    static ShownPage page = [] {
        ShownPage p;
        QWidget form;
        ui::DataControl dc;
        ui::DataGrid grid;
        grid.setDataControl(&dc);
        dc.setRecordset(data().list);
        currentListSetUp(dc, grid, form);
        // Looks for the column at each position in turn, so the result comes out in display order
        // whatever the columns' own indexes are. The quadratic scan is over twenty columns and
        // runs once.
        for (int order = 0; order < grid.columnCount(); ++order)
            for (int i = 0; i < grid.columnCount(); ++i)
                if (grid.column(i).order() == order && grid.column(i).visible()) {
                    p.fields.push_back(data().list->fieldIndex(grid.column(i).dataField()));
                    // Read back from the view in pixels, because the set-up works in millimetres
                    // and twips and leaves the date column's width to a helper.
                    p.widths.push_back(grid.view()->columnWidth(i));
                }
        p.rowHeight = grid.view()->verticalHeader()->defaultSectionSize();
        return p;
    }();
    return page;
}

void BM_GridBindFirstPage(benchmark::State& state)
{
    ListData& d = data();
    // The form is only passed on for the date column's width, so one serves all iterations and its
    // construction is not timed.
    QWidget form;
    for (auto _ : state) {
        // Control and grid are new in each iteration, so building and destroying them counts. The
        // control is declared first and so outlives the grid that points to it.
        ui::DataControl dc;
        ui::DataGrid grid;
        // The size decides how many rows are painted and must equal that of the plain view below.
        grid.resize(1100, 600);
        grid.setDataControl(&dc);
        dc.setRecordset(d.list);
        currentListSetUp(dc, grid, form);
        // Capturing the grid by reference works because the grid holds the callback itself and is
        // local to the same iteration.
        grid.setRowStyleCallback([&grid](long, const vb::Value& bm, ui::RowStyle& s) { rowStyle(grid, bm, s); });
        // grab() paints the widget into a pixmap without a window on screen, which brings the
        // layout and drawing of the page into the measured time.
        const QPixmap page = grid.grab();
        benchmark::DoNotOptimize(page.cacheKey());
        if (grid.rowCount() != kRows)
            state.SkipWithError("rows missing");
    }
}

void BM_PlainViewBindFirstPage(benchmark::State& state)
{
    ListData& d = data();
    const ShownPage page = shownPage();
    for (auto _ : state) {
        // Declared before the view so that the view is destroyed first and does not outlive its
        // model.
        MinimalModel model(d.list, page.fields);
        QTableView view;
        view.resize(1100, 600);
        // The model has to be set before the widths: until then the header has no sections, and a
        // width for a missing section is ignored.
        view.setModel(&model);
        view.verticalHeader()->setDefaultSectionSize(page.rowHeight);
        for (int c = 0; c < int(page.widths.size()); ++c)
            view.setColumnWidth(c, page.widths[size_t(c)]);
        const QPixmap page = view.grab();
        benchmark::DoNotOptimize(page.cacheKey());
        if (model.rowCount() != kRows)
            state.SkipWithError("rows missing");
    }
}

BENCHMARK(BM_GridBindFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainViewBindFirstPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Noon on the 15th falls inside the generated days 1 to 28, so the list has rows with past,
    // partly past and future times and the style callback takes all its branches.
    ui::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));
    shownPage(); // the rows are read before anything is timed
    // The two BM_ strings are the names under which BENCHMARK registers the functions, so renaming
    // a function means changing it here too.
    return gantro_bench::runAndReport(argc, argv,
                                      {{"grid_bind_first_page", "BM_GridBindFirstPage", "BM_PlainViewBindFirstPage", 1.2}});
}
