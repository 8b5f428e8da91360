/*
 * Answers calendar questions itself and hands logical-month questions to logical_. The calendar
 * methods that take a Value test it with IsDate before converting it, so a value that is no date
 * gives Null or a fixed name instead of a conversion error. The logical methods add no checks of
 * their own; their answers depend on the first month last set through setLogicalMonthOne.
 */
#include "DI/WYLUtils/DateUtils.h"

#include "DI/WYLUtils/WYLUtilities.h"
#include "DI/WYLUtils/WyDateArithmetic.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

using vb::Value;

WYL_REGISTER_CLASS(DateUtils, WYLUtilities::CLSID_DateUtils, WYLUtilities::IID__DateUtils, "")

DateUtils::DateUtils(QObject* parent) : QObject(parent) {}

Value DateUtils::Version(bool inDigitsOnly) const
{
    return Value(WYLUtilities::versionText(QStringLiteral("DateUtils"), inDigitsOnly));
}

Value DateUtils::GetValidDate(const QString& inChkDate) const
{
    // A text that passes IsDate but still fails to convert also ends as Null, because every
    // exception is swallowed here.
    try {
        const Value text(inChkDate);
        if (vb::IsDate(text))
            return Value(vb::CDate(text));
    } catch (...) {
    }
    return Value::null();
}

Value DateUtils::GetSOMofDate(const Value& inDate) const
{
    if (!vb::IsDate(inDate))
        return Value::null();
    // Rebuilding the date from year and month alone also drops any time of day.
    const vb::DateParts p = vb::dateParts(vb::CDate(inDate));
    return Value(vb::DateSerial(p.year, p.month, 1));
}

Value DateUtils::GetEOMofDate(const Value& inDate) const
{
    if (!vb::IsDate(inDate))
        return Value::null();
    const vb::DateParts p = vb::dateParts(vb::CDate(inDate));
    // The month's last second is one second before the next month begins: 15 February 2024 gives 1
    // March less a second, 29 February 23:59:59. In December the month passed is 13, which
    // DateSerial carries into January of the next year.
    return Value(wyDateMinusOneSecond(vb::DateSerial(p.year, p.month + 1, 1)));
}

Value DateUtils::GetDaysInMonth(const Value& inDate) const
{
    const Value eom = GetEOMofDate(inDate);
    // The day number of the month's last day is also its number of days, 29 for February 2024; a
    // Null from GetEOMofDate is passed on.
    if (eom.isNull())
        return eom;
    // The platform's Day() gives an Integer.
    return Value(qint16(vb::Day(eom.dateValue())));
}

QString DateUtils::GetDayName(const Value& inDate, bool inShortName) const
{
    // These fallback words are fixed, while real day names follow the regional settings.
    if (!vb::IsDate(inDate))
        return inShortName ? QStringLiteral("UNK") : QStringLiteral("Unknown");
    return vb::Format(Value(vb::CDate(inDate)), inShortName ? QStringLiteral("ddd") : QStringLiteral("dddd"));
}

QString DateUtils::GetMonthName(const Value& inDate, bool inShortName) const
{
    if (!vb::IsDate(inDate))
        return inShortName ? QStringLiteral("UNK") : QStringLiteral("Unknown");
    return vb::Format(Value(vb::CDate(inDate)), inShortName ? QStringLiteral("mmm") : QStringLiteral("mmmm"));
}

qint32 DateUtils::GetLogicalMonthFromActual(qint32 inMonth) const
{
    return logical_.GetLogicalMonthFromActual(inMonth);
}

Value DateUtils::GetLogicalMonthFromActualDate(const Value& inDate) const
{
    return logical_.GetLogicalMonthFromActualDate(inDate);
}

Value DateUtils::GetLogicalYearFromActualDate(const Value& inDate) const
{
    return logical_.GetLogicalYearFromActualDate(inDate);
}

qint32 DateUtils::GetActualMonthFromLogical(qint32 inMonth) const
{
    return logical_.GetActualMonthFromLogical(inMonth);
}

qint32 DateUtils::GetActualYearFromLogicalMonth(qint32 inMonth) const
{
    return logical_.GetActualYearFromLogicalMonth(inMonth);
}

vb::Date DateUtils::GetCutoffDate() const
{
    return logical_.GetCutoffDate();
}

Value DateUtils::GetYearEndFromDate(const Value& inDate) const
{
    return logical_.GetYearEndFromDate(inDate);
}

vb::Date DateUtils::GetActualDateFromLogicalMonth(qint32 inMonth) const
{
    return logical_.GetActualDateFromLogicalMonth(inMonth);
}

vb::Date DateUtils::GetActualDateFromLogicals(qint32 inMonth, qint32 inYear) const
{
    return logical_.GetActualDateFromLogicals(inMonth, inYear);
}

vb::Date DateUtils::GetSOMfromLogical(qint32 inMonth) const
{
    return logical_.GetSOMfromLogical(inMonth);
}

vb::Date DateUtils::GetEOMfromLogical(qint32 inMonth) const
{
    return logical_.GetEOMfromLogical(inMonth);
}

qint32 DateUtils::LogicalMonthOne() const
{
    return logical_.LogicalMonthOne();
}

// Affects all later logical answers of this object, since they are read from the same logical_.
void DateUtils::setLogicalMonthOne(qint32 value)
{
    logical_.setLogicalMonthOne(value);
}
