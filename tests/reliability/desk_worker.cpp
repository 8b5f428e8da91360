// gantro-desk-worker: one reception desk, played by a program instead of an
// operator, through the desk's own code on one data file shared with other
// desks and scanning stations.
//
//   gantro-desk-worker --data FILE --pool FILE --report FILE --log DIR
//                      (--operations N --seed S --epoch MS [--until MS] | --crash --from K)
//
// Desk mode: first the badge of the first booking waiting is pre-printed (the
// pre-print's data work without the printer); then a number of operations
// drawn from the pool of visitors, each
// looked at afresh in the data file first: a visitor with an open visit is
// booked out (VisitBookout, now and then as an administrator); one without is
// signed in through the visit dialog's logic (a recording view stands in for
// the window; a booking of hers has its badge pre-printed first, the
// pre-print's data work without the printer, and is turned into the visit;
// now and then the expected leave lies in the past already), OK pressed and
// "Print Badge?" answered No. Every 50th operation runs the list refresh's housekeeping
// (the logout check with booking-out, then the badge expiry check).
//
// Crash mode: signs in the pool's visitors from K onwards in turn, writing
// "begin k" to the standard output before each save and "saved k" after it
// ("already k" when the desk's own check says the visitor is in already: the
// save in flight before a kill had landed).
//
// Every box goes to a recorder that logs it and presses the default button.
// The report gets one line per outcome, written through before the next
// operation starts, so a killed desk leaves every finished line behind:
//   signin visit=V badge=B visitor=P booking=K leave=past|none at=MS
//   signin-refused visitor=P booking=K
//   preprint booking=K done=1|0 at=MS
//   bookout visit=V mode=N|A at=MS
//   bookout-refused visit=V
//   unavailable op=I       (the data file's server was away: nothing done)
//   housekeeping
//   box op=I title|text
// (at: when the outcome was known, in ms since 1970.) An operation that
// found the server away waits a fifth of a second before the next, as an
// operator would look up before trying again.
// Exit status 0 when the run ended, 1 when the desk could not start, 2 for a
// wrong command line.

#include "Gantro/badges/GantroBadgePrinting.h"
#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "Gantro/visits/VisitAELogic.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "tests/reliability/ReliabilityPool.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <random>

using namespace mdlGantroEntities;
using mdlWyADOUtils::ADOConnectionInfo;

namespace {

// The window's part of the visit dialog: it shows the records as the window
// would, so the values handed back at OK are what the dialog showed, unless
// the desk typed something else into them.
class DeskView : public GantroVisits::VisitAEView {
public:
    GantroVisits::VisitAELogic* logic = nullptr;
    GantroVisits::VisitUIValues values;

    void UIRefresh() override
    {
        if (!logic || logic->FormMode == GantroVisits::VisitAELogic::FormModeView)
            return;
        const VisitEntity& v = logic->WorkVisit;
        values.VehicleReg = mdlWyBaseStringUtils::StrFromVar(v.VehicleReg);
        values.DateIn = v.DateIn;
        values.TimeIn = v.TimeIn;
        values.ExpectedLeave = v.AlertAt;
        values.NextDay = false;
        BadgeUILoad();
    }
    void BadgeUILoad() override
    {
        if (!logic)
            return;
        values.Messages = logic->WorkBadge.Messages;
        values.ValidFrom = vb::Value(logic->WorkBadge.ValidFrom);
        values.ExpiresAt = logic->WorkBadge.ExpiresAt;
    }
    void ExpectedLeaveCompute() override {}
    bool SetSelectedVisType(const vb::Value&) override { return true; }
    void CompanySelectByID(qint32) override {}
    void CaptionSet(const QString&) override {}
    GantroVisits::VisitUIValues VisitUIValuesGet() const override { return values; }
    bool MultiEntryChecked() const override { return false; }
    void MultiEntryVisibleSet(bool) override {}
    void ActionStripStyleSet(qint32) override {}
    void DialogHide() override { ++hidden; }
    void SnapshotEmpty() override {}
    void SnapshotLoadVisitor(qint32) override {}
    bool SnapshotHoldsPicture() const override { return false; }
    bool SnapshotStoredAsBitmapOnly(qint32) override { return false; }
    bool SnapshotStore(qint32) override { return true; }
    void SnapshotClearEnabledSet(bool) override {}
    bool PrintBadge(ADOConnectionInfo&, qint32, qint32, bool) override { return false; }

