#pragma once
// The small records that travel through the whole system: a reference to
// another row with its display name, the who-and-when of a row's creation or
// change, and the address and contact parts of companies and visitors. All are
// plain values, copied on assignment; a default-constructed record is the
// empty form that the ...Init routines return.

#include "platform/ado/RowFields.h"
#include "platform/vb/Value.h"

#include <QString>

namespace mdlWyBaseRecords {

// A reference to another row.
struct GenericREF {
    vb::Value ID = vb::Value::null(); // the referenced key (a Long), Null for none
    QString Name;                     // its display text
    QString Text2;                    // a second text; the same as Name unless given
};

// Who and when. By is an operator's login, or one of the fixed actors
// "System", "Automatic", "Barcode"; At a date and time. Both Null when unset.
struct AuditStamp {
    vb::Value By = vb::Value::null();
    vb::Value At = vb::Value::null();
};

struct AddressLines {
    QString Addr1;
    QString Addr2;
    QString Addr3; // the city line
    QString County;
    QString PostCode;
    QString Country;
};

struct ContactLines {
    QString Tel;
    QString Fax;
    QString Mob;
    QString EMail;
    QString WWW;
};

// ID as given; Name as text; Text2 = Name unless second is given (an explicit
// empty second gives an empty Text2).
GenericREF GenericREFMake(const vb::Value& id, const vb::Value& name,
                          const vb::Value& second = vb::Value::missing());
GenericREF GenericREFInit();

// At := at when it is a date (a date, or text that reads as one), else Null
// (there is no default to now); By := by when given.
AuditStamp AuditStampMake(const vb::Value& at = vb::Value::missing(),
                          const vb::Value& by = vb::Value::missing());
AuditStamp AuditStampInit();

// Writes the stamp into the current row's columns prefix+"At" and prefix+"By"
// (the prefix trimmed). With todayWhenNoDate a stamp without a date is
// written with today's date at midnight; otherwise as Null. An empty By is
// written as Null. A failing column is passed over and the other still
// written; nothing is reported and the row is not saved here. Nothing happens
// without a row or with an empty prefix.
void AuditStampToRS(ado::RowFields* row, const AuditStamp& stamp, const QString& prefix,
                    bool todayWhenNoDate);

AddressLines AddressLinesInit();
// One line per part that is not blank, each linePrefix + the part as stored,
// joined by CR LF: Addr1, Addr2, Addr3, PostCode, then County (showCounty),
// then Country (showCountry). The post code comes before the county.
QString AddressLinesFormat(const AddressLines& address, bool showCounty, bool showCountry,
                           const QString& linePrefix = QString());

ContactLines ContactLinesInit();

} // namespace mdlWyBaseRecords
