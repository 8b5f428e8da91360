/*
 * Works out when a visit should raise its alert and when it should be logged out, stores those
 * times, and books out visits whose logout time has passed. The rule sits in newTimes; the check
 * over stored visits and the filling of a new visit both go through it, so they agree. Times are
 * compared in whole seconds, so rounding noise in a date does not cause a write. The two system
 * settings are cached for the life of the process, so SystemSettingsCachesReset has to run after
 * either is changed.
 */
#include "Gantro/common/GantroVisitLogouts.h"

#include "base/ErrTrap.h"
#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/BadgeEntity.h"
#include "entities/EmployeeEntity.h"
#include "entities/EntityFrame.h"
#include "entities/VisitEntity.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DoEvents.h"
#include "platform/vb/Conversions.h"

#include <cmath>
#include <optional>

namespace mdlGantroCommon {

using namespace mdlWyADOUtils;
using mdlGantroEntities::CRLF;
using mdlWyBaseNumberUtils::NumIsNumber;
using mdlWyBaseRecords::GenericREF;

namespace {

// ---- the settings ----------------------------------------------------------------

GenericREF& systemAutoLogoutRow()
{
    static GenericREF row;
    return row;
}

GenericREF& suspectStillInRow()
{
    static GenericREF row;
    return row;
}

bool blank(const vb::Value& value)
{
    return mdlWyBaseStringUtils::StrFromVar(value).trimmed().isEmpty();
}

vb::Value settingGet(ADOConnectionInfo& connection, GenericREF& cache, const QString& key, double cap,
                     const QString& capText)
{
    vb::Value result = vb::Value::null();
    try {
        // A blank ID means nothing is cached yet. A missing row leaves it blank too, so such a
        // setting is looked up again on each call and is found without a reset once it is added.
        if (blank(cache.ID)) {
            cache = WyADOLookupEntryGet(connection, vb::Value(key), QStringLiteral("SystemSettings"),
                                        mdlWyBaseRecords::GenericREFMake(vb::Value(QStringLiteral("VarName")),
                                                                         vb::Value(QStringLiteral("VarValue")),
                                                                         vb::Value(QStringLiteral("VarDesc"))),
                                        false);
            const vb::Value text = mdlWyBaseStringUtils::VarBlankToNull(vb::Value(cache.Name));
            if (NumIsNumber(text)) {
                const double number = vb::CDbl(text);
                // The limits are applied to the cached text, once per lookup. With a cap of 24,
                // "30" is kept as "24"; a negative number is kept as an empty text, which reads as
                // Null below.
                if (number < 0)
                    cache.Name.clear();
                else if (number > cap)
                    cache.Name = capText;
            }
        }
        if (!blank(cache.ID)) {
            const vb::Value text = mdlWyBaseStringUtils::VarBlankToNull(vb::Value(cache.Name));
            // Null and a text that is no number are different answers. For a visit without an
            // employee but with an alert time, newTimes leaves the stored logout time alone on
            // Null, but clears it on such a text.
            result = NumIsNumber(text) ? vb::Value(vb::CDbl(text)) : text;
        }
    } catch (const std::exception&) {
        // A setting that cannot be read counts as off.
        result = vb::Value::null();
    }
    return result;
}

// ---- wall-clock arithmetic in whole seconds ---------------------------------------

constexpr qint64 kSecondsPerDay = 86400;

std::optional<qint64> secondsOf(const vb::Value& value)
{
    if (value.isAbsent() || !vb::IsDate(value))
        return std::nullopt;
    // A date's serial counts days, so 1.5 gives 129600 seconds. Rounding to the nearest second,
    // instead of cutting off, keeps a serial a hair below the exact value from losing a second.
    return qint64(std::llround(vb::CDate(value).serial * double(kSecondsPerDay)));
}

vb::Value dateOfSeconds(qint64 seconds)
{
    return vb::Value(vb::Date{double(seconds) / double(kSecondsPerDay)});
}

// The length a TimeFromDecimalHours value stands for, in seconds.
qint64 hoursLength(const vb::Value& hours)
{
    // For example, 1.5 hours is 5400 seconds. A value that yields no date counts as no length.
    return secondsOf(mdlWyBaseDateUtils::TimeFromDecimalHours(hours)).value_or(0);
}

// Stored and new times compared to the second, a Null on either side taken
// as the same fixed moment (so two Nulls are equal).
bool differs(const vb::Value& a, const vb::Value& b)
{
    static const qint64 sentinel = secondsOf(vb::Value(vb::CDate(vb::Value(QStringLiteral("2001-01-01 12:34:56"))))).value();
    return secondsOf(a).value_or(sentinel) != secondsOf(b).value_or(sentinel);
}

bool passedBefore(const vb::Value& at, qint64 start)
{
    // A visit without a logout time has never passed it, and one due in the very second the check
    // started is left for a later check.
    const std::optional<qint64> s = secondsOf(at);
    return s && *s < start;
}

// The times the rule gives a visit: whether its alert and its logout time
// are to be set, and to what. May raise (the caller traps).
struct NewTimes {
    // A flag with a Null time means "clear the stored time"; a flag left False means "leave the
    // stored time alone". The values by themselves could not tell the two apart.
    bool alertFlag = false;
    bool logoutFlag = false;
    vb::Value alert = vb::Value::null();
    vb::Value logout = vb::Value::null();
};

// Three cases, tried in this order: an employee's visit is timed from the hours in the building;
// another visit with an alert time keeps that and gets at most a logout time; a visit with neither
// gets no alert and a logout at the end of its arrival day.
NewTimes newTimes(const vb::Value& employeeId, const vb::Value& hours, const vb::Value& empAutoLogout,
                  const vb::Value& dateIn, std::optional<qint64> visitStart, const vb::Value& alertAt,
                  qint64 suspectSeconds, const vb::Value& autoLogout)
{
    NewTimes t;
    if (mdlGantroEntities::GenericREFIsSet(employeeId)) {
        // Both flags are set before the hours are looked at, so an employee without usable hours
        // or without a visit start has any stored times cleared.
        t.alertFlag = true;
        t.logoutFlag = true;
        if (NumIsNumber(hours)) {
            // The hours are held between 0 and 24, so the alert falls at most one day plus the
            // suspect time after the start.
            vb::Currency h = mdlWyBaseNumberUtils::NumToCurrency(hours);
            if (h.toDouble() < 0)
                h = vb::Currency::fromScaled(0);
            if (h.toDouble() > 24)
                h = vb::Currency::fromScaled(24 * vb::Currency::Scale);
            if (visitStart) {
                // Start 09:00, 8 hours and a suspect time of 15 minutes give an alert at 17:15; an
                // employee logout value of 1.5 then gives a logout at 18:45. The employee's own
                // value goes before the system's, and with neither a number the logout stays Null.
                const qint64 alert = *visitStart + hoursLength(vb::Value(h)) + suspectSeconds;
                t.alert = dateOfSeconds(alert);
                if (NumIsNumber(empAutoLogout))
                    t.logout = dateOfSeconds(alert + hoursLength(empAutoLogout));
                else if (NumIsNumber(autoLogout))
                    t.logout = dateOfSeconds(alert + hoursLength(autoLogout));
            }
        }
    } else if (vb::IsDate(alertAt)) {
        // The estimated leave time the visit dialog stored.
        if (!autoLogout.isNull()) {
            // Only the logout is set. A leave time of 16:00, 15 suspect minutes and 2 hours give
            // 18:15. The alert itself must not take the added minutes: it is the input of the next
            // check and would move later each time.
            t.logoutFlag = true;
            if (NumIsNumber(autoLogout))
                t.logout = dateOfSeconds(*secondsOf(alertAt) + suspectSeconds + hoursLength(autoLogout));
        }
    } else {
        t.alertFlag = true;
        t.logoutFlag = true;
        if (vb::IsDate(dateIn))
            t.logout = vb::Value(mdlWyBaseDateUtils::DateEndOfDay(vb::CDate(dateIn).serial));
    }
    return t;
}

// Whether the visit's row is gone, by a read that succeeded; a failed read
// is no answer (False).
bool visitGone(ADOConnectionInfo& connection, qint32 visitId)
{
    using namespace mdlGantroEntities;
    // The trap is local and reports nothing. A True answer makes the caller forgive a failed
    // booking-out, so it takes a read that worked and found no row.
    ErrTrap trap;
    bool found = false;
    const bool read = EntityReadRow(connection,
                                    QStringLiteral("SELECT VisitID FROM Visits WHERE (") + EntityKeyTerm(QStringLiteral("VisitID"))
                                        + QStringLiteral(")"),
                                    {EntityKeyValue(vb::Value(visitId))}, trap, [&](const RecordsetPtr&) { found = true; });
    return read && !trap.failed() && !found;
}

// Minutes added to an alert: the setting rounded to whole minutes.
qint64 suspectSecondsOf(const vb::Value& suspect)
{
    // A setting of 15 gives 900 seconds; one that is not a number adds nothing to the alert.
    return NumIsNumber(suspect) ? qint64(vb::CLng(suspect)) * 60 : 0;
}

} // namespace

vb::Value SystemAutoLogoutGet(ADOConnectionInfo& connection)
{
    // The value is in hours, as newTimes hands it to hoursLength, and is capped at one day.
    return settingGet(connection, systemAutoLogoutRow(), QStringLiteral("SystemAutoLogout"), 24, QStringLiteral("24"));
}

vb::Value SuspectStillInGet(ADOConnectionInfo& connection)
{
    // The value is in minutes, capped at ten hours; suspectSecondsOf converts it.
    return settingGet(connection, suspectStillInRow(), QStringLiteral("SuspectStillIn"), 600, QStringLiteral("600"));
}

void SystemSettingsCachesReset()
{
    // An empty row has a blank ID, which settingGet takes as "not cached", so the next request
    // goes to the database.
    systemAutoLogoutRow() = GenericREF{};
    suspectStillInRow() = GenericREF{};
}

// ---- the check -------------------------------------------------------------------

bool GantroVisitLogoutsCheck(ADOConnectionInfo& connection, qint32 id, qint32 scope, bool bookOut, qint32* bookedOut)
{
    // Cleared before the first return, so the caller's count is defined even when the check
    // answers False.
    if (bookedOut)
        *bookedOut = 0;
    using namespace mdlGantroEntities;
    const QString location = QStringLiteral("GantroVisitLogoutsCheck");
    // One moment serves the whole run: each row is judged against it and each booking-out is
    // stamped with it, however long the loop takes.
    const vb::Date startDate = ui::Now();
    const qint64 start = secondsOf(vb::Value(startDate)).value();
    bool result = true;

    QString condition;
    switch (scope) {
    case LogoutScopeAll:
        break;
    case LogoutScopeVisit:
        condition = EntityKeyTerm(QStringLiteral("VisitID"));
        break;
    case LogoutScopeBadge:
        condition = EntityKeyTerm(QStringLiteral("BadgeID"));
        break;
    case LogoutScopeEmployee:
        condition = EntityKeyTerm(QStringLiteral("EmployeeID"));
        break;
    case LogoutScopeVisitor:
        condition = EntityKeyTerm(QStringLiteral("VisitorID"));
        break;
    default:
        // An unknown scope ends here, before the database is touched. Letting it through would
        // leave the condition empty, and the check would cover all visits.
        return false;
    }

    // Every trapped error is reported when it happens (logged, box shown);
    // the row in hand finishes and the loop stops after it.
    bool trapped = false;
    // Runs one piece of work under a trap of its own. A failure does not leave the row: the later
    // steps still run, with whatever values the failed one left, which is why variables filled
    // inside a step are declared with a start value.
    auto step = [&](auto&& f) {
        ErrTrap trap;
        if (trap.step(f))
            return true;
        trapped = true;
        trap.report(location, vb::Value::missing(), vb::Value(false));
        return false;
    };

    QString sql = QStringLiteral("SELECT VisitID, BadgeID, VisitorID, EmployeeID, DateIn, TimeIn, AlertAt, LogoutAt")
        + QStringLiteral(", HrsInBldPerDay, EmpAutoLogout") + CRLF() + QStringLiteral("FROM vwVisitsLogoutCheck") + CRLF();
    if (!condition.isEmpty())
        sql += QStringLiteral("WHERE (") + condition + QStringLiteral(")") + CRLF();
    sql += QStringLiteral("ORDER BY VisitID");

    RecordsetPtr rs;
    std::vector<vb::Value> values;
    // The condition holds one key term and needs exactly one value; without a condition the id is
    // not used and the list stays empty.
    if (!condition.isEmpty())
        values.push_back(EntityKeyValue(vb::Value(id)));
    // The loop passes over the rows once and makes its changes by separate statements keyed on
    // VisitID, so a read-only, forward-only recordset is enough.
    step([&] { rs = WyADORecordsetGetReadOnly(connection, sql, values, WyADOCursorServerForwardOnly, true); });
    // A recordset that did not open is a failure. One that is open but fails the second test only
    // skips the loop, and the result stays True.
    if (!WyADORecordsetIsOpen(rs, false)) {
        result = false;
    } else if (WyADORecordsetIsOpen(rs, true)) {
        const mdlWyBaseRecords::AuditStamp stamp =
            mdlWyBaseRecords::AuditStampMake(vb::Value(startDate), vb::Value(QStringLiteral("System")));
        BookoutInfo bookout;
        bookout.AdminBookOut = true;
        bookout.BookoutMode = BookoutModeAutoLogout;
        // Both settings are read once before the loop, so all rows of a run follow the same
        // values.
        const vb::Value suspect = SuspectStillInGet(connection);
        const vb::Value autoLogout = SystemAutoLogoutGet(connection);
        const qint64 suspectSeconds = suspectSecondsOf(suspect);

        bool atEnd = false;
        step([&] { atEnd = rs->eof(); });
        // A failed row ends the run, whether it was trapped or only set the result to False; the
        // visits after it wait for another check.
        while (result && !trapped && !atEnd) {
            vb::Value newAlert = vb::Value::null();
            vb::Value newLogout = vb::Value::null();
            bool alertFlag = false, logoutFlag = false, writeFlag = false, passedFlag = false;
            BadgeEntity badge = BadgeEntityInit();

            qint32 visitId = 0;
            vb::Value badgeId, employeeId, dateIn, timeIn, alertAt, logoutAt, hours, empAutoLogout;
            step([&] {
                visitId = mdlWyBaseNumberUtils::NumToLong(rs->value(QStringLiteral("VisitID")));
                badgeId = rs->value(QStringLiteral("BadgeID"));
                employeeId = rs->value(QStringLiteral("EmployeeID"));
                dateIn = rs->value(QStringLiteral("DateIn"));
                timeIn = rs->value(QStringLiteral("TimeIn"));
                alertAt = rs->value(QStringLiteral("AlertAt"));
                logoutAt = rs->value(QStringLiteral("LogoutAt"));
                hours = rs->value(QStringLiteral("HrsInBldPerDay"));
                empAutoLogout = rs->value(QStringLiteral("EmpAutoLogout"));
            });
            std::optional<qint64> visitStart;
            // When no start comes out of the date and time, newTimes gives an employee's visit
            // Null for both times.
            step([&] { visitStart = secondsOf(mdlWyBaseDateUtils::DateTimeJoin(dateIn, timeIn)); });

            step([&] {
                const NewTimes t = newTimes(employeeId, hours, empAutoLogout, dateIn, visitStart, alertAt,
                                            suspectSeconds, autoLogout);
                alertFlag = t.alertFlag;
                logoutFlag = t.logoutFlag;
                newAlert = t.alert;
                newLogout = t.logout;
            });

            step([&] {
                // From here on a flag means "differs from the stored time", no longer "the rule
                // sets it". A recomputed 17:15 against a stored 17:15 drops the flag, and with
                // both flags dropped no statement is sent.
                if (alertFlag) {
                    if (differs(newAlert, alertAt))
                        writeFlag = true;
                    else
                        alertFlag = false;
                }
                if (logoutFlag) {
                    if (differs(newLogout, logoutAt))
                        writeFlag = true;
                    else
                        logoutFlag = false;
                }
            });

            if (writeFlag) {
                // One keyed statement writes the changed times, nothing else:
                // the row keeps its other columns and its Updated stamp (a
                // recomputed time is no operator's change). A visit another
                // desk or the station books out meanwhile is gone: no row is
                // written, and it is passed over without a word, as the
                // booking-out below passes it over.
                long changed = -1;
                step([&] {
                    // A null pointer stands for a time that is not to be written, which differs
                    // from a pointer to a Null value: that one clears the column.
                    changed = VisitEntitySetTimes(connection, visitId, alertFlag ? &newAlert : nullptr,
                                                  logoutFlag ? &newLogout : nullptr);
                });
                // The starting -1 survives a statement that raised and counts as a failure. At 0
                // the row is gone and passedFlag stays False, so no booking-out is tried.
                // Otherwise the time now in force is tested: the new one if it was written, else
                // the stored one.
                if (changed < 0)
                    result = false;
                else if (changed > 0)
                    passedFlag = passedBefore(logoutFlag ? newLogout : logoutAt, start);
            } else {
                passedFlag = passedBefore(logoutAt, start);
            }

            if (bookOut && passedFlag) {
                VisitEntity target = VisitEntityInit();
                step([&] { target = VisitEntityGet(connection, visitId, false); });
                // A visit booked out at another desk meanwhile is passed over.
                if (target.Valid) {
                    // The badge comes from the visit just read again, not from the loop's row,
                    // which may be out of date by now. A badge that cannot be read fails the check
                    // and the visit stays booked in.
                    step([&] { badge = BadgeEntityGet(connection, target.BadgeID, false); });
                    if (!badge.Valid) {
                        result = false;
                    } else {
                        HistoricEntity historic;
                        // The two kinds of failure are kept apart: if the call raised, the step
                        // has already reported it and marked the run as trapped; if it returned
                        // without success, visitGone decides whether that matters. Only a
                        // booking-out that succeeded is counted.
                        bool ran = step([&] { historic = VisitEntityBookout(connection, target, badge, bookout, stamp); });
                        if (ran && (!historic.Valid || historic.Failed)) {
                            // Booked out at another desk or station between the
                            // read above and this booking-out (the loser of the
                            // two finds its row gone and undoes its own): passed
                            // over, as a visit found gone before. A visit still
                            // there was not booked out.
                            if (!visitGone(connection, visitId))
                                result = false;
                        } else if (ran && bookedOut) {
                            ++*bookedOut;
                        }
                    }
                }
            }

            // If moving on raises, atEnd stays False and the same row would come round again; the
            // trapped mark is what ends the loop then.
            step([&] {
                rs->moveNext();
                atEnd = rs->eof();
            });
            // Window messages and timers are served between rows.
            ui::DoEvents();
        }
    }
    WyADOObjectClose(rs);
    // A step marks only trapped, so an error that left the result True turns into a False answer
    // here.
    if (trapped)
        result = false;
    return result;
}

// Gives a visit in memory the same times the check would compute and writes nothing to the
// database. An employeeId of 0 or less means a visit without an employee.
bool GantroVisitLogoutTimesForNew(ADOConnectionInfo& connection, mdlGantroEntities::VisitEntity& visit,
                                  qint32 employeeId)
{
    using namespace mdlGantroEntities;
    ErrTrap trap;
    NewTimes t;
    // The times are worked out in a local first, so an error returns False with the visit
    // unchanged. Nothing is reported here; telling the operator is left to the caller.
    const bool ok = trap.step([&] {
        vb::Value hours = vb::Value::null(), empAutoLogout = vb::Value::null();
        if (employeeId > 0) {
            // An employee row that cannot be read gives no hours: both times
            // Null, which the main program's next check computes again.
            const EmployeeEntity employee = EmployeeEntityGet(connection, employeeId, false);
            hours = employee.HrsInBldPerDay;
            empAutoLogout = employee.EmpAutoLogout;
        }
        const vb::Value suspect = SuspectStillInGet(connection);
        const vb::Value autoLogout = SystemAutoLogoutGet(connection);
        const std::optional<qint64> visitStart = secondsOf(mdlWyBaseDateUtils::DateTimeJoin(visit.DateIn, visit.TimeIn));
        t = newTimes(employeeId > 0 ? vb::Value(employeeId) : vb::Value::null(), hours, empAutoLogout, visit.DateIn,
                     visitStart, visit.AlertAt, suspectSecondsOf(suspect), autoLogout);
    });
    if (!ok)
        return false;
    // Only flagged times are copied. A visitor's estimated leave time stays in AlertAt, while an
    // employee's visit has both times replaced, by Null if no hours are known.
    if (t.alertFlag)
        visit.AlertAt = t.alert;
    if (t.logoutFlag)
        visit.LogoutAt = t.logout;
    return true;
}

} // namespace mdlGantroCommon
