#pragma once
// The built scanning station GantroBC as a process of its own, its reader
// on a pseudo-terminal: what a reception machine runs, driven from a test.
//
//     StationOptions o;
//     o.dataFolder = dataFolder();          // holds GantroDAT.MDB
//     o.databasePassword = password();      // PostgreSQL descriptor: the role's password
//     StationProcess station(o);
//     ASSERT_TRUE(station.start()) << station.error().toStdString();
//     station.send("GTOB000042-000001\r\n");
//     EXPECT_EQ(station.nextReply(10000), StationReply::Ack);
//     EXPECT_TRUE(station.stop());
//
// Each station has a folder of its own holding everything it writes: its
// machine and user settings roots (the machine settings point the data
// folder at the data file and COM2 at the pseudo-terminal, and start
// scanning at once), the password file, its runtime and state folders, its
// output, and its error log (Err-YYMM.log): the station logs beside its
// program, so the folder holds a link to the built program. Several stations
// may run at once on one data file, each with its own folder and line.
//
// The calls are made from one thread (the test's); start() points the
// settings store of this process at the station's machine root for the
// moment it writes them.

#include "tests/support/PtyPair.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

struct StationOptions {
    // The data folder: "GantroDAT.MDB" in it is an SQLite file or the
    // descriptor of a PostgreSQL database.
    QString dataFolder;
    // The installation's database password (a PostgreSQL descriptor's role):
    // written to a password file of the station's own (mode 0600). Null: none.
    QString databasePassword;
    // A password file of the caller's instead (mode 0600); empty: none.
    QString passwordFile;
    // The station's folder; empty: a temporary folder removed with the object
    // unless keepFolder is set.
    QString folder;
    bool keepFolder = false;
    // The program; empty: the GantroBC of this build.
    QString program;
    // How long start() waits for the station to open its port.
    int startTimeoutMs = 30000;
    // Extra environment for the process (NAME=value).
    QStringList environment;
    // The program's arguments; by default its history echoed to its output,
    // which historyTexts() reads.
    QStringList arguments{QStringLiteral("--echo-history")};
};

enum class StationReply { Ack, Nak };

inline const char* stationReplyName(StationReply r)
{
    return r == StationReply::Ack ? "ACK" : "NAK";
}

// Takes the next reply off a station's line, waiting up to timeoutMs for
// it. Nothing when none came in time, or when the bytes waiting are no
// reply (garbage, when given, then receives them; they stay waiting).
std::optional<StationReply> takeStationReply(PtyPair& line, int timeoutMs, QByteArray* garbage = nullptr);

class StationProcess {
public:
    explicit StationProcess(StationOptions options);
    // A station still running is killed (SIGKILL) and waited for.
    ~StationProcess();
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    // The GantroBC of this build.
    static QString builtProgram();

    // Writes the settings, starts the program and waits until it holds its
    // port open. False (error() says why) when anything failed.
    bool start();
    QString error() const { return error_; }

    bool running() const;
    qint64 pid() const;

    // Bytes to the reader's line, as the reader sends them (no line end
    // added). False when the station did not take them within timeoutMs.
    bool send(const QByteArray& bytes, int timeoutMs = 30000);
    // The next reply (ACK or NAK and CR LF). Nothing when none came within
    // timeoutMs, or when the bytes waiting are no reply: garbage() then
    // holds them.
    std::optional<StationReply> nextReply(int timeoutMs);
    QByteArray garbage() const { return garbage_; }
    // Everything that arrives within ms, and what was waiting.
    QByteArray drain(int ms);
    PtyPair& line() { return pty_; }
    QString devicePath() const { return pty_.slavePath(); }

    // SIGTERM, then waits for the end. True when the program ended by
    // itself (not by the signal) with exit code 0.
    bool stop(int timeoutMs = 15000);
    // SIGKILL, then waits for the end.
    void kill();
    // Waits up to timeoutMs for the program to end by itself; true when it has.
    bool waitForEnd(int timeoutMs);
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;

    QString folder() const;
    QString machineRoot() const;
    QString userRoot() const;
    // Where the station writes its error log (Err-YYMM.log).
    QString logFolder() const;
    // Every line of the error logs written so far.
    QStringList errorLogLines() const;
    // What the program wrote to its standard output and error.
    QString outputFile() const;
    QString output() const;
    // The texts of the history lines echoed to the output so far, oldest
    // first, without their time ("Scanned unknown badge", ...).
    QStringList historyTexts() const;

private:
    bool prepare();
    bool writeSettings();
    bool holdsPort() const;
    QString path(const QString& name) const;

    StationOptions options_;
    std::unique_ptr<QTemporaryDir> temporary_;
    QString folder_;
    PtyPair pty_;
    QProcess process_;
    QString error_;
    QByteArray garbage_;
};
