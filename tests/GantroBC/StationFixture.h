#pragma once
// The scanning station on a real data file (SQLite here, PostgreSQL from
// pg/), its reader on a pseudo-terminal, the clock fixed, the boxes
// recorded, and the beep and the flash counted. The machine settings point
// COM2 at the pseudo-terminal and the data folder at the test's data file;
// the operator running the tests is an administrator of that file.

#include "tests/Gantro/common/ShellDbFixture.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestSupport.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "Gantro/common/GantroGoodScanNotice.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyBaseErrorReport.h"
#include "GantroBC/frmGantroBC.h"
#include "platform/os/NoticeChannel.h"
#include "platform/ui/Prompt.h"

#include <QAtomicInt>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

// Listens for the good-scan notice in a thread of its own, as the main
// program would from its own process (the sender waits for the answer).
class NoticeListener {
public:
    NoticeListener()
    {
        thread_.start();
        receiver_ = new os::NoticeReceiver;
        receiver_->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            receiver_,
            [this] {
                state_ = receiver_->open(mdlGantroCommon::AppTitle(), mdlGantroCommon::BarcodeScanMessageName());
                QObject::connect(receiver_, &os::NoticeReceiver::received, receiver_, [this] { count_.ref(); });
            },
            Qt::BlockingQueuedConnection);
    }
    ~NoticeListener()
    {
        QMetaObject::invokeMethod(receiver_, [this] { delete receiver_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool listening() const { return state_ == os::NoticeReceiver::State::Listening; }
    int count() const { return count_.loadRelaxed(); }

private:
    QThread thread_;
    os::NoticeReceiver* receiver_ = nullptr;
    os::NoticeReceiver::State state_ = os::NoticeReceiver::State::Closed;
    QAtomicInt count_;
};

class StationFixture : public ShellDbFixture {
protected:
    void SetUp() override
    {
        ShellDbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(runtime_.isValid());
        ASSERT_TRUE(pty.valid()) << "no pseudo-terminal";
        if (isPg())
            shell.usePasswordFile(password());
        ASSERT_TRUE(mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(dataFolder())));
        setMachine(QStringLiteral("COMPort"), QStringLiteral("2"));
        setMachine(QStringLiteral("COM2"), pty.slavePath());
        addOperator(mdlGantroCommon::CurrentOperatorId(), 90);
        setSystemSetting(QStringLiteral("InstallationSiteID"), vb::Value(1));
        mdlGantroBCMain::StationSignals s;
        s.beep = [this] { ++beeps; };
        s.flash = [this](QWidget*, bool) { ++flashes; };
        previousSignals_ = mdlGantroBCMain::setStationSignals(s);
    }

    void TearDown() override
    {
        window.reset();
        mdlGantroBCMain::setStationSignals(previousSignals_);
        ShellDbFixture::TearDown();
    }

    static void setMachine(const QString& key, const QString& value)
    {
        RegistryUtils r;
        r.SetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), key, value, 1);
    }
    static QString machine(const QString& key)
    {
        RegistryUtils r;
        return r.GetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), key,
                               QStringLiteral("<missing>"), 1);
    }

    // The window loaded and activated once (connected to the data file).
    mdlGantroBCMain::frmGantroBC& station()
    {
        if (!window) {
            window = std::make_unique<mdlGantroBCMain::frmGantroBC>();
            window->Form_Activate();
        }
        return *window;
    }
    // The window scanning on the pseudo-terminal.
    mdlGantroBCMain::frmGantroBC& scanning()
    {
        mdlGantroBCMain::frmGantroBC& w = station();
        if (!w.scanState().Scanning) {
            EXPECT_TRUE(w.StartScanning());
        }
        return w;
    }

    // Sends a line as the reader does and answers what came back.
    QByteArray scan(const QByteArray& line)
    {
        scanning();
        beepsBefore = beeps;
        flashesBefore = flashes;
        linesBefore = window->historyLines().size();
        pty.send(line + "\r\n");
        return pty.receive(3);
    }
    // The history lines written since the last scan, newest first.
    QStringList newLines() const
    {
        const QStringList all = window->historyLines();
        return all.mid(0, all.size() - linesBefore);
    }
    static QString body(const QString& line)
    {
        const qsizetype at = line.indexOf(QStringLiteral(" - "));
        return at < 0 ? line : line.mid(at + 3);
    }
    static QStringList bodies(const QStringList& lines)
    {
        QStringList out;
        for (const QString& l : lines)
            out << body(l);
        return out;
    }
    QStringList newTexts() const { return bodies(newLines()); }
    // Every history line's text, newest first.
    QStringList texts() const { return bodies(window->historyLines()); }

    static QByteArray barcode(qint32 badgeId, qint32 site = 1)
    {
        return QStringLiteral("GTOB%1-%2").arg(badgeId, 6, 10, QLatin1Char('0')).arg(site, 6, 10, QLatin1Char('0')).toLatin1();
    }

    qint32 rows(const QString& table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

    QTemporaryDir runtime_;
    ScopedEnvVar runtimeDir_{"XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path())};
    ui::PromptRecorder prompts;
    PtyPair pty;
    std::unique_ptr<mdlGantroBCMain::frmGantroBC> window;
    int beeps = 0, flashes = 0;
    int beepsBefore = 0, flashesBefore = 0;
    qsizetype linesBefore = 0;
    mdlGantroBCMain::StationSignals previousSignals_;
};

// The station with its error log in a folder of the test's own, where
// nothing else writes.
class StationLogFixture : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(logs_.isValid());
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("GantroBC")), vb::Value(true), vb::Value(logs_.path()));
    }
    void TearDown() override
    {
        mdlWyBaseErrorReport::ErrReportResetForTesting();
        StationFixture::TearDown();
    }
    QString errorLog() const { return errorLogText(logs_.path()); }
    qint32 visitsOn(qint32 badge) { return count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE BadgeID = %1").arg(badge)); }

    QTemporaryDir logs_;
};
