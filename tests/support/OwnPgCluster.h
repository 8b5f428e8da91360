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
//
// The test's CMakeLists defines GANTRO_SOURCE_DIR (where scripts/ is).

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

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
    bool startServer() { return run(QStringLiteral("server-start")); }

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
        p.start(QStringLiteral(GANTRO_SOURCE_DIR "/scripts/pg-cluster"), {command, envFile()});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error_ = QStringLiteral("pg-cluster %1: %2").arg(command, QString::fromLocal8Bit(p.readAll()));
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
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
    bool start()
    {
        cluster_ = std::make_unique<OwnPgCluster>();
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
