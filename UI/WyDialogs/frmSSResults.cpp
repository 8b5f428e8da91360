// The results area of the search window: loading and clearing the results,
// placing the grid below the criterion rows in use, locking and colouring
// its columns, the sort state, and the host's column settings.

#include "UI/WyDialogs/frmSS.h"

#include "UI/WyDialogs/SuperSearch.h"
#include "UI/WyDialogs/WyFilters.h"
#include "UI/WyDialogs/mdlWyDialogsGridUtils.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyDataControlUtilsADO.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataControlBar.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/RuntimeError.h"

#include <QAction>

#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

constexpr qint32 kErrorBase = qint32(0x80040000u);
// The designed places the layout works from (twips).
constexpr double kBoxTop[4] = {315, 840, 1365, 1890};
constexpr double kBoxHeight = 285;
constexpr double kBoxLeft = 105;
constexpr double kSelectTop = 6180;
constexpr qint32 kReadOnlyColour = 0xC0FFFF; // RGB 255, 255, 192

// Rethrows e under the form's own number and source, keeping the description. Error 13 raised in
// GRIDLoad leaves as 0x8004000D with a source ending in "Form-GRIDLoad".
[[noreturn]] void raiseFormError(const char* member, const vb::RuntimeError& e)
{
    throw vb::RuntimeError(kErrorBase + qint32(e.number), e.description,
                           QStringLiteral("WyDialogsDLL::SuperSearch.Form-") + QString::fromLatin1(member));
}

// Runs a member's body; a run-time error leaves it as the member's own.
template <typename F>
bool guarded(const char* member, F&& body)
{
    try {
        return body();
    } catch (const vb::RuntimeError& e) {
        raiseFormError(member, e);
    } catch (const std::exception& e) {
        // Other standard exceptions are given number 51 first, so callers have one exception type
        // to handle.
        raiseFormError(member, vb::RuntimeError(51, QString::fromLocal8Bit(e.what())));
    }
}

// The pairs of a column setting: an array whose first element is an array is
// a list of pairs; any other array is one pair.
std::vector<vb::Value> pairsOf(const vb::Value& setting)
{
    // ("Qty", "0") yields one pair; (("Qty", "0"), ("Price", "0.00")) yields two. The first
    // element alone decides which form it is, so a mixed list is sorted out later, in forEachPair.
    std::vector<vb::Value> out;
    // An empty array has no first element to look at, so it gives no pairs.
    if (setting.ubound() < setting.lbound())
        return out;
    if (setting.at(setting.lbound()).isArray()) {
        for (qint32 i = setting.lbound(); i <= setting.ubound(); ++i)
            out.push_back(setting.at(i));
    } else {
        out.push_back(setting);
    }
    return out;
}

// Applies each well-formed pair (name, second) through apply; a pair that is
// not an array of two elements is passed over.
void forEachPair(const vb::Value& setting, const std::function<void(const QString&, const vb::Value&)>& apply)
{
    for (const vb::Value& pair : pairsOf(setting)) {
        // Two elements means bounds such as 0 to 1 or 1 to 2; an array from 0 to 2 is skipped. The
        // rest of the list is still applied.
        if (!pair.isArray() || pair.dimensions() != 1 || pair.ubound() != pair.lbound() + 1)
            continue;
        apply(mdlWyBaseStringUtils::StrFromVar(pair.at(pair.lbound())), pair.at(pair.ubound()));
    }
}

} // namespace

// Both conditions count: GRIDLoad enables the bar when it is given an open recordset and disables
// it otherwise, while the data control must still hold open data.
bool frmSS::resultsLoaded() const
{
    return datSSBar_->isEnabled() && datSS_->isOpen();
}

void frmSS::GRIDSetupResults()
{
    mdlWyTrueDBGrid7xOleDBUtils::GRIDSetupStandard(*tgdSS_);
    // The vendor grid's two further switches of this set-up (whole-row
    // highlight, and its own appearance flag) are this grid's defaults.
    tgdSS_->setCaption(QString::fromLatin1(kNotLoaded));
}

// Forgets the last sorted column, so the next heading click counts as a first click and sorts
// descending. The order of the rows now shown is not touched.
void frmSS::GRIDSortReset()
{
    lastSortColumn_.clear();
    sortAscending_ = false;
}

