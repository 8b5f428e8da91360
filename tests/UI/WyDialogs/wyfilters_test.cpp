// The filter menu: its items, the commands and their signals in both clause
// styles, the comparison dialog behind "Filter For..." and "Find...", and
// Shutdown. The menu and the dialog are answered through the prompt seam.

#include "UI/WyDialogs/WyDialogs2x.h"
#include "UI/WyDialogs/WyFilters.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/UI/WyDialogs/WyDialogsTestSupport.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using vb::Value;

// These texts serve both as the expected menu and as the answers that pick an item, so a caption
// changed in WyFilters has to change here as well.
const QString kFilterBySelection = QStringLiteral("Filter By Selection");
const QString kFilterExcluding = QStringLiteral("Filter Excluding Selection");
const QString kFilterFor = QStringLiteral("Filter For...");
const QString kRemove = QStringLiteral("Remove Filter\\Sort");
const QString kSortAscending = QStringLiteral("Sort Ascending");
const QString kSortDescending = QStringLiteral("Sort Descending");
const QString kFind = QStringLiteral("Find...");
const QString kPrint = QStringLiteral("Print...");

// Carries a time of day on purpose: the expected clauses name the day alone, so 10:15 must not
// show up in them.
const Value kDateWithTime(vb::makeDate(2003, 3, 5, 10, 15, 0));
// 30 December 1899 is day zero of a VB date, so this value is a bare time and its clause holds
// #14:30:00# without a day.
const Value kTimeOnly(vb::makeDate(1899, 12, 30, 14, 30, 0));

// Both members are built before a test body and destroyed after it, so the locale and the recorder
// outlive the WyFilters objects that the bodies create.
class WyFiltersTest : public ::testing::Test {
protected:
    // Fixed regional settings keep number and date conversions independent of the machine that
    // runs the tests.
    vb::ScopedRegionalLocale locale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    ui::PromptRecorder prompts;
};

TEST_F(WyFiltersTest, StartsEmptyInTheDaoStyle)
{
    WyFilters filters;
    EXPECT_EQ(filters.LastFieldName(), Value(QString()));
    EXPECT_TRUE(filters.LastFieldValue().isNull());
    EXPECT_FALSE(filters.PrintVisible());
    EXPECT_FALSE(filters.PrintEnabled());
    EXPECT_EQ(filters.ClauseStyle(), enmWyFiltClause4DAO);
    filters.setClauseStyle(1);
    EXPECT_EQ(filters.ClauseStyle(), enmWyFiltClause4ADO);
    // The style was moved to 1 first, so that an ignored value can be told apart from a fall back
    // to the starting style 0.
    filters.setClauseStyle(2);
    filters.setClauseStyle(-1);
    EXPECT_EQ(filters.ClauseStyle(), enmWyFiltClause4ADO) << "out of range is ignored without an error";
}