    int hidden = 0;
};

class Desk {
public:
    Desk(QFile& report, const ReliabilityPool& pool) : report_(report), pool_(pool)
    {
        // The operator answers No to "Print Badge?" and presses the default
        // button of every other box.
        prompts_.setResponder([](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            if (r.kind == ui::PromptKind::MessageBox && r.text == QLatin1String("Print Badge?"))
                return ui::Answer::press(ui::vbNo);
            return std::nullopt;
        });
    }

    bool open(const QString& dataFile)
    {
        using namespace mdlGantroCommon;
        if (!MainDBOpen(MainConnection, false, vb::Value(dataFile)) || !CurrentUserSecurity.Valid) {
            flushBoxes(0);
            return false;
        }
        CurrentSiteID = 1;
        visitTypes_ = mdlWyADOUtils::WyADORecordsetGetReadOnly(
            MainConnection, QStringLiteral("SELECT VTID, VTIndicator, VTName, IsEmployee, MaxBadgeDuration\r\nFROM vwVisitTypes"),
            mdlWyADOUtils::WyADOCursorClientStatic, true);
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(visitTypes_, false))
            return false;
        visitTypes_->disconnect();
        return true;
    }

    // The outcome of one sign-in through the visit dialog.
    struct SignIn {
        bool saved = false;
        qint32 visitId = 0;
        qint32 badgeId = 0;
    };

    SignIn signIn(const ReliabilityPool::Visitor& who, qint32 bookingId, bool leavePast)
    {
        using GantroVisits::VisitAELogic;
        DeskView view;
        VisitAELogic d(mdlGantroCommon::MainConnection, view);
        view.logic = &d;
        d.FormLoad(false);
        d.VisitTypeRows = visitTypes_;
        if (bookingId > 0) {
            d.setBookingID(vb::Value(bookingId));
        } else {
            d.setVisitID(vb::Value::null());
            d.WorkVisit.Company.ID = vb::Value(who.companyId);
            d.VisitorSelected(who.visitorId);
            d.WorkVisit.Host.ID = vb::Value(pool_.hostId);
            d.WorkVisit.Function.ID = vb::Value(pool_.functionId);
            if (mdlWyBaseNumberUtils::NumToLong(d.WorkVisit.VisitType.ID) <= 0)
                d.WorkVisit.VisitType.ID = vb::Value(1);
            view.BadgeUILoad();
        }
        if (leavePast) {
            // Came two hours ago, meant to leave an hour ago: due for the
            // automatic booking-out at the next housekeeping. Between 01:00
            // and 02:00 the two fall either side of midnight: the leave is on
            // the next day, as a desk would tick it.
            const QDateTime cameIn = ui::currentDateTime().addSecs(-2 * 3600);
            const QDateTime leave = cameIn.addSecs(3600);
            const QDate day = cameIn.date();
            view.values.DateIn = vb::Value(vb::makeDate(day.year(), day.month(), day.day()));
            view.values.TimeIn = vb::Value(vb::makeDate(1899, 12, 30, cameIn.time().hour(), cameIn.time().minute(), 0));
            view.values.ExpectedLeave = vb::Value(vb::makeDate(leave.date().year(), leave.date().month(), leave.date().day(),
                                                               leave.time().hour(), leave.time().minute(), 0));
            view.values.NextDay = leave.date() != day;
        }
        d.VisitFormClose(true, true);
        SignIn out;
        out.saved = d.DataChanged() && d.WorkVisit.VisitID > 0;
        if (out.saved) {
            out.visitId = d.WorkVisit.VisitID;
            out.badgeId = d.WorkVisit.BadgeID;
        }
        return out;
    }

    // The data file's server was away during the operation: the connection
    // is not open, or a box spoke of it.
    bool serverAway() const
    {
        static const QRegularExpression away(
            QStringLiteral("Open ADO Connection|connection|server closed|could not connect|terminating|shutting down|"
                           "not allowed when the object is closed"),
            QRegularExpression::CaseInsensitiveOption);
        if (!mdlWyADOUtils::WyADOConnectionIsOpen(mdlGantroCommon::MainConnection))
            return true;
        for (const ui::PromptRecord& r : prompts_.records())
            if (away.match(r.givenTitle + QLatin1Char('|') + r.text).hasMatch())
                return true;
        return false;
    }
    void unavailable(int index)
    {
        line(QStringLiteral("unavailable op=%1").arg(index));
        QThread::msleep(200);
    }

