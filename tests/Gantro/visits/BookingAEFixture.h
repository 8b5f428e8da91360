#pragma once
// The booking dialog's logic on a real data file, without a window: a
// recording view stands in for the window. Like the visit dialog's, it shows
// the records as the window would (BookedDataToUI and BadgeUILoad copy them
// into the values the window hands back), so a dialog nobody touched reads
// back what it showed, and a test types into it by changing those values.

#include "tests/Gantro/visits/VisitAEFixture.h"

#include "Gantro/visits/BookingAELogic.h"

namespace visits_test {

using GantroVisits::BookingAELogic;
using GantroVisits::BookingCommandRights;
using GantroVisits::BookingUIValues;

class RecordingBookingView : public GantroVisits::BookingAEView {
public:
    BookingAELogic* logic = nullptr;
    BookingUIValues values;     // what the controls hold
    QStringList calls;          // the view's procedures, in order
    bool multiEntryChecked = false;
    bool multiEntryVisible = false;
    qint32 style = 0;           // as designed: OK and Cancel
    int hidden = 0;
    QString caption;
    bool locked = false;        // the lists, booked date and time locked by the edit right
    BookingCommandRights rights;
    bool holdsPicture = false;
    std::vector<qint32> stored; // visitors whose picture was stored

    void BookedDataToUI() override
    {
        calls << QStringLiteral("BookedDataToUI");
        if (!logic)
            return;
        locked = !logic->BookingCanEdit();
        rights = logic->CommandRightsGet();
        values.BookedDate = logic->WorkBooking.BookedDate;
        values.BookedTime = logic->WorkBooking.BookedTime;
    }
    void BadgeUILoad() override
    {
        calls << QStringLiteral("BadgeUILoad");
        if (!logic)
            return;
        values.Messages = logic->WorkBadge.Messages;
        values.ValidFrom = vb::Value(logic->WorkBadge.ValidFrom);
        values.ExpiresAt = logic->WorkBadge.ExpiresAt;
    }
    void BadgeValidFromSet(const vb::Value& value) override { values.ValidFrom = value; }
    bool SetSelectedVisType(const vb::Value& vtid) override
    {
        calls << QStringLiteral("SetSelectedVisType %1").arg(mdlWyBaseNumberUtils::NumToLong(vtid));
        return true;
    }
    void CaptionSet(const QString& text) override { caption = text; }
    BookingUIValues BookingUIValuesGet() const override { return values; }
    bool MultiEntryChecked() const override { return multiEntryChecked; }
    void MultiEntryVisibleSet(bool visible) override { multiEntryVisible = visible; }
    void ActionStripStyleSet(qint32 s) override { style = s; }
    void DialogHide() override { ++hidden; }
    void SnapshotEmpty() override { holdsPicture = false; }
    void SnapshotLoadVisitor(qint32) override {}
    bool SnapshotHoldsPicture() const override { return holdsPicture; }
    bool SnapshotStoredAsBitmapOnly(qint32) override { return false; }
    bool SnapshotStore(qint32 visitorId) override
    {
        stored.push_back(visitorId);
        return true;
    }
    void SnapshotClearEnabledSet(bool) override {}
};

class BookingAEFixture : public VisitAEFixture {
protected:
    void TearDown() override
    {
        bookingDialogs.clear();
        bookingViews.clear();
        VisitAEFixture::TearDown();
    }

    // A loaded booking dialog on a connection (the fixture's own unless
    // given), before BookingID is set.
    BookingAELogic& bookingDialog(ADOConnectionInfo* on = nullptr)
    {
        ADOConnectionInfo& c = on ? *on : conn;
        bookingViews.push_back(std::make_unique<RecordingBookingView>());
        bookingDialogs.push_back(std::make_unique<BookingAELogic>(c, *bookingViews.back()));
        bookingViews.back()->logic = bookingDialogs.back().get();
        bookingDialogs.back()->FormLoad(false);
        bookingDialogs.back()->VisitTypeRows = visitTypeRows(c);
        return *bookingDialogs.back();
    }
    // The dialog as the launcher opens it: BookingID set (Null for a new one),
    // then the flags cleared.
    BookingAELogic& openBooking(const vb::Value& id, ADOConnectionInfo* on = nullptr)
    {
        BookingAELogic& d = bookingDialog(on);
        d.setBookingID(id);
        d.setDataChanged(false);
        d.setReadOnly(false);
        d.setBadgePrinted(false);
        return d;
    }
    RecordingBookingView& viewOf(const BookingAELogic& d)
    {
        for (std::size_t i = 0; i < bookingDialogs.size(); ++i)
            if (bookingDialogs[i].get() == &d)
                return *bookingViews[i];
        throw std::logic_error("no such dialog");
    }
    using VisitAEFixture::viewOf;
    using VisitAEFixture::choose;

    // A new booking as the operator fills it in: the day typed (and the input
    // left), the company, the visitor, the host and the function chosen, and
    // the booked date passed through once more (below level 75 choosing the
    // visitor empties the badge's valid-from day until then).
    BookingAELogic& newBookingFor(qint32 visitorId, const vb::Value& day = vb::Value(at(2026, 12, 17)),
                                  ADOConnectionInfo* on = nullptr)
    {
        BookingAELogic& d = openBooking(vb::Value::null(), on);
        typeBookedDate(d, day);
        choose(d, visitorId);
        typeBookedDate(d, day);
        return d;
    }
    void typeBookedDate(BookingAELogic& d, const vb::Value& day)
    {
        viewOf(d).values.BookedDate = day;
        d.tdtTimeLostFocus(0);
    }
    void choose(BookingAELogic& d, qint32 visitorId, qint32 vtid = 1)
    {
        d.WorkBooking.Company.ID = vb::Value(acme);
        d.WorkBooking.VisitType.ID = vb::Value(vtid);
        d.VisitorSelected(visitorId);
        d.WorkBooking.Host.ID = vb::Value(host);
        d.WorkBooking.Function.ID = vb::Value(function);
    }

    // A stored booking of the visitor for a day, created under a login.
    qint32 addBookingBy(qint32 visitorId, qint32 badgeId, const vb::Value& by, vb::Date day = at(2026, 12, 17))
    {
        BookingEntity b = BookingEntityInit();
        b.Valid = true;
        b.Visitor.ID = vb::Value(visitorId);
        b.BadgeID = badgeId;
        b.BookedDate = vb::Value(day);
        b.BookedTime = vb::Value(vb::timePart(at(2026, 12, 17, 14, 30)));
        b.BookedSite.ID = vb::Value(1);
        b.Host.ID = vb::Value(host);
        b.VisitType.ID = vb::Value(1);
        b.Created = mdlWyBaseRecords::AuditStampMake(vb::Value(at(2026, 12, 1, 9)), by);
        const BookingEntity made = BookingEntityCreate(conn, b);
        EXPECT_FALSE(made.Failed);
        return made.BookingID;
    }

    std::vector<std::unique_ptr<RecordingBookingView>> bookingViews;
    std::vector<std::unique_ptr<BookingAELogic>> bookingDialogs;
};

} // namespace visits_test
