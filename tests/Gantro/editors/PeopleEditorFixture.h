#pragma once
// The editor fixture with employees, hosts and operators in the data file.
// The employee editor re-reads the operator when it opens, so a test that
// needs an operator of some level gives the account running the tests a
// rights row at that level (becomeOperator); with no login rows at all the
// account is the bootstrapped administrator (employee ID 0, level 90 in
// memory).

#include "tests/Gantro/editors/EditorDbFixture.h"

#include "Gantro/common/GantroOperator.h"
#include "platform/vb/Conversions.h"

#include <QPoint>

class PeopleEditorFixture : public EditorDbFixture {
protected:
    // The account running the tests.
    static QString me() { return vb::CStr(mdlGantroCommon::CurrentOperatorId()); }

    static QString orNull(const vb::Value& v) { return v.isNull() ? QStringLiteral("NULL") : vb::CStr(v); }

    // An employee row as another desk wrote it; its key.
    qint32 addEmployee(const QString& name, qint32 homeSite = 1, const QString& classLetter = QString(),
                       const vb::Value& hours = vb::Value::null(), const vb::Value& autoLogout = vb::Value::null(),
                       const QString& dept = QString())
    {
        sql(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID, EmpClass, Dept, HrsInBldPerDay, EmpAutoLogout, "
                           "CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (%1, %2, %3, %4, %5, %6, "
                           "'2026-12-01 09:00:00', 'desk1', '2026-12-01 09:00:00', 'desk1')")
                .arg(quote(name), homeSite > 0 ? QString::number(homeSite) : QStringLiteral("NULL"),
                     classLetter.isEmpty() ? QStringLiteral("NULL") : quote(classLetter),
                     dept.isEmpty() ? QStringLiteral("NULL") : quote(dept), orNull(hours), orNull(autoLogout)));
        return lastKey(QStringLiteral("EmployeeID"), QStringLiteral("Employees"));
    }

    // The employee's rights row (login Null: none).
    void addRights(qint32 employeeId, const vb::Value& login, int level, bool canChangeSite = false)
    {
        sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, CanChangeSite, SecLevel, CreatedAt, "
                           "CreatedBy, UpdatedAt, UpdatedBy) VALUES (%1, %2, %3, %4, '2026-12-01 09:00:00', 'desk1', "
                           "'2026-12-01 09:00:00', 'desk1')")
                .arg(employeeId)
                .arg(login.isNull() ? QStringLiteral("NULL") : quote(vb::CStr(login)))
                .arg(canChangeSite ? -1 : 0)
                .arg(level));
    }

    // The account running the tests becomes the operator "Desk Operator" at
    // the level (an administrator "Chief" exists too, so that a lower level
    // is not promoted), and is accepted now; the operator's employee ID.
    qint32 becomeOperator(int level)
    {
        const qint32 chief = addEmployee(QStringLiteral("Chief"));
        addRights(chief, vb::Value(QStringLiteral("chief")), 95, true);
        const qint32 own = addEmployee(QStringLiteral("Desk Operator"));
        addRights(own, vb::Value(me()), level);
        acceptOperator();
        return own;
    }

    // The operator as the program accepts them (no boxes).
    void acceptOperator()
    {
        mdlGantroCommon::GantvoLoadUserDetails(conn, mdlGantroCommon::CurrentOperatorId(), false, false);
    }

    qint32 addHost(qint32 employeeId)
    {
        sql(QStringLiteral("INSERT INTO Hosts (EmployeeID, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) VALUES (%1, "
                           "'2026-12-01 09:00:00', 'desk1', '2026-12-01 09:00:00', 'desk1')")
                .arg(employeeId));
        return lastKey(QStringLiteral("HostID"), QStringLiteral("Hosts"));
    }

    qint32 employees() { return count(QStringLiteral("SELECT COUNT(*) FROM Employees")); }
    qint32 rightsRows() { return count(QStringLiteral("SELECT COUNT(*) FROM EmployeeSecurity")); }
    qint32 hosts() { return count(QStringLiteral("SELECT COUNT(*) FROM Hosts")); }

    // The modal dialogs the recorder was asked to show.
    int dialogsShown() const
    {
        int n = 0;
        for (const auto& r : prompts.records())
            if (r.kind == ui::PromptKind::ModalDialog)
                ++n;
        return n;
    }
};