    // "Pre-Print Badge" on a booking: its badge made sure of.
    void preprint(qint32 booking)
    {
        const bool done = mdlGantroBadges::CheckBookingHasBadge(mdlGantroCommon::MainConnection, booking);
        line(QStringLiteral("preprint booking=%1 done=%2 at=%3")
                 .arg(booking)
                 .arg(done ? 1 : 0)
                 .arg(QDateTime::currentMSecsSinceEpoch()));
    }
    // The desk's first command: a pre-print of the first booking waiting, so
    // that every run pre-prints, whichever visitors the desks meet later (the
    // stations may have turned every booking they meet into a visit).
    void preprintFirstWaiting()
    {
        mdlGantroCommon::MainDBOpen(mdlGantroCommon::MainConnection);
        const qint32 booking = scalar(QStringLiteral("SELECT COALESCE(MIN(BookingID), 0) FROM Bookings"));
        if (booking > 0)
            preprint(booking);
    }

    // One operation of a desk among others.
    void operation(int index, std::mt19937& rng)
    {
        const ReliabilityPool::Visitor& who = pool_.hot(rng);
        // Every command of the main window makes sure the data file is open.
        mdlGantroCommon::MainDBOpen(mdlGantroCommon::MainConnection);
        const qint32 open = openVisitOf(who.visitorId);
        const auto now = [] { return QDateTime::currentMSecsSinceEpoch(); };
        if (open > 0) {
            const bool admin = std::uniform_int_distribution<int>(0, 4)(rng) == 0;
            if (mdlGantroMain::VisitBookout(mdlGantroCommon::MainConnection, open, admin))
                line(QStringLiteral("bookout visit=%1 mode=%2 at=%3").arg(open).arg(admin ? QLatin1Char('A') : QLatin1Char('N')).arg(now()));
            else if (serverAway())
                unavailable(index);
            else
                line(QStringLiteral("bookout-refused visit=%1").arg(open));
        } else if (serverAway()) {
            unavailable(index);
        } else {
            const qint32 booking = bookingOf(who.visitorId);
            if (booking > 0)
                preprint(booking);
            const bool leavePast = std::uniform_int_distribution<int>(0, 9)(rng) == 0;
            const SignIn s = signIn(who, booking, leavePast);
            if (s.saved)
                line(QStringLiteral("signin visit=%1 badge=%2 visitor=%3 booking=%4 leave=%5 at=%6")
                         .arg(s.visitId)
                         .arg(s.badgeId)
                         .arg(who.visitorId)
                         .arg(booking)
                         .arg(leavePast ? QStringLiteral("past") : QStringLiteral("none"))
                         .arg(now()));
            else if (serverAway())
                unavailable(index);
            else
                line(QStringLiteral("signin-refused visitor=%1 booking=%2").arg(who.visitorId).arg(booking));
        }
        if ((index + 1) % 50 == 0) {
            // The list refresh's housekeeping.
            mdlGantroCommon::GantroVisitLogoutsCheck(mdlGantroCommon::MainConnection, 0, mdlGantroCommon::LogoutScopeAll, true);
            mdlGantroCommon::GantroBadgesExpiredCheck(mdlGantroCommon::MainConnection);
            line(QStringLiteral("housekeeping"));
        }
        flushBoxes(index);
    }

    void line(const QString& text)
    {
        report_.write(text.toUtf8() + '\n');
        report_.flush();
    }

    // Every box of the operation to the report, then forgotten.
    void flushBoxes(int index)
    {
        for (const ui::PromptRecord& r : prompts_.records()) {
            // One line each: the provider's texts may hold bare line ends.
            QString text = QString(r.text).replace(QLatin1String("\r\n"), QLatin1String(" / "));
            text.replace(QLatin1Char('\n'), QLatin1String(" / ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
            line(QStringLiteral("box op=%1 %2|%3").arg(index).arg(r.givenTitle, text));
        }
        prompts_.clear();
    }
    bool sawBoxContaining(const QString& text) const
    {
        for (const ui::PromptRecord& r : prompts_.records())
            if (r.text.contains(text))
                return true;
        return false;
    }

private:
    qint32 scalar(const QString& sql)
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(mdlGantroCommon::MainConnection, sql,
                                                           mdlWyADOUtils::WyADOCursorClientStatic, false);
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false) || rs->eof())
            return 0;
        return mdlWyBaseNumberUtils::NumToLong(rs->value(0));
    }
    // What an operator sees in the lists before choosing what to do.
    qint32 openVisitOf(qint32 visitorId)
    {
        return scalar(QStringLiteral("SELECT V.VisitID FROM Visits AS V INNER JOIN Badges AS B ON V.BadgeID = B.BadgeID "
                                     "WHERE B.VisitorID = %1 ORDER BY V.VisitID")
                          .arg(visitorId));
    }
    qint32 bookingOf(qint32 visitorId)
    {
        return scalar(QStringLiteral("SELECT BookingID FROM Bookings WHERE VisitorID = %1 ORDER BY BookingID").arg(visitorId));
    }

    QFile& report_;
    const ReliabilityPool& pool_;
    ui::PromptRecorder prompts_;
    mdlWyADOUtils::RecordsetPtr visitTypes_;
};

