/*
 * Runs the scanning station as a child process whose reader is a pseudo-terminal held by the test.
 * start() lays out a folder once, writes the machine settings into it, builds the environment and
 * launches the program, then returns only when the child has the terminal open. After that send()
 * and nextReply() talk over the terminal, while output(), errorLogLines() and historyTexts()
 * reread files in the folder at each call. The folder outlives a stop, so a later start() finds
 * the same settings root, logs and output.
 */
#include "tests/reliability/support/StationProcess.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "DI/WYLUtils/WylSettingsStore.h"
#include "Gantro/common/GantroSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

// Points the settings store of this process at a machine root for a scope.
class MachineRootFor {
public:
    // The old root is read in the initializer, before the body replaces it, and the destructor
    // puts it back on every way out of the scope, early returns included.
    explicit MachineRootFor(const QString& root) : previous_(WylSettingsStore::rootFolder(1))
    {
        WylSettingsStore::setRootFolder(1, root);
    }
    ~MachineRootFor() { WylSettingsStore::setRootFolder(1, previous_); }
    MachineRootFor(const MachineRootFor&) = delete;
    MachineRootFor& operator=(const MachineRootFor&) = delete;

private:
    QString previous_;
};

// The mode is narrowed to the owner while the file is still empty, before the bytes go in. A short
// write counts as failure.
bool writePrivateFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return f.write(bytes) == bytes.size();
}

} // namespace

StationProcess::StationProcess(StationOptions options) : options_(std::move(options)) {}

// The kill comes before the members are destroyed, because temporary_ may delete the folder the
// station is still writing in.
StationProcess::~StationProcess()
{
    if (process_.state() != QProcess::NotRunning)
        kill();
}

QString StationProcess::builtProgram()
{
    return QStringLiteral(GANTROBC_PROGRAM);
}

QString StationProcess::path(const QString& name) const
{
    return QDir(folder_).filePath(name);
}

QString StationProcess::folder() const
{
    return folder_;
}
QString StationProcess::machineRoot() const
{
    return path(QStringLiteral("machine"));
}
QString StationProcess::userRoot() const
{
    return path(QStringLiteral("user"));
}
QString StationProcess::logFolder() const
{
    return path(QStringLiteral("bin"));
}
QString StationProcess::outputFile() const
{
    return path(QStringLiteral("output.txt"));
}

QString StationProcess::output() const
{
    QFile f(outputFile());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll());
}

QStringList StationProcess::errorLogLines() const
{
    QStringList lines;
    const QDir dir(logFolder());
    // Sorting by name puts months in order, Err-2611.log before Err-2612.log. A file that cannot
    // be opened is passed over.
    for (const QString& name : dir.entryList({QStringLiteral("Err-*.log")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString& l : QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines << l.trimmed();
    }
    return lines;
}

// Runs only while folder_ is empty, so a restart reuses the folder and the program already placed
// in it.
bool StationProcess::prepare()
{
    if (!pty_.valid()) {
        error_ = QStringLiteral("no pseudo-terminal");
        return false;
    }
    if (options_.folder.isEmpty()) {
        temporary_ = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("gantro-station-XXXXXX")));
        temporary_->setAutoRemove(!options_.keepFolder);
        if (!temporary_->isValid()) {
            error_ = QStringLiteral("no temporary folder: ") + temporary_->errorString();
            return false;
        }
        folder_ = temporary_->path();
    } else {
        // Made absolute because the path goes into the child's environment, and the child runs
        // with another working directory.
        folder_ = QDir(options_.folder).absolutePath();
    }
    for (const char* sub : {"bin", "machine", "user", "runtime", "state"}) {
        if (!QDir().mkpath(path(QString::fromLatin1(sub)))) {
            error_ = QStringLiteral("cannot make %1").arg(path(QString::fromLatin1(sub)));
            return false;
        }
    }
    // The XDG rules want the runtime folder open to its owner alone (mode 0700).
    QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The station logs beside its program: a link of its own to the built one.
    const QString program = options_.program.isEmpty() ? builtProgram() : options_.program;
    const QString linked = path(QStringLiteral("bin/GantroBC"));
    // An old entry has to go first: neither link() nor QFile::copy() replaces an existing file.
    QFile::remove(linked);
    // A hard link has a path of its own, so the running program finds itself in bin and not in the
    // build folder. It cannot cross file systems; the copy below covers that case.
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(linked).constData()) != 0) {
        if (!QFile::copy(program, linked)
            || !QFile::setPermissions(linked, QFile::permissions(program) | QFile::ExeOwner)) {
            error_ = QStringLiteral("cannot place the program %1 in %2").arg(program, linked);
            return false;
        }
    }
    return true;
}

bool StationProcess::writeSettings()
{
    // Stays in force for the whole function: the writes and the read back must all reach the
    // station's root, not the one the test itself uses.
    MachineRootFor root(machineRoot());
    if (!mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(options_.dataFolder))) {
        error_ = QStringLiteral("cannot write the data folder to the machine settings");
        return false;
    }
    const auto set = [](const QString& key, const QString& value) {
        RegistryUtils r;
        r.SetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), key, value, 1);
    };
    set(QStringLiteral("COMPort"), QStringLiteral("2"));
    set(QStringLiteral("COM2"), pty_.slavePath());
    set(QStringLiteral("OpenOnStart"), QStringLiteral("Yes"));
    // The setter above reports nothing, so reading the port back is what shows that the settings
    // were stored.
    RegistryUtils check;
    if (check.GetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")),
                            QStringLiteral("COM2"), QString(), 1)
        != pty_.slavePath()) {
        error_ = QStringLiteral("cannot write the station's port to the machine settings");
        return false;
    }
    return true;
}

