#pragma once
// A fresh data file (tests/entities/EntityDbFixture.h) made the program's
// MainConnection, with an operator accepted in memory at a chosen level, for
// the editor tests. One body runs on SQLite and, from pg/, on PostgreSQL.

#include "tests/entities/EntityDbFixture.h"

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "entities/BadgeEntity.h"
#include "platform/vb/Conversions.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>

class EditorDbFixture : public EntityDbFixture {
protected:
    void SetUp() override
    {
        EntityDbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mdlGantroCommon::GlobalsResetForTests();
        mdlGantroCommon::setEndRunHandler([this] { ++endRuns; });
        mdlGantroCommon::MainConnection = conn;
        setOperatorLevel(95);
    }

    void TearDown() override
    {
        // The fixture closes its own connection; the program's copy is let go.
        mdlGantroCommon::MainConnection = mdlWyADOUtils::ADOConnectionInfo{};
        mdlGantroCommon::GlobalsResetForTests();
        EntityDbFixture::TearDown();
    }

    // The operator as already accepted (no re-check reads the rights again).
    static void setOperatorLevel(int level, bool canChangeSite = true)
    {
        auto& s = mdlGantroCommon::CurrentUserSecurity;
        s.Valid = true;
        s.Loaded = true;
        s.EmployeeID = 0;
        s.SecLevel = qint16(level);
        s.CanChangeSite = canChangeSite;
    }

    // A company row as another desk would have written it; its ID.
    qint32 addCompany(const QString& name, const QString& www = QString())
    {
        sql(QStringLiteral("INSERT INTO Companies (CompanyName, CompWWW, CreatedAt, CreatedBy, UpdatedAt, UpdatedBy) "
                           "VALUES (%1, %2, '2026-12-01 09:00:00', 'desk1', '2026-12-01 09:00:00', 'desk1')")
                .arg(quote(name), www.isNull() ? QStringLiteral("NULL") : quote(www)));
        return lastKey(QStringLiteral("CompanyID"), QStringLiteral("Companies"));
    }

    // A badge of the visitor, valid from 17 December 2026; its ID.
    qint32 addBadge(qint32 visitor)
    {
        auto b = mdlGantroEntities::BadgeEntityInit();
        b.Visitor.ID = vb::Value(visitor);
        b.VisitType.ID = vb::Value(1);
        b.BadgeSite.ID = vb::Value(1);
        b.ValidFrom = at(2026, 12, 17);
        b.Created = deskStamp();
        const auto made = mdlGantroEntities::BadgeEntityCreate(conn, b);
        EXPECT_FALSE(made.Failed);
        return made.BadgeID;
    }

    static QString quote(const QString& text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

    // Boxes of one kind of text in the recorder.
    int boxesWithText(const QString& text) const
    {
        int n = 0;
        for (const auto& r : prompts.records())
            if (r.kind == ui::PromptKind::MessageBox && r.text == text)
                ++n;
        return n;
    }

    // Saves the window's picture for review: build/test-output/editors/<name>.png.
    static void savePicture(QWidget& window, const QString& name)
    {
        window.show();
        QApplication::processEvents();
        const QString path = testOutputDir(QStringLiteral("editors")) + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }

    int endRuns = 0;
};
