/*
 * Sets up list grids and their columns, and carries a list's filter, sort and position over a
 * reload. Most procedures run their settings as steps of an ErrTrap and report at the end, so a
 * failing setting does not break the form that asked for it. For a reload, GRIDFormatGetBound
 * fills a GRIDFormat from the grid and the data control's recordset, the caller reloads, and
 * GRIDFormatSetBound puts it back. Filters and sorts are set on the recordset, not on the grid.
 */
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"

#include "base/ErrTrap.h"
#include "base/WyOleColourArg.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/RuntimeError.h"

#include <QFontMetricsF>
#include <QWidget>

namespace mdlWyTrueDBGrid7xOleDBUtils {

using namespace mdlWyBaseNumberUtils;
using mdlWyADOUtils::WyADORecordsetIsOpen;
using mdlWyBaseStringUtils::StrFromVar;

namespace {

// The procedures that report to the log alone, without a box.
void reportSilently(const ErrTrap& trap, const QString& location)
{
    // The fourth argument keeps the box away; the third, left missing, is the one that would
    // switch off the log line.
    trap.report(location, vb::Value::missing(), vb::Value::missing(), true);
}

// Number kinds alone count, so the text "0" is not zero here. ADO uses the number 0 as the filter
// value for "no filter", which is what the filter code tests for.
bool isZero(const vb::Value& v)
{
    return v.isNumberKind() && vb::CDbl(v) == 0;
}

} // namespace

void GRIDSetupStandard(ui::DataGrid& grid)
{
    // Each switch on its own: one that fails does not keep the others from
    // being set. No adding, deleting or changing of rows, no row sizing, row
    // selectors shown, no caption, several rows selectable, tips anchored.
    // The vendor's keyboard, marquee and appearance switches of the set-up
    // have no counterpart in this grid; its defaults match them.
    ErrTrap trap;
    trap.step([&] { grid.setAllowDelete(false); });
    trap.step([&] { grid.setAllowAddNew(false); });
    trap.step([&] { grid.setAllowUpdate(false); });
    trap.step([&] { grid.setAllowRowSizing(false); });
    trap.step([&] { grid.setExtendRightColumn(false); });
    trap.step([&] { grid.setRecordSelectors(true); });
    trap.step([&] { grid.setCaption(QString()); });
    trap.step([&] { grid.setMultiSelect(ui::DataGrid::MultiSelectSimple); });
    trap.step([&] { grid.setCellTips(ui::DataGrid::CellTipsAnchored); });
    reportSilently(trap, QStringLiteral("GRIDSetupStandard"));
}

// Works in two stages: the colours, the binding and the recordset's own state first, then one pass
// over the columns. A lock is added but not taken away, so a column locked by an earlier call
// stays locked even if its field can be written later.
void GRIDCheckRO(ui::DataControl* dataControl, ui::DataGrid& grid, const vb::Value& readOnlyColour,
                 const vb::Value& normalColour)
{
    // Stops at the first error, and a failure here returns before the loop: no column is changed
    // on half-known facts.
    ErrTrap prepare(ErrTrap::StopAtFirst);
    quint32 readOnly = WyOleColourArg::kReadOnlyDefault, normal = WyOleColourArg::kNormalDefault;
    bool bound = false, checkRecordset = false, recordsetReadOnly = false;
    std::shared_ptr<ado::Recordset> rs;
    prepare.step([&] {
        readOnly = WyOleColourArg::colourOrDefault(readOnlyColour, WyOleColourArg::kReadOnlyDefault);
        normal = WyOleColourArg::colourOrDefault(normalColour, WyOleColourArg::kNormalDefault);
    });
    prepare.step([&] { bound = grid.dataMode() == 0; });
    prepare.step([&] {
        // Without a data control, or with a grid in another data mode, the field checks are left
        // out and a column's own lock alone decides its colour.
        if (dataControl && bound) {
            checkRecordset = true;
            rs = dataControl->recordset();
            if (WyADORecordsetIsOpen(rs, false))
                recordsetReadOnly = !mdlWyADOUtils::WyADORecordsetCanUpdate(rs);
        }
    });
    if (prepare.failed()) {
        reportSilently(prepare, QStringLiteral("GRIDCheckRO"));
        return;
    }

    for (int i = 0; i < grid.columnCount(); ++i) {
        // A fresh trap for each column, so an error in one is reported by itself and the next is
        // still handled.
        ErrTrap trap;
        ui::DataGridColumn& column = grid.column(i);
        bool locked = column.locked();
        bool fieldReadOnly = false;
        trap.step([&] {
            if (!column.dataField().isEmpty() && bound && checkRecordset) {
                // A closed or missing recordset, or a field it lacks, is an
                // error here: reported, and the column counts as writable.
                if (!rs)
                    throw vb::RuntimeError(91);
                const ado::FieldInfo& f = rs->field(rs->fieldIndex(column.dataField()));
                fieldReadOnly = !mdlWyADOUtils::WyADOFieldIsUpdatable(&f);
            }
        });
        // Any one of the three reasons locks. An unlocked column in an updatable recordset whose
        // field cannot be written gets locked and takes the read-only colour.
        locked = locked || recordsetReadOnly || fieldReadOnly;
        trap.step([&] { column.setLocked(locked); });
        trap.step([&] { column.setBackColour(locked ? readOnly : normal); });
        reportSilently(trap, QStringLiteral("GRIDCheckRO"));
    }
}

// Leaves out the normal colour, so unlocked columns get the default one.
void GRIDCheckRODefault(ui::DataControl* dataControl, ui::DataGrid& grid, const vb::Value& readOnlyColour)
{
    GRIDCheckRO(dataControl, grid, readOnlyColour);
}

// Without alsoLock the lock stays as it is; showing a column again does not unlock it. There is no
// trap here, so an error goes to the caller.
void GRIDColumnHide(ui::DataGridColumn& column, bool hide, bool alsoLock)
{
    column.setVisible(!hide);
    if (alsoLock)
        column.setLocked(true);
}

namespace {

// The caller's name is passed in as location so that the log shows which of the two public
// procedures failed. Each setting is its own step, so a rejected format still leaves the width to
// be set.
void columnAsDateOrTime(ui::DataGridColumn& column, float widthMM, const QString& format, const QString& location)
{
    ErrTrap trap;
    trap.step([&] { column.setAlignment(ui::DataGridColumn::Right); });
    trap.step([&] { column.setNumberFormat(format); });
    trap.step([&] { column.setWidth(NumMMToTwips(widthMM)); });
    reportSilently(trap, location);
}

} // namespace

void GRIDColumnAsDate(ui::DataGridColumn& column, float widthMM, const QString& format)
{
    columnAsDateOrTime(column, widthMM, format, QStringLiteral("GRIDColumnAsDate"));
}

void GRIDColumnAsTime(ui::DataGridColumn& column, float widthMM, const QString& format)
{
    columnAsDateOrTime(column, widthMM, format, QStringLiteral("GRIDColumnAsTime"));
}

void GRIDColumnAsCheckbox(ui::DataGridColumn& column, const vb::Value& widthMM)
{
    ErrTrap trap;
    trap.step([&] { column.setAlignment(ui::DataGridColumn::Centre); });
    trap.step([&] { column.valueItems().setPresentation(ui::DataGridValueItems::CheckBox); });
    // Three cases: a missing width keeps the column's present one, a number is taken as
    // millimetres, and anything else that was passed gives 10 mm.
    if (!widthMM.isMissing())
        trap.step([&] { column.setWidth(NumMMToTwips(NumIsNumber(widthMM) ? vb::CDbl(widthMM) : 10.0)); });
    reportSilently(trap, QStringLiteral("GRIDColumnAsCheckbox"));
}

// Widens the column to fit a sample date in its own format. The steps build on each other, so the
// trap stops at the first error; otherwise a failed measurement would go on with a needed width of
// 0.
void GRIDColumnWidthAutoSetDate(ui::DataGridColumn& column, QWidget& form)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    QString pattern;
    QString sample;
    double needed = 0;
    trap.step([&] {
        // The separators are swapped for zeros before the sample is made: "dd/mm/yyyy" becomes
        // "DD0MM0YYYY".
        pattern = column.numberFormat().toUpper();
        pattern.replace(QLatin1Char('-'), QLatin1Char('0'));
        pattern.replace(QLatin1Char('/'), QLatin1Char('0'));
        pattern.replace(QLatin1Char('\\'), QLatin1Char('0'));
    });
    // 31 December 2002 has two digits in both the day and the month, so a format without leading
    // zeros is still measured at its longer form.
    trap.step([&] { sample = vb::Format(vb::Value(vb::DateSerial(2002, 12, 31)), pattern); });
    trap.step([&] {
        // Measured in the form's font under the column's font name. The form
        // itself keeps its font: a Qt widget's font would pass to its children.
        QFont font = form.font();
        font.setFamily(column.font().family());
        // Adds 30 percent to the text's width. At 96 DPI, with 15 twips to the pixel, a sample 70
        // pixels wide is 1050 twips and needs 1365.
        needed = ui::pixelsToTwipsX(qRound(QFontMetricsF(font, &form).horizontalAdvance(sample))) * 1.3;
    });
    trap.step([&] {
        // Widens only; a column that is already wider, perhaps by the user's hand, keeps its
        // width.
        if (column.width() < needed)
            column.setWidth(needed);
    });
    reportSilently(trap, QStringLiteral("GRIDColumnWidthAutoSetDate"));
}

