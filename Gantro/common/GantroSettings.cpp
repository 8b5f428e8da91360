/*
 * Turns the text values of the machine store, and one database row, into typed settings, and
 * writes them back. The number getters parse their text and fall back to 0 when it is no number or
 * out of range, so a damaged value does not stop a load. SettingsLoad gathers the getters into one
 * struct, while SettingsSave writes to the same sections and keys. RPXFilePath works from
 * CurrentSettings instead of the store, so it needs a loaded struct to have been assigned there
 * first.
 */
#include "Gantro/common/GantroSettings.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "Gantro/common/GantroGlobals.h"
#include "base/mdlWyBaseFileUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <cmath>
#include <optional>
#include <exception>
#include <limits>

namespace mdlGantroCommon {

using mdlWyBaseFileUtils::FileAddBackslash;
using mdlWyBaseNumberUtils::NumIsNumber;
using mdlWyBaseStringUtils::StrFromVar;

namespace {

// The settings of the application "Gantro" in the machine's store.
constexpr qint32 kMachineHive = 1;

QString app()
{
    return QStringLiteral("Gantro");
}
QString sectionPrinter()
{
    return QStringLiteral("Printer");
}

QString readSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    RegistryUtils registry;
    return registry.GetREGSetting(vb::Value(app()), vb::Value(section), key, defaultValue, kMachineHive);
}

// A whole number of the text, or nullopt when it is none or beyond a Long.
std::optional<qint32> wholeNumber(const QString& text)
{
    const vb::Value value(text);
    if (!NumIsNumber(value))
        return std::nullopt;
    // A text can be numeric and still not fit, such as 3000000000. The conversion then raises, and
    // the catch gives the same empty answer as for a text that is no number.
    try {
        return mdlWyBaseNumberUtils::NumToLong(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// ---- reading -------------------------------------------------------------------

qint32 SettingsBadgeFormatGet()
{
    // Upper-casing lets the stored "FormatEMP" match "FORMATEMP" below, so the literals compared
    // here must stay in capitals.
    const QString text = readSetting(sectionPrinter(), QStringLiteral("BadgeFormat"), QStringLiteral("FormatA"))
                             .trimmed()
                             .toUpper();
    if (text == QLatin1String("FORMATEMP"))
        return 1;
    if (text == QLatin1String("CUSTOM"))
        return 2;
    return 0;
}

QString SettingsBadgeRPXFileGet()
{
    return readSetting(sectionPrinter(), QStringLiteral("BadgeRPXFile"), QString());
}

qint32 SettingsRegionGet()
{
    const std::optional<qint32> region =
        wholeNumber(readSetting(QStringLiteral("Internationalisation"), QStringLiteral("Region"), QStringLiteral("0")));
    // The range is tested before the value is used: a stored "3" or "-1" gives 0, as a missing
    // value does.
    return region && *region >= 0 && *region <= 2 ? *region : 0;
}

QString SettingsDataPathGet()
{
    const QString fallback = FileAddBackslash(ProgramFolder()) + QStringLiteral("GantroData/");
    return FileAddBackslash(readSetting(QStringLiteral("Network"), QStringLiteral("DataPath"), fallback));
}

qint16 SettingsAdjustGet(const QString& key)
{
    // An offset that does not fit the 16 bits the layouts take would move the
    // badge off the card: it reads as no offset.
    const std::optional<qint32> offset = wholeNumber(readSetting(sectionPrinter(), key, QStringLiteral("0")));
    // The range test has to come before the cast: 40000 forced into 16 bits would become -25536.
    if (!offset || *offset < std::numeric_limits<qint16>::min() || *offset > std::numeric_limits<qint16>::max())
        return 0;
    return qint16(*offset);
}

qint32 InstallationSiteIDGet(mdlWyADOUtils::ADOConnectionInfo& connection)
{
    if (!mdlWyADOUtils::WyADOConnectionIsOpen(connection))
        return 0;
    // The three column names fill the parts of the returned row: VarName goes to ID and VarValue
    // to Name. An empty ID therefore means no row was found, and the number itself is read from
    // Name.
    const mdlWyBaseRecords::GenericREF row = mdlWyADOUtils::WyADOLookupEntryGet(
        connection, vb::Value(QStringLiteral("InstallationSiteID")), QStringLiteral("SystemSettings"),
        mdlWyBaseRecords::GenericREFMake(vb::Value(QStringLiteral("VarName")), vb::Value(QStringLiteral("VarValue")),
                                         vb::Value(QStringLiteral("VarDesc"))),
        false);
    if (StrFromVar(row.ID).isEmpty())
        return 0;
    const QString text = row.Name.trimmed();
    const vb::Value value(text);
    if (!NumIsNumber(value))
        return 0;
    const double number = vb::CDbl(value);
    // The value is checked as a double because a cast would hide the problem: 12.5 would lose its
    // fraction, and 2147483648 does not fit a qint32 at all. Both give 0.
    if (number < 0 || number > std::numeric_limits<qint32>::max() || number != std::floor(number))
        return 0;
    return qint32(number);
}

AppSettings SettingsLoad(mdlWyADOUtils::ADOConnectionInfo& connection)
{
    // Everything is collected in a local struct, so a read that raises leaves the caller's
    // CurrentSettings as it was.
    AppSettings settings;
    settings.InstallationSiteID = InstallationSiteIDGet(connection);
    settings.Region = SettingsRegionGet();
    settings.BadgeFormat = SettingsBadgeFormatGet();
    settings.BadgeRPXFile = SettingsBadgeRPXFileGet();
    settings.DataPath = SettingsDataPathGet();
    settings.AdjustX = SettingsAdjustGet(QStringLiteral("AdjustX"));
    settings.AdjustY = SettingsAdjustGet(QStringLiteral("AdjustY"));
    settings.ReportsDeviceName =
        readSetting(sectionPrinter(), QStringLiteral("ReportsDeviceName"), QStringLiteral("<Default>"));
    settings.BadgesDeviceName =
        readSetting(sectionPrinter(), QStringLiteral("BadgesDeviceName"), QStringLiteral("<Default>"));
    settings.Loaded = true;
    return settings;
}

// ---- writing -------------------------------------------------------------------

QString DataPathNotStoredText(const QString& folder)
{
    return QStringLiteral("Unable to store the data folder '") + folder + QStringLiteral("' in the machine settings.");
}

bool SettingsSave(const vb::Value& adjustX, const vb::Value& adjustY, const vb::Value& dataPath,
                  const vb::Value& region, const vb::Value& badgeFormat, const vb::Value& badgeRPXFile,
                  const vb::Value& reportsDeviceName, const vb::Value& badgesDeviceName)
{
    RegistryUtils registry;
    bool ok = true;
    // The store answers False for a file it cannot write (a settings root the
    // operator may not change): that is a failed save, not a saved one.
    auto write = [&](const QString& section, const QString& key, const QString& text) {
        // Once ok is False, each later call returns here. That lets the blocks below run straight
        // through without testing the result of the write before them.
        if (!ok)
            return;
        try {
            ok = registry.SetREGSetting(vb::Value(app()), vb::Value(section), key, text, kMachineHive);
        } catch (const std::exception&) {
            ok = false;
        }
    };
    auto given = [](const vb::Value& v) { return !v.isMissing(); };

    if (given(adjustX) && NumIsNumber(adjustX))
        write(sectionPrinter(), QStringLiteral("AdjustX"), StrFromVar(adjustX));
    if (given(adjustY) && NumIsNumber(adjustY))
        write(sectionPrinter(), QStringLiteral("AdjustY"), StrFromVar(adjustY));
    // An empty name leaves the stored printer in place. To go back to the default printer the
    // caller has to pass "<Default>".
    if (given(reportsDeviceName) && !StrFromVar(reportsDeviceName).isEmpty())
        write(sectionPrinter(), QStringLiteral("ReportsDeviceName"), StrFromVar(reportsDeviceName));
    if (given(badgesDeviceName) && !StrFromVar(badgesDeviceName).isEmpty())
        write(sectionPrinter(), QStringLiteral("BadgesDeviceName"), StrFromVar(badgesDeviceName));
    // An empty path is not written, because SettingsDataPathGet would read it back as "/".
    if (given(dataPath) && !StrFromVar(dataPath).isEmpty())
        write(QStringLiteral("Network"), QStringLiteral("DataPath"), FileAddBackslash(StrFromVar(dataPath)));
    // No range is applied here; the reader does that. A 7 is stored as "7", and SettingsRegionGet
    // answers 0 for it.
    if (given(region) && NumIsNumber(region))
        write(QStringLiteral("Internationalisation"), QStringLiteral("Region"), vb::Format(region, QStringLiteral("0")));
    if (given(badgeFormat) && NumIsNumber(badgeFormat)) {
        qint32 format = 0;
        try {
            format = mdlWyBaseNumberUtils::NumToLong(badgeFormat);
        } catch (const std::exception&) {
            format = 0; // beyond a Long: "any other number"
        }
        // These names mirror the ones SettingsBadgeFormatGet compares with. A further layout needs
        // its name in both places, or it reads back as 0.
        const QString text = format == 1 ? QStringLiteral("FormatEMP")
            : format == 2                ? QStringLiteral("Custom")
                                         : QStringLiteral("FormatA");
        write(sectionPrinter(), QStringLiteral("BadgeFormat"), text);
    }
    // An empty text is accepted here, unlike for the printers and the data path: it is how a
    // custom layout's file name is cleared.
    if (given(badgeRPXFile))
        write(sectionPrinter(), QStringLiteral("BadgeRPXFile"), StrFromVar(badgeRPXFile).trimmed());
    return ok;
}

// ---- paths -----------------------------------------------------------------------

QString RPXFilePath(const QString& fileName)
{
    // A blank name gives an empty text, not the bare folder, so the caller can tell that no layout
    // file is set.
    if (fileName.trimmed().isEmpty())
        return QString();
    // The folder is the loaded one: a data path just written by SettingsSave counts here only
    // after CurrentSettings has been assigned again.
    return FileAddBackslash(CurrentSettings.DataPath) + QStringLiteral("RPXFiles/") + fileName;
}

} // namespace mdlGantroCommon