// Puts the grid under the last line of criterion boxes in use, and lets it grow upwards when lower
// lines are free.
void frmSS::GRIDLayout()
{
    // Half the space between two lines of boxes: (840 - (315 + 285)) / 2 = 120 twips.
    const double gap = (kBoxTop[1] - (kBoxTop[0] + kBoxHeight)) / 2;
    int lastRow = 3;
    // Rows 6 and 7 stand for the fourth line and 4 and 5 for the third, so one row in use keeps
    // its whole line. The first two lines keep their room even when unused.
    if (!criterionRowInUse(6) && !criterionRowInUse(7)) {
        lastRow = 2;
        if (!criterionRowInUse(4) && !criterionRowInUse(5))
            lastRow = 1;
    }
    // With all four lines in use the top is 1890 + 285 + 120 = 2295; with two it is 840 + 285 +
    // 120 = 1245.
    const double top = kBoxTop[lastRow] + kBoxHeight + gap;
    const double gridWidth = ui::pixelsToTwipsX(width()) - 2 * kBoxLeft;
    // The bottom edge stays half a gap (60 twips) above the Select button, wherever the top is. A
    // top of 1245 gives a height of 6180 - (60 + 1245) = 4875.
    const double gridHeight = kSelectTop - (gap / 2 + top);
    placeTwips(tgdSS_, kBoxLeft, top, gridWidth, gridHeight);
}

// Works on the columns the grid has at the moment, so callers run it after the data control has
// its recordset, sort or filter.
void frmSS::GRIDLockAndColour()
{
    mdlWyDialogsGridUtils::GRIDColumnLockAll(*tgdSS_);
    mdlWyTrueDBGrid7xOleDBUtils::GRIDCheckRODefault(datSS_, *tgdSS_, vb::Value(kReadOnlyColour));
}

// Shows inRS when it is open; a null or closed recordset clears the results instead. Run-time
// errors leave through guarded with this member's name.
bool frmSS::GRIDLoad(const std::shared_ptr<ado::Recordset>& inRS)
{
    return guarded("GRIDLoad", [&] {
        GRIDLayout();
        GRIDSortReset();
        if (mdlWyADOUtils::WyADORecordsetIsOpen(inRS, false)) {
            // A blank caption lets GRIDCaptionAdd put its first word in without a comma.
            tgdSS_->setCaption(QStringLiteral(" "));
            cmdDloadAll_->setEnabled(true);
            datSSBar_->setEnabled(true);
            datSSBar_->setCaption(QStringLiteral("Matching=?"));
            // Reset before the recordset is attached, so a moveComplete raised by attaching it
            // reads the new count and does not keep the old one.
            countKnown_ = false;
            datSS_->setRecordset(inRS);
            GRIDLockAndColour();
        } else {
            tgdSS_->setCaption(QString::fromLatin1(kNotLoaded));
            cmdDloadAll_->setEnabled(false);
            datSSBar_->setEnabled(false);
            datSSBar_->setCaption(QString::fromLatin1(kNotLoaded));
            countKnown_ = false;
            tgdSS_->clear();
            // The old recordset is held here, since the data control gives it up on the next line.
            // It is closed last, when the control no longer refers to it.
            const std::shared_ptr<ado::Recordset> held = datSS_->recordset();
            datSS_->setRecordset(nullptr);
            mdlWyADOUtils::WyADOObjectClose(held);
        }
        return true;
    });
}

// Null means no setting and succeeds; a value that is not an array is refused with false. Each
// pair is a column name and a number format, and without loaded results the pairs are read but
// change nothing.
bool frmSS::GRIDFormatColumns(const vb::Value& inFormats)
{
    if (inFormats.isNull())
        return true;
    if (!inFormats.isArray())
        return false;
    return guarded("GRIDFormatColumns", [&] {
        const bool loaded = resultsLoaded();
        forEachPair(inFormats, [&](const QString& name, const vb::Value& second) {
            const QString format = mdlWyBaseStringUtils::StrFromVar(second);
            if (!loaded)
                return;
            ui::DataGridColumn& column = tgdSS_->column(name);
            // This one word, in upper or lower case, is not a number format: it turns the column
            // into a check box.
            if (format.compare(QLatin1String("Check Box"), Qt::CaseInsensitive) == 0)
                mdlWyTrueDBGrid7xOleDBUtils::GRIDColumnAsCheckbox(column);
            else
                column.setNumberFormat(format);
        });
        return true;
    });
}