TEST_F(WyFiltersTest, MenuItemsFollowTheFieldAndThePrintFlags)
{
    WyFilters filters;
    // The position in this list is the index that FilterMenuChosen takes: "Filter For..." is 2,
    // "Find..." is 8, and the separators "-" are 4 and 7. When Print shows, it adds a separator at
    // 9 and itself at 10.
    const QStringList fieldItems = {kFilterBySelection, kFilterExcluding, kFilterFor, kRemove, "-",
                                    kSortAscending, kSortDescending, "-", kFind};
    // No answer is queued, so the recorder leaves the menu without a choice and the call returns
    // an empty result.
    EXPECT_TRUE(filters.ShowFilterMenu(Value("HostName"), Value("Smith")).isEmpty());
    ASSERT_EQ(prompts.count(), 1u);
    const ui::PromptRecord& menu = prompts.last();
    EXPECT_EQ(menu.kind, ui::PromptKind::PopupMenu);
    EXPECT_EQ(menu.title, QStringLiteral("WyFilters"));
    EXPECT_EQ(menu.menuItems, fieldItems);
    // Separators are reported as not enabled, which accounts for the false entries at 4 and 7.
    EXPECT_EQ(menu.menuItemsEnabled, (std::vector<bool>{true, true, true, true, false, true, true, false, true}));

    // A Null field: the field items grey out.
    filters.ShowFilterMenu(Value::null(), Value("Smith"));
    EXPECT_TRUE(filters.LastFieldName().isNull());
    EXPECT_EQ(prompts.last().menuItems, fieldItems);
    // Only index 3, the remove command, stays enabled, because it needs no field to work on.
    EXPECT_EQ(prompts.last().menuItemsEnabled,
              (std::vector<bool>{false, false, false, true, false, false, false, false, false}));

    // Print shows with its separator when visible; greyed unless enabled.
    filters.setPrintVisible(true);
    filters.ShowFilterMenu(Value("HostName"), Value("Smith"));
    EXPECT_EQ(prompts.last().menuItems, (fieldItems + QStringList{"-", kPrint}));
    EXPECT_FALSE(prompts.last().menuItemsEnabled.back());
    filters.setPrintEnabled(true);
    filters.ShowFilterMenu(Value("HostName"), Value("Smith"));
    EXPECT_TRUE(prompts.last().menuItemsEnabled.back());
    // Enabled alone does not show it.
    filters.setPrintVisible(false);
    filters.ShowFilterMenu(Value("HostName"), Value("Smith"));
    EXPECT_EQ(prompts.last().menuItems, fieldItems);
}

// The name is kept in its bracketed form, and that form then goes into clauses and dialog titles,
// so a caller reading LastFieldName gets "[Date In]" and not the "Date In" it passed.
TEST_F(WyFiltersTest, FieldNamesWithABlankAreBracketed)
{
    WyFilters filters;
    filters.ShowFilterMenu(Value("Date In"), Value(12));
    EXPECT_EQ(filters.LastFieldName(), Value("[Date In]"));
    EXPECT_EQ(filters.LastFieldValue(), Value(12));
    filters.ShowFilterMenu(Value(), Value());
    EXPECT_EQ(filters.LastFieldName(), Value(QString())) << "Empty is the empty text, not Null";
    filters.ShowFilterMenu(Value(" Host"), Value());
    EXPECT_EQ(filters.LastFieldName(), Value("[ Host]")) << "no trimming";
}

struct CommandCase {
    // A null pointer here stands for a Null field name, which runCommands turns into
    // Value::null().
    const char* field;
    Value value;
    QString item;
    const char* event;
    // The remove rows expect Value(), the Empty value, which is distinct from Null.
    Value clause;
};

// Runs each row on a new WyFilters, so that no field, value or style carries over from the row
// before. The recorder is shared, and the listener is attached before the menu is answered, since
// the signal is raised during that call.
void runCommands(ui::PromptRecorder& prompts, int style, const std::vector<CommandCase>& cases)
{
    for (const CommandCase& c : cases) {
        // QString::fromUtf8 turns a null pointer into an empty string, so the row without a field
        // can be traced too.
        SCOPED_TRACE((c.item + QStringLiteral(" on ") + QString::fromUtf8(c.field)).toStdString());
        WyFilters filters;
        filters.setClauseStyle(style);
        FilterEvents events(filters);
        chooseFromMenu(filters, prompts, c.field ? Value(c.field) : Value::null(), c.value, c.item);
        const FilterEvents::Event e = events.only();
        EXPECT_EQ(e.name, QString::fromLatin1(c.event));
        EXPECT_EQ(e.clause, c.clause);
    }
}

