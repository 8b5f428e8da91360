// Which badge a visit carries, how long a visit type lets a badge be valid,
// and the guard that keeps the dialogs' own fillings from firing their
// change handlers. The same body runs on PostgreSQL from pg/.

#include "tests/Gantro/visits/VisitAEFixture.h"

#include "Gantro/visits/SuspendEventsGuard.h"
#include "Gantro/visits/VisitTypeInfo.h"
#include "Gantro/common/mdlGantroCommon.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace visits_test;
using GantroVisits::BadgeExpiryCheck;
using GantroVisits::VisitTypeInfo;
using GantroVisits::VisitTypeInfoGet;

namespace {

// ---- the suspend-events guard -------------------------------------------------

TEST(SuspendEventsGuardTest, NestsAndPutsBackTheFlagEvenWhenTheWorkThrows)
{
    StackUtils stack;
    bool suspended = false;
    {
        SuspendEventsGuard outer(stack, suspended);
        EXPECT_TRUE(suspended);
        {
            SuspendEventsGuard inner(stack, suspended);
            EXPECT_TRUE(suspended);
        }
        EXPECT_TRUE(suspended) << "the inner guard must give back the outer guard's value";
        // One entry is left, the outer guard's own: the inner one has taken back what it pushed,
        // so guards must end in the reverse order of their making.
        EXPECT_EQ(stack.Count(), 1);
    }
    EXPECT_FALSE(suspended);
    EXPECT_EQ(stack.Count(), 0);

    try {
        // Made inside the try block, so unwinding destroys the guard before the handler is
        // entered, and the checks after it see what the destructor left.
        SuspendEventsGuard guard(stack, suspended);
        throw std::runtime_error("a trapped error in the work");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(suspended);
    EXPECT_EQ(stack.Count(), 0);
}

// With no room on the stack the guard cannot store the old flag there, yet it must still suspend
// events and restore the flag afterwards.
TEST(SuspendEventsGuardTest, AFullStackStillGivesBackTheValueFromBefore)
{
    StackUtils stack;
    // Push returns false once the stack takes no more, which ends the loop; the count expected
    // below, 32767, is that limit.
    while (stack.Push(vb::Value(false))) {
    }
    bool suspended = false;
    {
        SuspendEventsGuard guard(stack, suspended);
        EXPECT_TRUE(suspended);
    }
    // The filler entries are false like the flag's earlier value, so the flag alone would not show
    // a wrongly popped entry; the count checked next does.
    EXPECT_FALSE(suspended);
    EXPECT_EQ(stack.Count(), 32767) << "the guard must not pop an entry it did not push";
}

// ---- visit-type limits ----------------------------------------------------------

class VisitTypeLimitsTest : public VisitAEFixture {
protected:
    // Adds the edge cases of MaxBadgeDuration (zero, negative, a short span) to the visit types 1,
    // 2 and 3 that the cases below take from the fixture.
    void SetUp() override
    {
        VisitAEFixture::SetUp();
        // A skip or fatal failure in the base SetUp does not end this function by itself; without
        // the return the inserts would run on a database that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        sql(QStringLiteral("INSERT INTO VisitType (VTID, VTIndicator, VTName, IsEmployee, MaxBadgeDuration) "
                           "VALUES (10, 'Z', 'Zero', 0, 0)"));
        sql(QStringLiteral("INSERT INTO VisitType (VTID, VTIndicator, VTName, IsEmployee, MaxBadgeDuration) "
                           "VALUES (11, 'N', 'Negative', 0, -5)"));
        sql(QStringLiteral("INSERT INTO VisitType (VTID, VTIndicator, VTName, IsEmployee, MaxBadgeDuration) "
                           "VALUES (12, 'W', 'Two days', 0, 2)"));
        // Read after the inserts, otherwise types 10 to 12 would count as missing from the list.
        rows = visitTypeRows(conn);
    }
    // Hides the fixture's rows(table) count inside this class, so these tests cannot call it by
    // its plain name.
    mdlWyADOUtils::RecordsetPtr rows;
};

