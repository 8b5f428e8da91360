/*
 * Locks, colours, sizes and positions bound drop-down lists, cutting the work into small steps
 * that run under an ErrTrap. The read-only check gathers all it needs first and touches the list
 * only when no step failed. The set-up and selection functions instead pass each step through
 * loggedStep, so values that later steps share are declared outside the lambdas with a usable
 * default. Selecting by value offers the text to the list first and searches the data control's
 * recordset only when the list did not take it.
 */
#include "base/mdlWyTrueDBList6xOleDBUtils.h"

#include "base/ErrTrap.h"
#include "base/WyBoundFieldLock.h"
#include "base/WyOleColourArg.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DoEvents.h"
#include "platform/vb/Conversions.h"

#include <QRegularExpression>

#include <cmath>

namespace mdlWyTrueDBList6xOleDBUtils {

using mdlWyBaseNumberUtils::NumIsNumber;
using mdlWyBaseNumberUtils::NumMMToTwips;
using mdlWyBaseNumberUtils::NumToLong;

namespace {
using WyOleColourArg::kNormalDefault;
using WyOleColourArg::kReadOnlyDefault;

// A log line, no box; the next step runs.
template <class F>
void loggedStep(ErrTrap& trap, const char* location, F&& f)
{
    if (!trap.step(std::forward<F>(f))) {
        trap.report(QString::fromLatin1(location), vb::Value::missing(), vb::Value::missing(), true);
        // Cleared so that the caller's one trap can serve the next step with no error left over in
        // it.
        trap.clear();
    }
}
} // namespace

void TDBListControlCheckRO(ui::DataControl* dataControl, ui::DropDownList& list, const vb::Value& readOnlyColour,
                           const vb::Value& normalColour)
{
    ErrTrap trap(ErrTrap::StopAtFirst);
    quint32 readOnly = kReadOnlyDefault, normal = kNormalDefault;
    bool locked = false, fieldReadOnly = false;
    QString field;
    trap.step([&] {
        readOnly = WyOleColourArg::colourOrDefault(readOnlyColour, kReadOnlyDefault);
        normal = WyOleColourArg::colourOrDefault(normalColour, kNormalDefault);
    });
    trap.step([&] { locked = list.locked(); });
    trap.step([&] { field = list.dataField(); });
    trap.step([&] { fieldReadOnly = WyBoundFieldLock::fieldIsReadOnly(dataControl, field); });
    // Nothing has been written to the list up to here, so a failed read leaves its lock and colour
    // as they were.
    if (trap.failed()) {
        trap.report(QStringLiteral("TDBListControlCheckRO"), vb::Value::missing(), vb::Value::missing(), true);
        return;
    }
    // The lock is only ever added: a list that is already locked stays locked, in the read-only
    // colour, even when its field can be written.
    locked = locked || fieldReadOnly;
    list.setLocked(locked);
    list.setBackColor(locked ? readOnly : normal);
}

void TDBComboControlCheckRO(ui::DataControl* dataControl, ui::DropDownList& combo, const vb::Value& readOnlyColour,
                            const vb::Value& normalColour)
{
    TDBListControlCheckRO(dataControl, combo, readOnlyColour, normalColour);
}

void TDBListColumnHide(ui::DropDownColumn& column)
{
    column.setVisible(false);
    column.setAllowSizing(false);
}

void TDBComboSetupLimitToList(ui::DropDownList& combo)
{
    const char* here = "TDBComboSetupLimitToList";
    ErrTrap trap;
    loggedStep(trap, here, [&] { combo.setMatchEntry(true); });
    loggedStep(trap, here, [&] { combo.setAutoCompletion(true); });
    loggedStep(trap, here, [&] { combo.setLimitToList(true); });
}

void TDBComboSetupDropdown(ui::DropDownList& combo, const vb::Value& maxRowsArg, bool sizeToColumns,
                           const vb::Value& rowsArg)
{
    const char* here = "TDBComboSetupDropdown";
    ErrTrap trap;
    loggedStep(trap, here, [&] { combo.setAutoSize(false); });
    loggedStep(trap, here, [&] { combo.setExtendRightColumn(true); });
    loggedStep(trap, here, [&] { combo.setDropdownPosition(0); });

    if (sizeToColumns) {
        // The sum is in twips, like the 5 mm margin added to it. With no visible column the
        // drop-down gets the margin alone.
        loggedStep(trap, here, [&] {
            double width = 0;
            for (const ui::DropDownColumn* c : combo.columns())
                if (c->visible())
                    width += c->width();
            width += NumMMToTwips(5);
            combo.setDropdownWidth(width);
        });
    }

    // The 10 also stands when the argument is Null or not numeric, or when its conversion fails
    // inside the step.
    qint32 maxRows = 10;
    loggedStep(trap, here, [&] {
        if (!maxRowsArg.isMissing() && !maxRowsArg.isNull() && vb::IsNumeric(maxRowsArg))
            maxRows = vb::CLng(maxRowsArg);
    });

    qint32 rows = 0;
    loggedStep(trap, here, [&] {
        // A given count of zero or less is treated as not given. With 25 entries listed and
        // maxRows 10, rows becomes 10; if this step fails it stays 0.
        const qint32 given = NumToLong(rowsArg);
        rows = given > 0 ? given : qint32(combo.approxCount());
        if (rows > maxRows)
            rows = maxRows;
    });

    qint32 extra = 0;
    loggedStep(trap, here, [&] {
        // Header and footer lines count only while they are switched on, and CLng keeps the sum a
        // whole number.
        if (combo.headLines() > 0 && combo.columnHeaders())
            extra = vb::CLng(vb::Value(extra + combo.headLines()));
        if (combo.footLines() > 0 && combo.columnFooters())
            extra = vb::CLng(vb::Value(extra + combo.footLines()));
    });

    qint32 rowHeight = 0;
    loggedStep(trap, here, [&] {
        // The reset has to come before the read: the height used below is the one the list reports
        // after it, not an earlier setting.
        combo.setRowHeight(0);
        rowHeight = vb::CLng(vb::Value(combo.rowHeight()));
    });

    loggedStep(trap, here, [&] {
        // Header and footer lines are taken 5 percent taller than a row, and fewer than four rows
        // get an extra 0.3 row. With a row height of 225 and one header line, 3 rows give 236.25 +
        // 742.5, rounded to 979, and 10 rows give 236.25 + 2250, rounded to 2486. The cast to
        // double keeps the product out of 32-bit integer arithmetic.
        const double height = rows >= 4 ? rowHeight * 1.05 * extra + double(rowHeight) * rows
                                        : rowHeight * 1.05 * extra + rowHeight * (rows + 0.3);
        combo.setDropdownHeight(vb::CLng(vb::Value(height)));
    });
}

QString TDBComboFindCriterion(const QString& field, const QString& valueText, bool asText)
{
    if (asText) {
        QString quoted = valueText;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return field + QStringLiteral("='") + quoted + QLatin1Char('\'');
    }
    // Only a plain number joins the criterion: nothing else of the value
    // text can reach the filter language.
    static const QRegularExpression plainNumber(
        QStringLiteral("^\\s*[-+]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][-+]?\\d+)?\\s*$"));
    // Both tests must pass. For a field ID, " 42 " gives ID=42 once trimmed, while "42 or 1" and
    // an empty text give an empty criterion.
    if (!plainNumber.match(valueText).hasMatch() || !NumIsNumber(vb::Value(valueText)))
        return QString();
    return field + QLatin1Char('=') + valueText.trimmed();
}

void TDBComboSetSelected(ui::DataControl* dataControl, ui::DropDownList& combo, const QString& valueText,
                         bool asText)
{
    const char* here = "TDBComboSetSelected";
    ErrTrap trap;
    loggedStep(trap, here, [&] { combo.setBoundText(QString()); });
    // Pending events run here and after the later assignments, so handlers may execute in between;
    // the combo and the data control must outlive them.
    ui::DoEvents();
    loggedStep(trap, here, [&] { combo.setBoundText(valueText); });
    ui::DoEvents();
    ui::DoEvents();

    loggedStep(trap, here, [&] {
        if (combo.boundText().compare(valueText, Qt::CaseInsensitive) == 0)
            return; // the list took the text itself
        if (!dataControl)
            return;
        const auto rs = dataControl->recordset();
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
            return;
        const QString criterion = TDBComboFindCriterion(combo.boundColumn(), valueText, asText);
        if (criterion.isEmpty())
            return;
        // The clone has a cursor of its own, so the search does not move the data control's
        // current record. Its bookmarks are valid for the original recordset too, which lets the
        // list use the one found.
        std::shared_ptr<ado::Recordset> clone = rs->clone();
        clone->find(criterion);
        // A Find without a match ends at EOF, and the selection is then left alone.
        if (!clone->eof()) {
            combo.setSelectedBookmark(clone->bookmark());
            ui::DoEvents();
            ui::DoEvents();
        }
    });
}

} // namespace mdlWyTrueDBList6xOleDBUtils
