#include "GantroBC/mdlGantroBCMain.h"

#include "GantroBC/frmGantroBC.h"

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace mdlGantroBCMain {

namespace {

int gSignalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char c = 1;
    // Only async-signal-safe work here: the event loop does the rest. A scan
    // waiting on a server that no longer answers (its process stopped) would
    // keep the event loop from it: the wait is given up at once.
    ado::giveUpEveryWait();
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

// Turns SIGTERM and SIGHUP into a forced close of the window, run from the
// event loop.
std::unique_ptr<QSocketNotifier> watchTerminationSignals(frmGantroBC* window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return nullptr;
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    auto notifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
    QPointer<frmGantroBC> target(window);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [target] {
        char buffer[16];
        [[maybe_unused]] const ssize_t n = ::read(gSignalPipe[0], buffer, sizeof buffer);
        if (target)
            target->ForcedClose();
        // Every event loop returns, a modal box's too: a box that waits (the
        // login rule's refusal) keeps no closed station running.
        QCoreApplication::exit(0);
    });
    return notifier;
}

} // namespace

int Main()
{
    ErrTrap trap;
    std::unique_ptr<frmGantroBC> window;
    trap.step([&] {
        mdlGantroCommon::GlobalsInit();
        ui::setProgramTitle(QStringLiteral("GantroBC"));
        // Unattended: every scan must be answered, so no statement may wait
        // on the server for ever, a read included.
        ado::boundEveryStatement();
        mdlWyBaseErrorReport::ErrReportSetup(vb::Value(QStringLiteral("GantroBC")), vb::Value(true),
                                             vb::Value(mdlGantroCommon::GantroLogFolder()));
        mdlGantroCommon::PicCacheDirSet(mdlGantroCommon::ProgramFolder());
        // Both engines of the data file read the same literals; the recordset
        // layer learns the tables' spelling before the first read.
        mdlGantroSchema::RegisterWithRecordsets();
        mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine);
    });
    if (!trap.failed())
        trap.step([&] { window = std::make_unique<frmGantroBC>(); });
    if (trap.failed() || !window) {
        trap.report(QStringLiteral("Main"));
        return 1;
    }
    window->setHistoryEcho(QCoreApplication::arguments().contains(QStringLiteral("--echo-history")));
    std::unique_ptr<QSocketNotifier> signalWatch = watchTerminationSignals(window.get());
    QPointer<frmGantroBC> target(window.get());
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, window.get(), [target](QSessionManager&) {
        if (target)
            target->ForcedClose();
    });
    window->show();
    const int status = QApplication::exec();
    signalWatch.reset();
    window.reset();
    return status;
}

} // namespace mdlGantroBCMain
