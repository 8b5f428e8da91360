#include "platform/os/DocumentOpener.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

#include <memory>

namespace os {

namespace {
DocumentOpener& opener()
{
    static DocumentOpener o;
    return o;
}

QString& openerProgram()
{
    static QString program = QStringLiteral("xdg-open");
    return program;
}

// The answer reaches the caller from the event loop, never from inside the
// process's own signals (the caller shows a modal box).
void tell(const std::function<void()>& failed)
{
    if (!failed)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, failed, Qt::QueuedConnection);
    else
        failed();
}
} // namespace

void openDocument(const QString& path, std::function<void()> failed)
{
    if (opener()) {
        if (!opener()(path) && failed)
            failed();
        return;
    }
    // Owned by the application: an opener still waiting for its program when
    // the run ends is stopped then, and the program it started goes on.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(openerProgram());
    // The path is one argument: no shell sees it.
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // The opener's own complaint still reaches the program's error output.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto done = std::make_shared<bool>(false);
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, done](int exitCode, QProcess::ExitStatus status) {
                         if (!*done && (status != QProcess::NormalExit || exitCode != 0))
                             tell(failed);
                         *done = true;
                         process->deleteLater();
                     });
    // A crash ends in finished as well; only a start that failed ends here.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed, done](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart || *done)
            return;
        *done = true;
        tell(failed);
        process->deleteLater();
    });
    process->start();
}

void setDocumentOpener(DocumentOpener o)
{
    opener() = std::move(o);
}

void setDocumentOpenerProgram(const QString& program)
{
    openerProgram() = program.isEmpty() ? QStringLiteral("xdg-open") : program;
}

DocumentOpenRecorder::DocumentOpenRecorder()
{
    setDocumentOpener([this](const QString& path) {
        opened_.append(path);
        return accept_;
    });
}

DocumentOpenRecorder::~DocumentOpenRecorder()
{
    setDocumentOpener({});
}

} // namespace os
