#pragma once
// DateUtils (WYLUtilities.DateUtils): calendar dates and logical months.
//
// Calendar members take a value that is a date (a Date, or a text that reads
// as a date in the regional settings) and give Null for anything else (Null,
// Empty, numbers, texts that are no date). Day and month names come from the
// regional settings (vb::regionalLocale()).
//
// The logical members work on a logical year that begins in LogicalMonthOne
// (April unless set otherwise) and are carried out by this object's own
// clsWyLogicalDates; each DateUtils keeps its own LogicalMonthOne. "Now"
// (GetCutoffDate and the members built on it) is read through the clock seam.
// Setting LogicalMonthOne outside 1 to 12 raises vb::RuntimeError 13, source
// "WYLUtils::Date"; a date out of the platform's range raises the platform's
// error. GetActualDateFromLogicals takes a four-digit logical year (from 100
// to 9999); the calendar year it gives each month is described in
// clsWyLogicalDates.h.

#include "DI/WYLUtils/WyUtilsExport.h"
#include "DI/WYLUtils/clsWyLogicalDates.h"
#include "platform/vb/Value.h"

#include <QObject>
#include <QString>

class WYUTILS_EXPORT DateUtils : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "Version")
    Q_PROPERTY(vb::Value Version READ Version)
    Q_PROPERTY(qint32 LogicalMonthOne READ LogicalMonthOne WRITE setLogicalMonthOne)

public:
    explicit DateUtils(QObject* parent = nullptr);

    Q_INVOKABLE vb::Value Version(bool inDigitsOnly = false) const;

    // ---- calendar dates ----
    Q_INVOKABLE vb::Value GetValidDate(const QString& inChkDate) const;
    Q_INVOKABLE vb::Value GetSOMofDate(const vb::Value& inDate) const;
    Q_INVOKABLE vb::Value GetEOMofDate(const vb::Value& inDate) const;
    Q_INVOKABLE vb::Value GetDaysInMonth(const vb::Value& inDate) const;
    Q_INVOKABLE QString GetDayName(const vb::Value& inDate, bool inShortName = false) const;
    Q_INVOKABLE QString GetMonthName(const vb::Value& inDate, bool inShortName = false) const;

    // ---- logical months ----
    Q_INVOKABLE qint32 GetLogicalMonthFromActual(qint32 inMonth) const;
    Q_INVOKABLE vb::Value GetLogicalMonthFromActualDate(const vb::Value& inDate) const;
    Q_INVOKABLE vb::Value GetLogicalYearFromActualDate(const vb::Value& inDate) const;
    Q_INVOKABLE qint32 GetActualMonthFromLogical(qint32 inMonth) const;
    Q_INVOKABLE qint32 GetActualYearFromLogicalMonth(qint32 inMonth) const;
    Q_INVOKABLE vb::Date GetCutoffDate() const;
    Q_INVOKABLE vb::Value GetYearEndFromDate(const vb::Value& inDate) const;
    Q_INVOKABLE vb::Date GetActualDateFromLogicalMonth(qint32 inMonth) const;
    Q_INVOKABLE vb::Date GetActualDateFromLogicals(qint32 inMonth, qint32 inYear) const;
    Q_INVOKABLE vb::Date GetSOMfromLogical(qint32 inMonth) const;
    Q_INVOKABLE vb::Date GetEOMfromLogical(qint32 inMonth) const;

    qint32 LogicalMonthOne() const;
    void setLogicalMonthOne(qint32 value);

private:
    clsWyLogicalDates logical_;
};
