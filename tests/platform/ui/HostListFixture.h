#pragma once
// A small host list on a fresh SQLite data file, for the widgets bound to a
// data control: keys that sort differently from the names, a quote in a name,
// a Null department and rate, and a computed column that cannot be written.

#include "platform/ado/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/vb/Conversions.h"
#include "tests/support/DbFixture.h"

#include <memory>

class HostListFixture : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("CREATE TABLE Hosts (HostID %1, HostName %2, Dept %2, Rate %3, Active %4)")
                 .arg(autoKey(), text(), number(), yesNo()));
        exec(QStringLiteral("INSERT INTO Hosts (HostID, HostName, Dept, Rate, Active) VALUES "
                            "(7, 'Alice Smith', 'Sales', 2.5, -1), "
                            "(3, 'bob jones', 'IT', 0, 0), "
                            "(12, 'O''Neil', 'Sales', 12.75, -1), "
                            "(5, 'Carol White', NULL, NULL, -1), "
                            "(9, 'Dave Brown', 'IT', 1, 0)"));
        conn = openConnection();
    }

    // The hosts by key, with the computed Label column.
    std::shared_ptr<ado::Recordset> openHosts(int lock = ado::adLockOptimistic)
    {
        auto r = std::make_shared<ado::Recordset>();
        r->open(QStringLiteral("SELECT HostID, HostName, Dept, Rate, Active, HostName || '!' AS Label "
                               "FROM Hosts ORDER BY HostID"),
                conn, ado::adOpenKeyset, lock);
        return r;
    }

    // A data control holding the hosts.
    std::unique_ptr<ui::DataControl> hostControl(int lock = ado::adLockOptimistic)
    {
        auto dc = std::make_unique<ui::DataControl>();
        dc->setRecordset(openHosts(lock));
        return dc;
    }

    std::shared_ptr<ado::Connection> conn;
};
