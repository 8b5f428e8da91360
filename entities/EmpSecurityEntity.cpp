#include "entities/EmpSecurityEntity.h"

#include "base/WyPathForm.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"

#include <limits>

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;

namespace {

constexpr qsizetype kMaxLoginLength = 32;

const QString& kTable()
{
    static const QString s = QStringLiteral("EmployeeSecurity");
    return s;
}

// The three reads share their column list and differ in the last clause.
QString readSQL(const QString& lastClause)
{
    return QStringLiteral("SELECT EmployeeID, NTLogin, CanChangeSite, SecLevel")
        + QStringLiteral(", CreatedAt, CreatedBy, UpdatedAt, UpdatedBy") + CRLF() + QStringLiteral("FROM ") + kTable()
        + CRLF() + lastClause;
}

bool writable(const EmpSecurityEntity& s)
{
    return s.Valid && GenericREFIsSet(vb::Value(s.EmployeeID)) && s.NTLogin.size() <= kMaxLoginLength;
}

void writeColumns(EntityRowWriter& w, const EmpSecurityEntity& s)
{
    // The key goes in with its own value: for a Set it is no change, for a
    // Create it is the employee the rights belong to.
    w.setRef(QStringLiteral("EmployeeID"), vb::Value(s.EmployeeID))
        .setText(QStringLiteral("NTLogin"), s.NTLogin)
        .setFlag(QStringLiteral("CanChangeSite"), s.CanChangeSite)
        .setRef(QStringLiteral("SecLevel"), vb::Value(qint32(s.SecLevel)));
}

// The Set's and the Create's write on an open recordset positioned on the
// row (or with AddNew done): the columns, the stamps, Update, and the row as
// the write stored it. At the first failure the change is cancelled and the
// empty record with Failed comes back.
EmpSecurityEntity writeAndReadBack(const RecordsetPtr& rs, const EmpSecurityEntity& security,
                                   const QList<std::pair<AuditStamp, QString>>& stamps, ErrTrap& trap)
{
    EmpSecurityEntity result = EmpSecurityEntityInit();
    result.Failed = true;
    EntityRowWriter writer(rs, trap);
    bool ok = trap.step([&] { writeColumns(writer, security); });
    for (const auto& [stamp, prefix] : stamps) {
        if (ok)
            writer.stamp(stamp, prefix);
    }
    ok = ok && !writer.failed() && trap.step([&] { rs->update(); });
    if (!ok) {
        EntityCancelPending(rs);
        return result;
    }
    // The recordset holds the row as the database stored it.
    result = EmpSecurityEntityFromRS(rs);
    result.Failed = !result.Valid;
    return result;
}

// Closes the recordset; a failure to close leaves the row read back but
// marks it Failed.
void closeInto(const RecordsetPtr& rs, ErrTrap& trap, EmpSecurityEntity& result)
{
    if (!trap.step([&] { WyADOObjectClose(rs); }))
        result.Failed = true;
}

} // namespace

EmpSecurityEntity EmpSecurityEntityInit()
{
    return EmpSecurityEntity{};
}

EmpSecurityEntity EmpSecurityEntityFromRS(const RecordsetPtr& recordset)
{
    EmpSecurityEntity s = EmpSecurityEntityInit();
    if (!WyADORecordsetIsOpen(recordset, false))
        return s;
    s.Valid = true;
    s.Loaded = true;
    EntityRowReader r(recordset);
    s.EmployeeID = r.key(QStringLiteral("EmployeeID"));
    s.NTLogin = r.text(QStringLiteral("NTLogin"));
    s.CanChangeSite = r.flag(QStringLiteral("CanChangeSite"));
    // A level that a 16-bit number cannot hold reads as no level.
    const qint32 level = r.count(QStringLiteral("SecLevel"));
    if (level >= std::numeric_limits<qint16>::min() && level <= std::numeric_limits<qint16>::max())
        s.SecLevel = qint16(level);
    s.Created = r.stamp(QStringLiteral("Created"));
    s.Updated = r.stamp(QStringLiteral("Updated"));
    return s;
}

EmpSecurityEntity EmpSecurityEntityGet(ADOConnectionInfo& connection, qint32 employeeId, bool /*withNames*/)
{
    const QString sql = readSQL(QStringLiteral("WHERE (")
                                + EntityKeyTerm(QStringLiteral("EmployeeID"))
                                + QStringLiteral(");"));
    return EntityGetRecord(connection, sql, {EntityKeyValue(vb::Value(employeeId))}, EmpSecurityEntityInit, EmpSecurityEntityFromRS);
}

