/*
 * Supplies database tests with ready rows and a clean run-wide state. Employees, rights, visitors
 * and settings are written as plain SQL, while badges and visits go through the entity layer's own
 * create calls. The row makers return the new key and are meant to be chained: a visitor's key
 * goes into a badge, and the badge's key into a visit.
 */
#pragma once
// A data file of a new installation (tests/entities/EntityDbFixture.h) with
// the shell's run-wide state reset around the test, the machine settings in
// a root of the test's own, and small makers of operators, visitors, badges
// and visits.

#include "tests/entities/EntityDbFixture.h"
#include "tests/support/ShellTestSupport.h"

#include "Gantro/common/GantroGlobals.h"
#include "entities/mdlGantroEntities.h"

// The members are protected because GoogleTest turns each test body into a subclass of its
// fixture, which can then call them directly.
class ShellDbFixture : public EntityDbFixture {
protected:
    // Makes an SQL literal by doubling each apostrophe: O'Brien becomes 'O''Brien'. An empty
    // string gives '', not NULL.
    static QString text(const QString& value) { return QStringLiteral("'%1'").arg(QString(value).replace(QLatin1Char('\''), QStringLiteral("''"))); }
    // The value goes in without quotes, so this suits numbers only; strings need text().
    static QString orNull(const vb::Value& v) { return v.isNull() ? QStringLiteral("NULL") : vb::CStr(v); }
    static QString textOf(const vb::Value& v) { return v.isNull() ? QString() : vb::CStr(v); }

    // An employee row; its key.
    qint32 addEmployee(const QString& name, qint32 homeSite = 1, const vb::Value& hours = vb::Value::null(),
                       const vb::Value& autoLogout = vb::Value::null())
    {
        // A homeSite of 0 or less is stored as NULL. All four values go into one arg call, so a
        // name holding something like %2 is not taken for a placeholder.
        sql(QStringLiteral("INSERT INTO Employees (EmpName, HomeSiteID, HrsInBldPerDay, EmpAutoLogout, CreatedAt, CreatedBy, "
                           "UpdatedAt, UpdatedBy) VALUES (%1, %2, %3, %4, '2026-12-01 09:00:00', 'desk1', "
                           "'2026-12-01 09:00:00', 'desk1')")
                .arg(text(name), homeSite > 0 ? QString::number(homeSite) : QStringLiteral("NULL"), orNull(hours),
                     orNull(autoLogout)));
        return lastKey(QStringLiteral("EmployeeID"), QStringLiteral("Employees"));
    }

    // The rights row of a new employee (login Null: no login); the employee's key.
    qint32 addOperator(const vb::Value& login, int level, bool canChangeSite = false, qint32 homeSite = 1)
    {
        // The employee row must come first, since its key goes into the rights row. A Null login
        // gives the name "Employee " with nothing after it.
        const qint32 id = addEmployee(QStringLiteral("Employee %1").arg(textOf(login)), homeSite);
        // A true canChangeSite is written as -1, the VB value of True.
        sql(QStringLiteral("INSERT INTO EmployeeSecurity (EmployeeID, NTLogin, CanChangeSite, SecLevel, CreatedAt, "
                           "CreatedBy, UpdatedAt, UpdatedBy) VALUES (%1, %2, %3, %4, '2026-12-01 09:00:00', 'desk1', "
                           "'2026-12-01 09:00:00', 'desk1')")
                .arg(id)
                .arg(login.isNull() ? QStringLiteral("NULL") : text(textOf(login)))
                .arg(canChangeSite ? -1 : 0)
                .arg(level));
        return id;
    }

    // An employeeId of 0 or less leaves the visitor without an employee. Every visitor made here
    // belongs to company 1.
    qint32 addVisitor(const QString& name, qint32 employeeId = 0)
    {
        sql(QStringLiteral("INSERT INTO Visitors (VisitorName, EmployeeID, CompanyID) VALUES (%1, %2, 1)")
                .arg(text(name), employeeId > 0 ? QString::number(employeeId) : QStringLiteral("NULL")));
        return lastKey(QStringLiteral("VisitorID"), QStringLiteral("Visitors"));
    }

    qint32 addBadge(qint32 visitorId)
    {
        mdlGantroEntities::BadgeEntity b = mdlGantroEntities::BadgeEntityInit();
        b.Visitor.ID = vb::Value(visitorId);
        b.VisitType.ID = vb::Value(1);
        b.BadgeSite.ID = vb::Value(1);
        b.ValidFrom = at(2026, 12, 1);
        b.Created = deskStamp();
        const mdlGantroEntities::BadgeEntity made = mdlGantroEntities::BadgeEntityCreate(conn, b);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // After a failure the test therefore runs on with whatever BadgeID came back.
        EXPECT_FALSE(made.Failed);
        return made.BadgeID;
    }

    // An open visit on the badge, signed in on day at hh:mm, stamped by desk1.
    qint32 addVisit(qint32 badgeId, const vb::Date& day, int hour, int minute, const vb::Value& alertAt = vb::Value::null(),
                    const vb::Value& logoutAt = vb::Value::null())
    {
        mdlGantroEntities::VisitEntity v = mdlGantroEntities::VisitEntityInit();
        v.Valid = true;
        v.BadgeID = badgeId;
        v.VisitSite.ID = vb::Value(1);
        v.DateIn = vb::Value(day);
        // A time alone is held as a moment on 30 December 1899, day zero of VB dates, so 09:30 has
        // no day part. The day itself goes in DateIn.
        v.TimeIn = vb::Value(vb::makeDate(1899, 12, 30, hour, minute, 0));
        v.AlertAt = alertAt;
        v.LogoutAt = logoutAt;
        v.Created = deskStamp();
        const mdlGantroEntities::VisitEntity made = mdlGantroEntities::VisitEntityCreate(conn, v);
        EXPECT_FALSE(made.Failed);
        return made.VisitID;
    }

    // A SystemSettings value (Null: the row removed).
    void setSystemSetting(const QString& name, const vb::Value& value)
    {
        // Deleting first means that setting a name twice leaves one row, and that Null needs no
        // further step.
        sql(QStringLiteral("DELETE FROM SystemSettings WHERE VarName = %1").arg(text(name)));
        if (!value.isNull())
            sql(QStringLiteral("INSERT INTO SystemSettings (VarName, VarValue, VarDesc) VALUES (%1, %2, 'test')")
                    .arg(text(name), text(vb::CStr(value))));
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so it covers the
    // whole test.
    ScopedShellState shell;
};
