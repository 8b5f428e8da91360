#pragma once
// The booking: a visit that is expected but has not begun, one row of
// Bookings read through vwBookingsEntity. The row holds no names: the
// visitor's name, company and the visit type's texts come from the view and
// are never written back.

#include "entities/EntityFrame.h"

namespace mdlGantroEntities {

struct BookingEntity {
    bool Valid = false;
    qint32 BookingID = 0;
    bool Loaded = false;
    qint32 BadgeID = 0;                       // the badge prepared for the visit; 0 = none
    GenericREF Visitor;                       // VisitorID, VisitorName
    GenericREF Company;                       // the visitor's CompanyID; name only by look-up
    vb::Value BookedDate = vb::Value::null(); // the expected day
    vb::Value BookedTime = vb::Value::null(); // the expected time, Null for none
    GenericREF Host;                          // HostID; name only by look-up
    GenericREF Function;                      // FuncID; name only by look-up
    GenericREF VisitType;                     // VTID, VTIndicator (Name), VTName (Text2)
    GenericREF BookedSite;                    // BookedSiteID; name only by look-up
    AuditStamp Created;
    AuditStamp Updated;
    bool Failed = false;
};

BookingEntity BookingEntityInit();
BookingEntity BookingEntityFromRS(const RecordsetPtr& recordset);
// With names: Company, BookedSite, Host and Function looked up by their IDs
// (an ID without a row becomes the empty reference).
BookingEntity BookingEntityGet(ADOConnectionInfo& connection, qint32 bookingId, bool withNames);
// A booking needs a visitor, a site and a day. The caller's Created stamp is
// completed (the operator and now when it has no By) and Updated set to it.
BookingEntity BookingEntityCreate(ADOConnectionInfo& connection, BookingEntity& booking);
// Writes the booking into its row with the stamp given (the operator and now
// when it has no By; booking.Updated then holds it). Failed when the row
// cannot be opened or is gone.
BookingEntity BookingEntitySet(ADOConnectionInfo& connection, BookingEntity& booking, const AuditStamp& stamp);
// False for a booking number of 0 or less (nothing runs) and when the
// statement fails; a booking already gone counts as deleted.
bool BookingEntityDelete(ADOConnectionInfo& connection, qint32 bookingId);

} // namespace mdlGantroEntities