// Takes pairs of column name and width, with the same rules for null and for other values as
// GRIDFormatColumns.
bool frmSS::GRIDSizeColumns(const vb::Value& inSizes)
{
    if (inSizes.isNull())
        return true;
    if (!inSizes.isArray())
        return false;
    return guarded("GRIDSizeColumns", [&] {
        const bool loaded = resultsLoaded();
        forEachPair(inSizes, [&](const QString& name, const vb::Value& second) {
            // The width is converted before the test for results, so the conversion runs even when
            // no column can be set.
            const qint32 width = mdlWyBaseNumberUtils::NumToLong(second);
            if (loaded)
                tgdSS_->column(name).setWidth(width);
        });
        return true;
    });
}

bool frmSS::GRIDHideColumns(const vb::Value& inColumns)
{
    if (inColumns.isNull())
        return true;
    // A single name is accepted too: it is wrapped as a list of one, so the loop below handles
    // both forms.
    const vb::Value names = inColumns.isArray() ? inColumns : vb::Value::arrayOf({inColumns}, 0);
    return guarded("GRIDHideColumns", [&] {
        const bool loaded = resultsLoaded();
        for (qint32 i = names.lbound(); i <= names.ubound(); ++i) {
            const QString name = mdlWyBaseStringUtils::StrFromVar(names.at(i));
            // Empty names are passed over, so a list may have gaps.
            if (!name.isEmpty() && loaded)
                mdlWyTrueDBGrid7xOleDBUtils::GRIDColumnHide(tgdSS_->column(name), true, false);
        }
        return true;
    });
}

// ---- the results' commands --------------------------------------------------

namespace {

constexpr const char* kResetSort = "@RESET\\COL#";

} // namespace

// Part of connectCommands. Every sender here comes from createControls; the filter menu has its
// own method because its object is made later.
void frmSS::connectResults()
{
    connect(datSS_, &ui::DataControl::moveComplete, this, &frmSS::RecordCountShow);
    connect(tgdSS_, &ui::DataGrid::headClick, this, &frmSS::tgdSS_HeadClick);
    connect(cmdDloadAll_, &QPushButton::clicked, this, &frmSS::ResultsDownloadAll);
    connect(mnuActions_[4], &QAction::triggered, this, &frmSS::PrintPageSetup);
    connect(mnuActions_[5], &QAction::triggered, this, &frmSS::ResultsPrint);
}

// The three filter signals share one slot, as do the two sort signals, because the clause they
// carry already says what to do. mWyFilters_ must exist before this runs.
void frmSS::connectFilterMenu()
{
    connect(mWyFilters_, &WyFilters::FilterBySelection, this, &frmSS::resultsFilter);
    connect(mWyFilters_, &WyFilters::FilterExcludingSelection, this, &frmSS::resultsFilter);
    connect(mWyFilters_, &WyFilters::FilterFor, this, &frmSS::resultsFilter);
    connect(mWyFilters_, &WyFilters::SortAscending, this, &frmSS::resultsSort);
    connect(mWyFilters_, &WyFilters::SortDescending, this, &frmSS::resultsSort);
    connect(mWyFilters_, &WyFilters::Find, this, &frmSS::resultsFind);
    connect(mWyFilters_, &WyFilters::RemoveFilterSort, this, &frmSS::resultsRemoveFilterSort);
    connect(mWyFilters_, &WyFilters::PrintClicked, this, &frmSS::ResultsPrint);
}

// Run after a sort or filter has gone through the data control, to put back the grid's place,
// locks and colours and then the host's stored formats, widths and hidden columns.
void frmSS::GRIDReapplyColumns()
{
    GRIDLayout();
    GRIDLockAndColour();
    // A stored setting the present results cannot take (a column they lack)
    // is passed over; the next one is still applied.
    if (!parent_)
        return;
    ErrTrap trap;
    trap.step([&] { GRIDFormatColumns(parent_->GridFormatCols()); });
    trap.step([&] { GRIDSizeColumns(parent_->GridSizeCols()); });
    trap.step([&] { GRIDHideColumns(parent_->GridHideCols()); });
}

