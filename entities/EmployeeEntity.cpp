/*
 * Reads and writes employee rows and translates the employee class between its number and its
 * stored letter. Reading selects from vwEmployeeEntity and turns the letter into a number; writing
 * turns the number back into a letter. Create and Set first trim the name in the caller's record,
 * then let writable judge it and pass the columns to the shared frames through a callback. A Set
 * that succeeds also hands the stored employee to VisitorSetFromEmployee; a Create does not.
 */
#include "entities/EmployeeEntity.h"

#include "entities/VisitorEntity.h"

#include "base/WyPathForm.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/Conversions.h"

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;

namespace {

// Measured after Create and Set have trimmed the name, so surrounding blanks do not count: 64
// passes, 65 is refused.
constexpr qsizetype kMaxNameLength = 64;

const EntityKind<EmployeeEntity> kEmployee{QStringLiteral("Employees"), QStringLiteral("EmployeeID"),
                                           EmployeeEntityInit, EmployeeEntityGet};

// Hours may be left out (Null), but a number of them is never negative.
bool hoursAcceptable(const vb::Value& hours)
{
    // Only a value that counts as a number is compared: 0 and 7.5 pass, -1 is refused. Anything
    // that is no number passes, and a value whose test or conversion throws is refused.
    try {
        return !mdlWyBaseNumberUtils::NumIsNumber(hours) || vb::CDbl(hours) >= 0.0;
    } catch (...) {
        return false;
    }
}

// The checks a write needs, in their order; the key only for a Set.
bool writable(const EmployeeEntity& e, bool needKey)
{
    // The name must already be trimmed, because isEmpty would let a name made of blanks through. A
    // home site is required for a Create as well as for a Set.
    return e.Valid && (!needKey || GenericREFIsSet(vb::Value(e.EmployeeID))) && !e.EmpName.isEmpty()
        && e.EmpName.size() <= kMaxNameLength && GenericREFIsSet(e.HomeSite.ID) && hoursAcceptable(e.HrsInBldPerDay)
        && hoursAcceptable(e.EmpAutoLogout);
}

void writeColumns(EntityRowWriter& w, const EmployeeEntity& e)
{
    // HomeSiteName is left out because it is only read with the site's ID. A class other than 1 or
    // 2 is written as an empty text.
    w.setText(QStringLiteral("EmpName"), e.EmpName)
        .setText(QStringLiteral("Dept"), e.Dept)
        .setText(QStringLiteral("TeleExt"), e.TeleExt)
        .setText(QStringLiteral("PAName"), e.PAName)
        .setText(QStringLiteral("PATeleExt"), e.PATeleExt)
        .setText(QStringLiteral("EmpMob"), e.EmpMob)
        // The number decides what is stored; the letter as read is only shown.
        .setText(QStringLiteral("EmpClass"), EmpClassCode(e.EmpClass))
        .set(QStringLiteral("ExpectedFinishDate"), e.ExpectedFinishDate)
        .setRef(QStringLiteral("HomeSiteID"), e.HomeSite.ID)
        .setRef(QStringLiteral("HrsInBldPerDay"), e.HrsInBldPerDay)
        .setRef(QStringLiteral("EmpAutoLogout"), e.EmpAutoLogout);
}

} // namespace

EmployeeEntity EmployeeEntityInit()
{
    return EmployeeEntity{};
}