// Looks through the child's open descriptors in /proc for one that links to the terminal.
// QDir::System is needed, since device files are not listed without it.
bool StationProcess::holdsPort() const
{
    const qint64 id = process_.processId();
    if (id <= 0)
        return false;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(id));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == pty_.slavePath())
            return true;
    return false;
}

bool StationProcess::start()
{
    error_.clear();
    if (process_.state() != QProcess::NotRunning) {
        error_ = QStringLiteral("the station is already running");
        return false;
    }
    if (folder_.isEmpty() && !prepare())
        return false;
    if (!writeSettings())
        return false;

    QString passwordFile = options_.passwordFile;
    // A caller's file wins over a password. The test is for null, not empty, so an empty password
    // that is not null still gets a file.
    if (passwordFile.isEmpty() && !options_.databasePassword.isNull()) {
        passwordFile = path(QStringLiteral("database-password"));
        if (!writePrivateFile(passwordFile, options_.databasePassword.toUtf8())) {
            error_ = QStringLiteral("cannot write the password file");
            return false;
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("WYNDLE_MACHINE_SETTINGS"), machineRoot());
    env.insert(QStringLiteral("WYNDLE_USER_SETTINGS"), userRoot());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
    // Removed, not just left unset, or the child would inherit the variable from the test's own
    // environment.
    if (passwordFile.isEmpty())
        env.remove(QStringLiteral("GANTRO_DB_PASSWORD_FILE"));
    else
        env.insert(QStringLiteral("GANTRO_DB_PASSWORD_FILE"), passwordFile);
    // Applied last, so these entries override the ones above. The split is at the first equals
    // sign: "A=b=c" sets A to "b=c", and an entry without a name or without the sign is ignored.
    for (const QString& entry : options_.environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(folder_);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps earlier runs, so after a restart output() and historyTexts() cover both.
    process_.setStandardOutputFile(outputFile(), QIODevice::Append);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.start(path(QStringLiteral("bin/GantroBC")), options_.arguments);
    if (!process_.waitForStarted(10000)) {
        error_ = QStringLiteral("the station did not start: ") + process_.errorString();
        return false;
    }

    // A started process is not yet listening, so the port is polled every 20 ms.
    QElapsedTimer waited;
    waited.start();
    while (!holdsPort() && process_.state() == QProcess::Running && waited.elapsed() < options_.startTimeoutMs)
        QThread::msleep(20);
    if (!holdsPort()) {
        error_ = process_.state() == QProcess::Running
            ? QStringLiteral("the station did not open its port within %1 ms").arg(options_.startTimeoutMs)
            : QStringLiteral("the station ended at start (exit code %1): %2").arg(process_.exitCode()).arg(output());
        return false;
    }
    return true;
}

bool StationProcess::running() const
{
    return process_.state() == QProcess::Running;
}

qint64 StationProcess::pid() const
{
    return process_.processId();
}

bool StationProcess::send(const QByteArray& bytes, int timeoutMs)
{
    return pty_.send(bytes, timeoutMs);
}

// Only the reply's own bytes are taken, so a second reply already waiting is left for the next
// call. With fewer bytes than a whole reply, garbage is not touched.
std::optional<StationReply> takeStationReply(PtyPair& line, int timeoutMs, QByteArray* garbage)
{
    line.waitFor(ackReply().size(), timeoutMs);
    const QByteArray& waiting = line.pending();
    if (waiting.size() < ackReply().size())
        return std::nullopt;
    if (waiting.startsWith(ackReply())) {
        line.take(ackReply().size());
        return StationReply::Ack;
    }
    if (waiting.startsWith(nakReply())) {
        line.take(nakReply().size());
        return StationReply::Nak;
    }
    if (garbage)
        *garbage = waiting;
    return std::nullopt;
}

std::optional<StationReply> StationProcess::nextReply(int timeoutMs)
{
    return takeStationReply(pty_, timeoutMs, &garbage_);
}

QByteArray StationProcess::drain(int ms)
{
    return pty_.drain(ms);
}

bool StationProcess::stop(int timeoutMs)
{
    // For a station already ended, the answer comes from its last exit.
    if (process_.state() == QProcess::NotRunning)
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    ::kill(pid_t(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(timeoutMs)) {
        error_ = QStringLiteral("the station did not end within %1 ms of SIGTERM").arg(timeoutMs);
        kill();
        return false;
    }
    // A program that dies of the signal itself has CrashExit and gives false.
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

void StationProcess::kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(10000);
}

bool StationProcess::waitForEnd(int timeoutMs)
{
    // The state is asked first because waitForFinished() returns false for a process that has
    // already ended.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

int StationProcess::exitCode() const
{
    return process_.exitCode();
}

QProcess::ExitStatus StationProcess::exitStatus() const
{
    return process_.exitStatus();
}

QStringList StationProcess::historyTexts() const
{
    // "hh:nn:ss <the short date, blanks and all> - <text>".
    static const QRegularExpression historyLine(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d .*? - (.*)$"));
    QStringList out;
    for (const QString& line : output().split(QLatin1Char('\n'))) {
        // The date part matches as little as it can, so the text begins after the first " - ":
        // "08:15:02 17 Dec 2026 - Late - again" gives "Late - again". Other output does not match
        // and is dropped.
        const QRegularExpressionMatch m = historyLine.match(line);
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}
