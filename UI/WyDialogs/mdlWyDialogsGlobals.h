#pragma once
// Small procedures shared by the library's filter menu, its Filter For / Find
// dialog and its search criteria: the literal of a value in either clause
// style, the reading of a criterion text (operator prefix, Null keywords,
// Between ranges), criterion positions, entry-type names and dialog sizes.
//
// Literals follow the library's own SQL dialect (Jet forms until a record
// search connects): #5/Mar/2003#, #14:30:00#, or the ODBC escapes.

#include "UI/WyDialogs/WyDialogsExport.h"
#include "UI/WyDialogs/WyDialogsTypes.h"
#include "platform/vb/Value.h"

#include <QString>

class QWidget;

namespace mdlWyDialogsGlobals {

// The text without leading and trailing blanks.
WYDIALOGS2X_EXPORT QString SSTrimOrEmpty(const QString& text);
// A Boolean Value: True for the criterion positions 0 to 7.
WYDIALOGS2X_EXPORT vb::Value SSPositionIsValid(int position);
// "Text.General" (0), "Text.Numeric" (1), "Text.Date" (2), "Combo" (3), else "".
WYDIALOGS2X_EXPORT QString SSEntryTypeName(long entryType);

// The literal of a value, tested in this order:
//   reads as a number  its text without quotes (a number in the regional
//                      form, a text unchanged: 0042 stays 0042);
//   a time alone       SQLTime (#14:30:00#);
//   reads as a date    SQLDate without its time (#5/Mar/2003#);
//   anything else      a text literal: "..." (DAO, 0) or '...' (every other
//                      style), the quote character doubled inside.
// stripOperators first removes every "<", ">" and "=" of the value's text.
//
// In the ADO style the clause goes to a recordset's in-memory Filter or Find,
// whose parser reads numbers in the regional form and the C form but cannot
// carry every form the number test accepts (&H1F, a blank as the thousands
// separator). Such a text is written quoted, which a number column still
// reads as its number and a text column compares as written; a number whose
// regional text the parser could not read is written in the C locale.
WYDIALOGS2X_EXPORT QString SSValueToSQL(const vb::Value& value, bool stripOperators, int clauseStyle);

// The run of "<", ">" and "=" at the head of the text (blanks passed over),
// or "=" when there is none: "> = 5" gives ">=".
WYDIALOGS2X_EXPORT QString SSOperatorPrefix(const vb::Value& value);
// The value's text with every "<", ">" and "=" removed; blanks stay.
WYDIALOGS2X_EXPORT QString SSStripOperators(const vb::Value& value);
// The text, upper-cased and untrimmed, is NULL, @BLANK, NOT NULL, IS NOT NULL,
// @NOT BLANK or @NOTBLANK.
WYDIALOGS2X_EXPORT bool SSIsNullKeyword(const vb::Value& value);
// " = Null" / " <> Null" (ADO, style 1) or " Is Null" / " Is Not Null" (every
// other style) for a Null keyword; "" for any other text.
WYDIALOGS2X_EXPORT QString SSNullClause(const vb::Value& value, int clauseStyle);
// "Between " and, at or after it, " And " (any letter case).
WYDIALOGS2X_EXPORT bool SSIsBetween(const vb::Value& value);
// "Between " lower " And " upper, each bound written by SSValueToSQL in the
// DAO style; "" when a bound is missing.
WYDIALOGS2X_EXPORT QString SSBetweenClause(const vb::Value& value);

// Sizes a dialog by kind, keeping its place: 0 11550 x 7350, 1 8450 x 6450,
// 2 5633 x 4300 twips; any other kind changes nothing. Never fails.
WYDIALOGS2X_EXPORT void DialogFormSizeSet(QWidget* form, int kind);

} // namespace mdlWyDialogsGlobals
