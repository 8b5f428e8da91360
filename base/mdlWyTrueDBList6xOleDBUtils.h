#pragma once
// The drop-down lists' common behaviour: the read-only rule and its colours,
// hiding a key column, accepting list entries only, sizing the drop-down, and
// choosing a row by its value.
//
// TDBListControlCheckRO, TDBComboSetupLimitToList, TDBComboSetupDropdown and
// TDBComboSetSelected report a trapped error through ErrReport without a box
// (a log line only) and go on with the next step; TDBListColumnHide and
// TDBComboControlCheckRO trap nothing.

#include "platform/ui/DropDownList.h"
#include "platform/vb/Value.h"

#include <QString>

namespace ui {
class DataControl;
}

namespace mdlWyTrueDBList6xOleDBUtils {

// As the inputs' rule, with the list's Locked in place of ReadOnly.
void TDBListControlCheckRO(ui::DataControl* dataControl, ui::DropDownList& list,
                           const vb::Value& readOnlyColour = vb::Value::missing(),
                           const vb::Value& normalColour = vb::Value::missing());
void TDBComboControlCheckRO(ui::DataControl* dataControl, ui::DropDownList& combo,
                            const vb::Value& readOnlyColour = vb::Value::missing(),
                            const vb::Value& normalColour = vb::Value::missing());

// Hides a column (not shown, not sized), so that it does not count in the
// drop-down's width either.
void TDBListColumnHide(ui::DropDownColumn& column);

void TDBComboSetupLimitToList(ui::DropDownList& combo);

// Sizes the drop-down: as wide as the shown columns plus 5 mm when
// sizeToColumns; as high as the rows (the rows given, else the rows listed,
// at most maxRows — 10 when not given) plus the header and footer lines.
void TDBComboSetupDropdown(ui::DropDownList& combo, const vb::Value& maxRows = vb::Value::missing(),
                           bool sizeToColumns = false, const vb::Value& rows = vb::Value::missing());

// Chooses the row whose value is valueText: first by the list's own value
// text; when the list does not take it and the data control holds an open
// recordset with rows, by a Find on a clone of it (the value compared as text
// when asText, as a number otherwise — and only when it is a number).
void TDBComboSetSelected(ui::DataControl* dataControl, ui::DropDownList& combo, const QString& valueText,
                         bool asText);

// The criterion TDBComboSetSelected finds by: field='text' with every quote
// doubled, or field=number; empty when valueText is no plain number and
// asText is False (no Find then).
QString TDBComboFindCriterion(const QString& field, const QString& valueText, bool asText);

} // namespace mdlWyTrueDBList6xOleDBUtils
