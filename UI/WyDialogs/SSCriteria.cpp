/*
 * Turns search criteria, each a field with a typed text, into one SQL condition with "?" marks and
 * the values to bind to them in the same order. An SSCriterion chooses the form of its condition
 * from its text; SSCriteria keeps the criteria in the order they were added and joins their
 * conditions with AND. The typed text itself is held by the owner and reached by slot, so reading
 * or setting a value needs an owner. Add sets that owner before the criterion is placed, and
 * removal or the collection's end clears it.
 */
#include "UI/WyDialogs/SSCriteria.h"

#include "UI/WyDialogs/mdlWyDialogsGlobals.h"
#include "UI/WyDialogs/mdlWyDialogsSQLUtils.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

using mdlWyBaseStringUtils::StrFromVar;
using namespace mdlWyDialogsGlobals;

namespace {

// Never returns, so the checks that call it can go straight on with the accepted value.
[[noreturn]] void raiseCriterion(const QString& description, const QString& source = QString::fromLatin1(SSErrors::kCriterionSource))
{
    throw vb::RuntimeError(SSErrors::kInvalid, description, source);
}

QString typeName(SuperSearchCriteriaTypeConstants type)
{
    return SSEntryTypeName(long(type));
}

// A date or a time read from a text, as the criterion's literal takes it: a
// time alone stays a time (the zero date plus the time), any other date is
// its day at midnight.
vb::Value dateBound(const vb::Value& v)
{
    const vb::Date d = vb::CDate(v);
    if (mdlWyBaseDateUtils::DateIsTimeOnly(v))
        return vb::Value(vb::timePart(d));
    return vb::Value(vb::datePart(d));
}

vb::Value numberBound(const vb::Value& v)
{
    const double d = vb::CDbl(v);
    // A whole number binds as an integer, so a text column with its affinity
    // compares "42" and not "42.0".
    if (std::floor(d) == d && d >= double(std::numeric_limits<qint32>::min())
        && d <= double(std::numeric_limits<qint32>::max()))
        return vb::Value(int(d));
    // Fractions and whole numbers beyond 32 bits, such as 2.5 or 3000000000, stay doubles; casting
    // the latter to an int would be undefined.
    return vb::Value(d);
}

// Holds one "?", so each use must add exactly one value to the condition's list.
const QString kLikeTest = QStringLiteral(" LIKE ? ESCAPE '\\'");

struct Comparison {
    QString op;
    QString value;
};

// A text beginning with "<" or ">" compares by its leading operator when the
// run of "<", ">" and "=" there (blanks between them allowed, as in "> =")
// is one of the comparisons; the rest, trimmed, is the value, "=" and all.
// Any other run ("<<", ">>", "<=>") is no operator of ours and would reach
// the engine as one of its own (SQLite shifts bits with "<<"), so the whole
// text is then the value.
std::optional<Comparison> leadingComparison(const QString& text)
{
    if (!text.startsWith(QLatin1Char('<')) && !text.startsWith(QLatin1Char('>')))
        return std::nullopt;
    QString op;
    qsizetype end = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            op += c;
            // Moves only past an operator character, not past a blank. For "> = 5" the run is
            // ">=", end is 3, and the rest " 5" is trimmed to "5".
            end = i + 1;
        } else if (c != QLatin1Char(' ')) {
            break;
        }
    }
    static const QStringList operators = {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
                                          QStringLiteral(">="), QStringLiteral("<>")};
    if (!operators.contains(op))
        return std::nullopt;
    return Comparison{op, text.mid(end).trimmed()};
}

} // namespace

SSCriteriaOwner::~SSCriteriaOwner() = default;

// ---- SSCriterion --------------------------------------------------------------

SSCriterion::SSCriterion() = default;
SSCriterion::~SSCriterion() = default;

SSCriteriaOwner& SSCriterion::owner() const
{
    // A caller may still hold a criterion from Item after it was removed or its collection
    // destroyed. Its owner is null by then, and the call raises "object not set" instead of
    // following the pointer.
    if (!owner_)
        throw ErrTrap::platformError(vb::errObjectNotSet);
    return *owner_;
}