// The value items must be filled before this call: with none, the column is left untouched.
// optionA switches the translating of values to their display text, optionB the validating against
// the list.
void GRIDColumnInbuiltComboSetup(ui::DataGridColumn& column, bool optionA, bool optionB, qint16 rows)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    trap.step([&] {
        if (column.valueItems().count() <= 0)
            return;
        column.setButton(true);
        column.setDropDownList(true);
        column.valueItems().setPresentation(ui::DataGridValueItems::ComboBox);
        column.valueItems().setMaxComboItems(rows);
        column.valueItems().setTranslate(optionA);
        column.valueItems().setValidate(optionB);
    });
    reportSilently(trap, QStringLiteral("GRIDColumnInbuiltComboSetup"));
}

// A missing display text leaves the item's displayText at its default, which differs from passing
// an empty one.
ui::ValueItem GRIDValueItemCreate(const vb::Value& value, const vb::Value& displayText)
{
    ui::ValueItem item;
    item.value = value;
    if (!displayText.isMissing())
        item.displayText = displayText;
    return item;
}

GRIDMouseInfo GRIDMouseInfoMake(qint16 button, qint16 shift, float x, float y)
{
    GRIDMouseInfo info;
    info.Valid = true;
    info.Button = button;
    info.Shift = shift;
    info.X = x;
    info.Y = y;
    return info;
}

