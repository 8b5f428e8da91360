#pragma once
// The VB runtime's conversions that the system relies on: the numeric and
// date tests, CLng/CInt (halves to even), CDbl, CCur, CBool, CDate, CStr,
// DateValue/TimeValue, Val, and the Date ⇄ Qt bridges.
//
// "Regional settings" are read through a locale seam: QLocale::system() cannot
// be changed by a test (QLocale::setDefault does not touch it), so every
// regional reading asks regionalLocale(), which tests may set.

#include "platform/vb/Value.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace vb {

// ---- locale seam ---------------------------------------------------------
// The machine's regional settings: QLocale::system() unless a test set one.
QLocale regionalLocale();
void setRegionalLocale(const QLocale& locale);
void resetRegionalLocale();

// Sets the regional locale for a scope and puts the previous one back.
class ScopedRegionalLocale {
public:
    explicit ScopedRegionalLocale(const QLocale& locale);
    ~ScopedRegionalLocale();
    ScopedRegionalLocale(const ScopedRegionalLocale&) = delete;
    ScopedRegionalLocale& operator=(const ScopedRegionalLocale&) = delete;

private:
    bool hadOverride_;
    QLocale previous_;
};

// ---- tests ---------------------------------------------------------------
// IsNumeric: Empty passes; Booleans and every number kind; texts that read as
// a number in the regional settings (surrounding blanks allowed), or failing
// that in the C-locale form. Null, missing, dates, objects, arrays do not.
bool IsNumeric(const Value& v);
// IsDate: a Date; a text in the regional short date form, an ISO form
// (yyyy-mm-dd, optionally with hh:nn[:ss]), a time alone, or a date with
// an English month name or abbreviation ("5 Mar 2003", "5/Mar/2003"). The
// parts of a date are separated by "/", "-", the regional date separator,
// "," or blanks, nothing else: under en-US "02.01.1970" is no date, under
// de-DE it is. A time with fractions of a second is no date (the stored
// dates the recordsets read are parsed on their own, ado::parseStoredDate).
bool IsDate(const Value& v);

// ---- conversions (throw RuntimeError: 13 Type mismatch, 6 Overflow, 94
// Invalid use of Null) ------------------------------------------------------
double CDbl(const Value& v);
qint32 CLng(const Value& v);   // rounds halves to even
qint16 CInt(const Value& v);   // rounds halves to even
Currency CCur(const Value& v);
bool CBool(const Value& v);    // texts "True"/"False" accepted, as numbers otherwise
// CDate: a Date as it is; a text only when IsDate accepts it (else 13); a
// number as a serial of the years 100 to 9999 (else 6); Empty is 1899-12-30.
Date CDate(const Value& v);
// The platform's text conversion: numbers in the regional format (no
// grouping, fifteen significant digits, "1E+20"), Currency with its exact
// decimals, "True"/"False", a Date whose time is 0 as the short date alone
// (four-digit year), a Date on 1899-12-30 as the time alone ("14:10:00"),
// otherwise date and time; the texts read back through CDate, DateValue and
// TimeValue. Empty is "", Null raises 94, missing is "Error 448"; an object
// by its default property (Q_CLASSINFO "DefaultProperty"), else 438, Nothing
// 91; an array raises 13.
QString CStr(const Value& v);

// DateValue / TimeValue of a value: the date part (time 0) or the time part
// (on 1899-12-30). Texts are read as CDate reads them.
Date DateValue(const Value& v);
Date TimeValue(const Value& v);

// Val: the number at the start of a text, read with a point as the decimal
// separator up to the first other character (blanks are skipped; &H and &O
// prefixes read hex and octal). "12abc" gives 12, "abc" 0.
double Val(const QString& text);

// Rounds to the nearest whole number, halves to the even one.
double roundHalfEven(double x);

// ---- dates -----------------------------------------------------------------
// DateSerial / TimeSerial with the platform's carrying of out-of-range parts
// (month 13 is January of the next year, day 0 the last day of the month
// before). A year from 0 to 29 is 2000–2029, 30 to 99 is 1930–1999.
Date DateSerial(int year, int month, int day);
Date TimeSerial(int hour, int minute, int second);
// y/m/d h:n:s into a serial, no carrying (caller passes valid parts).
Date makeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The parts of a date. The time fraction rounds to the nearest second, so
// 14:05:08.99999 is 14:05:09 (and 23:59:59.9 carries into the next day).
struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};
DateParts dateParts(Date d);
int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);
// 1 = Sunday ... 7 = Saturday, as the platform counts with vbSunday first.
int Weekday(Date d);

// Bridges. Dates are zone-free: a QDateTime made here is in UTC so that every
// wall-clock time exists (no daylight-saving gap) and nothing converts it.
QDateTime toQDateTime(Date d);
QDate toQDate(Date d);
QTime toQTime(Date d);
Date fromQDateTime(const QDateTime& dt); // takes the wall-clock fields as they are
Date fromQDate(const QDate& d);
Date fromQTime(const QTime& t);

// The date part alone (time 0), and the time part alone (on 1899-12-30).
Date datePart(Date d);
Date timePart(Date d);

} // namespace vb
