#include "entities/VisitorEntity.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "base/WyPathForm.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ui/Clock.h"
#include "platform/vb/RuntimeError.h"

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;

namespace {

const EntityKind<VisitorEntity> kVisitor{QStringLiteral("Visitors"), QStringLiteral("VisitorID"), VisitorEntityInit,
                                         VisitorEntityGet};

// The stamp's date, or Null when it holds none (a text that reads as a date
// counts as one).
vb::Value stampDate(const AuditStamp& stamp)
{
    return mdlWyBaseRecords::AuditStampMake(stamp.At).At;
}

// The checks a write needs, in their order; the key only for a Set.
bool writable(const VisitorEntity& v, bool needKey)
{
    return v.Valid && (!needKey || GenericREFIsSet(vb::Value(v.VisitorID))) && !v.VisitorName.isEmpty()
        && GenericREFIsSet(v.Company.ID) && (!v.IsEmployee || GenericREFIsSet(vb::Value(v.EmployeeID)));
}

// The columns of a Set or Create. A barred visitor without a barred date is
// stamped now, in the caller's record too, so every bar says who and when.
void writeColumns(EntityRowWriter& w, VisitorEntity& v)
{
    w.setText(QStringLiteral("VisitorName"), v.VisitorName)
        // Written whatever IsEmployee says: the key is what makes an employee.
        .setRef(QStringLiteral("EmployeeID"), vb::Value(v.EmployeeID))
        .setRef(QStringLiteral("CompanyID"), v.Company.ID)
        .setAddress(QStringLiteral("Vis"), v.Address)
        .setText(QStringLiteral("VisTel"), v.Contact.Tel)
        .setText(QStringLiteral("VisFax"), v.Contact.Fax)
        .setText(QStringLiteral("VisMob"), v.Contact.Mob)
        .setText(QStringLiteral("VisEmail"), v.Contact.EMail)
        .setText(QStringLiteral("SpecialNeeds"), v.SpecialNeeds);
    if (v.IsBarred && stampDate(v.Barred).isNull())
        v.Barred = mdlGantroCommon::AuditStampNow();
    // No date is made up here for a visitor who is not barred: BarredAt stays
    // Null unless the caller's stamp carries one.
    w.setFlag(QStringLiteral("IsBarred"), v.IsBarred)
        .set(QStringLiteral("BarredAt"), stampDate(v.Barred))
        .set(QStringLiteral("BarredBy"), mdlWyBaseStringUtils::VarBlankToNull(v.Barred.By));
}

} // namespace

VisitorEntity VisitorEntityInit()
{
    VisitorEntity v;
    v.Address = mdlWyBaseRecords::AddressLinesInit();
    v.Contact = mdlWyBaseRecords::ContactLinesInit();
    return v;
}

VisitorEntity VisitorEntityFromRS(const RecordsetPtr& recordset)
{
    VisitorEntity v = VisitorEntityInit();
    if (!WyADORecordsetIsOpen(recordset, false))
        return v;
    v.Valid = true;
    v.Loaded = true;
    EntityRowReader r(recordset);
    v.VisitorID = r.key(QStringLiteral("VisitorID"));
    v.VisitorName = r.text(QStringLiteral("VisitorName"));
    v.EmployeeID = r.key(QStringLiteral("EmployeeID"));
    v.IsEmployee = GenericREFIsSet(vb::Value(v.EmployeeID));
    v.Company = r.ref(QStringLiteral("CompanyID"), QStringLiteral("CompanyName"));
    v.Address = r.address(QStringLiteral("Vis"));
    v.Contact.Tel = r.text(QStringLiteral("VisTel"));
    v.Contact.Fax = r.text(QStringLiteral("VisFax"));
    v.Contact.Mob = r.text(QStringLiteral("VisMob"));
    v.Contact.EMail = r.text(QStringLiteral("VisEmail"));
    v.SpecialNeeds = r.text(QStringLiteral("SpecialNeeds"));
    v.IsBarred = r.flag(QStringLiteral("IsBarred"));
    v.Barred = r.stamp(QStringLiteral("Barred"));
    // A barred date bars the visitor whatever the flag says.
    if (!v.Barred.At.isNull())
        v.IsBarred = true;
    v.Created = r.stamp(QStringLiteral("Created"));
    v.Updated = r.stamp(QStringLiteral("Updated"));
    return v;
}