// In this style text goes in single quotes with inner ones doubled, so O'Hara becomes 'O''Hara'.
// Text that reads as a number stays bare and keeps its digits, as in Qty=0042. A date with a time
// becomes a half-open range, from 5 March up to but excluding 6 March, which takes in every moment
// of that day. Null is compared with = or <>, and excluding uses <>.
TEST_F(WyFiltersTest, CommandsInTheAdoStyle)
{
    runCommands(prompts, enmWyFiltClause4ADO, {
        {"VisitID", Value(12), kFilterBySelection, "FilterBySelection", Value("VisitID=12")},
        {"Visitor Name", Value("O'Hara"), kFilterBySelection, "FilterBySelection", Value("[Visitor Name]='O''Hara'")},
        {"HostName", Value::null(), kFilterBySelection, "FilterBySelection", Value("HostName = Null")},
        {"HostName", Value::null(), kFilterExcluding, "FilterExcludingSelection", Value("HostName <> Null")},
        {"HostName", Value("Smith"), kFilterExcluding, "FilterExcludingSelection", Value("HostName<>'Smith'")},
        {"Qty", Value("0042"), kFilterBySelection, "FilterBySelection", Value("Qty=0042")},
        {"DateIn", kDateWithTime, kFilterBySelection, "FilterBySelection", Value("(DateIn>=#5/Mar/2003# AND DateIn<#6/Mar/2003#)")},
        {"TimeIn", kTimeOnly, kFilterBySelection, "FilterBySelection", Value("TimeIn=#14:30:00#")},
        {"Active", Value(true), kFilterExcluding, "FilterExcludingSelection", Value("Active<>True")},
        {"BookedDate", Value(kDateWithTime), kSortAscending, "SortAscending", Value("BookedDate")},
        {"BookedDate", Value(kDateWithTime), kSortDescending, "SortDescending", Value("BookedDate DESC")},
        {"Booked Date", Value(), kSortDescending, "SortDescending", Value("[Booked Date] DESC")},
        {"HostName", Value("x"), kRemove, "RemoveFilterSort", Value()},
        {nullptr, Value("x"), kRemove, "RemoveFilterSort", Value()},
    });
}

// Here excluding puts NOT before the whole comparison, and Null is written as Is Null or Is Not
// Null. Text goes in double quotes with inner ones doubled, so an apostrophe needs no change. The
// hexadecimal text &H1F passes as a number and stays bare, the text 14:30 becomes a time literal,
// and a date is compared by its day alone.
TEST_F(WyFiltersTest, CommandsInTheDaoStyle)
{
    runCommands(prompts, enmWyFiltClause4DAO, {
        {"VisitID", Value(12), kFilterBySelection, "FilterBySelection", Value("VisitID=12")},
        {"VisitID", Value(12), kFilterExcluding, "FilterExcludingSelection", Value("NOT VisitID=12")},
        {"HostName", Value::null(), kFilterBySelection, "FilterBySelection", Value("HostName Is Null")},
        {"HostName", Value::null(), kFilterExcluding, "FilterExcludingSelection", Value("HostName Is Not Null")},
        {"Visitor Name", Value("O'Hara"), kFilterBySelection, "FilterBySelection", Value("[Visitor Name]=\"O'Hara\"")},
        {"Note", Value("say \"hi\""), kFilterExcluding, "FilterExcludingSelection", Value("NOT Note=\"say \"\"hi\"\"\"")},
        {"Code", Value("0042"), kFilterBySelection, "FilterBySelection", Value("Code=0042")},
        {"Code", Value("&H1F"), kFilterBySelection, "FilterBySelection", Value("Code=&H1F")},
        {"DateIn", kDateWithTime, kFilterBySelection, "FilterBySelection", Value("DateIn=#5/Mar/2003#")},
        {"TimeIn", Value("14:30"), kFilterBySelection, "FilterBySelection", Value("TimeIn=#14:30:00#")},
        {"BookedDate", Value(), kSortDescending, "SortDescending", Value("BookedDate DESC")},
    });
}