QString SSCriterion::FieldName() const
{
    // Null means that no field name was set. setFieldName refuses an empty text, so the
    // criterion's own name stands in only until a first field name is given.
    return fieldName_.isNull() ? name_ : StrFromVar(fieldName_);
}

void SSCriterion::setFieldName(const QString& fieldName)
{
    if (fieldName.isEmpty())
        raiseCriterion(QStringLiteral("Illegal 'FieldName'"));
    fieldName_ = vb::Value(fieldName);
}

QString SSCriterion::Desc() const
{
    return desc_.isEmpty() ? name_ : desc_;
}

void SSCriterion::setCaption(const QString& caption)
{
    if (caption.isEmpty())
        raiseCriterion(QStringLiteral("Illegal 'Caption'"));
    // Stored before the owner is asked for: without an owner the call raises, but the new caption
    // stays.
    caption_ = caption;
    owner().CriterionLabelRefresh(*this);
}

void SSCriterion::setToolTip(const QString& toolTip)
{
    toolTip_ = toolTip;
    owner().CriterionLabelRefresh(*this);
}

// Serves both limits, `which` only naming the property in the error text. A date is stored
// converted, a number as it was given, and a refused value leaves the old limit in place. The two
// limits are not compared with each other.
void SSCriterion::setRange(vb::Value& range, const vb::Value& value, const char* which)
{
    const QString name = QString::fromLatin1(which);
    switch (entryType_) {
    case wySSTextDate:
        if (!vb::IsDate(value))
            raiseCriterion(QStringLiteral("Illegal '%1': Not a date for '%2'").arg(name, typeName(entryType_)));
        range = vb::Value(vb::CDate(value));
        return;
    case wySSTextNumeric:
        if (!vb::IsNumeric(value))
            raiseCriterion(QStringLiteral("Illegal '%1': Not numeric for '%2'").arg(name, typeName(entryType_)));
        range = value;
        return;
    default:
        raiseCriterion(QStringLiteral("Cannot set '%1' for entry type '%2'").arg(name, typeName(entryType_)));
    }
}

void SSCriterion::setRangeLow(const vb::Value& value)
{
    setRange(rangeLow_, value, "RangeLow");
}

void SSCriterion::setRangeHigh(const vb::Value& value)
{
    setRange(rangeHigh_, value, "RangeHigh");
}

void SSCriterion::setRecordSource(const vb::Value& value)
{
    if (entryType_ != wySSCombo)
        raiseCriterion(QStringLiteral("Cannot set 'RecordSource' when not of entry type '") + typeName(wySSCombo)
                       + QLatin1Char('\''));
    // Stored before the owner is told, so the criterion it is handed already carries the new
    // source.
    recordSource_ = StrFromVar(value);
    owner().CriterionRecordSourceChanged(*this);
}

void SSCriterion::setEntryType(const SSFriend&, SuperSearchCriteriaTypeConstants entryType)
{
    // The limits and the record source were accepted for the old entry type, so they are dropped
    // with it: a date limit has no meaning for a numeric criterion.
    entryType_ = entryType;
    rangeLow_ = vb::Value::null();
    rangeHigh_ = vb::Value::null();
    recordSource_.clear();
}

vb::Value SSCriterion::Value() const
{
    return owner().CriterionValueGet(slot_);
}

void SSCriterion::setValue(const vb::Value& value)
{
    // An empty text passes for the numeric and date types too, as it clears the criterion.
    // Otherwise they take only a plain number or date here, so ">5" is refused. What reaches the
    // owner is the value as text; an entry type not listed below ignores the call.
    const QString text = StrFromVar(value);
    switch (entryType_) {
    case wySSTextGeneral:
    case wySSCombo:
        break;
    case wySSTextNumeric:
        if (!text.isEmpty() && !vb::IsNumeric(value))
            raiseCriterion(QStringLiteral("Illegal 'Value': Not numeric for '") + typeName(entryType_)
                           + QLatin1Char('\''));
        break;
    case wySSTextDate:
        if (!text.isEmpty() && !vb::IsDate(value))
            raiseCriterion(QStringLiteral("Illegal 'Value': Not a date for '") + typeName(entryType_)
                           + QLatin1Char('\''));
        break;
    default:
        return;
    }
    owner().CriterionValueSet(slot_, vb::Value(text));
}