// Info that was not filled by GRIDMouseInfoMake gives 0 without asking the grid, so a double-click
// with no mouse event before it hits nothing.
qint32 GRIDPointAtMouse(const ui::DataGrid& grid, const GRIDMouseInfo& info)
{
    if (!info.Valid)
        return 0;
    return grid.pointAt(info.X, info.Y);
}

void GRIDSetupPrintInfo(ui::DataGrid& grid, const QString& title, bool option)
{
    ErrTrap trap;
    // The time is fixed when this set-up runs, not when the page is printed, so call it again
    // before a later printout. If the formatting fails, the footer is still set, without a time.
    QString stamp;
    trap.step([&] {
        const vb::Value now(ui::Now());
        stamp = vb::Format(now, QStringLiteral("Short Time")) + QLatin1Char(' ')
              + vb::Format(now, QStringLiteral("Short Date"));
    });
    ui::GridPrintInfo& info = grid.printInfo();
    trap.step([&] { info.orientation = option ? 2 : 1; });
    trap.step([&] { info.paperSize = 9; });
    trap.step([&] {
        // 10 mm are 10 / 25.4 x 1440 = 566.9 twips, so the two margins are practically equal.
        info.marginLeft = NumMMToTwips(10);
        info.marginRight = 567;
    });
    trap.step([&] { info.pageHeader = title; });
    trap.step([&] {
        info.pageHeaderFont.setPointSize(18);
        info.pageHeaderFont.setUnderline(true);
    });
    // The backslash sequences stay as they are: the grid's printing reads
    // them as the section break, the page number and the page count.
    trap.step([&] { info.pageFooter = QStringLiteral("Printed: ") + stamp + QStringLiteral("\\t\\tPage: \\p of \\P"); });
    trap.step([&] {
        info.repeatColumnHeaders = true;
        info.variableRowHeight = true;
        info.previewInitZoom = 100;
        info.previewMaximize = true;
    });
    trap.report(QStringLiteral("GRIDSetupPrintInfo"));
}

GRIDFormat GRIDFormatInit()
{
    return GRIDFormat();
}

// Reads the state before a reload. An unbound grid returns the initial GRIDFormat with Valid
// False, which makes GRIDFormatSetBound do nothing.
GRIDFormat GRIDFormatGetBound(ui::DataControl* dataControl, ui::DataGrid& grid, const QString& keyField)
{
    GRIDFormat f = GRIDFormatInit();
    bool ok = true;
    ErrTrap trap;
    // A grid whose binding cannot be read counts as not bound.
    if (!trap.step([&] { ok = grid.dataMode() == 0; }))
        ok = false;
    if (!ok) {
        trap.report(QStringLiteral("GRIDFormatGetBound"));
        return f;
    }
    // The key stays Null for an empty list, a blank field name or a column that cannot be read;
    // the row is then not looked for afterwards.
    vb::Value key = vb::Value::null();
    const QString trimmed = keyField.trimmed();
    if (!(grid.bof() && grid.eof()) && !trimmed.isEmpty())
        trap.step([&] { key = grid.column(trimmed).value(); });
    // Set ahead of the reads on purpose of partial results: a read that fails leaves its -1 or
    // Null, and the restore skips that item alone.
    f.Valid = true;
    trap.step([&] { f.BindMode = grid.dataMode(); });
    trap.step([&] { f.GridValue6 = qint16(grid.currentColumn()); });
    trap.step([&] { f.GridValue23 = qint16(grid.leftColumn()); });
    trap.step([&] { f.GridValue14 = qint16(grid.displayRow()); });
    f.KeyField = keyField;
    f.KeyValue = key;
    trap.step([&] {
        if (dataControl && WyADORecordsetIsOpen(dataControl->recordset(), false)) {
            f.Filter = dataControl->recordset()->filter();
            f.Sort = vb::Value(dataControl->recordset()->sort());
        }
    });
    trap.report(QStringLiteral("GRIDFormatGetBound"));
    return f;
}