TEST_F(WyFiltersTest, FilterForAndFindRunTheComparisonDialog)
{
    struct Case {
        int style;
        const char* field;
        QString item;
        const char* comparison;
        const char* typed;
        const char* event;
        const char* clause;
        const char* dialogTitle;
    };
    // Style 1 writes LIKE with % and plain characters. Style 0 uses * and puts each typed
    // character in its own brackets, so "Ends With" and Smi give *[S][m][i]; the negated
    // comparison writes [!S] and so on. The two blank comparisons take no typed text and give the
    // same Null clauses as the selection commands.
    const Case cases[] = {
        {1, "HostName", kFilterFor, "Contains", "Smi", "FilterFor", "HostName LIKE '%Smi%'", "Filter For - HostName"},
        {1, "HostName", kFind, "Begins With", "Smi", "Find", "HostName LIKE 'Smi%'", "Find - HostName"},
        {1, "Visitor Name", kFilterFor, "Equals", "O'Hara", "FilterFor", "[Visitor Name]='O''Hara'",
         "Filter For - [Visitor Name]"},
        {1, "Qty", kFilterFor, "Greater Than", "1,234", "FilterFor", "Qty>1,234", "Filter For - Qty"},
        {1, "HostName", kFind, "Is Not Blank", "", "Find", "HostName <> Null", "Find - HostName"},
        {0, "HostName", kFilterFor, "Ends With", "Smi", "FilterFor", "HostName LIKE \"*[S][m][i]\"",
         "Filter For - HostName"},
        {0, "HostName", kFind, "Does Not Begin With", "Smi", "Find", "HostName LIKE \"[!S][!m][!i]*\"",
         "Find - HostName"},
        {0, "HostName", kFilterFor, "Is Blank", "", "FilterFor", "HostName Is Null", "Filter For - HostName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(c.comparison)).arg(c.style).toStdString());
        // Drops the records of the previous case, so that record 0 is this case's menu and record
        // 1 its dialog.
        prompts.clear();
        WyFilters filters;
        filters.setClauseStyle(c.style);
        FilterEvents events(filters);
        int offered = 0;
        // The responder only looks on: returning nullopt leaves the answering to what
        // chooseFromMenu has set up. The combo box has to be counted here, while the dialog
        // exists, because its widget is gone once the command is over.
        prompts.setResponder([&](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            if (r.kind == ui::PromptKind::ModalDialog)
                offered = r.widget->findChild<QComboBox*>(QStringLiteral("cboType"))->count();
            return std::nullopt;
        });
        // The clicked value is a text that occurs in no expected clause, which shows that the
        // clause is built from the typed text.
        chooseFromMenu(filters, prompts, Value(c.field), Value("whatever was clicked"), c.item,
                       QString::fromLatin1(c.comparison), QString::fromUtf8(c.typed));
        const FilterEvents::Event e = events.only();
        EXPECT_EQ(e.name, QString::fromLatin1(c.event));
        EXPECT_EQ(e.clause, Value(QString::fromUtf8(c.clause)));
        ASSERT_EQ(prompts.count(), 2u);
        EXPECT_EQ(prompts.records()[1].kind, ui::PromptKind::ModalDialog);
        EXPECT_EQ(prompts.records()[1].title, QString::fromUtf8(c.dialogTitle));
        // The list of comparisons depends on the style: ten are offered in style 1 and thirteen in
        // style 0.
        EXPECT_EQ(offered, c.style == 1 ? 10 : 13);
        EXPECT_TRUE(prompts.records()[1].widget.isNull()) << "the dialog is unloaded after each command";
    }
}

// One listener collects over all the attempts below and is checked once after them, so a signal
// from any single attempt fails the test.
TEST_F(WyFiltersTest, NothingIsRaisedWithoutAChoice)
{
    WyFilters filters;
    filters.setClauseStyle(1);
    FilterEvents events(filters);

    // Dismissed menu.
    EXPECT_TRUE(filters.ShowFilterMenu(Value("HostName"), Value("Smith")).isEmpty());
    // Cancelled dialogs.
    prompts.then(ui::Answer::choose(kFilterFor)).thenCancel();
    filters.ShowFilterMenu(Value("HostName"), Value("Smith"));
    prompts.then(ui::Answer::choose(kFind))
        .then(ui::Answer::fillDialog([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }));
    filters.ShowFilterMenu(Value("HostName"), Value("Smith"));
    // Greyed items cannot be chosen: with a Null field, and Print when disabled.
    prompts.then(ui::Answer::choose(kFilterBySelection));
    filters.ShowFilterMenu(Value::null(), Value("Smith"));
    filters.setPrintVisible(true);
    prompts.then(ui::Answer::choose(kPrint));
    filters.ShowFilterMenu(Value("HostName"), Value("Smith"));
    // Hidden Print cannot be chosen either.
    filters.setPrintVisible(false);
    filters.setPrintEnabled(true);
    prompts.then(ui::Answer::choose(kPrint));
    filters.ShowFilterMenu(Value("HostName"), Value("Smith"));
    EXPECT_TRUE(events.events.empty());

    // The same answer now raises its signal, which shows that the flags, and not a wrong item
    // text, kept Print silent before.
    filters.setPrintVisible(true);
    prompts.then(ui::Answer::choose(kPrint));
    filters.ShowFilterMenu(Value("HostName"), Value("Smith"));
    EXPECT_EQ(events.only().name, QStringLiteral("PrintClicked"));
}

TEST_F(WyFiltersTest, ChosenCommandsDirectly)
{
    WyFilters filters;
    FilterEvents events(filters);
    // Indexes are passed without showing a menu. Index 2 gets no clause and its signal carries
    // Null; index 8 passes its clause on unchanged.
    filters.FilterMenuChosen(2);
    filters.FilterMenuChosen(8, Value("HostName='x'"));
    // 4, 7 and 9 are the separators, while 11 and -1 lie outside the menu. None of them may raise
    // a signal, so the count below stays at two.
    for (int separator : {4, 7, 9, 11, -1})
        filters.FilterMenuChosen(separator);
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events[0].name, QStringLiteral("FilterFor"));
    EXPECT_TRUE(events.events[0].clause.isNull()) << "no clause handed over";
    EXPECT_EQ(events.events[1].clause, Value("HostName='x'"));
}