TEST_P(VisitTypeLimitsTest, DurationTable)
{
    struct Case {
        const char* name;
        vb::Value vtid;
        vb::Value validFrom;
        bool found;
        qint16 duration;
        vb::Date expiresAt;
    };
    // A leap day in the afternoon: it shows both that the expiry goes to the end of a day whatever
    // the starting time, and how ten years on lands in a year without 29 February.
    const vb::Value from(at(2028, 2, 29, 14, 30));
    // The day of valid-from counts as the first, so the expiry is that day plus the duration less
    // one, at 23:59:59: five days from 29 February 2028 are 29 February and 1, 2, 3 and 4 March. A
    // duration of -1 stands for ten calendar years, and 29 February 2038 does not exist, hence the
    // 28th. Without a valid-from the count starts on the test's today, 17 December 2026, and five
    // days end on the 21st.
    const Case cases[] = {
        {"one day", vb::Value(1), from, true, 1, at(2028, 2, 29, 23, 59, 59)},
        {"five days", vb::Value(2), from, true, 5, at(2028, 3, 4, 23, 59, 59)},
        {"two days", vb::Value(12), from, true, 2, at(2028, 3, 1, 23, 59, 59)},
        {"zero reads as one", vb::Value(10), from, true, 1, at(2028, 2, 29, 23, 59, 59)},
        {"minus five reads as one", vb::Value(11), from, true, 1, at(2028, 2, 29, 23, 59, 59)},
        {"ten calendar years", vb::Value(3), from, true, -1, at(2038, 2, 28, 23, 59, 59)},
        {"missing from the list", vb::Value(99), from, false, 1, at(2028, 2, 29, 23, 59, 59)},
        {"no type", vb::Value::null(), from, false, 1, at(2028, 2, 29, 23, 59, 59)},
        {"no valid-from: today", vb::Value(2), vb::Value::null(), true, 5, at(2026, 12, 21, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VisitTypeInfo info = VisitTypeInfoGet(rows, c.vtid, c.validFrom);
        // Found is the one field that tells an unknown or null type from a real one-day type; the
        // duration and expiry are filled in the same way for both.
        EXPECT_EQ(info.Found, c.found);
        EXPECT_EQ(info.MaxBadgeDuration, c.duration);
        // Compared as text to the second, so a rounding difference in the date's floating-point
        // serial does not fail the test. In this format mm is the month and nn the minutes.
        EXPECT_EQ(vb::Format(vb::Value(info.ExpiresAt), QStringLiteral("yyyy-mm-dd hh:nn:ss")),
                  vb::Format(vb::Value(c.expiresAt), QStringLiteral("yyyy-mm-dd hh:nn:ss")));
    }
    // The list keeps its place: the look-up works on a copy.
    EXPECT_EQ(rows->filter(), vb::Value(0));
}

TEST_P(VisitTypeLimitsTest, ExpiryReasons)
{
    // The expected message is built with the system's own short date format, so the test does not
    // depend on the machine's regional settings.
    const QString shortDate = mdlGantroCommon::SystemDateFormat(true);
    auto badge = [](const vb::Value& vtid, vb::Date validFrom, vb::Date expiresAt) {
        BadgeEntity b = BadgeEntityInit();
        b.VisitType.ID = vtid;
        b.ValidFrom = validFrom;
        b.ExpiresAt = vb::Value(expiresAt);
        return b;
    };
    // The message names the latest day allowed, not the badge's own expiry: a one-day badge from
    // 17 December that expires on the 18th is told '17 December' in the short format.
    const QString invalidOneDay = QStringLiteral("Badge expiry date invalid - \r\n          Visit type says badge must "
                                                 "expire on (or before) '")
        + vb::Format(vb::Value(at(2026, 12, 17, 23, 59, 59)), shortDate) + QStringLiteral("'\r\n");
    struct Case {
        const char* name;
        BadgeEntity badge;
        QString reasons;
    };
    const Case cases[] = {
        {"within the day", badge(vb::Value(1), at(2026, 12, 17), at(2026, 12, 17, 23, 59, 59)), QString()},
        {"a day too long", badge(vb::Value(1), at(2026, 12, 17), at(2026, 12, 18, 23, 59, 59)), invalidOneDay},
        {"type missing from the list: one day",
         badge(vb::Value(99), at(2026, 12, 17), at(2026, 12, 18, 23, 59, 59)), invalidOneDay},
        {"ten years: the day before the last", badge(vb::Value(3), at(2026, 12, 17), at(2036, 12, 16, 23, 59, 59)),
         QString()},
        // The expiry input offers the day ten years on, but the badge then
        // expires at the end of it, after the top limit of ValidFrom + 10 years.
        {"ten years: the last day the input offers",
         badge(vb::Value(3), at(2026, 12, 17), at(2036, 12, 17, 23, 59, 59)),
         QStringLiteral("Badge expiry date (too high)\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole text is compared, so a second, unexpected reason fails the case as well; an
        // empty string means the check has no objection.
        EXPECT_EQ(BadgeExpiryCheck(rows, c.badge), c.reasons);
    }
}

// The latest expiry the checks allow is what a badge may be written with: a
// badge expiring then passes them, one expiring a day later does not.
TEST_P(VisitTypeLimitsTest, TheLatestExpiryPassesTheChecksAndADayLaterDoesNot)
{
    struct Case {
        const char* name;
        qint32 vtid;
        vb::Date validFrom;
        vb::Date latest;
    };
    // For the ten-year type the bound is valid-from plus ten years, and a badge expires at the end
    // of a day, so the last day that fits is the one before the anniversary. From 17 December 2026
    // 14:30 the bound is 17 December 2036 14:30, which 23:59:59 that day would pass, leaving the
    // 16th. From 29 February 2028 the bound is 28 February 2038, leaving the 27th, a day earlier
    // than the ExpiresAt that DurationTable expects from VisitTypeInfoGet for the same day.
    const Case cases[] = {
        {"one day", 1, at(2026, 12, 17), at(2026, 12, 17, 23, 59, 59)},
        {"five days", 2, at(2026, 12, 17), at(2026, 12, 21, 23, 59, 59)},
        {"type missing from the list: one day", 99, at(2026, 12, 17), at(2026, 12, 17, 23, 59, 59)},
        {"ten years from a day's start: the day before the anniversary", 3, at(2026, 12, 17),
         at(2036, 12, 16, 23, 59, 59)},
        {"ten years from the afternoon", 3, at(2026, 12, 17, 14, 30), at(2036, 12, 16, 23, 59, 59)},
        {"ten years from 29 February", 3, at(2028, 2, 29), at(2038, 2, 27, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BadgeEntity b = BadgeEntityInit();
        b.VisitType.ID = vb::Value(c.vtid);
        b.ValidFrom = c.validFrom;
        const vb::Date latest = GantroVisits::BadgeExpiryLatest(rows, b);
        EXPECT_EQ(vb::Format(vb::Value(latest), QStringLiteral("yyyy-mm-dd hh:nn:ss")),
                  vb::Format(vb::Value(c.latest), QStringLiteral("yyyy-mm-dd hh:nn:ss")));
        b.ExpiresAt = vb::Value(latest);
        EXPECT_EQ(BadgeExpiryCheck(rows, b), QString());
        // The serial counts days, so adding 1.0 moves the expiry to the same time on the next day.
        b.ExpiresAt = vb::Value(vb::Date{latest.serial + 1.0});
        // Which reason is given depends on the type (the visit type's limit or the ten-year top),
        // so here it is enough that there is one.
        EXPECT_NE(BadgeExpiryCheck(rows, b), QString());
    }
}

GANTRO_DB_TEST_ENGINES(VisitTypeLimitsTest);

// ---- the badge a visit carries ------------------------------------------------------

class BadgeChoiceTest : public VisitAEFixture {};

// The visitor's badges, the way the dialog is opened and the operator's level
// decide the badge: one of the visitor's stored badges (by its place in the
// list), a new one, or none at all.
TEST_P(BadgeChoiceTest, BadgeChoiceTable)
{
    enum class Open {
        NewVisitChooseVisitor, // a new visit, the visitor chosen in the list
        OpenVisit,             // an open visit wearing badge number `wearing`
        OpenVisitChooseAgain,  // the same, then the visitor chosen again
        FinishedVisit,         // a finished visit of badge number `wearing`
    };
    // The stored mark and the date are separate: a badge can be past its date and not yet marked,
    // which is the state the expiry check has to find.
    struct BadgeRow {
        vb::Date expiresOn;
        bool expired;
    };
    // Both markers are negative so that they cannot be mistaken for an index into the case's
    // badges.
    constexpr int New = -1;  // a new badge (BadgeID 0) is prepared
    constexpr int None = -2; // no badge is read or made
    struct Case {
        const char* name;
        std::vector<BadgeRow> badges;
        Open open;
        int wearing;
        qint32 level;
        int expect;
        std::vector<int> expiredAfter; // badges the expiry check marked
    };
    // A newly prepared badge is expected to be valid from this today, so it must agree with the
    // date the dialog works with.
    const vb::Date today = at(2026, 12, 17), tomorrow = at(2026, 12, 18), yesterday = at(2026, 12, 16);
    // Level 75 is the threshold. At or above it, an open visit whose badge ran out yesterday has
    // that badge marked and moves to the visitor's current one. Below it, the badge is marked too
    // but stays on the visit, even with a valid badge next to it, and no new badge is prepared. In
    // the second case the lower number expires later, which shows that the number decides and not
    // the nearer expiry.
    const Case cases[] = {
        {"no badge: a new one", {}, Open::NewVisitChooseVisitor, 0, 90, New, {}},
        {"two unexpired: the lower number", {{tomorrow, false}, {today, false}}, Open::NewVisitChooseVisitor, 0, 90, 0, {}},
        {"an expired one is passed over", {{today, true}, {today, false}}, Open::NewVisitChooseVisitor, 0, 90, 1, {}},
        {"the only badge expired yesterday: marked, and a new one", {{yesterday, false}},
         Open::NewVisitChooseVisitor, 0, 90, New, {0}},
        {"an open visit keeps its valid badge", {{today, false}, {today, false}}, Open::OpenVisit, 1, 90, 1, {}},
        {"choosing the visitor again takes the lower number", {{today, false}, {today, false}},
         Open::OpenVisitChooseAgain, 1, 90, 0, {}},
        {"an open visit's expired badge is replaced by the visitor's current one",
         {{today, false}, {yesterday, false}}, Open::OpenVisit, 1, 90, 0, {1}},
        {"exactly level 75 may make a badge", {}, Open::NewVisitChooseVisitor, 0, 75, New, {}},
        {"below level 75: no new badge", {}, Open::NewVisitChooseVisitor, 0, 74, None, {}},
        {"below level 75: an expired badge stays on the open visit", {{yesterday, false}, {today, false}},
         Open::OpenVisit, 0, 50, 0, {0}},
        {"a finished visit shows its badge unchanged, expired or not", {{yesterday, true}, {today, false}},
         Open::FinishedVisit, 0, 90, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a visitor of its own, since badges left by an earlier case would
        // otherwise take part in the choice.
        const qint32 visitor = addVisitor(QStringLiteral("Visitor %1").arg(rows("Visitors") + 1), acme);
        std::vector<qint32> ids;
        // Added in list order, so a lower index means a lower BadgeID; the cases about the lower
        // number rely on it.
        for (const BadgeRow& b : c.badges)
            ids.push_back(addBadge(visitor, today, b.expiresOn, b.expired));
        // Set before the dialog loads a visit or takes a visitor, because the level is consulted
        // while the badge is being chosen.
        operatorLevel(c.level);
        VisitAELogic& d = dialog();
        switch (c.open) {
        case Open::NewVisitChooseVisitor:
            d.setVisitID(vb::Value::null());
            choose(d, visitor);
            break;
        case Open::OpenVisit:
        case Open::OpenVisitChooseAgain:
            d.setVisitID(vb::Value(addVisit(ids.at(c.wearing))));
            if (c.open == Open::OpenVisitChooseAgain)
                d.VisitorSelected(visitor);
            break;
        case Open::FinishedVisit: {
            // The finished visit is made by really booking one out, so the historic record carries
            // the badge number as the program writes it.
            const VisitEntity v = VisitEntityGet(conn, addVisit(ids.at(c.wearing)), false);
            const HistoricEntity h = VisitEntityBookout(conn, v, BadgeEntityGet(conn, ids.at(c.wearing), false),
                                                        BookoutInfo{false, BookoutModeNormal}, deskStamp());
            ASSERT_FALSE(h.Failed);
            d.setHistoricID(vb::Value(h.HistoricID));
            EXPECT_EQ(d.FormMode, VisitAELogic::FormModeView);
            EXPECT_EQ(viewOf(d).style, 1);
            break;
        }
        }
        if (c.expect == New) {
            // Prepared in memory and not stored: the number is still 0, but the badge is valid,
            // belongs to the chosen visitor and runs to the end of its first day.
            EXPECT_EQ(d.WorkBadge.BadgeID, 0);
            EXPECT_TRUE(d.WorkBadge.Valid);
            EXPECT_EQ(d.WorkVisit.BadgeID, 0);
            EXPECT_EQ(d.WorkBadge.ValidFrom, today);
            EXPECT_EQ(d.WorkBadge.ExpiresAt, vb::Value(at(2026, 12, 17, 23, 59, 59)));
            EXPECT_EQ(NumToLongOf(d.WorkBadge.BadgeSite.ID), 1);
            EXPECT_EQ(NumToLongOf(d.WorkBadge.Visitor.ID), visitor);
        } else if (c.expect == None) {
            EXPECT_EQ(d.WorkBadge.BadgeID, 0);
            // The number is 0 for a new badge as well; Valid is what tells the two apart.
            EXPECT_FALSE(d.WorkBadge.Valid);
        } else {
            EXPECT_EQ(d.WorkBadge.BadgeID, ids.at(c.expect));
            EXPECT_TRUE(d.WorkBadge.Loaded);
            // A finished visit is shown from the historic record, so its badge number is looked
            // for there and not in the visit record.
            if (c.open != Open::FinishedVisit) {
                EXPECT_EQ(d.WorkVisit.BadgeID, ids.at(c.expect));
            } else {
                EXPECT_EQ(d.WorkHistoric.BadgeID, ids.at(c.expect));
            }
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // The list names the badges newly marked by the check. One that was added as expired
            // is not in it although its mark is set, so unlisted badges are left unasserted.
            const bool marked = std::find(c.expiredAfter.begin(), c.expiredAfter.end(), int(i)) != c.expiredAfter.end();
            if (marked) {
                // Compared with zero and not with 1, so the test does not depend on the number an
                // engine gives for true.
                EXPECT_NE(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(ids[i])), 0)
                    << "badge " << i << " should have been marked expired";
            }
        }
        // Loading copies the badge as shown, so nothing counts as changed yet.
        if (c.open != Open::OpenVisitChooseAgain && c.open != Open::NewVisitChooseVisitor) {
            // Left out where the test chooses a visitor, since that is an operator's change and
            // not just a load.
            EXPECT_FALSE(d.BadgeRecordIsDirty());
        }
    }
}

TEST_P(BadgeChoiceTest, ANewVisitBeforeAnyVisitorChecksEveryBadgeForExpiry)
{
    const qint32 other = addVisitor(QStringLiteral("Someone Else"), acme);
    // Stored unmarked, one day past its expiry, and belonging to a visitor the dialog is never
    // told about.
    const qint32 overdue = addBadge(other, at(2026, 12, 10), at(2026, 12, 16));
    VisitAELogic& d = dialog();
    d.setVisitID(vb::Value::null());
    // Read from the table, so the mark must have been written by opening the dialog, not merely
    // held in it.
    EXPECT_NE(count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(overdue)), 0);
    EXPECT_EQ(d.WorkBadge.BadgeID, 0);
    EXPECT_EQ(viewOf(d).caption, QStringLiteral("Add Visit"));
    EXPECT_TRUE(viewOf(d).multiEntryVisible);
}

TEST_P(BadgeChoiceTest, ChoosingAVisitorKeepsAVisitTypeAlreadyChosenElseTakesTheBadges)
{
    const qint32 visitor = addVisitor(QStringLiteral("Con Tractor"), acme);
    // The last argument is the badge's visit type, 2, which differs from the type 1 chosen below;
    // the two would otherwise be indistinguishable.
    addBadge(visitor, at(2026, 12, 17), at(2026, 12, 20), false, 2);

    VisitAELogic& d = dialog();
    d.setVisitID(vb::Value::null());
    d.WorkVisit.VisitType.ID = vb::Value(1);
    d.VisitorSelected(visitor);
    EXPECT_EQ(NumToLongOf(d.WorkVisit.VisitType.ID), 1);
    // This absence has to be checked before the second choice, which is expected to record that
    // very call.
    EXPECT_FALSE(viewOf(d).calls.contains(QStringLiteral("SetSelectedVisType 2")));

    // With the type emptied, choosing the same visitor again has nothing to keep and falls back to
    // the badge's type.
    d.WorkVisit.VisitType = GenericREFInit();
    d.VisitorSelected(visitor);
    EXPECT_EQ(NumToLongOf(d.WorkVisit.VisitType.ID), 2);
    EXPECT_TRUE(viewOf(d).calls.contains(QStringLiteral("SetSelectedVisType 2")));
}

TEST_P(BadgeChoiceTest, IDPropertiesClearEachOtherAndSetTheCaption)
{
    const qint32 visitor = addVisitor(QStringLiteral("Ann Smith"), acme);
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 visit = addVisit(badge);
    // The visit to be finished gets its own badge, so booking it out leaves the first visit open
    // for the edit caption below.
    const VisitEntity open = VisitEntityGet(conn, addVisit(addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17))), false);
    const HistoricEntity h = VisitEntityBookout(conn, open, BadgeEntityGet(conn, open.BadgeID, false),
                                                BookoutInfo{false, BookoutModeNormal}, deskStamp());
    ASSERT_FALSE(h.Failed);

    // One dialog passes through all four states, so each ID set must also undo what the one before
    // it left: the historic ID clears the visit's, and a new visit ends view mode.
    VisitAELogic& d = dialog();
    d.setVisitID(vb::Value(visit));
    EXPECT_EQ(viewOf(d).caption, QStringLiteral("Edit Visit"));
    EXPECT_FALSE(viewOf(d).multiEntryVisible);
    EXPECT_EQ(viewOf(d).style, 0);
    d.setHistoricID(vb::Value(h.HistoricID));
    EXPECT_TRUE(d.VisitID().isNull());
    EXPECT_EQ(viewOf(d).caption, QStringLiteral("View Visit"));
    EXPECT_FALSE(d.VisitDataIsDirty());
    d.setVisitID(vb::Value::null());
    EXPECT_TRUE(d.HistoricID().isNull());
    EXPECT_EQ(d.FormMode, VisitAELogic::FormModeEdit);
    EXPECT_EQ(viewOf(d).caption, QStringLiteral("Add Visit"));
    d.setBookingID(vb::Value(addBooking(visitor, 0)));
    EXPECT_TRUE(d.VisitID().isNull());
    EXPECT_TRUE(d.HistoricID().isNull());
    EXPECT_FALSE(viewOf(d).multiEntryVisible);
    // The guard is released after every load.
    EXPECT_FALSE(d.SuspendEvents);
    // A leftover entry would mean a load that did not release its guard; the flag alone could look
    // right while the stack grew.
    EXPECT_EQ(d.EventStack().Count(), 0);
}

TEST_P(BadgeChoiceTest, AVisitorWhosePictureIsABitmapOnlyIsStoredAgainWhenTheJpegLibraryIsThere)
{
    const qint32 visitor = addVisitor(QStringLiteral("Ann Smith"), acme);
    const qint32 visit = addVisit(addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17)));
    for (bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "JPEG library" : "no JPEG library");
        VisitAELogic& d = dialog();
        // The library's presence and the bitmap-only picture must both be in place before the
        // visit is set, since loading the visit is what decides on the new snapshot.
        d.FormLoad(jpeg);
        viewOf(d).bitmapOnly.insert(visitor);
        d.setVisitID(vb::Value(visit));
        EXPECT_EQ(d.SnapshotPending, jpeg);
        // Nothing was entered by hand: the pending snapshot by itself makes the visit record count
        // as changed, and without the library it stays unchanged.
        EXPECT_EQ(d.VisitRecordIsDirty(), jpeg);
    }
}

GANTRO_DB_TEST_ENGINES(BadgeChoiceTest);

} // namespace