VisitorEntity VisitorEntityGet(ADOConnectionInfo& connection, qint32 visitorId, bool /*withNames*/)
{
    const QString sql = EntityGetSQL(
        QStringLiteral("VisitorID, CompanyID, CompanyName, VisitorName, EmployeeID")
            + QStringLiteral(", VisAddr1, VisAddr2, VisAddr3, VisPostCode, VisCounty, VisCountry")
            + QStringLiteral(", VisTel, VisFax, VisMob, VisEMail, SpecialNeeds, IsBarred, BarredAt, BarredBy"),
        QStringLiteral("vwVisitorEntity"), EntityKeyTerm(QStringLiteral("VisitorID")));
    return EntityGetRecord(connection, sql, {EntityKeyValue(vb::Value(visitorId))}, VisitorEntityInit, VisitorEntityFromRS);
}

VisitorEntity VisitorEntitySet(ADOConnectionInfo& connection, VisitorEntity& visitor, const AuditStamp& stamp)
{
    visitor.VisitorName = WyPathForm::trimBlanks(visitor.VisitorName);
    return EntitySetFrame(kVisitor, connection, visitor, visitor.VisitorID, writable(visitor, true), stamp,
                          [&](EntityRowWriter& w) { writeColumns(w, visitor); });
}

VisitorEntity VisitorEntityCreate(ADOConnectionInfo& connection, VisitorEntity& visitor)
{
    visitor.VisitorName = WyPathForm::trimBlanks(visitor.VisitorName);
    return EntityCreateFrame(kVisitor, connection, visitor, writable(visitor, false),
                             [&](EntityRowWriter& w) { writeColumns(w, visitor); });
}

bool VisitorSetFromEmployee(ADOConnectionInfo& connection, const EmployeeEntity& employee)
{
    if (!employee.Valid)
        return true;
    const QString location = QStringLiteral("VisitorSetFromEmployee");
    ErrTrap trap;
    // Each failing step is reported at once (box and log line) and the next
    // one runs.
    auto step = [&](auto&& f) {
        if (trap.step(f))
            return true;
        trap.report(location);
        return false;
    };
    bool result = true;
    const QString sql = QStringLiteral("SELECT VisitorID, VisitorName, EmployeeID") + CRLF()
        + QStringLiteral("FROM Visitors") + CRLF() + QStringLiteral("WHERE (")
        + GenericREFWhereTerm(vb::Value(employee.EmployeeID), QStringLiteral("EmployeeID")) + QStringLiteral(");");
    RecordsetPtr rs;
    step([&] { rs = WyADORecordsetGetUpdatable(connection, sql, WyADOCursorClientKeyset, true, ado::adLockOptimistic); });
    if (!WyADORecordsetIsOpen(rs, false)) {
        result = false;
    } else if (WyADORecordsetIsOpen(rs, true)) {
        QString stored;
        // Letter for letter: a rename that only changes the case still has
        // to reach the row, though the column itself compares without case.
        // A name that cannot be read is not overwritten blindly.
        bool same = true;
        if (step([&] { stored = mdlWyBaseStringUtils::StrFromVar(rs->value(QStringLiteral("VisitorName"))); }))
            same = stored == employee.EmpName;
        if (!same) {
            step([&] { rs->setValue(QStringLiteral("VisitorName"), vb::Value(employee.EmpName)); });
            step([&] { rs->update(); });
        }
    }
    step([&] {
        if (rs && rs->isOpen() && rs->editMode() != ado::adEditNone)
            rs->cancelUpdate();
        WyADOObjectClose(rs);
    });
    return result && !trap.failed();
}

void VisitorEntityLockRow(ADOConnectionInfo& connection, qint32 visitorId)
{
    EntityRowLock(connection, QStringLiteral("Visitors"), QStringLiteral("VisitorID"), visitorId);
}

} // namespace mdlGantroEntities