TEST_F(WyFiltersTest, AfterShutdownOnlyTheReadsAndPrintFlagsWork)
{
    WyFilters filters;
    filters.setClauseStyle(1);
    // Fills the last field and value before the shutdown, so the reads further down can show that
    // they survive it.
    filters.ShowFilterMenu(Value("Date In"), Value(5));
    filters.Shutdown();
    filters.Shutdown(); // harmless

    // 91 is VB's "Object variable or With block variable not set", the error a VB caller gets from
    // an object that has been let go.
    EXPECT_EQ(errorNumberOf([&] { filters.ShowFilterMenu(Value("HostName"), Value("x")); }), 91);
    EXPECT_EQ(errorNumberOf([&] { filters.setClauseStyle(0); }), 91);
    // The refused change leaves the style as it was before the shutdown.
    EXPECT_EQ(filters.ClauseStyle(), enmWyFiltClause4ADO);
    EXPECT_EQ(filters.LastFieldName(), Value("[Date In]"));
    EXPECT_EQ(filters.LastFieldValue(), Value(5));
    filters.setPrintVisible(true);
    filters.setPrintEnabled(true);
    EXPECT_TRUE(filters.PrintVisible() && filters.PrintEnabled());
}

TEST_F(WyFiltersTest, ShutdownFromInsideACommandIsSafe)
{
    WyFilters filters;
    FilterEvents events(filters);
    // Shutdown runs while FilterFor is still being raised, so ShowFilterMenu must come back from
    // the signal without needing anything that Shutdown releases.
    QObject::connect(&filters, &WyFilters::FilterFor, &filters, [&] { filters.Shutdown(); });
    chooseFromMenu(filters, prompts, Value("HostName"), Value("x"), kFilterFor, QStringLiteral("Equals"),
                   QStringLiteral("y"));
    // No style was set, so the clause has the double quotes of style 0.
    EXPECT_EQ(events.only().clause, Value("HostName=\"y\""));
    EXPECT_THROW(filters.ShowFilterMenu(Value("HostName"), Value("x")), vb::RuntimeError);
}

