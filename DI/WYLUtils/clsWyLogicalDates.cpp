/*
 * Converts between calendar dates and a logical year that may start in any month. The month and
 * date conversions rest on monthOne_, which the setter keeps within 1 to 12. Dates given by the
 * caller go through GetYearEndFromDate, whose year names the logical year. Logical months given
 * without a year are instead placed by GetCutoffDate, the start of the logical year running now,
 * so those results change with the clock.
 */
#include "DI/WYLUtils/clsWyLogicalDates.h"

#include "DI/WYLUtils/WyDateArithmetic.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

using vb::Value;

void clsWyLogicalDates::setLogicalMonthOne(qint32 value)
{
    if (value < 1 || value > 12)
        throw vb::RuntimeError(vb::errTypeMismatch,
                               QStringLiteral("'%1' is not a valid logical month.").arg(value),
                               QStringLiteral("WYLUtils::Date"));
    monthOne_ = value;
}

qint32 clsWyLogicalDates::monthInRange(qint32 n) const
{
    return n >= 1 ? ((n - 1) % 12) + 1 : monthOne_;
}

qint32 clsWyLogicalDates::GetActualMonthFromLogical(qint32 inMonth) const
{
    const qint32 m = monthInRange(inMonth);
    // Both months are made zero-based before the sum wraps: with April as month one, logical month
    // 10 gives (3 + 9) % 12 + 1 = 1, January.
    return ((monthOne_ - 1) + (m - 1)) % 12 + 1;
}

qint32 clsWyLogicalDates::GetLogicalMonthFromActual(qint32 inMonth) const
{
    const qint32 m = monthInRange(inMonth);
    // Adding 12 keeps the dividend from going negative, since % takes its sign: March with an
    // April start gives (3 - 4 + 12) % 12 + 1 = 12.
    return ((m - monthOne_ + 12) % 12) + 1;
}

Value clsWyLogicalDates::GetLogicalMonthFromActualDate(const Value& inDate) const
{
    if (!vb::IsDate(inDate))
        return Value::null();
    return Value(GetLogicalMonthFromActual(vb::Month(vb::CDate(inDate))));
}

Value clsWyLogicalDates::GetYearEndFromDate(const Value& inDate) const
{
    if (!vb::IsDate(inDate))
        return Value::null();
    const vb::DateParts p = vb::dateParts(vb::CDate(inDate));
    // A month before the start belongs to the year ending in the same calendar year. With an April
    // start, 15 May 2023 ends at 31 March 2024, 23:59:59.
    const int y = p.month < monthOne_ ? p.year : p.year + 1;
    return Value(wyDateMinusOneSecond(vb::DateSerial(y, monthOne_, 1)));
}

Value clsWyLogicalDates::GetLogicalYearFromActualDate(const Value& inDate) const
{
    const Value end = GetYearEndFromDate(inDate);
    if (end.isNull())
        return end;
    return Value(vb::Year(end.dateValue()));
}

vb::Date clsWyLogicalDates::GetCutoffDate() const
{
    // The first of a month at midnight is later than now exactly when its day
    // is after today; read the clock once so a year boundary cannot split it.
    const QDate today = ui::currentDateTime().date();
    const int year = today.year();
    if (QDate(year, monthOne_, 1) > today)
        return vb::DateSerial(year - 1, monthOne_, 1);
    return vb::DateSerial(year, monthOne_, 1);
}

qint32 clsWyLogicalDates::GetActualYearFromLogicalMonth(qint32 inMonth) const
{
    const qint32 m = inMonth >= 1 ? ((inMonth - 1) % 12) + 1 : 1;
    qint32 year = vb::Year(GetCutoffDate());
    // Logical months past December fall in the next calendar year: with an April start, 13 - 4 =
    // 9, so 10 to 12 are January to March.
    if (m > 13 - monthOne_)
        ++year;
    if (inMonth >= 1)
        year += (inMonth - 1) / 12;
    return year;
}

vb::Date clsWyLogicalDates::GetActualDateFromLogicalMonth(qint32 inMonth) const
{
    return vb::DateSerial(GetActualYearFromLogicalMonth(inMonth), GetActualMonthFromLogical(inMonth), 1);
}

vb::Date clsWyLogicalDates::GetActualDateFromLogicals(qint32 inMonth, qint32 inYear) const
{
    const qint32 m = monthInRange(inMonth);
    // The calendar year in which logical year inYear begins.
    qint64 year = monthOne_ == 1 ? qint64(inYear) : qint64(inYear) - 1;
    if (m > 13 - monthOne_)
        ++year;
    if (inMonth >= 1)
        year += (inMonth - 1) / 12;
    // Checked after the carries and in 64 bits, so extreme years cannot overflow before they are
    // refused.
    if (year < 100 || year > 9999)
        throw vb::RuntimeError(vb::errInvalidProcedureCall);
    return vb::DateSerial(int(year), GetActualMonthFromLogical(inMonth), 1);
}

vb::Date clsWyLogicalDates::GetSOMfromLogical(qint32 inMonth) const
{
    return GetActualDateFromLogicalMonth(inMonth);
}

vb::Date clsWyLogicalDates::GetEOMfromLogical(qint32 inMonth) const
{
    const vb::DateParts p = vb::dateParts(GetActualDateFromLogicalMonth(inMonth));
    // Day 0 of the following month is the last day of this one; December relies on DateSerial
    // carrying month 13 into the next year.
    return vb::DateSerial(p.year, p.month + 1, 0);
}
