/*
 * Carries a booking between its struct and the database. Reading builds a SELECT on the view
 * vwBookingsEntity, and EntityGetRecord is given BookingEntityFromRS to fill the struct and kNames
 * for the look-ups. Writing goes to the table Bookings: writable judges the booking first, and the
 * shared create or set frame then gets that verdict with a callback to writeColumns. No state is
 * kept between calls; kBooking and kNames are constants.
 */
#include "entities/BookingEntity.h"

#include "base/mdlWyBaseNumberUtils.h"

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;

namespace {

// What the shared frames need to know about a booking: table, key column, how to make an empty
// record and how to read one. The table is named here, not the view, because the view serves
// reading only.
const EntityKind<BookingEntity> kBooking{QStringLiteral("Bookings"), QStringLiteral("BookingID"), BookingEntityInit,
                                         BookingEntityGet};

// The names a Get fills when asked, in this order.
const EntityNameLookUp<BookingEntity> kNames[] = {{&BookingEntity::Company, CompanyREFGet},
                                                  {&BookingEntity::BookedSite, SiteREFGet},
                                                  {&BookingEntity::Host, HostREFGet},
                                                  {&BookingEntity::Function, FunctionREFGet}};

// A day must be given; Empty and missing are no day either (they would be
// stored as Null).
bool hasDay(const vb::Value& day)
{
    return !day.isAbsent();
}

// needKey is True for a Set and False for a Create, whose row has no number yet. Valid is tested
// too, and BookingEntityInit leaves it False, so a caller who builds a new booking must set it
// before Create.
bool writable(const BookingEntity& b, bool needKey)
{
    return b.Valid && (!needKey || GenericREFIsSet(vb::Value(b.BookingID))) && GenericREFIsSet(b.Visitor.ID)
        && GenericREFIsSet(b.BookedSite.ID) && hasDay(b.BookedDate);
}

// Create and Set share this list, so a column added here is written by both. BookingID and the
// stamps are not in it; the frames are given the key and the stamp separately.
void writeColumns(EntityRowWriter& w, const BookingEntity& b)
{
    w.setRef(QStringLiteral("VisitorID"), b.Visitor.ID)
        .setRef(QStringLiteral("BadgeID"), vb::Value(b.BadgeID))
        .set(QStringLiteral("BookedDate"), b.BookedDate)
        .set(QStringLiteral("BookedTime"), b.BookedTime)
        // The site is never Null: the writers have already refused a booking without one.
        .set(QStringLiteral("BookedSiteID"), vb::Value(mdlWyBaseNumberUtils::NumToLong(b.BookedSite.ID)))
        .setRef(QStringLiteral("HostID"), b.Host.ID)
        .setRef(QStringLiteral("FuncID"), b.Function.ID)
        .setRef(QStringLiteral("VTID"), b.VisitType.ID);
}

} // namespace

BookingEntity BookingEntityInit()
{
    return BookingEntity{};
}

BookingEntity BookingEntityFromRS(const RecordsetPtr& recordset)
{
    BookingEntity b = BookingEntityInit();
    // Without an open recordset the record goes back as initialised, with Valid and Loaded both
    // False.
    if (!WyADORecordsetIsOpen(recordset, false))
        return b;
    b.Valid = true;
    b.Loaded = true;
    EntityRowReader r(recordset);
    b.BookingID = r.key(QStringLiteral("BookingID"));
    b.BadgeID = r.key(QStringLiteral("BadgeID"));
    b.Visitor = r.ref(QStringLiteral("VisitorID"), QStringLiteral("VisitorName"));
    // Only the ID is read here. The name has no column in the SELECT and comes from kNames when
    // the caller asks for names.
    b.Company = r.ref(QStringLiteral("CompanyID"));
    b.BookedDate = r.value(QStringLiteral("BookedDate"));
    b.BookedTime = r.value(QStringLiteral("BookedTime"));
    b.Host = r.ref(QStringLiteral("HostID"));
    b.Function = r.ref(QStringLiteral("FuncID"));
    b.VisitType = r.ref(QStringLiteral("VTID"), QStringLiteral("VTIndicator"), QStringLiteral("VTName"));
    b.BookedSite = r.ref(QStringLiteral("BookedSiteID"));
    b.Created = r.stamp(QStringLiteral("Created"));
    b.Updated = r.stamp(QStringLiteral("Updated"));
    return b;
}

BookingEntity BookingEntityGet(ADOConnectionInfo& connection, qint32 bookingId, bool withNames)
{
    // The columns listed here are the ones BookingEntityFromRS reads by name. A new column needs a
    // place in both, and in writeColumns too if it is to be stored.
    const QString sql = EntityGetSQL(
        QStringLiteral("BookingID, BadgeID, VisitorID, VisitorName, BookedDate, BookedTime, HostID, FuncID")
            + QStringLiteral(", VTID, VTIndicator, VTName, CompanyID, BookedSiteID"),
        QStringLiteral("vwBookingsEntity"), EntityKeyTerm(QStringLiteral("BookingID")));
    return EntityGetRecord(connection, sql, {EntityKeyValue(vb::Value(bookingId))}, BookingEntityInit, BookingEntityFromRS, withNames, kNames);
}

BookingEntity BookingEntityCreate(ADOConnectionInfo& connection, BookingEntity& booking)
{
    return EntityCreateFrame(kBooking, connection, booking, writable(booking, false),
                             [&](EntityRowWriter& w) { writeColumns(w, booking); });
}

BookingEntity BookingEntitySet(ADOConnectionInfo& connection, BookingEntity& booking, const AuditStamp& stamp)
{
    // A row that cannot be opened is a failure, not a re-read of the row as
    // it was: the caller would otherwise take an unsaved change as saved.
    return EntitySetFrame(kBooking, connection, booking, booking.BookingID, writable(booking, true), stamp,
                          [&](EntityRowWriter& w) { writeColumns(w, booking); });
}

bool BookingEntityDelete(ADOConnectionInfo& connection, qint32 bookingId)
{
    // Table and key column are spelled out again, so a change to them in kBooking must be repeated
    // here.
    return EntityDeleteRow(connection, QStringLiteral("Bookings"), QStringLiteral("BookingID"), vb::Value(bookingId));
}

} // namespace mdlGantroEntities
