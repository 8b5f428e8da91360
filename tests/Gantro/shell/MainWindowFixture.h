#pragma once
// The main window over a small data file made through the entity
// procedures: an administrator row, the operator running the tests at the
// level a test asks for, and on request a desk's day of rows (a visit in the
// building, a visit from yesterday still open, a booking for tomorrow, a
// finished visit and their badges). The notice channel lives in a runtime
// folder of the test's own; every box is recorded; the clock is fixed at
// Thursday 17 December 2026, 10:30:00.

#include "tests/Gantro/common/ShellDbFixture.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/shell/frmGantroMain.h"
#include "base/mdlWyBaseErrorReport.h"
#include "entities/mdlGantroEntities.h"
#include "platform/ui/Twips.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <sys/stat.h>

class MainWindowFixture : public ShellDbFixture {
protected:
    void SetUp() override
    {
        ShellDbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(runtime_.isValid());
        ASSERT_EQ(chmod(QFile::encodeName(runtime_.path()).constData(), 0700), 0);
        runtimeEnv_.emplace("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        ui::setLogicalDpiOverride(96);
        ui::setProgramTitle(QStringLiteral("Gantro"));
        shell.usePasswordFile(password());
        mdlGantroCommon::PicCacheDirSet(shell.scratch());
        addOperator(vb::Value(QStringLiteral("deskadmin")), 95);
    }

    void TearDown() override
    {
        window.reset();
        if (deskLogging_)
            mdlWyBaseErrorReport::ErrReportResetForTesting();
        QCoreApplication::processEvents();
        ui::setLogicalDpiOverride(0);
        ShellDbFixture::TearDown();
    }

    // The desk as its start-up leaves it for a failure of its data: the
    // error log written to a folder of the test's own, and the data folder
    // stored in the machine settings (a lost connection is opened again
    // from there).
    void deskLogsAndKnowsItsDataFolder()
    {
        ASSERT_TRUE(deskLog_.isValid());
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("Gantro")), vb::Value(true),
                                             vb::Value(deskLog_.path()));
        deskLogging_ = true;
        ASSERT_TRUE(mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(dataFolder())));
    }
    // The whole error log, and the lines of a location.
    QString deskLogText() const { return errorLogText(deskLog_.path()); }
    QStringList deskLogLines(const QString& location) const { return errorLogLines(deskLog_.path(), location); }

    // The operator running the tests at a level; the data file opened as
    // the program opens it.
    void signIn(int level, bool canChangeSite = false)
    {
        addOperator(mdlGantroCommon::CurrentOperatorId(), level, canChangeSite);
        ASSERT_TRUE(mdlGantroCommon::MainDBOpen(mdlGantroCommon::MainConnection, false, vb::Value(dataFile())));
        ASSERT_EQ(mdlGantroCommon::CurrentUserSecurity.SecLevel, level);
        mdlGantroCommon::CurrentSettings.Region = 1;
    }

    // Creates and loads the window (not shown).
    frmGantroMain& loadWindow()
    {
        window = std::make_unique<frmGantroMain>();
        QObject::connect(window.get(), &frmGantroMain::listLoaded, [this](int page) { loads.push_back(page); });
        window->Form_Load();
        return *window;
    }

    // The rows of a desk's day.
    struct DeskDay {
        qint32 inBuilding = 0;     // a visit since 09:15 today
        qint32 fromYesterday = 0;  // a visit still open since yesterday 16:00
        qint32 booking = 0;        // a booking for tomorrow
        qint32 finished = 0;       // a visit booked out this morning
        qint32 overdueBadge = 0;   // a badge whose expiry has passed
    };
    DeskDay addDeskDay()
    {
        DeskDay day;
        mdlGantroEntities::CompanyEntity acme = mdlGantroEntities::CompanyEntityInit();
        acme.Valid = true;
        acme.CompanyName = QStringLiteral("Acme Fasteners Ltd");
        acme.Created = deskStamp();
        const qint32 acmeId = mdlGantroEntities::CompanyEntityCreate(conn, acme).CompanyID;
        EXPECT_GT(acmeId, 0);
        auto visitor = [&](const QString& name) {
            const qint32 id = addVisitor(name);
            sql(QStringLiteral("UPDATE Visitors SET CompanyID = %1 WHERE VisitorID = %2").arg(acmeId).arg(id));
            return id;
        };

        const qint32 alice = visitor(QStringLiteral("Alice Archer"));
        day.inBuilding = addVisit(addBadge(alice), vb::makeDate(2026, 12, 17), 9, 15);
        const qint32 dan = visitor(QStringLiteral("Dan Dawson"));
        day.fromYesterday = addVisit(addBadge(dan), vb::makeDate(2026, 12, 16), 16, 0);

        day.booking = addBooking(visitor(QStringLiteral("Bruno Baker")), vb::makeDate(2026, 12, 18), 14);

        const qint32 chloe = visitor(QStringLiteral("Chloe Carter"));
        const qint32 chloeBadge = addBadge(chloe);
        const qint32 chloeVisit = addVisit(chloeBadge, vb::makeDate(2026, 12, 17), 8, 0);
        mdlGantroEntities::BookoutInfo out;
        out.BookoutMode = mdlGantroEntities::BookoutModeNormal;
        const auto historic = mdlGantroEntities::VisitEntityBookout(
            conn, mdlGantroEntities::VisitEntityGet(conn, chloeVisit, false),
            mdlGantroEntities::BadgeEntityGet(conn, chloeBadge, false), out,
            mdlWyBaseRecords::AuditStampMake(vb::Value(vb::makeDate(2026, 12, 17, 10, 0)), vb::Value(QStringLiteral("desk1"))));
        EXPECT_FALSE(historic.Failed);
        day.finished = historic.HistoricID;

        const qint32 eve = visitor(QStringLiteral("Eve Ellis"));
        day.overdueBadge = addBadge(eve);
        sql(QStringLiteral("UPDATE Badges SET ExpiresAt = '2026-12-10 00:00:00' WHERE BadgeID = %1").arg(day.overdueBadge));
        return day;
    }

    // A booking for the visitor on a day at an hour (visit type 1, site 1).
    qint32 addBooking(qint32 visitorId, const vb::Date& day, int hour)
    {
        mdlGantroEntities::BookingEntity booking = mdlGantroEntities::BookingEntityInit();
        booking.Valid = true;
        booking.Visitor.ID = vb::Value(visitorId);
        booking.VisitType.ID = vb::Value(1);
        booking.BookedSite.ID = vb::Value(1);
        booking.BookedDate = vb::Value(day);
        booking.BookedTime = vb::Value(vb::makeDate(1899, 12, 30, hour, 0));
        booking.Created = deskStamp();
        const qint32 id = mdlGantroEntities::BookingEntityCreate(conn, booking).BookingID;
        EXPECT_GT(id, 0);
        return id;
    }
    // A badge valid from today, as the desk gives one: an edit of its visit
    // passes the visit type's expiry check.
    qint32 todaysBadge(qint32 visitorId)
    {
        const qint32 badge = addBadge(visitorId);
        sql(QStringLiteral("UPDATE Badges SET ValidFrom = '2026-12-17 00:00:00' WHERE BadgeID = %1").arg(badge));
        return badge;
    }

    qint32 openVisits() { return count(QStringLiteral("SELECT COUNT(*) FROM Visits")); }
    bool badgeExpired(qint32 badgeId)
    {
        return vb::CLng(scalar(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(badgeId))) != 0;
    }

    // Selects a page's tab as the operator's click does.
    void clickTab(int page)
    {
        for (int i = 0; i < window->tabVIS->count(); ++i)
            if (window->tabVIS->tabData(i).toString() == frmGantroMain::PageTabKey(page))
                window->tabVIS->setCurrentIndex(i);
    }

    // Where the notice channel lives for this test.
    QString runtimeFolder() const { return runtime_.path(); }

    std::unique_ptr<frmGantroMain> window;
    std::vector<int> loads;

private:
    QTemporaryDir runtime_;
    QTemporaryDir deskLog_;
    bool deskLogging_ = false;
    std::optional<ScopedEnvVar> runtimeEnv_;
};
