// The machine settings: reading each setting with its default and parsing,
// and writing them, in a settings root of the test's own.

#include "tests/support/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroSettings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;
using vb::Value;

namespace {

// The tests write with store(), call the settings functions and look at the result with stored(),
// which goes to the store directly. That way a fault in the parsing or the defaults under test
// cannot hide what was really written.
class SettingsTest : public ::testing::Test {
protected:
    // A value as stored, straight from the store; nullopt when missing.
    std::optional<QString> stored(const QString& section, const QString& key)
    {
        RegistryUtils r;
        // Handed over as the default, so getting it back means that the key is missing. An empty
        // text would not do as a marker, because a stored empty text is a case of its own.
        const QString marker = QStringLiteral("\x01missing");
        const QString v = r.GetREGSetting(Value("Gantro"), Value(section), key, marker, 1);
        if (v == marker)
            return std::nullopt;
        return v;
    }
    // Returns void because the ASSERT macros need it; a failed write leaves this function only,
    // and the test goes on.
    void store(const QString& section, const QString& key, const QString& text)
    {
        RegistryUtils r;
        ASSERT_TRUE(r.SetREGSetting(Value("Gantro"), Value(section), key, text, 1));
    }

    ScopedShellState shell;
    // Never opened, so SettingsLoad can take everything but the installation number, which is kept
    // in the data file.
    mdlWyADOUtils::ADOConnectionInfo closed;
};

TEST_F(SettingsTest, AMachineWithoutSettingsGetsTheDefaults)
{
    const AppSettings s = SettingsLoad(closed);
    EXPECT_TRUE(s.Loaded);
    // The default data folder lies under the program's own folder and ends with a slash, as a
    // stored path does once it is read.
    EXPECT_EQ(s.DataPath, ProgramFolder() + QStringLiteral("GantroData/"));
    EXPECT_TRUE(s.DataPath.endsWith(QLatin1String("/GantroData/")));
    EXPECT_EQ(s.Region, 0);
    EXPECT_EQ(s.BadgeFormat, 0);
    EXPECT_EQ(s.BadgeRPXFile, QString());
    EXPECT_EQ(s.AdjustX, 0);
    EXPECT_EQ(s.AdjustY, 0);
    EXPECT_EQ(s.ReportsDeviceName, QStringLiteral("<Default>"));
    EXPECT_EQ(s.BadgesDeviceName, QStringLiteral("<Default>"));
    EXPECT_EQ(s.InstallationSiteID, 0) << "no data file open: no installation number";
    EXPECT_FALSE(QFile::exists(shell.settingsFile())) << "reading writes nothing";
}

// Each setting is stored as text and read by its own getter, and a text that cannot be used gives
// the default without an error.
TEST_F(SettingsTest, StoredTextsAreParsedByTheirOwnRules)
{
    struct Case {
        const char* section;
        const char* key;
        const char* text;
        // Takes no argument, because each setting has its own getter and type; the line itself
        // knows what to compare.
        std::function<bool()> check;
    };
    // Badge formats are trimmed and compared without regard to case, so "  formatemp " is 1, and
    // an unknown word is 0. Only the regions 1 and 2 are kept; 3, -1, words and numbers too large
    // give 0. An offset must fit 16 bits: 32767 is kept, while 32768 becomes 0 and is not cut down
    // to the limit. A path gets a closing slash if it has none, so an empty one reads as "/". A
    // layout name keeps its blanks.
    const std::vector<Case> cases = {
        {"Printer", "BadgeFormat", "  formatemp ", [] { return SettingsBadgeFormatGet() == 1; }},
        {"Printer", "BadgeFormat", "CUSTOM", [] { return SettingsBadgeFormatGet() == 2; }},
        {"Printer", "BadgeFormat", "FormatA", [] { return SettingsBadgeFormatGet() == 0; }},
        {"Printer", "BadgeFormat", "Fancy", [] { return SettingsBadgeFormatGet() == 0; }},
        {"Internationalisation", "Region", "2", [] { return SettingsRegionGet() == 2; }},
        {"Internationalisation", "Region", "1", [] { return SettingsRegionGet() == 1; }},
        {"Internationalisation", "Region", "3", [] { return SettingsRegionGet() == 0; }},
        {"Internationalisation", "Region", "-1", [] { return SettingsRegionGet() == 0; }},
        {"Internationalisation", "Region", "France", [] { return SettingsRegionGet() == 0; }},
        {"Internationalisation", "Region", "99999999999", [] { return SettingsRegionGet() == 0; }},
        {"Network", "DataPath", "/srv/gantro", [] { return SettingsDataPathGet() == QLatin1String("/srv/gantro/"); }},
        {"Network", "DataPath", "/srv/gantro/", [] { return SettingsDataPathGet() == QLatin1String("/srv/gantro/"); }},
        {"Network", "DataPath", "", [] { return SettingsDataPathGet() == QLatin1String("/"); }},
        {"Printer", "AdjustX", "5", [] { return SettingsAdjustGet(QStringLiteral("AdjustX")) == 5; }},
        {"Printer", "AdjustX", "-7", [] { return SettingsAdjustGet(QStringLiteral("AdjustX")) == -7; }},
        {"Printer", "AdjustX", "32767", [] { return SettingsAdjustGet(QStringLiteral("AdjustX")) == 32767; }},
        {"Printer", "AdjustX", "32768", [] { return SettingsAdjustGet(QStringLiteral("AdjustX")) == 0; }},
        {"Printer", "AdjustY", "-40000", [] { return SettingsAdjustGet(QStringLiteral("AdjustY")) == 0; }},
        {"Printer", "AdjustY", "99999999999", [] { return SettingsAdjustGet(QStringLiteral("AdjustY")) == 0; }},
        {"Printer", "AdjustY", "left", [] { return SettingsAdjustGet(QStringLiteral("AdjustY")) == 0; }},
        {"Printer", "BadgeRPXFile", " My Badge.rpx", [] { return SettingsBadgeRPXFileGet() == QLatin1String(" My Badge.rpx"); }},
    };
    for (const Case& c : cases) {
        // The lines share one store and overwrite each other's keys; each reads back only the key
        // it has just written, so their order does not matter.
        store(QLatin1String(c.section), QLatin1String(c.key), QLatin1String(c.text));
        EXPECT_TRUE(c.check()) << c.section << "/" << c.key << " = '" << c.text << "'";
    }
}

TEST_F(SettingsTest, LoadTakesEveryStoredSettingAndAnEmptyTextIsNoDefault)
{
    // Nearly every value differs from its default, and the two offsets differ from each other, so
    // a setting that was not read or was mixed up with its neighbour shows.
    store(QStringLiteral("Printer"), QStringLiteral("AdjustX"), QStringLiteral("3"));
    store(QStringLiteral("Printer"), QStringLiteral("AdjustY"), QStringLiteral("-2"));
    // Stored but empty, which is not the same as missing: the default is used only for a missing
    // key.
    store(QStringLiteral("Printer"), QStringLiteral("ReportsDeviceName"), QStringLiteral(""));
    store(QStringLiteral("Printer"), QStringLiteral("BadgesDeviceName"), QStringLiteral("Zebra, desk 2"));
    store(QStringLiteral("Printer"), QStringLiteral("BadgeFormat"), QStringLiteral("Custom"));
    store(QStringLiteral("Printer"), QStringLiteral("BadgeRPXFile"), QStringLiteral("visitor.rpx"));
    store(QStringLiteral("Network"), QStringLiteral("DataPath"), QStringLiteral("/srv/gantro"));
    store(QStringLiteral("Internationalisation"), QStringLiteral("Region"), QStringLiteral("2"));
    const AppSettings s = SettingsLoad(closed);
    EXPECT_EQ(s.AdjustX, 3);
    EXPECT_EQ(s.AdjustY, -2);
    EXPECT_EQ(s.ReportsDeviceName, QString()) << "stored empty reads empty, not \"<Default>\"";
    EXPECT_EQ(s.BadgesDeviceName, QStringLiteral("Zebra, desk 2"));
    EXPECT_EQ(s.BadgeFormat, 2);
    EXPECT_EQ(s.BadgeRPXFile, QStringLiteral("visitor.rpx"));
    // The slash was added while reading; the stored text has none.
    EXPECT_EQ(s.DataPath, QStringLiteral("/srv/gantro/"));
    EXPECT_EQ(s.Region, 2);
}

// A missing argument leaves its setting alone. For one that is given, the rules differ by setting:
// some refuse a value and keep what was stored, others write a replacement.
TEST_F(SettingsTest, SaveWritesOnlyWhatIsGivenAndValid)
{
    // Known values for the settings that must survive, so that a save which touches too much is
    // noticed.
    store(QStringLiteral("Printer"), QStringLiteral("ReportsDeviceName"), QStringLiteral("Laser 1"));
    store(QStringLiteral("Printer"), QStringLiteral("BadgeRPXFile"), QStringLiteral("old.rpx"));
    store(QStringLiteral("Internationalisation"), QStringLiteral("Region"), QStringLiteral("1"));
    store(QStringLiteral("Printer"), QStringLiteral("AdjustX"), QStringLiteral("4"));

    // Only the data folder.
    EXPECT_TRUE(SettingsSave(Value::missing(), Value::missing(), Value("/srv/data")));
    // Here the closing slash is added on saving, so it is already in the stored text.
    EXPECT_EQ(stored(QStringLiteral("Network"), QStringLiteral("DataPath")), QStringLiteral("/srv/data/"));
    EXPECT_EQ(stored(QStringLiteral("Printer"), QStringLiteral("ReportsDeviceName")), QStringLiteral("Laser 1"));
    EXPECT_EQ(stored(QStringLiteral("Internationalisation"), QStringLiteral("Region")), QStringLiteral("1"));
    // Never stored before, so it must still be missing: a save does not fill in defaults for what
    // was not given.
    EXPECT_EQ(stored(QStringLiteral("Printer"), QStringLiteral("BadgeFormat")), std::nullopt);

    struct Case {
        const char* what;
        std::function<bool()> save;
        const char* section;
        const char* key;
        // What the store must hold after the save, which for a refused value is the text from
        // before.
        std::optional<QString> expected;
    };
    // The lines build on each other, so their order matters: a refused value must leave what the
    // last accepted one wrote. Region "Wales" keeps the seeded 1 before 2 is saved, and the badge
    // format "EMP" keeps the Custom written by "2". A number out of range is not refused in the
    // same way, as 7 is stored as FormatA. An empty text clears the layout file but is ignored for
    // the reports printer and the data folder.
    const std::vector<Case> cases = {
        {"region given as a word", [] { return SettingsSave({}, {}, {}, Value("Wales")); }, "Internationalisation", "Region", QStringLiteral("1")},
        {"region 2", [] { return SettingsSave(Value::missing(), Value::missing(), Value::missing(), Value(2)); }, "Internationalisation", "Region", QStringLiteral("2")},
        {"badge format 7", [] { return SettingsSave(Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value(7)); }, "Printer", "BadgeFormat", QStringLiteral("FormatA")},
        {"badge format 1", [] { return SettingsSave(Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value(1)); }, "Printer", "BadgeFormat", QStringLiteral("FormatEMP")},
        {"badge format \"2\"", [] { return SettingsSave(Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value("2")); }, "Printer", "BadgeFormat", QStringLiteral("Custom")},
        {"badge format a word", [] { return SettingsSave(Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value("EMP")); }, "Printer", "BadgeFormat", QStringLiteral("Custom")},
        {"reports printer empty", [] { return SettingsSave(Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value("")); }, "Printer", "ReportsDeviceName", QStringLiteral("Laser 1")},
        {"reports printer named", [] { return SettingsSave(Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value("Laser 2")); }, "Printer", "ReportsDeviceName", QStringLiteral("Laser 2")},
        {"layout file trimmed", [] { return SettingsSave(Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value("  new.rpx ")); }, "Printer", "BadgeRPXFile", QStringLiteral("new.rpx")},
        {"layout file cleared", [] { return SettingsSave(Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value::missing(), Value("")); }, "Printer", "BadgeRPXFile", QStringLiteral("")},
        {"offset not a number", [] { return SettingsSave(Value("left")); }, "Printer", "AdjustX", QStringLiteral("4")},
        {"offset -3", [] { return SettingsSave(Value(-3)); }, "Printer", "AdjustX", QStringLiteral("-3")},
        {"data folder empty", [] { return SettingsSave(Value::missing(), Value::missing(), Value("")); }, "Network", "DataPath", QStringLiteral("/srv/data/")},
    };
    for (const Case& c : cases) {
        // A value that is ignored is no failure: the save still returns true, so only the store
        // shows whether it was written.
        EXPECT_TRUE(c.save()) << c.what;
        EXPECT_EQ(stored(QLatin1String(c.section), QLatin1String(c.key)), c.expected) << c.what;
    }
    // The empty layout name written reads back empty, and so it loads.
    EXPECT_EQ(SettingsBadgeRPXFileGet(), QString());
}

// A save that cannot write must say so, both with several settings given and with the data folder
// alone.
TEST_F(SettingsTest, ASettingsRootThatCannotBeWrittenMakesTheSaveFail)
{
    // A root that is a plain file: no folder can be made under it, whoever
    // runs the test.
    const QString blocked = shell.scratch() + QStringLiteral("/blocked");
    {
        // The inner block closes the file before it is used as the root; opening it for writing is
        // enough to create it.
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // From here on the settings functions use the blocked root instead of the one the fixture set
    // up.
    WylSettingsStore::setRootFolder(1, blocked);
    EXPECT_FALSE(SettingsSave(Value(1), Value(2), Value("/srv/data")));
    EXPECT_FALSE(SettingsSave(Value::missing(), Value::missing(), Value("/srv/data")));
    EXPECT_EQ(SettingsDataPathGet(), ProgramFolder() + QStringLiteral("GantroData/")) << "nothing was stored";
}

// Joins the data folder of the loaded settings, the folder RPXFiles and the name. A name that is
// empty or only blanks gives an empty path, not the bare folder.
TEST(RPXFilePath, IsTheLayoutFolderOfTheDataFolderAndKeepsTheNameAsGiven)
{
    ScopedShellState shell;
    // Set directly and without the closing slash that reading the setting would add; the path must
    // still have exactly one slash there.
    CurrentSettings.DataPath = QStringLiteral("/srv/gantro");
    EXPECT_EQ(RPXFilePath(QStringLiteral("badge.rpx")), QStringLiteral("/srv/gantro/RPXFiles/badge.rpx"));
    // Blanks decide only whether there is a name at all. They are not trimmed from one that is
    // used, so " x" keeps its leading blank.
    EXPECT_EQ(RPXFilePath(QStringLiteral(" x")), QStringLiteral("/srv/gantro/RPXFiles/ x"));
    EXPECT_EQ(RPXFilePath(QStringLiteral("   ")), QString());
    EXPECT_EQ(RPXFilePath(QString()), QString());
}

} // namespace