int fail(const char* text)
{
    std::fprintf(stderr, "gantro-desk-worker: %s\n", text);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gantro-desk-worker"));
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("data"), QStringLiteral("data file"), QStringLiteral("file")},
                       {QStringLiteral("pool"), QStringLiteral("pool file"), QStringLiteral("file")},
                       {QStringLiteral("report"), QStringLiteral("report file"), QStringLiteral("file")},
                       {QStringLiteral("log"), QStringLiteral("error log folder"), QStringLiteral("folder")},
                       {QStringLiteral("operations"), QStringLiteral("operations"), QStringLiteral("n"), QStringLiteral("100")},
                       {QStringLiteral("seed"), QStringLiteral("seed"), QStringLiteral("n"), QStringLiteral("1")},
                       {QStringLiteral("crash"), QStringLiteral("sign in the pool in turn")},
                       {QStringLiteral("from"), QStringLiteral("first visitor (crash)"), QStringLiteral("k"), QStringLiteral("1")},
                       {QStringLiteral("epoch"), QStringLiteral("the run's start (ms since 1970)"), QStringLiteral("ms"), QStringLiteral("0")},
                       {QStringLiteral("until"), QStringLiteral("no operation starts after (ms since 1970)"), QStringLiteral("ms"), QStringLiteral("0")}});
    parser.process(app);
    for (const char* required : {"data", "pool", "report", "log"})
        if (parser.value(QLatin1String(required)).isEmpty()) {
            std::fprintf(stderr, "usage: gantro-desk-worker --data FILE --pool FILE --report FILE --log DIR ...\n");
            return 2;
        }

    ReliabilityPool pool;
    QString error;
    if (!pool.load(parser.value(QStringLiteral("pool")), &error))
        return fail(qPrintable(error));
    pool.epochMs = parser.value(QStringLiteral("epoch")).toLongLong();
    QFile report(parser.value(QStringLiteral("report")));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail("the report cannot be written");

    // As the program starts: its title, the error log in the folder given,
    // the SQL dialect and the schema's names.
    mdlGantroCommon::GlobalsInit();
    ui::setProgramTitle(mdlGantroMain::ProgramTitle());
    mdlGantroCommon::ProgramFolderSet(parser.value(QStringLiteral("log")));
    mdlWyBaseErrorReport::ErrReportSetup(vb::Value(mdlGantroMain::ProgramTitle()), vb::Value(true),
                                         vb::Value(parser.value(QStringLiteral("log"))));
    mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine, 0);
    mdlGantroSchema::RegisterWithRecordsets();
    mdlGantroCommon::setEndRunHandler([] {
        std::fprintf(stderr, "gantro-desk-worker: the run was ended\n");
        std::exit(1);
    });

    int status = 0;
    {
        Desk desk(report, pool);
        if (!desk.open(parser.value(QStringLiteral("data"))))
            return fail("the data file did not open for the operator");

        if (parser.isSet(QStringLiteral("crash"))) {
            QTextStream out(stdout);
            const int from = parser.value(QStringLiteral("from")).toInt();
            for (int k = std::max(1, from); k <= int(pool.visitors.size()); ++k) {
                const ReliabilityPool::Visitor& who = pool.visitors[std::size_t(k - 1)];
                out << "begin " << k << Qt::endl;
                const Desk::SignIn s = desk.signIn(who, 0, false);
                if (s.saved) {
                    out << "saved " << k << " visit=" << s.visitId << " badge=" << s.badgeId << Qt::endl;
                } else if (desk.sawBoxContaining(QStringLiteral("Visitor is already logged"))) {
                    out << "already " << k << Qt::endl;
                } else {
                    out << "refused " << k << Qt::endl;
                    desk.flushBoxes(k);
                    status = 3;
                    break;
                }
                desk.flushBoxes(k);
            }
        } else {
            std::mt19937 rng(parser.value(QStringLiteral("seed")).toUInt());
            const int operations = parser.value(QStringLiteral("operations")).toInt();
            const qint64 until = parser.value(QStringLiteral("until")).toLongLong();
            desk.preprintFirstWaiting();
            for (int i = 0; i < operations; ++i) {
                if (until > 0 && QDateTime::currentMSecsSinceEpoch() >= until)
                    break;
                desk.operation(i, rng);
            }
        }
    }
    mdlGantroCommon::MainConnection = mdlWyADOUtils::WyADOConnectionEmpty();
    return status;
}