void frmSS::GRIDCaptionAdd(const QString& word)
{
    const QString caption = tgdSS_->caption();
    // A word that is already there is not added twice. From " ", adding "Sorted" gives " Sorted",
    // and adding "Filtered" then gives " Sorted, Filtered".
    if (caption.contains(word, Qt::CaseInsensitive))
        return;
    tgdSS_->setCaption(caption + (caption.trimmed().isEmpty() ? QString() : QStringLiteral(", ")) + word);
}

void frmSS::GRIDSortByColumn(const QString& column)
{
    // This marker in place of a column name clears the sort state and sorts nothing.
    if (column.compare(QLatin1String(kResetSort), Qt::CaseInsensitive) == 0) {
        GRIDSortReset();
        return;
    }
    // The first sort on a column is descending and a repeat turns it round: Price, Price, Name
    // gives "Price DESC", "Price", "Name DESC". Names are compared without regard to case.
    if (column.compare(lastSortColumn_, Qt::CaseInsensitive) == 0)
        sortAscending_ = !sortAscending_;
    else
        sortAscending_ = false;
    const QString sort = sortAscending_ ? column : column + QStringLiteral(" DESC");
    mdlWyDialogsGridUtils::DataControlSetSort(this, datSS_, sort);
    GRIDReapplyColumns();
    // Stored last, so if the sort throws, the column is not remembered as sorted.
    lastSortColumn_ = column;
}

void frmSS::tgdSS_HeadClick(int column)
{
    if (busySort_)
        return;
    BusyScope busy(busySort_);
    ErrTrap trap;
    QString field;
    // The heading gives a column index, but the sort works on field names, so it is tried when the
    // name could be read.
    if (trap.step([&] { field = tgdSS_->column(column).dataField(); }))
        trap.step([&] { GRIDSortByColumn(field); });
    trap.step([&] { GRIDCaptionAdd(QStringLiteral("Sorted")); });
}

// Runs on every completed move of the data control, so once the count is known it returns at once.
// Code that changes which rows match must set countKnown_ to false first.
void frmSS::RecordCountShow()
{
    if (countKnown_)
        return;
    const std::shared_ptr<ado::Recordset> rs = datSS_->recordset();
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false))
        return;
    const long count = rs->recordCount();
    // ADO reports -1 while it cannot tell the number of rows. countKnown_ stays false then, so a
    // later move asks again.
    if (count < 0) {
        datSSBar_->setCaption(QStringLiteral("Matching=?"));
        return;
    }
    countKnown_ = true;
    datSSBar_->setCaption(QStringLiteral("Matching=") + vb::Format(vb::Value(qint32(count)), QStringLiteral("#,##0")));
}

// Moves to the last record, which makes the recordset fetch all its rows, and then shows the count
// that this may have made known.
void frmSS::ResultsDownloadAll()
{
    if (busyDownload_)
        return;
    BusyScope busy(busyDownload_);
    setCursor(Qt::WaitCursor);
    ErrTrap trap;
    trap.step([&] {
        const std::shared_ptr<ado::Recordset> rs = datSS_->recordset();
        if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, false)) {
            // Both ends at once means no records, and moving to the last one would then raise an
            // error.
            if (!(rs->bof() && rs->eof()))
                rs->moveLast();
            RecordCountShow();
        }
    });
    // Reached after a failed move too, because the trap holds the error; otherwise the wait cursor
    // would stay.
    unsetCursor();
}

