#pragma once
// A PostgreSQL cluster of a test's own (scripts/pg-cluster), for a test that
// takes the server away under a running program and gives it back: the
// shared test cluster serves other tests at the same time and must stay up.
//
//     OwnPgCluster cluster;
//     ASSERT_TRUE(cluster.start()) << cluster.error();
//     ScopedPgEnvironment env(cluster);   // DbFixture::SetUp now uses it
//     ...
//     ASSERT_TRUE(cluster.stopServer());  // connections ended, port closed
//     ASSERT_TRUE(cluster.startServer()); // the same port again
//     ASSERT_TRUE(cluster.crashServer()); // gone as in a crash: what was not
//                                         // yet in the server's log is lost
//
// The test's CMakeLists defines GANTRO_SOURCE_DIR (where scripts/ is).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class OwnPgCluster {
public:
    OwnPgCluster() = default;
    ~OwnPgCluster()
    {
        if (started_)
            run(QStringLiteral("stop"));
    }
    OwnPgCluster(const OwnPgCluster&) = delete;
    OwnPgCluster& operator=(const OwnPgCluster&) = delete;

    // Server options ("-c name=value" ...) the server starts with, each time
    // (scripts/pg-cluster's GANTRO_PG_SERVER_OPTIONS); before start().
    void setServerOptions(const QString& options) { serverOptions_ = options; }

    bool start()
    {
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
            return false;
        }
        started_ = true; // stop removes whatever part of it was made
        if (!run(QStringLiteral("start")))
            return false;
        QFile f(envFile());
        if (!f.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("no environment file");
            return false;
        }
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QByteArray l = line.trimmed();
            if (!l.startsWith("export "))
                continue;
            const qsizetype eq = l.indexOf('=');
            values_[l.mid(7, eq - 7).toStdString()] = l.mid(eq + 1);
        }
        return !value("GANTRO_PG_PORT").isEmpty();
    }
    bool stopServer() { return run(QStringLiteral("server-stop")); }
    bool crashServer() { return run(QStringLiteral("server-crash")); }
    bool startServer() { return run(QStringLiteral("server-start")); }

    // The server's postmaster and every process it started (none when it
    // is not running).
    std::vector<pid_t> serverProcesses() const
    {
        std::vector<pid_t> out;
        QFile pidFile(QDir(QString::fromLocal8Bit(value("GANTRO_PG_CLUSTER_DIR"))).filePath(QStringLiteral("data/postmaster.pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return out;
        const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toLong());
        if (postmaster <= 0)
            return out;
        out.push_back(postmaster);
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = pid_t(entry.toLong(&number));
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold blanks, so from its ')'.
            const QByteArray text = stat.readAll();
            const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1 && rest[1].toLong() == postmaster)
                out.push_back(pid);
        }
        return out;
    }

    QByteArray value(const char* name) const
    {
        const auto it = values_.find(name);
        return it == values_.end() ? QByteArray() : it->second;
    }
    const std::map<std::string, QByteArray>& values() const { return values_; }
    QString error() const { return error_; }

private:
    QString envFile() const { return dir_.filePath(QStringLiteral("pg.env")); }
    bool run(const QString& command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GANTRO_PG_SERVER_OPTIONS"), serverOptions_);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(GANTRO_SOURCE_DIR "/scripts/pg-cluster"), {command, envFile()});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error_ = QStringLiteral("pg-cluster %1: %2").arg(command, QString::fromLocal8Bit(p.readAll()));
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    QString serverOptions_;
    bool started_ = false;
    std::map<std::string, QByteArray> values_;
    QString error_;
};

// Points this process's PostgreSQL test variables (GANTRO_PG_HOST, ...) at a
// cluster for a scope, and back again at the end.
class ScopedPgEnvironment {
public:
    explicit ScopedPgEnvironment(const OwnPgCluster& cluster)
    {
        for (const auto& [name, value] : cluster.values()) {
            if (name.rfind("GANTRO_PG_", 0) != 0)
                continue;
            saved_[name] = qgetenv(name.c_str());
            qputenv(name.c_str(), value);
        }
    }
    ~ScopedPgEnvironment()
    {
        for (const auto& [name, value] : saved_)
            qputenv(name.c_str(), value);
    }
    ScopedPgEnvironment(const ScopedPgEnvironment&) = delete;
    ScopedPgEnvironment& operator=(const ScopedPgEnvironment&) = delete;

private:
    std::map<std::string, QByteArray> saved_;
};

// A cluster of the test's own with the test variables pointing at it, for a
// fixture to hold from its SetUp to its TearDown (the variables restored
// before the cluster goes):
//
//     OwnPgClusterInUse cluster_;
//     ASSERT_TRUE(cluster_.start()) << cluster_->error();   // in SetUp
//     cluster_->stopServer(); ...                            // in the test
//     cluster_.reset();                                      // in TearDown
class OwnPgClusterInUse {
public:
    OwnPgClusterInUse() = default;
    ~OwnPgClusterInUse() { reset(); }
    OwnPgClusterInUse(const OwnPgClusterInUse&) = delete;
    OwnPgClusterInUse& operator=(const OwnPgClusterInUse&) = delete;

    // False when the cluster did not start (its error() says why).
    bool start(const QString& serverOptions = QString())
    {
        cluster_ = std::make_unique<OwnPgCluster>();
        cluster_->setServerOptions(serverOptions);
        if (!cluster_->start())
            return false;
        env_ = std::make_unique<ScopedPgEnvironment>(*cluster_);
        return true;
    }
    bool started() const { return env_ != nullptr; }
    void reset()
    {
        env_.reset();
        cluster_.reset();
    }
    OwnPgCluster* operator->() const { return cluster_.get(); }

private:
    std::unique_ptr<OwnPgCluster> cluster_;
    std::unique_ptr<ScopedPgEnvironment> env_;
};

// The cluster's server stopped where it stands (SIGSTOP of its postmaster
// and every process the postmaster started): the kernel keeps its sockets
// open and nothing answers. Let go by thaw(), after boundMs whatever
// happens, and at the end of the scope, so that a wait without end fails
// a test instead of hanging it.
class FrozenPgServer {
public:
    FrozenPgServer(const OwnPgCluster& cluster, int boundMs) : processes_(cluster.serverProcesses())
    {
        for (pid_t p : processes_)
            ::kill(p, SIGSTOP);
        letGo_ = std::thread([this, boundMs] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
            while (!thawed_.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            thaw();
        });
    }
    ~FrozenPgServer()
    {
        thaw();
        letGo_.join();
    }
    FrozenPgServer(const FrozenPgServer&) = delete;
    FrozenPgServer& operator=(const FrozenPgServer&) = delete;

    // The postmaster and at least one of its processes were found and stopped.
    bool frozen() const { return processes_.size() > 1; }
    void thaw()
    {
        if (thawed_.exchange(true))
            return;
        for (pid_t p : processes_)
            ::kill(p, SIGCONT);
    }

private:
    std::vector<pid_t> processes_;
    std::atomic<bool> thawed_{false};
    std::thread letGo_;
};
