/*
 * Turns criterion texts and values into pieces of a SQL or recordset-filter clause: literals,
 * comparison operators, Null tests and Between ranges. SSValueToSQL is the centre of it: it
 * classifies a value as number, time, date or text and writes the literal through the local
 * helpers or the SQL modules, and SSBetweenClause sends both of its bounds through it.
 * SSOperatorPrefix and SSStripOperators read the same criterion text for its operator and for its
 * operand. Nothing is kept between calls, so they can be made in whatever order suits the caller.
 * The remaining functions give the dialogs positions, entry-type names and form sizes.
 */
#include "UI/WyDialogs/mdlWyDialogsGlobals.h"

#include "UI/WyDialogs/mdlWyDialogsSQLUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ado/FilterExpression.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QWidget>

#include <exception>
#include <optional>

namespace mdlWyDialogsGlobals {

using mdlWyBaseStringUtils::StrFromVar;

namespace {

bool isOperatorChar(QChar c)
{
    return c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=');
}

// Whether a recordset's Filter reads the text as one number value.
bool filterReadsAsNumber(const QString& text)
{
    try {
        // The dummy field "F" makes a complete comparison, "F=12" for the text "12", so the
        // filter's own parser does the judging. The text has passed vb::IsNumeric by the time
        // SSValueToSQL gets here.
        ado::FilterExpression::checkSyntax(QStringLiteral("F=") + text);
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

QString textLiteral(const vb::Value& value, int clauseStyle)
{
    // The DAO style delimits with double quotes, so a quote inside is doubled: 5" pipe becomes
    // "5"" pipe".
    if (clauseStyle == enmWyFiltClause4DAO)
        return QLatin1Char('"') + mdlWyBaseStringUtils::StrDoubleChar(value, QStringLiteral("\"")) + QLatin1Char('"');
    return mdlWyBaseSQLUtils::SQLText(value);
}

// The literal of a value that reads as a number, or nothing when the ADO
// style must write it as a text instead.
std::optional<QString> numberLiteral(const vb::Value& value, int clauseStyle)
{
    // Booleans give True / False, Empty the empty text: the words and the
    // blank are what the platform's text conversion gives.
    const QString text = StrFromVar(value);
    // Short-circuiting matters here: the DAO style, Booleans and Empty are settled before the
    // filter parser is asked. An Empty would otherwise be tested as the bare "F=".
    if (clauseStyle == enmWyFiltClause4DAO || value.isBoolean() || value.isEmpty() || filterReadsAsNumber(text))
        return text;
    // Returning nothing sends the caller on to textLiteral, which keeps the string exactly as
    // typed instead of turning it into another number form.
    if (value.isString())
        return std::nullopt;
    return mdlWyBaseSQLUtils::SQLNumber(value);
}

} // namespace

QString SSTrimOrEmpty(const QString& text)
{
    return text.trimmed();
}

vb::Value SSPositionIsValid(int position)
{
    return vb::Value(position >= 0 && position <= 7);
}

QString SSEntryTypeName(long entryType)
{
    switch (entryType) {
    case 0: return QStringLiteral("Text.General");
    case 1: return QStringLiteral("Text.Numeric");
    case 2: return QStringLiteral("Text.Date");
    case 3: return QStringLiteral("Combo");
    default: return QString();
    }
}

QString SSValueToSQL(const vb::Value& value, bool stripOperators, int clauseStyle)
{
    // Stripping yields a string even from a number or a date, so the tests below then judge text:
    // ">=5" becomes "5" and still passes as a number.
    const vb::Value w = stripOperators ? vb::Value(SSStripOperators(value)) : value;
    // The number test comes first, so a text that reads both as a number and as a date is written
    // as a number.
    if (vb::IsNumeric(w)) {
        if (std::optional<QString> literal = numberLiteral(w, clauseStyle))
            return *literal;
        return textLiteral(w, clauseStyle);
    }
    // This must stay ahead of the date test: a time alone also satisfies vb::IsDate and would be
    // written by SQLDate, which is asked here to leave the time out.
    if (mdlWyBaseDateUtils::DateIsTimeOnly(w))
        return mdlWyBaseSQLUtils::SQLTime(w, true);
    if (vb::IsDate(w))
        return mdlWyBaseSQLUtils::SQLDate(w, false, true);
    return textLiteral(w, clauseStyle);
}

QString SSOperatorPrefix(const vb::Value& value)
{
    const QString text = StrFromVar(value);
    QString prefix;
    // Blanks are skipped without ending the run, and the first other character stops it, so "5>3"
    // has no prefix and gives "=".
    for (QChar c : text) {
        if (isOperatorChar(c))
            prefix += c;
        else if (c != QLatin1Char(' '))
            break;
    }
    return prefix.isEmpty() ? QStringLiteral("=") : prefix;
}

QString SSStripOperators(const vb::Value& value)
{
    QString text = StrFromVar(value);
    // Blanks around the operators remain: ">= 5" comes out as " 5".
    text.removeIf(isOperatorChar);
    return text;
}

bool SSIsNullKeyword(const vb::Value& value)
{
    // The keywords here must match those of SSNullClause; one accepted here but unknown there
    // would produce an empty clause.
    const QString t = StrFromVar(value).toUpper();
    return t == QLatin1String("NULL") || t == QLatin1String("@BLANK") || t == QLatin1String("NOT NULL")
        || t == QLatin1String("IS NOT NULL") || t == QLatin1String("@NOT BLANK")
        || t == QLatin1String("@NOTBLANK");
}

QString SSNullClause(const vb::Value& value, int clauseStyle)
{
    const QString t = StrFromVar(value).toUpper();
    const bool ado = clauseStyle == enmWyFiltClause4ADO;
    // The results begin with a blank so that they can be appended directly to a field name.
    if (t == QLatin1String("NULL") || t == QLatin1String("@BLANK"))
        return ado ? QStringLiteral(" = Null") : QStringLiteral(" Is Null");
    if (t == QLatin1String("NOT NULL") || t == QLatin1String("IS NOT NULL") || t == QLatin1String("@NOT BLANK")
        || t == QLatin1String("@NOTBLANK"))
        return ado ? QStringLiteral(" <> Null") : QStringLiteral(" Is Not Null");
    return QString();
}

namespace {
// The blanks belong to the keywords, and the bounds are cut out by these lengths: 8 characters for
// "Between " and 5 for " And ".
const QLatin1String kBetween("Between ");
const QLatin1String kAnd(" And ");
} // namespace

bool SSIsBetween(const vb::Value& value)
{
    const QString text = StrFromVar(value);
    const qsizetype p = text.indexOf(kBetween, 0, Qt::CaseInsensitive);
    // The search starts at "Between " itself, not after it, so "Between And 5" counts as a range
    // here although SSBetweenClause returns "" for it. A true result is no promise of a clause.
    return p >= 0 && text.indexOf(kAnd, p, Qt::CaseInsensitive) >= 0;
}

QString SSBetweenClause(const vb::Value& value)
{
    const QString text = StrFromVar(value);
    const qsizetype p = text.indexOf(kBetween, 0, Qt::CaseInsensitive);
    if (p < 0)
        return QString();
    // Without an " And " this is -1, which the check below rejects as well.
    const qsizetype q = text.indexOf(kAnd, p, Qt::CaseInsensitive);
    // " And " can begin inside "Between " itself ("Between And 5"): then
    // there is no lower bound.
    if (q < p + kBetween.size())
        return QString();
    // For "Between 5 And 10", p is 0 and q is 9: lower is mid(8, 1) = "5" and upper is mid(14) =
    // "10". Text ahead of "Between " is dropped.
    const QString lower = text.mid(p + kBetween.size(), q - p - kBetween.size());
    const QString upper = text.mid(q + kAnd.size());
    if (lower.isEmpty() || upper.isEmpty())
        return QString();
    return QStringLiteral("Between ") + SSValueToSQL(lower, false, enmWyFiltClause4DAO) + QStringLiteral(" And ")
        + SSValueToSQL(upper, false, enmWyFiltClause4DAO);
}

void DialogFormSizeSet(QWidget* form, int kind)
{
    int width = 0, height = 0;
    // The sizes are in twips; at 15 twips to the pixel, kind 0 comes to 770 x 490 pixels.
    switch (kind) {
    case 0: width = 11550; height = 7350; break;
    case 1: width = 8450; height = 6450; break;
    case 2: width = 5633; height = 4300; break;
    default: return;
    }
    if (!form)
        return;
    try {
        form->resize(ui::twipsToPixelsX(width), ui::twipsToPixelsY(height));
    } catch (const std::exception&) {
        // Sizing is cosmetic: a failure leaves the form as it was.
    }
}

} // namespace mdlWyDialogsGlobals