// Restores in a fixed order: filter and sort, then the columns, then the row, since filtering and
// sorting change which rows there are and where. ok carries a failure forward, so the later stages
// are skipped once one has failed.
void GRIDFormatSetBound(ui::DataControl* dataControl, ui::DataGrid& grid, const GRIDFormat& format)
{
    ErrTrap trap;
    bool ok = format.Valid && format.BindMode == 0;
    if (ok && !trap.step([&] { ok = grid.dataMode() == 0; }))
        ok = false;
    // Both ends at once mean an empty list, with no position to go back to.
    if (ok && grid.bof() && grid.eof())
        ok = false;
    const bool open = ok && dataControl && WyADORecordsetIsOpen(dataControl->recordset(), false);
    if (open) {
        const auto rs = dataControl->recordset();
        if (!format.Filter.isNull() && !trap.step([&] { rs->setFilter(format.Filter); }))
            ok = false;
        if (!format.Sort.isNull() && !trap.step([&] { rs->setSort(vb::CStr(format.Sort)); }))
            ok = false;
    }
    if (ok && format.GridValue6 >= 0 && !trap.step([&] { grid.setCurrentColumn(format.GridValue6); }))
        ok = false;
    if (ok && format.GridValue23 >= 0 && !trap.step([&] { grid.setLeftColumn(format.GridValue23); }))
        ok = false;
    const QString key = format.KeyField.trimmed();
    // The row is found again by numeric keys alone; with a text key the list keeps the row the
    // reload chose.
    if (ok && !key.isEmpty() && NumIsNumber(format.KeyValue) && dataControl
        && WyADORecordsetIsOpen(dataControl->recordset(), true)) {
        // The search runs on a clone, so the grid's own current row does not move while searching
        // or when nothing is found. ADO clones share bookmarks, which is why the clone's can be
        // given to the grid. Key 1234 in field ID searches for "[ID]=1234"; the format "0" writes
        // whole numbers.
        trap.step([&] {
            const auto clone = dataControl->recordset()->clone(ado::adLockReadOnly);
            clone->find(QStringLiteral("[") + key + QStringLiteral("]=") + vb::Format(format.KeyValue, QStringLiteral("0")),
                        0, ado::adSearchForward);
            // A key no longer in the list leaves the grid where the reload put it.
            if (!clone->eof())
                grid.setBookmark(clone->bookmark());
        });
    }
    trap.report(QStringLiteral("GRIDFormatSetBound"));
}

// Each of the three arguments is independent, and a missing one leaves its part alone. The filter
// is set first, and addTerm then reads the recordset's filter back, so giving both combines them.
void GRIDFilterSortApply(ui::DataControl* dataControl, ui::DataGrid& grid, const vb::Value& filter,
                         const vb::Value& addTerm, const vb::Value& sort)
{
    ErrTrap trap;
    trap.step([&] { grid.holdFields(); });
    bool open = false;
    trap.step([&] { open = dataControl && WyADORecordsetIsOpen(dataControl->recordset(), false); });
    if (open) {
        const auto rs = dataControl->recordset();
        // The filter is the recordset's own, evaluated in memory over the
        // rows it holds: text a user typed never reaches the database.
        if (!filter.isMissing())
            trap.step([&] { rs->setFilter(filter); });
        if (!addTerm.isMissing()) {
            trap.step([&] {
                const vb::Value now = rs->filter();
                // A filter of number 0 means none and must count as empty, or the new filter would
                // begin with "0 AND ". With "A = 1" in place and "B = 2" added, the result is "A =
                // 1 AND B = 2".
                QString current = isZero(now) ? QString() : StrFromVar(now);
                if (!current.isEmpty())
                    current += QStringLiteral(" AND ");
                current += StrFromVar(addTerm);
                // Number 0 as the added term drops the whole filter, the part already in place
                // included.
                if (isZero(addTerm))
                    current.clear();
                rs->setFilter(vb::Value(current));
            });
        }
        if (!sort.isMissing())
            trap.step([&] { rs->setSort(StrFromVar(sort)); });
    }
    trap.report(QStringLiteral("GRIDFilterSortApply"));
}

} // namespace mdlWyTrueDBGrid7xOleDBUtils
