// The station's machine settings in a settings root of the test's own: the
// port, the automatic start, each port's device and the fake-scan switch.

#include "tests/support/ShellTestSupport.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "GantroBC/mdlGantroBCSettings.h"

#include <gtest/gtest.h>

using namespace mdlGantroBCMain;

namespace {

// The helpers reach the stored text through RegistryUtils, under the same two names and the same
// last argument, while the tests call the station's own getters and setters. Each side is thus
// checked against the raw text, not against its own counterpart.
class StationSettingsTest : public ::testing::Test {
protected:
    static void put(const QString& key, const QString& value)
    {
        RegistryUtils r;
        r.SetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), key, value, 1);
    }
    static void remove(const QString& key)
    {
        RegistryUtils r;
        r.DeleteREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), vb::Value(key), 1);
    }
    // An absent key reads as "<missing>", so it cannot be confused with a key that holds an empty
    // text.
    static QString get(const QString& key)
    {
        RegistryUtils r;
        return r.GetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), key,
                               QStringLiteral("<missing>"), 1);
    }
    // GoogleTest builds a new fixture for each test. The tests that begin by reading an absent key
    // need this state to start without stored settings.
    ScopedShellState shell;
};

TEST_F(StationSettingsTest, ThePortIsOneToFourAndTwoForAnythingElse)
{
    // Blanks around the digit are dropped and a fraction is cut off: "3.4" gives 3. A number too
    // large to hold gives 2 like any other unusable text.
    const struct {
        const char* stored; // nullptr: missing
        qint16 port;
    } cases[] = {
        {"3", 3}, {"1", 1}, {"4", 4}, {" 4 ", 4}, {"7", 2}, {"0", 2}, {"-1", 2}, {"abc", 2}, {"", 2},
        {nullptr, 2}, {"99999999999999999999", 2}, {"3.4", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        // The rows share one key, so the missing case must delete what the row before it stored.
        if (c.stored)
            put(QStringLiteral("COMPort"), QString::fromLatin1(c.stored));
        else
            remove(QStringLiteral("COMPort"));
        EXPECT_EQ(COMPortSettingGet(), c.port);
    }

    COMPortSettingSet(4);
    EXPECT_EQ(get(QStringLiteral("COMPort")), QStringLiteral("4"));
    // Out of range, the setter leaves the stored 4 alone; it does not write the 2 that reading
    // falls back to.
    COMPortSettingSet(5);
    COMPortSettingSet(0);
    EXPECT_EQ(get(QStringLiteral("COMPort")), QStringLiteral("4")) << "only ports 1 to 4 are stored";
}

TEST_F(StationSettingsTest, TextToBooleanReadsWordsAndNumbers)
{
    // For texts that are understood, the fallback is the opposite of the result, so returning the
    // fallback would fail. "maybe" and the empty text run with both fallbacks and must give back
    // each.
    const struct {
        const char* text;
        bool fallback;
        bool result;
    } cases[] = {
        {"yes", false, true},   {"ON", false, true},    {"1", false, true},     {"-1", false, true},
        {"True", false, true},  {" true ", false, true}, {"2.5", false, true},  {"no", true, false},
        {"OFF", true, false},   {"0", true, false},     {"False", true, false}, {"0.0", true, false},
        {"maybe", false, false}, {"maybe", true, true}, {"", false, false},     {"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToBoolean(QString::fromLatin1(c.text), c.fallback), c.result);
    }
}

TEST_F(StationSettingsTest, ConnectOnStartIsWrittenAsYesOrNo)
{
    EXPECT_FALSE(OpenOnStartSettingGet()) << "missing: no automatic start";
    OpenOnStartSettingSet(true);
    EXPECT_EQ(get(QStringLiteral("OpenOnStart")), QStringLiteral("Yes"));
    EXPECT_TRUE(OpenOnStartSettingGet());
    OpenOnStartSettingSet(false);
    EXPECT_EQ(get(QStringLiteral("OpenOnStart")), QStringLiteral("No"));
    EXPECT_FALSE(OpenOnStartSettingGet());
    // A text that is neither yes nor no counts as off, like a missing one.
    put(QStringLiteral("OpenOnStart"), QStringLiteral("maybe"));
    EXPECT_FALSE(OpenOnStartSettingGet());
}

TEST_F(StationSettingsTest, EachPortHasItsDevice)
{
    // Without a stored device, port n maps to ttyS(n-1), so port 2 gives /dev/ttyS1. Blanks alone
    // count as nothing stored, and ports outside 1 to 4 have no device.
    const struct {
        qint16 port;
        const char* stored; // nullptr: missing
        const char* device;
    } cases[] = {
        {1, nullptr, "/dev/ttyS0"},
        {2, nullptr, "/dev/ttyS1"},
        {4, nullptr, "/dev/ttyS3"},
        {2, "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {3, "/dev/serial/by-id/usb-Reader_123-if00-port0", "/dev/serial/by-id/usb-Reader_123-if00-port0"},
        {3, "   ", "/dev/ttyS2"},
        {0, nullptr, ""},
        {5, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const QString key = QStringLiteral("COM%1").arg(c.port);
        if (c.stored)
            put(key, QString::fromLatin1(c.stored));
        else
            remove(key);
        EXPECT_EQ(COMPortDeviceGet(c.port), QString::fromLatin1(c.device));
    }
}

TEST_F(StationSettingsTest, FakeScansAreOffUnlessAllowed)
{
    EXPECT_FALSE(AllowFakeScanSettingGet());
    put(QStringLiteral("AllowFakeScan"), QStringLiteral("Yes"));
    EXPECT_TRUE(AllowFakeScanSettingGet());
    // This replaces a stored "Yes", so the unknown word itself must switch fake scans off.
    put(QStringLiteral("AllowFakeScan"), QStringLiteral("sometimes"));
    EXPECT_FALSE(AllowFakeScanSettingGet());
}

} // namespace