TEST_F(WyFiltersTest, DeletingTheObjectFromInsideItsOwnCommandIsSafe)
{
    // Run under the address sanitizer this shows any touch of the freed object.
    for (const QString& item : {kFilterBySelection, kFilterFor}) {
        // A plain pointer, because the handler deletes the object itself; an owning pointer here
        // would delete it a second time.
        auto* filters = new WyFilters;
        std::vector<vb::Value> seen;
        auto gone = [&](const vb::Value& clause) {
            // The clause is copied before the delete, as the reference could point into the object
            // being destroyed.
            seen.push_back(clause);
            delete filters;
        };
        QObject::connect(filters, &WyFilters::FilterBySelection, gone);
        QObject::connect(filters, &WyFilters::FilterFor, gone);
        // Only "Filter For..." opens the dialog. Both items are tried because the object then dies
        // on two different paths, one straight from the menu and one after a dialog.
        const bool dialog = item == kFilterFor;
        chooseFromMenu(*filters, prompts, Value("HostName"), Value("x"), item, dialog ? QStringLiteral("Equals") : QString(),
                       dialog ? QStringLiteral("y") : QString());
        // Checks the local list only, since filters no longer points to a live object.
        ASSERT_EQ(seen.size(), 1u) << item.toStdString();
    }
}

TEST_F(WyFiltersTest, ProgramIdentifierTable)
{
    // The lookup ignores case: the lower-case name finds the entry, whose progId keeps its own
    // spelling.
    const WyDialogs2x::ClassInfo* info = WyDialogs2x::FindClass(QStringLiteral("wydialogs.wyfilters"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->progId, QStringLiteral("WyDialogs.WyFilters"));
    EXPECT_EQ(info->defaultInterface, QStringLiteral("_WyFilters"));
    EXPECT_EQ(info->eventInterface, QStringLiteral("__WyFilters"));
    EXPECT_FALSE(info->classId.isNull());
    QStringList members;
    for (const auto& m : info->members)
        members << m.name;
    // The comparison covers order as well as names, so moving a member in the table fails here.
    EXPECT_EQ(members, (QStringList{"LastFieldName", "LastFieldValue", "PrintVisible", "PrintEnabled",
                                    "ShowFilterMenu", "Shutdown", "ClauseStyle"}));
    EXPECT_EQ(info->events.size(), 8u);
    // An unknown name gives a null pointer from both functions, not an exception, so callers have
    // to test the result.
    EXPECT_EQ(WyDialogs2x::FindClass(QStringLiteral("WyDialogs.Nothing")), nullptr);
    EXPECT_EQ(WyDialogs2x::CreateObject(QStringLiteral("WyDialogs.Nothing")), nullptr);

    // The caller owns the object that CreateObject returns, hence the unique_ptr.
    std::unique_ptr<QObject> object(WyDialogs2x::CreateObject(QStringLiteral("WyDialogs.WyFilters")));
    auto* filters = qobject_cast<WyFilters*>(object.get());
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->property("ClauseStyle").toInt(), 0);
    // setProperty returns true only for a property declared to Qt's meta-object system; an
    // undeclared name would become a dynamic property and return false.
    EXPECT_TRUE(filters->setProperty("ClauseStyle", 1));
    EXPECT_EQ(filters->ClauseStyle(), enmWyFiltClause4ADO);
}

TEST_F(WyFiltersTest, MenuScreenshot)
{
    WyFilters filters;
    filters.setPrintVisible(true);
    // Print is shown but disabled, so the picture includes a greyed command.
    filters.setPrintEnabled(false);
    bool saved = false;
    // The picture is taken inside the responder because the menu widget exists only while the
    // prompt is being answered. Any other prompt is passed on with nullopt.
    prompts.setResponder([&](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
        auto* menu = qobject_cast<QMenu*>(r.widget.data());
        if (r.kind != ui::PromptKind::PopupMenu || !menu)
            return std::nullopt;
        menu->adjustSize();
        saved = menu->grab().save(QDir(testOutputDir(QStringLiteral("wydialogs"))).filePath(QStringLiteral("WyFilters-menu.png")));
        // Cancelling ends the menu without running a command.
        return ui::Answer::cancel();
    });
    filters.ShowFilterMenu(Value("HostName"), Value("Smith"));
    EXPECT_TRUE(saved);
}

} // namespace