EmployeeEntity EmployeeEntityFromRS(const RecordsetPtr& recordset)
{
    EmployeeEntity e = EmployeeEntityInit();
    if (!WyADORecordsetIsOpen(recordset, false))
        return e;
    e.Valid = true;
    e.Loaded = true;
    EntityRowReader r(recordset);
    e.EmployeeID = r.key(QStringLiteral("EmployeeID"));
    e.EmpName = r.text(QStringLiteral("EmpName"));
    e.Dept = r.text(QStringLiteral("Dept"));
    e.TeleExt = r.text(QStringLiteral("TeleExt"));
    e.EmpMob = r.text(QStringLiteral("EmpMob"));
    e.PAName = r.text(QStringLiteral("PAName"));
    e.PATeleExt = r.text(QStringLiteral("PATeleExt"));
    e.HomeSite = r.ref(QStringLiteral("HomeSiteID"), QStringLiteral("HomeSiteName"));
    // The number is worked out from the raw column value, not from the letter kept for display. A
    // letter such as "X" gives class 0 while EmpClassLetter still shows what was read.
    const vb::Value classCode = r.value(QStringLiteral("EmpClass"));
    e.EmpClassLetter = r.text(QStringLiteral("EmpClass"));
    e.EmpClass = EmpClassFromCode(classCode);
    e.ExpectedFinishDate = r.value(QStringLiteral("ExpectedFinishDate"));
    e.HrsInBldPerDay = r.value(QStringLiteral("HrsInBldPerDay"));
    e.EmpAutoLogout = r.value(QStringLiteral("EmpAutoLogout"));
    e.Created = r.stamp(QStringLiteral("Created"));
    e.Updated = r.stamp(QStringLiteral("Updated"));
    return e;
}

EmployeeEntity EmployeeEntityGet(ADOConnectionInfo& connection, qint32 employeeId, bool /*withNames*/)
{
    // EmployeeEntityFromRS reads these columns by name; a column added to one must be added to the
    // other.
    const QString sql = EntityGetSQL(
        QStringLiteral("EmployeeID, EmpName, Dept, TeleExt, PAName, PATeleExt, EmpMob, EmpClass")
            + QStringLiteral(", ExpectedFinishDate, HomeSiteID, HomeSiteName, HrsInBldPerDay, EmpAutoLogout"),
        QStringLiteral("vwEmployeeEntity"), EntityKeyTerm(QStringLiteral("EmployeeID")));
    return EntityGetRecord(connection, sql, {EntityKeyValue(vb::Value(employeeId))}, EmployeeEntityInit, EmployeeEntityFromRS);
}

EmployeeEntity EmployeeEntitySet(ADOConnectionInfo& connection, EmployeeEntity& employee, const AuditStamp& stamp)
{
    // Trimming comes before the call below because writable is evaluated as one of its arguments.
    // The caller's record keeps the trimmed name even when the write is refused.
    employee.EmpName = WyPathForm::trimBlanks(employee.EmpName);
    const EmployeeEntity result = EntitySetFrame(kEmployee, connection, employee, employee.EmployeeID,
                                                 writable(employee, true), stamp,
                                                 [&](EntityRowWriter& w) { writeColumns(w, employee); });
    // A separate write: when it fails it has reported itself, the employee
    // keeps the new name and the next Set copies it again.
    if (!result.Failed)
        VisitorSetFromEmployee(connection, result);
    // Failed speaks of the employee row alone; the outcome of the visitor write is not carried
    // into the result.
    return result;
}

EmployeeEntity EmployeeEntityCreate(ADOConnectionInfo& connection, EmployeeEntity& employee)
{
    // As in the Set, the name is trimmed before writable sees it, so a name of blanks only becomes
    // empty and is refused.
    employee.EmpName = WyPathForm::trimBlanks(employee.EmpName);
    return EntityCreateFrame(kEmployee, connection, employee, writable(employee, false),
                             [&](EntityRowWriter& w) { writeColumns(w, employee); });
}

// The inverse of EmpClassFromCode for the known classes: 1 gives "F", which reads back as 1, and 2
// gives "P". Any other number gives an empty text, which reads back as 0. A new class needs a case
// in both functions.
QString EmpClassCode(qint32 empClass)
{
    switch (empClass) {
    case 1:
        return QStringLiteral("F");
    case 2:
        return QStringLiteral("P");
    default:
        return QString();
    }
}

// Blanks and case are ignored, so " f " gives 1 and "p" gives 2.
qint32 EmpClassFromCode(const vb::Value& code)
{
    QString text;
    try {
        text = WyPathForm::trimBlanks(mdlWyBaseStringUtils::StrFromVar(code));
    } catch (...) {
        // A value that cannot be turned into text counts as no class, so one bad code does not
        // stop EmployeeEntityFromRS from reading the rest of the row.
        return 0;
    }
    if (text.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0)
        return 2;
    return 0;
}

} // namespace mdlGantroEntities
