#pragma once
// The company a visitor comes from, one row of Companies read through
// vwCompanyEntity; company 1 is the organisation that runs the desk. Names
// are unique without regard to case: CompanyNameCheck tells the editor
// beforehand, and the data file refuses a clash that slips past it.

#include "entities/EntityFrame.h"

namespace mdlGantroEntities {

using mdlWyBaseRecords::AddressLines;
using mdlWyBaseRecords::ContactLines;

struct CompanyEntity {
    bool Valid = false;
    qint32 CompanyID = 0;
    bool Loaded = false;
    QString CompanyName;
    AddressLines Address;  // CompAddr1..3, CompPostCode, CompCounty, CompCountry
    ContactLines Contact;  // CompTel, CompFax, CompWWW; Mob and EMail have no column
    QString CompUser1;     // five free fields, captioned per installation
    QString CompUser2;
    QString CompUser3;
    QString CompUser4;
    QString CompUser5;
    AuditStamp Created;
    AuditStamp Updated;
    bool Failed = false;
};

CompanyEntity CompanyEntityInit();
CompanyEntity CompanyEntityFromRS(const RecordsetPtr& recordset);
// withNames changes nothing: a company refers to no other row.
CompanyEntity CompanyEntityGet(ADOConnectionInfo& connection, qint32 companyId, bool withNames);
// A company needs a name (blanks pass here; the name check refuses them).
// The caller's Created stamp is completed and Updated set to it.
CompanyEntity CompanyEntityCreate(ADOConnectionInfo& connection, CompanyEntity& company);
// Writes the company into its row with the stamp given (the operator and now
// when it has no By; company.Updated then holds it).
CompanyEntity CompanyEntitySet(ADOConnectionInfo& connection, CompanyEntity& company, const AuditStamp& stamp);
// True when name (without its surrounding blanks) may be the name of company
// companyId (0 for one not yet stored): no other company has it in any case.
// False for a clash and for every failure (a negative ID, a blank name or one
// over 64 characters, a closed connection, a query that cannot open); only a
// trapped run-time error is reported, under "CompanyNameCheck".
bool CompanyNameCheck(ADOConnectionInfo& connection, const vb::Value& companyId, const vb::Value& name);

} // namespace mdlGantroEntities