EmpSecurityEntity EmpSecurityEntityGetByLogin(ADOConnectionInfo& connection, const vb::Value& ntLogin)
{
    EmpSecurityEntity s = EmpSecurityEntityInit();
    ErrTrap trap;
    QString login;
    if (!trap.step([&] { login = mdlWyBaseStringUtils::StrFromVar(ntLogin); })) {
        s.Valid = false;
        return s;
    }
    if (WyPathForm::trimBlanks(login).isEmpty())
        return s;
    // The login as given goes in as a quoted literal with its quotes doubled,
    // which is all the escaping a standard string literal needs on both
    // engines; the column compares without regard to case.
    QString term;
    if (!trap.step([&] {
            term = mdlWyBaseSQLUtils::SQLText(ntLogin, vb::Value(QStringLiteral("NTLogin")), false, false);
        })) {
        s.Valid = false;
        return s;
    }
    // The first row only: the logins are unique.
    return EntityGetRecord(connection, readSQL(QStringLiteral("WHERE (") + term + QStringLiteral(");")), {},
                           EmpSecurityEntityInit, EmpSecurityEntityFromRS);
}

QList<EmpSecurityEntity> EmpSecurityEntityGetAll(ADOConnectionInfo& connection)
{
    const QString location = QStringLiteral("EmpSecurityEntityGetAll");
    QList<EmpSecurityEntity> list{EmpSecurityEntityInit()};
    ErrTrap trap;
    // Errors go to the log only; reading stops at the next loop test.
    auto step = [&](auto&& f) {
        if (trap.step(f))
            return true;
        trap.report(location, vb::Value::missing(), vb::Value::missing(), true);
        return false;
    };
    RecordsetPtr rs;
    step([&] {
        rs = WyADORecordsetGetReadOnly(connection, readSQL(QStringLiteral("ORDER BY EmployeeID")),
                                       WyADOCursorServerForwardOnly, true);
    });
    // A table that cannot be read is no empty table: the getter has shown
    // the provider's error, and the caller must not take it for one without
    // operators.
    const bool opened = WyADORecordsetIsOpen(rs, false);
    if (opened && WyADORecordsetIsOpen(rs, true)) {
        qsizetype count = 0;
        auto more = [&] {
            bool atEnd = true;
            step([&] { atEnd = rs->eof(); });
            return !trap.failed() && !atEnd;
        };
        while (more()) {
            ++count;
            if (count > list.size())
                list.append(EmpSecurityEntityInit());
            step([&] { list[count - 1] = EmpSecurityEntityFromRS(rs); });
            step([&] { rs->moveNext(); });
        }
    }
    step([&] { WyADOObjectClose(rs); });
    if (trap.failed() || !opened)
        list.first().Failed = true;
    return list;
}

EmpSecurityEntity EmpSecurityEntitySet(ADOConnectionInfo& connection, EmpSecurityEntity& security,
                                       const AuditStamp& stamp)
{
    EmpSecurityEntity result = EmpSecurityEntityInit();
    result.Failed = true;
    security.NTLogin = WyPathForm::trimBlanks(security.NTLogin);
    if (!writable(security))
        return result;
    security.Updated = EntityStampOrNow(stamp);
    ErrTrap trap;
    const QString term = GenericREFWhereTerm(vb::Value(security.EmployeeID), QStringLiteral("EmployeeID"));
    RecordsetPtr rs;
    const bool opened = trap.step([&] {
        rs = WyADORecordsetGetUpdatable(connection, EntitySetSQL(kTable(), term), WyADOCursorClientKeyset, true,
                                        ado::adLockOptimistic);
    });
    // No row for the key: nothing is written and the empty record is Failed.
    if (opened && WyADORecordsetIsOpen(rs, true))
        result = writeAndReadBack(rs, security, {{security.Updated, QStringLiteral("Updated")}}, trap);
    closeInto(rs, trap, result);
    return result;
}

EmpSecurityEntity EmpSecurityEntityCreate(ADOConnectionInfo& connection, EmpSecurityEntity& security)
{
    EmpSecurityEntity result = EmpSecurityEntityInit();
    result.Failed = true;
    security.NTLogin = WyPathForm::trimBlanks(security.NTLogin);
    if (!writable(security))
        return result;
    security.Created = EntityStampOrNow(security.Created);
    security.Updated = security.Created;
    ErrTrap trap;
    RecordsetPtr rs;
    const bool opened = trap.step([&] { rs = WyADORecordsetGetAppendOnly(connection, kTable(), true, true, 3); });
    if (opened && WyADORecordsetIsOpen(rs, false) && trap.step([&] { rs->addNew(); }))
        result = writeAndReadBack(rs, security,
                                  {{security.Created, QStringLiteral("Created")},
                                   {security.Updated, QStringLiteral("Updated")}},
                                  trap);
    closeInto(rs, trap, result);
    return result;
}

} // namespace mdlGantroEntities
