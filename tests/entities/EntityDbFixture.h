#pragma once
// A fresh data file holding the whole schema and the rows of a new
// installation, on SQLite or on PostgreSQL (see tests/support/DbFixture.h for
// how one body runs on both engines), opened as the programs open it: the
// recordset layer told the schema's names, the engine dialect set for the SQL
// literals, every box recorded instead of shown, the clock fixed.
//
//     class BookingTest : public EntityDbFixture {};
//     TEST_P(BookingTest, ...) { auto b = BookingEntityGet(conn, 1, false); ... }
//     GANTRO_DB_TEST_ENGINES(BookingTest);

#include "tests/support/DbFixture.h"
#include "tests/support/TestSupport.h"

#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <QDateTime>

class EntityDbFixture : public DbFixture {
protected:
    // The fixed "now" of every test: Thursday 17 December 2026, 10:30:00.
    static QDateTime fixedNow() { return QDateTime(QDate(2026, 12, 17), QTime(10, 30, 0)); }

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
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(conn)) << "the data file did not open";
    }

    void TearDown() override
    {
        mdlWyADOUtils::WyADOConnectionClose(conn, false);
        closeSetupConnection();
        DbFixture::TearDown();
    }

    // A statement on the test's connection (fails the test when it fails).
    void sql(const QString& statement)
    {
        try {
            conn.Connection->execute(statement);
        } catch (const std::exception& e) {
            ADD_FAILURE() << statement.toStdString() << ": " << e.what();
        }
    }

    // The first column of the first row; Empty when there is none.
    vb::Value scalar(const QString& statement)
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, statement, mdlWyADOUtils::WyADOCursorClientStatic, false);
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false)) {
            ADD_FAILURE() << "cannot open: " << statement.toStdString();
            return vb::Value();
        }
        if (rs->eof())
            return vb::Value();
        return rs->value(0);
    }
    qint32 count(const QString& statement) { return qint32(vb::CLng(scalar(statement))); }

    ui::PromptRecorder prompts;
    ui::ScopedFixedClock clock{fixedNow()};
    mdlWyADOUtils::ADOConnectionInfo conn;
};
