#pragma once
// The statements a piece of work sends to the engine, counted where the engine
// receives them: SQLite's statement trace on each connection, and on
// PostgreSQL libpq's protocol trace (a simple query or an execution of a
// prepared statement each count one; a round trip is a simple query or a
// sync). Used outside the timed part of a benchmark, to print what each side
// runs.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace gantro_bench {

struct StatementTally {
    int statements = 0;
    int roundTrips = 0;
    QStringList texts; // in the order they ran
};

class StatementCounter {
public:
    // Traces every open connection of this thread whose name `include`
    // accepts, until stop().
    explicit StatementCounter(const std::function<bool(const QString&)>& include)
    {
        for (const QString& name : QSqlDatabase::connectionNames()) {
            if (!include(name))
                continue;
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            if (!db.isValid() || !db.isOpen() || !db.driver())
                continue;
            const QVariant h = db.driver()->handle();
            if (qstrcmp(h.typeName(), "sqlite3*") == 0) {
                sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
                if (handle) {
                    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &StatementCounter::onSqlite, this);
                    sqlite_.push_back(handle);
                }
            } else if (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0) {
                PGconn* handle = *static_cast<PGconn* const*>(h.constData());
                if (!handle)
                    continue;
                auto trace = std::make_unique<PgTrace>();
                trace->file = open_memstream(&trace->buffer, &trace->size);
                if (!trace->file)
                    continue;
                PQtrace(handle, trace->file);
                PQsetTraceFlags(handle, PQTRACE_SUPPRESS_TIMESTAMPS);
                trace->conn = handle;
                pg_.push_back(std::move(trace));
            }
        }
    }
    ~StatementCounter() { stop(); }

    StatementTally stop()
    {
        for (sqlite3* handle : sqlite_)
            sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        sqlite_.clear();
        for (auto& trace : pg_) {
            PQuntrace(trace->conn);
            std::fclose(trace->file);
            readPgTrace(QString::fromUtf8(trace->buffer, qsizetype(trace->size)));
            std::free(trace->buffer);
        }
        pg_.clear();
        return tally_;
    }

private:
    struct PgTrace {
        PGconn* conn = nullptr;
        FILE* file = nullptr;
        char* buffer = nullptr;
        size_t size = 0;
    };

    static int onSqlite(unsigned type, void* context, void*, void* text)
    {
        auto* self = static_cast<StatementCounter*>(context);
        const char* sql = static_cast<const char*>(text);
        // Statements inside a trigger are reported as "-- ..." comments.
        if (type == SQLITE_TRACE_STMT && sql && std::strncmp(sql, "--", 2) != 0) {
            self->tally_.statements += 1;
            self->tally_.roundTrips += 1;
            self->tally_.texts << QString::fromUtf8(sql).simplified();
        }
        return 0;
    }

    // "F <length> <message> <fields...>" per message the client sent.
    void readPgTrace(const QString& trace)
    {
        std::map<QString, QString> prepared; // statement name -> its text
        QString bound;
        for (const QString& line : trace.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() < 3 || f[0] != QLatin1String("F"))
                continue;
            const QString& message = f[2];
            const QString rest = f.mid(3).join(QLatin1Char(' '));
            if (message == QLatin1String("Query")) {
                tally_.statements += 1;
                tally_.roundTrips += 1;
                tally_.texts << rest.simplified();
            } else if (message == QLatin1String("Parse")) {
                // Parse "name" "text" ...
                const QStringList q = rest.split(QLatin1Char('"'));
                if (q.size() >= 4)
                    prepared[q[1]] = q[3].simplified();
            } else if (message == QLatin1String("Bind")) {
                // Bind "portal" "statement" ...
                const QStringList q = rest.split(QLatin1Char('"'));
                bound = q.size() >= 4 ? q[3] : QString();
            } else if (message == QLatin1String("Execute")) {
                tally_.statements += 1;
                tally_.texts << prepared[bound];
            } else if (message == QLatin1String("Sync")) {
                tally_.roundTrips += 1;
            }
        }
    }

    std::vector<sqlite3*> sqlite_;
    std::vector<std::unique_ptr<PgTrace>> pg_;
    StatementTally tally_;
};

// "<side>: N statements (M round trips)" on stderr, each statement on a line
// of its own when GANTRO_BENCH_STATEMENTS is set.
inline void printTally(const char* figure, const char* side, const StatementTally& t, const char* per = "pair")
{
    std::fprintf(stderr, "%s: %s: %d statements per %s (%d round trips)\n", figure, side, t.statements, per,
                 t.roundTrips);
    if (qEnvironmentVariableIsSet("GANTRO_BENCH_STATEMENTS"))
        for (const QString& s : t.texts)
            std::fprintf(stderr, "    %s\n", qPrintable(s.left(300)));
}

} // namespace gantro_bench
