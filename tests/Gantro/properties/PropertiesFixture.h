#pragma once
// The properties window's tests: a data file as MainConnection (the editor
// fixture), machine settings in a folder of the test's own, a data folder
// with the stock pictures, two printers, the United Kingdom as region, and
// an operator at a chosen level.

#include "tests/Gantro/editors/EditorDbFixture.h"
#include "tests/Gantro/editors/EditorTestSupport.h"
#include "tests/support/ShellTestSupport.h"

#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/properties/frmGantroProperties.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "platform/print/Printer.h"
#include "platform/vb/Conversions.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <map>
#include <memory>

class PropertiesFixture : public EditorDbFixture {
protected:
    void SetUp() override
    {
        EditorDbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dataDir.isValid());
        QString error;
        ASSERT_TRUE(mdlGTAppsPictureUtils::PicStockPicturesCreate(dataDir.path(), nullptr, &error)) << error.toStdString();
        QDir(dataDir.path()).mkpath(QStringLiteral("RPXFiles"));
        mdlGantroCommon::PicCacheDirSet(dataDir.path());
        storeSettings();
    }

    // Stores the settings the way a configured desk has them, then loads them.
    void storeSettings(qint32 region = 1, qint32 badgeFormat = 0, const QString& rpx = QString(),
                       const QString& reports = QStringLiteral("<Default>"), const QString& badges = QStringLiteral("<Default>"),
                       qint16 adjustX = 0, qint16 adjustY = 0)
    {
        using vb::Value;
        ASSERT_TRUE(mdlGantroCommon::SettingsSave(Value(adjustX), Value(adjustY), Value(dataFolder()), Value(region),
                                                  Value(badgeFormat), Value(rpx), Value(reports), Value(badges)));
        mdlGantroCommon::CurrentSettings = mdlGantroCommon::SettingsLoad(mdlGantroCommon::MainConnection);
    }

    QString dataFolder() const { return dataDir.path() + QLatin1Char('/'); }

    // Every file of the machine settings with its contents: what "stores
    // nothing" compares.
    std::map<QString, QByteArray> machineSettings() const
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(shell.machineRoot(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            files[path] = f.readAll();
        }
        return files;
    }

    // A loaded window (not shown), the operator at level.
    std::unique_ptr<mdlGantroProperties::frmGantroProperties> openWindow(int level = 90)
    {
        setOperatorLevel(level);
        auto w = std::make_unique<mdlGantroProperties::frmGantroProperties>();
        // A new data folder is tried and taken as the launcher has it done.
        w->setDataFolderChanger([](const QString& folder, const QString& boxTail) {
            return mdlGantroMain::DATAFolderChange(mdlGantroCommon::MainConnection, folder, boxTail);
        });
        w->setDataChanged(false);
        w->Form_Load();
        return w;
    }

    // MainConnection on a connection of its own: a desk that moves to
    // another data folder closes the one it leaves, and the fixture's
    // connection stays the fixture's. The test closes MainConnection.
    void deskOnOwnConnection()
    {
        mdlGantroCommon::MainConnection = mdlWyADOUtils::WyADOConnectionOpenJet(
            dataFile(), vb::Value::missing(), vb::Value::missing(), isPg() ? vb::Value(password()) : vb::Value::missing());
        ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(mdlGantroCommon::MainConnection));
    }

    // The texts of the message boxes shown.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto& r : prompts.records())
            if (r.kind == ui::PromptKind::MessageBox)
                texts << r.text;
        return texts;
    }

    ScopedShellState shell;
    QTemporaryDir dataDir;
    print::PrintRecorder printers{{QStringLiteral("Front Desk Laser"), QStringLiteral("Badge Card Printer")}};
    vb::ScopedRegionalLocale region{QLocale(QLocale::English, QLocale::UnitedKingdom)};
};