vb::Value SSCriterion::bound(const QString& text) const
{
    const vb::Value v(text);
    // A text that does not read as its entry type is bound as it stands, not refused: "12a" in a
    // numeric criterion goes to the engine as text.
    switch (entryType_) {
    case wySSTextNumeric:
        return vb::IsNumeric(v) ? numberBound(v) : v;
    case wySSTextDate:
        return vb::IsDate(v) ? dateBound(v) : v;
    default:
        // The number test comes first, so a text that could pass as both number and date is not
        // turned into a date. A plain number stays text here, unlike in a numeric criterion.
        return !vb::IsNumeric(v) && vb::IsDate(v) ? dateBound(v) : v;
    }
}

// The "?" marks are still unfilled in this text; running it needs the values that SQLWhere returns
// with it.
QString SSCriterion::SQLWhereClause() const
{
    return SQLWhere().text;
}

// The first form that fits wins: null keyword, range, wildcard pattern, leading comparison, then
// equality. The order matters for mixed texts: one that starts with ">" but holds a wildcard is
// matched with LIKE and not compared. Every branch adds its values in the order of its "?" marks.
SSWhere SSCriterion::SQLWhere() const
{
    const QString f = FieldName();
    const vb::Value v = Value();
    if (f.isEmpty())
        raiseCriterion(QStringLiteral("No 'Name'"), QString::fromLatin1(SSErrors::kCriterionSource)
                                                        + QStringLiteral("-SQLWhereClause"));
    // Null is an error, while an empty text is merely a criterion not filled in.
    if (v.isNull())
        throw ErrTrap::platformError(vb::errInvalidUseOfNull);
    const QString text = StrFromVar(v);
    SSWhere where;
    // An empty result text stands for "no condition"; SSCriteria::SQLWhere leaves such a criterion
    // out of its chain.
    if (text.isEmpty())
        return where;

    // "Between 1 And" is a range whose upper bound is still to come, as
    // much as "Between 1 And " is: no condition (the engine would otherwise
    // be asked to compare a number column with that text).
    static const QRegularExpression openRange(QStringLiteral("Between .* And$"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::DotMatchesEverythingOption);
    // The pattern would also match a range whose upper bound itself ends in " And". The tests in
    // front let such a text through to the range branch when SSIsBetween accepts it.
    if (!SSIsNullKeyword(v) && !SSIsBetween(v) && openRange.match(text).hasMatch())
        return where;

    if (SSIsNullKeyword(v)) {
        const bool isNull = SSNullClause(v, 0) == QLatin1String(" Is Null");
        where.text = f + (isNull ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
    } else if (SSIsBetween(v)) {
        // The bounds are read where SSBetweenClause reads them: after the
        // first "Between " and around the first " And " after it, untrimmed.
        static const QLatin1String between("Between "), andWord(" And ");
        const qsizetype p = text.indexOf(between, 0, Qt::CaseInsensitive);
        const qsizetype q = text.indexOf(andWord, p, Qt::CaseInsensitive);
        // Catches a missing " And " (q is -1) and one that overlaps the blank of "Between ": in
        // "Between And 5" q is 7, below 0 + 8, so there is no lower bound and no condition.
        if (q < p + between.size())
            return where;
        // For "Between 10 And 20" p is 0 and q is 10: the lower bound is the 2 characters from 8,
        // "10", and the upper one starts at 15, "20".
        const QString lower = text.mid(p + between.size(), q - p - between.size());
        const QString upper = text.mid(q + andWord.size());
        if (lower.isEmpty() || upper.isEmpty())
            return where;
        where.text = f + QStringLiteral(" Between ? And ?");
        where.values = {bound(lower), bound(upper)};
    } else if (mdlWyBaseSQLUtils::SQLHasANSIWildcards(text) || mdlWyBaseSQLUtils::SQLHasWildcards(text)) {
        const mdlWyBaseSQLUtils::SQLLikePatternBound p = mdlWyBaseSQLUtils::SQLLikePattern(text, true, true);
        if (p.excludedOverLimit)
            raiseCriterion(QStringLiteral("Too many excluded characters in '%1': a criterion may hold at most %2 "
                                          "\"[!...]\".")
                               .arg(Desc())
                               .arg(mdlWyBaseSQLUtils::SQLLikeMaxExcluded),
                           QString::fromLatin1(SSErrors::kCriterionSource) + QStringLiteral("-SQLWhereClause"));
        where.text = f + kLikeTest;
        where.values.emplace_back(p.pattern);
        // Each excluded pattern becomes a further test on the same field, its value added along
        // with it. Two exclusions give, leaving out the ESCAPE parts, "f LIKE ? AND NOT f LIKE ?
        // AND NOT f LIKE ?" and three values.
        for (const QString& x : p.excluded) {
            where.text += QStringLiteral(" AND NOT ") + f + kLikeTest;
            where.values.emplace_back(x);
        }
    } else if (const std::optional<Comparison> c = leadingComparison(text)) {
        where.text = f + c->op + QLatin1Char('?');
        where.values.push_back(bound(c->value));
    } else {
        where.text = f + QStringLiteral("=?");
        where.values.push_back(bound(text));
    }
    where.text = QLatin1Char('(') + where.text + QLatin1Char(')');
    // In a numeric criterion on a field Qty, ">= 5" ends here as "(Qty>=?)" with the integer 5.
    return where;
}

// ---- SSCriteria ---------------------------------------------------------------

SSCriteria::SSCriteria(SSCriteriaOwner* owner) : owner_(owner) {}

SSCriteria::~SSCriteria()
{
    // Criteria handed out by Item can outlive the collection, so their link to the owner is cut.
    // Their rows are not unplaced here, unlike in Remove.
    for (const auto& c : items_)
        c->setParent(SSFriend(), nullptr);
    owner_ = nullptr;
}

int SSCriteria::indexOfName(const QString& name) const
{
    // Case is ignored, and Add refuses a name found here, so "City" and "CITY" cannot both be
    // added.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool SSCriteria::Add(const QString& inName, qint16 inPosition, SuperSearchCriteriaTypeConstants inType)
{
    const QString key = SSTrimOrEmpty(inName);
    // A blank or duplicate name or an invalid position is answered with False, not an error, and
    // leaves the collection unchanged.
    if (key.isEmpty() || indexOfName(key) >= 0 || !SSPositionIsValid(inPosition).boolValue())
        return false;
    auto criterion = std::make_shared<SSCriterion>();
    const SSFriend k;
    criterion->setParent(k, owner_);
    criterion->setName(k, key);
    criterion->setPosition(inPosition);
    criterion->setEntryType(k, inType);
    // Named, typed and in the list before the owner is asked to place it, so the owner meets a
    // complete criterion that the collection can already find.
    items_.push_back(criterion);

    // An error of the placement reaches the caller; the criterion stays in
    // the collection without a row.
    if (!owner_)
        throw ErrTrap::platformError(vb::errObjectNotSet);
    if (owner_->CriterionPlace(*criterion))
        return true;
    // The owner declined the row, so the criterion comes out again. It is looked up by name
    // because the placement runs the owner's code, and its position may no longer be the last.
    const int i = indexOfName(key);
    if (i >= 0)
        items_.erase(items_.begin() + i);
    criterion->setParent(k, nullptr);
    return false;
}

void SSCriteria::Remove(const QString& inName)
{
    const int i = indexOfName(SSTrimOrEmpty(inName));
    if (i < 0)
        return;
    // Keeps the criterion alive: erasing the entry may drop the last other reference, and it is
    // still needed for the owner's call and for clearing its parent.
    const std::shared_ptr<SSCriterion> criterion = items_[size_t(i)];
    items_.erase(items_.begin() + i);
    try {
        if (SSCriteriaOwner* owner = criterion->Parent())
            owner->CriterionUnplace(*criterion);
    } catch (const std::exception&) {
        // Removing never fails: the criterion leaves the collection whatever
        // its row does.
    }
    criterion->setParent(SSFriend(), nullptr);
}

void SSCriteria::RemoveAll()
{
    while (!items_.empty()) {
        // Remove works by name and does nothing when it finds none. If the count has not dropped,
        // the entry is erased directly, as the loop would otherwise never end.
        const size_t before = items_.size();
        Remove(items_.front()->Name());
        if (items_.size() == before)
            items_.erase(items_.begin());
    }
}

std::shared_ptr<SSCriterion> SSCriteria::Item(const vb::Value& inIndex) const
{
    // Positions count from 1 and the list from 0: Item(2) gives items_[1], while Item("2") looks
    // for a criterion named "2".
    int i = -1;
    if (vb::IsNumeric(inIndex)) {
        if (inIndex.isString()) {
            // A text of digits is a name, as the collection's keys are texts.
            i = indexOfName(inIndex.stringValue());
        } else if (!inIndex.isEmpty()) {
            // A number too large for the conversion is treated like any position out of range and
            // ends in the "not found" error below.
            try {
                const qint32 n = vb::CLng(inIndex);
                if (n >= 1 && n <= Count())
                    i = n - 1;
            } catch (const vb::RuntimeError&) {
                i = -1;
            }
        }
    } else {
        i = indexOfName(SSTrimOrEmpty(StrFromVar(inIndex)));
    }
    if (i < 0)
        throw vb::RuntimeError(SSErrors::kInvalid,
                               QStringLiteral("Criterion '") + StrFromVar(inIndex) + QStringLiteral("' not found"),
                               QString::fromLatin1(SSErrors::kCriteriaSource));
    return items_[size_t(i)];
}

QString SSCriteria::SQLWhereClause()
{
    return SQLWhere().text;
}

SSWhere SSCriteria::SQLWhere()
{
    static const QString location = QString::fromLatin1(SSErrors::kCriteriaSource) + QStringLiteral("-SQLWhereClause");
    SSWhere result;
    // Names the step under way, so that the error report can say where a criterion failed.
    QString doing = QStringLiteral("Init");
    doing = QStringLiteral("Setup 'FOR'");
    // A copy: a host's handler of the box cannot change the list under the loop.
    const std::vector<std::shared_ptr<SSCriterion>> items = items_;
    for (const auto& criterion : items) {
        // The try is inside the loop: a criterion that raises is reported and left out, and the
        // others still join the condition.
        try {
            doing = QStringLiteral("Set object");
            doing = QStringLiteral("Get Value");
            const vb::Value value = criterion->Value();
            if (value.isNull())
                throw ErrTrap::platformError(vb::errInvalidUseOfNull);
            const QString text = vb::CStr(value);
            doing = QStringLiteral("Check Length");
            if (!text.isEmpty()) {
                doing = QStringLiteral("Check for 'AND'");
                // Depends on the text gathered so far and not on the position, so empty criteria
                // at the front leave no leading AND.
                const QString joint = result.text.isEmpty() ? QString() : QStringLiteral(" AND ");
                doing = QStringLiteral("Call Criterion 'SQLWhereClause'");
                // Built apart from the result, so an error raised while building it leaves no
                // half-written condition there.
                SSWhere one = criterion->SQLWhere();
                if (!one.text.isEmpty()) {
                    // Text and values grow together: "(City=?)" followed by "(Qty Between ? And
                    // ?)" gives "(City=?) AND (Qty Between ? And ?)" with three values, City's
                    // first.
                    result.text += joint + one.text;
                    for (vb::Value& v : one.values)
                        result.values.push_back(std::move(v));
                }
            }
            doing = QStringLiteral("Unset object");
            doing = QStringLiteral("Call Next");
        } catch (const std::exception&) {
            mdlWyBaseErrorReport::ErrReport(ErrTrap::currentError(), location, vb::Value(doing));
        }
    }
    doing = QStringLiteral("Check Overall length");
    doing = QStringLiteral("Set RetVal");
    doing = QStringLiteral("Set Return");
    // The text is empty when no criterion gave a condition, so a caller must check it before
    // putting a WHERE in front.
    return result;
}