void frmSS::tgdSS_MouseUp(int button, int shift, double x, double y)
{
    // Stored for every button, before the test for the right one, because tgdSS_DblClick needs the
    // left button's position.
    lastMouseUp_ = mdlWyTrueDBGrid7xOleDBUtils::GRIDMouseInfoMake(qint16(button), qint16(shift), float(x), float(y));
    // Bit 2 is the right button; the others end here.
    if (!(button & 2))
        return;
    ErrTrap trap;
    vb::Value field = vb::Value::null();
    vb::Value value = vb::Value::null();
    trap.step([&] {
        long row = -1;
        int column = -1;
        // A click outside the data cells leaves field and value null, and the menu is then shown
        // without them.
        if (tgdSS_->pointAt(x, y) != ui::DataGrid::AtDataArea || !tgdSS_->cellContaining(x, y, row, column))
            return;
        const vb::Value bookmark = tgdSS_->rowBookmark(row);
        if (bookmark.isEmpty() || column == -1)
            return;
        // The clicked cell becomes the current one, so the grid agrees with the field and value
        // handed to the menu.
        tgdSS_->setBookmark(bookmark);
        tgdSS_->setCurrentColumn(column);
        field = vb::Value(tgdSS_->column(column).dataField());
        value = tgdSS_->cellAt(row, column);
    });
    trap.step([&] {
        // A long text gets no value-based items: its field is not passed.
        const std::shared_ptr<ado::Recordset> rs = datSS_->recordset();
        if (field.isString() && !field.stringValue().isEmpty() && mdlWyADOUtils::WyADORecordsetIsOpen(rs, true)) {
            const int index = rs->fieldIndex(field.stringValue());
            if (index >= 0 && rs->field(index).type == ado::DataType::LongText)
                field = vb::Value::null();
        }
    });
    trap.step([&] {
        if (mWyFilters_ && mdlWyADOUtils::WyADORecordsetIsOpen(datSS_->recordset(), false))
            mWyFilters_->ShowFilterMenu(field, value);
    });
}

void frmSS::resultsFilter(const vb::Value& clause)
{
    if (clause.isNull())
        return;
    // A filter changes how many rows match, so the count must be read again. The flag is cleared
    // first, as the filter itself can cause the move that shows the count.
    countKnown_ = false;
    mdlWyDialogsGridUtils::DataControlSetFilter(this, datSS_,
                                                QStringLiteral("(") + vb::CStr(clause) + QStringLiteral(")"));
    GRIDReapplyColumns();
    GRIDCaptionAdd(QStringLiteral("Filtered"));
}

// The clause is passed on as it came, with its direction included. The count stays valid, since
// sorting keeps the same rows.
void frmSS::resultsSort(const vb::Value& clause)
{
    if (clause.isNull())
        return;
    mdlWyDialogsGridUtils::DataControlSetSort(this, datSS_, vb::CStr(clause));
    GRIDReapplyColumns();
    GRIDCaptionAdd(QStringLiteral("Sorted"));
}

void frmSS::resultsFind(const vb::Value& clause)
{
    if (clause.isNull())
        return;
    // Lets the move made by the search show the count afresh.
    countKnown_ = false;
    mdlWyDataControlUtilsADO::DataControlSetFindFirst(this, datSS_, vb::CStr(clause));
}

void frmSS::resultsRemoveFilterSort()
{
    countKnown_ = false;
    if (!parent_)
        return;
    // The query runs again; when it cannot (the connection closed since the
    // load, or the engine fails), the operator is told in the error box and
    // the results stay as they are.
    try {
        parent_->SQLUpdateStored();
    } catch (const vb::RuntimeError& e) {
        // An error without a source is reported under this command's name.
        mdlWyBaseErrorReport::ErrReport(e, e.source.isEmpty() ? QStringLiteral("RemoveFilterSort") : e.source,
                                        vb::Value::missing(), vb::Value(true));
    }
}

void frmSS::ResultsPrint()
{
    if (!mdlWyADOUtils::WyADORecordsetIsOpen(datSS_->recordset(), false))
        return;
    // Stands outside the trap, so an error here stops the printing. One in the footer or the
    // preview caption below does not: the grid is printed without them.
    mdlWyTrueDBGrid7xOleDBUtils::GRIDSetupPrintInfo(*tgdSS_, QStringLiteral("\\tSuperSearch Results"), false);
    ErrTrap trap;
    trap.step([&] {
        ui::GridPrintInfo& info = tgdSS_->printInfo();
        // In this format nn means minutes, since mm would be the month. The doubled backslashes
        // leave codes such as \p and \P in the text for the grid to fill in when it prints.
        info.pageFooter = QStringLiteral("Printed ") + vb::Format(vb::Value(ui::Now()), QStringLiteral("hh:nn d/mmm/yyyy"))
                        + QStringLiteral("\\t\\tPage \\p of \\P");
        info.previewCaption = windowTitle();
    });
    mdlWyDialogsGridUtils::GRIDPrint(*tgdSS_, true);
}

void frmSS::PrintPageSetup()
{
    tgdSS_->pageSetup();
}
