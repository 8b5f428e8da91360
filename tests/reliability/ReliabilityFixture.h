#pragma once
// The driver's side of a reliability run: a data file of the current schema
// on SQLite or PostgreSQL (tests/support/DbFixture.h), filled through the
// entity procedures as a desk's installation would be; the desk workers as
// processes (gantro-desk-worker) with their reports and error logs; reading
// the result back; and the one-line figures under
// <build>/test-output/reliability/.
//
// The workers run on the real clock (they are separate programs): every
// date of the data is made relative to now.

#include "tests/reliability/ReliabilityPool.h"
#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroEntities.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>

namespace reliability {

using namespace mdlGantroEntities;
using mdlWyADOUtils::ADOConnectionInfo;

// GANTRO_SOAK_MINUTES as seconds (0: not set, the run has its fixed size).
inline qint64 soakSeconds()
{
    bool ok = false;
    const double minutes = qEnvironmentVariable("GANTRO_SOAK_MINUTES").toDouble(&ok);
    return ok && minutes > 0 ? qint64(minutes * 60) : 0;
}

// A whole-number setting of the run from the environment, within bounds.
inline int runParameter(const char* name, int fallback, int low, int high)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? std::clamp(v, low, high) : fallback;
}

// A provider's word for a lock that failed instead of waiting.
inline const QRegularExpression& lockErrorPattern()
{
    static const QRegularExpression re(
        QStringLiteral("busy|locked|deadlock|serializ|could not obtain lock|lock timeout|lock wait"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// An error log line holds the provider's number, not its text:
// "...;Error=N;Src=SQLite|PostgreSQL;Title=Procedure;...".
struct LoggedError {
    long number = 0;
    QString source, title;
    // PostgreSQL's numbers pack the SQLSTATE (six bits a character).
    QString sqlState() const
    {
        QString out;
        for (int i = 0; i < 5; ++i)
            out += QLatin1Char(char('0' + ((number >> (6 * i)) & 0x3F)));
        return out;
    }
    // A lock that failed instead of waiting: SQLite's busy or locked (any
    // extended form), PostgreSQL's deadlock, serialization failure or lock
    // not available.
    bool isLockError() const
    {
        if (source == QLatin1String("SQLite"))
            return (number & 0xFF) == 5 || (number & 0xFF) == 6;
        if (source == QLatin1String("PostgreSQL")) {
            const QString s = sqlState();
            return s == QLatin1String("40P01") || s == QLatin1String("40001") || s == QLatin1String("55P03");
        }
        return false;
    }
    // The server went away under the writer: PostgreSQL's connection
    // errors (class 08), its shutdown (class 57), a failure the driver gave
    // no state (the connection closed mid-statement), or a statement on the
    // connection the failure closed (3704 for a closed object, 3709 for a
    // recordset opened on it).
    bool isServerAway() const
    {
        if (number == 3704 || number == 3709)
            return true;
        if (source != QLatin1String("PostgreSQL"))
            return false;
        const QString s = sqlState();
        return number == -2147467259 || s.startsWith(QLatin1String("08")) || s.startsWith(QLatin1String("57"));
    }
    // The losing insert of two sign-ins of one badge: the one-open-visit
    // rule refused it, and the save was rolled back and said so.
    bool isOneOpenVisitRefusal() const
    {
        if (title != QLatin1String("VisitEntityCreate"))
            return false;
        if (source == QLatin1String("SQLite"))
            return number == 2067 || number == 19;
        return source == QLatin1String("PostgreSQL") && sqlState() == QLatin1String("23505");
    }
    static LoggedError parse(const QString& line)
    {
        LoggedError e;
        static const QRegularExpression re(QStringLiteral(";Error=(-?\\d+);Src=([^;]*);Title=([^;]*);"));
        const auto m = re.match(line);
        if (m.hasMatch()) {
            e.number = m.captured(1).toLong();
            e.source = m.captured(2);
            e.title = m.captured(3);
        }
        return e;
    }
};

// Writes the figures of one part to <build>/test-output/reliability/<name>.txt
// and to the test's own output.
inline void writeFigures(const QString& name, const QStringList& lines)
{
    QFile f(QDir(testOutputDir(QStringLiteral("reliability"))).filePath(name + QStringLiteral(".txt")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        for (const QString& l : lines)
            f.write(l.toUtf8() + '\n');
    for (const QString& l : lines)
        std::printf("%s\n", qPrintable(l));
}

// The seed of a run: GANTRO_RELIABILITY_SEED when given, else a fresh one.
inline quint32 runSeed()
{
    bool ok = false;
    const uint given = qEnvironmentVariable("GANTRO_RELIABILITY_SEED").toUInt(&ok);
    return ok ? given : std::random_device{}();
}

class ReliabilityFixture : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mdlGantroSchema::RegisterWithRecordsets();
        mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine);
        {
            auto setup = openConnection();
            QString error;
            ASSERT_TRUE(mdlGantroSchema::CreateSchema(*setup, &error)) << error.toStdString();
        }
        conn = mdlWyADOUtils::WyADOConnectionOpenJet(dataFile(), vb::Value::missing(), vb::Value::missing(),
                                                     isPg() ? vb::Value(password()) : vb::Value::missing());
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(conn));
        ASSERT_TRUE(work_.isValid());
        QDir(work_.path()).mkpath(QStringLiteral("log"));
        QDir(work_.path()).mkpath(QStringLiteral("machine"));
        {
            // The desks' machine settings name the data folder, as a desk's
            // do once it has found it: a lost connection is opened again
            // from there.
            QDir(work_.path()).mkpath(QStringLiteral("machine/Wyndle Software"));
            QFile ini(work_.filePath(QStringLiteral("machine/Wyndle Software/Gantro.ini")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(QStringLiteral("[Network]\r\nDataPath=%1/\r\n").arg(dataFolder()).toUtf8());
        }
        QDir(work_.path()).mkpath(QStringLiteral("state"));
        if (isPg()) {
            QFile pw(work_.filePath(QStringLiteral("database-password")));
            ASSERT_TRUE(pw.open(QIODevice::WriteOnly | QIODevice::Truncate));
            pw.write(password().toUtf8());
            pw.close();
            pw.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    void TearDown() override
    {
        mdlWyADOUtils::WyADOConnectionClose(conn, false);
        closeSetupConnection();
        DbFixture::TearDown();
    }

    QString engineName() const { return isPg() ? QStringLiteral("postgresql") : QStringLiteral("sqlite"); }
    QString workPath(const QString& name) const { return work_.filePath(name); }
    QString logFolder() const { return work_.filePath(QStringLiteral("log")); }

    // ---- making the data through the entity procedures ----------------------
    static mdlWyBaseRecords::AuditStamp stampAt(const QDateTime& t)
    {
        return mdlWyBaseRecords::AuditStampMake(
            vb::Value(vb::makeDate(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                                   t.time().second())),
            vb::Value(QStringLiteral("Reception")));
    }
    static mdlWyBaseRecords::AuditStamp created() { return stampAt(QDateTime::currentDateTime().addDays(-7)); }
    static vb::Date dayOf(const QDateTime& t) { return vb::makeDate(t.date().year(), t.date().month(), t.date().day()); }
    static vb::Value timeOf(const QDateTime& t)
    {
        return vb::Value(vb::makeDate(1899, 12, 30, t.time().hour(), t.time().minute(), 0));
    }

    static void require(bool ok, const char* what)
    {
        if (!ok)
            throw std::runtime_error(what);
    }

    qint32 company(const QString& name)
    {
        CompanyEntity e = CompanyEntityInit();
        e.Valid = true;
        e.CompanyName = name;
        e.Created = created();
        const qint32 id = CompanyEntityCreate(conn, e).CompanyID;
        require(id > 0, "a company could not be written");
        return id;
    }
    qint32 employee(const QString& name)
    {
        EmployeeEntity e = EmployeeEntityInit();
        e.Valid = true;
        e.EmpName = name;
        e.HomeSite.ID = vb::Value(1);
        e.EmpClass = 1;
        e.Created = created();
        const qint32 id = EmployeeEntityCreate(conn, e).EmployeeID;
        require(id > 0, "an employee could not be written");
        return id;
    }
    qint32 host(qint32 employeeId)
    {
        HostEntity h = HostEntityInit();
        h.Valid = true;
        h.Employee.ID = vb::Value(employeeId);
        h.Created = created();
        const qint32 id = HostEntityCreate(conn, h).HostID;
        require(id > 0, "a host could not be written");
        return id;
    }
    // Functions have no entity of their own: a row appended as their list does.
    qint32 function(const QString& name)
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetAppendOnly(conn, QStringLiteral("Functions"), true, false, 3);
        require(mdlWyADOUtils::WyADORecordsetIsOpen(rs, false), "the functions could not be opened");
        rs->addNew();
        rs->setValue(QStringLiteral("FunctionName"), vb::Value(name));
        rs->update();
        const qint32 id = vb::CLng(rs->value(QStringLiteral("FuncID")));
        require(id > 0, "a function could not be written");
        return id;
    }
    // The account running the test (and its workers) as an administrator.
    void operatorRights(qint32 employeeId)
    {
        EmpSecurityEntity s = EmpSecurityEntityInit();
        s.Valid = true;
        s.EmployeeID = employeeId;
        s.NTLogin = vb::CStr(mdlGantroCommon::CurrentOperatorId(true));
        s.SecLevel = 90;
        s.CanChangeSite = true;
        s.Created = created();
        require(!EmpSecurityEntityCreate(conn, s).Failed, "the operator's rights could not be written");
    }
    qint32 visitor(const QString& name, qint32 companyId)
    {
        VisitorEntity v = VisitorEntityInit();
        v.Valid = true;
        v.VisitorName = name;
        v.Company.ID = vb::Value(companyId);
        v.Created = created();
        const qint32 id = VisitorEntityCreate(conn, v).VisitorID;
        require(id > 0, "a visitor could not be written");
        return id;
    }
    // A contractor's badge (visit type 2, at most five days), valid from
    // yesterday to the end of the day after tomorrow.
    qint32 badge(qint32 visitorId)
    {
        const QDateTime now = QDateTime::currentDateTime();
        BadgeEntity b = BadgeEntityInit();
        b.Valid = true;
        b.Visitor.ID = vb::Value(visitorId);
        b.VisitType.ID = vb::Value(2);
        b.BadgeSite.ID = vb::Value(1);
        b.ValidFrom = dayOf(now.addDays(-1));
        b.ExpiresAt = vb::Value(mdlWyBaseDateUtils::DateEndOfDay(dayOf(now.addDays(2)).serial));
        b.Created = created();
        const BadgeEntity made = BadgeEntityCreate(conn, b);
        require(!made.Failed && made.BadgeID > 0, "a badge could not be written");
        return made.BadgeID;
    }
    qint32 booking(qint32 visitorId, qint32 companyId, qint32 badgeId, qint32 hostId, qint32 functionId)
    {
        const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
        BookingEntity b = BookingEntityInit();
        b.Valid = true;
        b.Visitor.ID = vb::Value(visitorId);
        b.Company.ID = vb::Value(companyId);
        b.BadgeID = badgeId;
        b.VisitType.ID = vb::Value(2);
        b.BookedSite.ID = vb::Value(1);
        b.Host.ID = vb::Value(hostId);
        b.Function.ID = vb::Value(functionId);
        b.BookedDate = vb::Value(dayOf(later));
        b.BookedTime = timeOf(later);
        b.Created = created();
        const qint32 id = BookingEntityCreate(conn, b).BookingID;
        require(id > 0, "a booking could not be written");
        return id;
    }
    qint32 visit(qint32 badgeId, const QDateTime& in, qint32 hostId)
    {
        VisitEntity v = VisitEntityInit();
        v.Valid = true;
        v.BadgeID = badgeId;
        v.VisitSite.ID = vb::Value(1);
        v.Host.ID = vb::Value(hostId);
        v.DateIn = vb::Value(dayOf(in));
        v.TimeIn = timeOf(in);
        v.Created = stampAt(in);
        const VisitEntity made = VisitEntityCreate(conn, v);
        require(!made.Failed && made.VisitID > 0, "a visit could not be written");
        return made.VisitID;
    }
    void bookOut(qint32 visitId)
    {
        BookoutInfo out;
        out.BookoutMode = BookoutModeNormal;
        const VisitEntity v = VisitEntityGet(conn, visitId, false);
        const HistoricEntity h = VisitEntityBookout(conn, v, BadgeEntityGet(conn, v.BadgeID, false), out,
                                                    stampAt(QDateTime::currentDateTime().addSecs(-1800)));
        require(!h.Failed && h.HistoricID > 0, "a finished visit could not be booked out");
    }
    void setting(const QString& name, const QString& value)
    {
        conn.Connection->execute(QStringLiteral("UPDATE SystemSettings SET VarValue = '%1' WHERE VarName = '%2'").arg(value, name));
    }

    // The installation of a run: companies, hosts, a function, the operator;
    // `visitors` visitors, of whom those with badges get a badge each, every
    // fifth of those a booking for later today, every seventh one finished
    // visit and every eleventh one an open visit. Visits whose expected leave
    // has passed are booked out at the next housekeeping at once.
    ReliabilityPool makeInstallation(int visitors, bool withBadges)
    {
        ReliabilityPool pool;
        const qint32 companies[] = {company(QStringLiteral("Acme Fasteners Ltd")),
                                    company(QStringLiteral("Brightwater Logistics")),
                                    company(QStringLiteral("Corvel Engineering"))};
        pool.hostId = host(employee(QStringLiteral("Helen Hart")));
        pool.functionId = function(QStringLiteral("Delivery"));
        operatorRights(employee(QStringLiteral("Reception Desk")));
        setting(QStringLiteral("SystemAutoLogout"), QStringLiteral("0"));
        setting(QStringLiteral("SuspectStillIn"), QStringLiteral("0"));
        for (int i = 1; i <= visitors; ++i) {
            ReliabilityPool::Visitor v;
            v.companyId = companies[i % 3];
            v.visitorId = visitor(QStringLiteral("Visitor %1").arg(i, 4, 10, QLatin1Char('0')), v.companyId);
            if (withBadges) {
                v.badgeId = badge(v.visitorId);
                if (i % 5 == 0)
                    booking(v.visitorId, v.companyId, v.badgeId, pool.hostId, pool.functionId);
                else if (i % 7 == 0)
                    bookOut(visit(v.badgeId, QDateTime::currentDateTime().addSecs(-3 * 3600), pool.hostId));
                else if (i % 11 == 0)
                    visit(v.badgeId, QDateTime::currentDateTime().addSecs(-600), pool.hostId);
            }
            pool.visitors.push_back(v);
        }
        return pool;
    }

    // ---- the workers -----------------------------------------------------------------
    QProcessEnvironment workerEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("WYNDLE_MACHINE_SETTINGS"), work_.filePath(QStringLiteral("machine")));
        env.insert(QStringLiteral("WYNDLE_USER_SETTINGS"), work_.filePath(QStringLiteral("machine")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), work_.filePath(QStringLiteral("state")));
        if (isPg())
            env.insert(QStringLiteral("GANTRO_DB_PASSWORD_FILE"), work_.filePath(QStringLiteral("database-password")));
        else
            env.remove(QStringLiteral("GANTRO_DB_PASSWORD_FILE"));
        return env;
    }

    // ---- reading the result ------------------------------------------------------------
    struct Row {
        qint32 visitId = 0;
        qint32 badgeId = 0;
        QString mode; // history: the booking-out letter
        QString createdBy;
    };
    std::vector<Row> rows(const QString& sql)
    {
        std::vector<Row> out;
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, sql, mdlWyADOUtils::WyADOCursorClientStatic, false);
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false)) {
            ADD_FAILURE() << "cannot read: " << sql.toStdString();
            return out;
        }
        while (!rs->eof()) {
            Row r;
            r.visitId = mdlWyBaseNumberUtils::NumToLong(rs->value(0));
            r.badgeId = mdlWyBaseNumberUtils::NumToLong(rs->value(1));
            if (rs->fieldCount() > 2)
                r.mode = vb::CStr(rs->value(2).isNull() ? vb::Value(QString()) : rs->value(2));
            if (rs->fieldCount() > 3)
                r.createdBy = vb::CStr(rs->value(3).isNull() ? vb::Value(QString()) : rs->value(3));
            out.push_back(r);
            rs->moveNext();
        }
        return out;
    }
    qint32 scalar(const QString& sql)
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, sql, mdlWyADOUtils::WyADOCursorClientStatic, false);
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false) || rs->eof())
            return 0;
        return mdlWyBaseNumberUtils::NumToLong(rs->value(0));
    }
    std::map<qint32, qint32> usageCounts()
    {
        std::map<qint32, qint32> out;
        for (const Row& r : rows(QStringLiteral("SELECT BadgeID, UsageCount FROM Badges")))
            out[r.visitId] = r.badgeId;
        return out;
    }

    // The lines of every Err-YYMM.log the workers wrote.
    QStringList errorLogLines() const
    {
        QStringList out;
        for (const QString& folder : {logFolder(), work_.filePath(QStringLiteral("state"))}) {
            QDirIterator it(folder, {QStringLiteral("Err-*.log")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                if (f.open(QIODevice::ReadOnly | QIODevice::Text))
                    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                        out << l;
            }
        }
        return out;
    }

    // After a failed run: the reports, the logs and (SQLite) the data file
    // go to <build>/test-output/reliability/<part>-<engine>-failed/ to be read.
    void keepForReading(const QString& part)
    {
        if (!HasFailure())
            return;
        QDir out(testOutputDir(QStringLiteral("reliability")));
        const QString name = part + QLatin1Char('-') + engineName() + QStringLiteral("-failed");
        QDir(out.filePath(name)).removeRecursively();
        out.mkpath(name);
        QDirIterator it(work_.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.endsWith(QLatin1String("database-password")))
                QFile::copy(f, out.filePath(name + QLatin1Char('/') + QFileInfo(f).fileName()));
        }
        if (!isPg())
            QFile::copy(dataFile(), out.filePath(name + QStringLiteral("/GantroDAT.MDB")));
        std::printf("The run's files are in %s\n", qPrintable(out.filePath(name)));
    }

    ADOConnectionInfo conn;
    ui::PromptRecorder prompts;

private:
    QTemporaryDir work_;
};

} // namespace reliability
