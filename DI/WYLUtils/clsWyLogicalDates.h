#pragma once
// A logical year: twelve months that begin on the first day of a configurable
// month (April unless set otherwise), as a financial year does. Logical month 1
// is LogicalMonthOne, logical month 2 the month after it, and so on; a logical
// year is named by the calendar year in which it ends.
//
// Private to the library: DateUtils owns one and passes its logical members
// on unchanged. "Now" is read through the clock seam.
//
// Month numbers passed in are first brought into 1 to 12: n >= 1 becomes
// ((n - 1) mod 12) + 1; n <= 0 stands for LogicalMonthOne (in
// GetActualYearFromLogicalMonth it stands for logical month 1 instead).
//
// GetActualDateFromLogicals(month, year) puts the month into the calendar
// year that the rest of the class gives it: logical year Y begins in
// LogicalMonthOne of Y - 1 (of Y itself when the year begins in January), and
// the logical months above 13 - LogicalMonthOne fall in Y. Numbers above 12
// run on into the following logical years, as GetActualYearFromLogicalMonth
// counts them.

#include "platform/vb/Value.h"

#include <QtGlobal>

class clsWyLogicalDates {
public:
    clsWyLogicalDates() = default;

    qint32 LogicalMonthOne() const { return monthOne_; }
    // Raises error 13 (source "WYLUtils::Date") for a value outside 1 to 12
    // and keeps the stored value.
    void setLogicalMonthOne(qint32 value);

    qint32 GetLogicalMonthFromActual(qint32 inMonth) const;
    vb::Value GetLogicalMonthFromActualDate(const vb::Value& inDate) const;
    vb::Value GetLogicalYearFromActualDate(const vb::Value& inDate) const;
    qint32 GetActualMonthFromLogical(qint32 inMonth) const;
    qint32 GetActualYearFromLogicalMonth(qint32 inMonth) const;
    vb::Date GetCutoffDate() const;
    vb::Value GetYearEndFromDate(const vb::Value& inDate) const;
    vb::Date GetActualDateFromLogicalMonth(qint32 inMonth) const;
    vb::Date GetActualDateFromLogicals(qint32 inMonth, qint32 inYear) const;
    vb::Date GetSOMfromLogical(qint32 inMonth) const;
    vb::Date GetEOMfromLogical(qint32 inMonth) const;

private:
    qint32 monthInRange(qint32 n) const;

    qint32 monthOne_ = 4;
};
