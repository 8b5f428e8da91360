#pragma once
// The machine settings of a desk: where the data folder is, the region, the
// badge layout and its print offsets, the printers. They live in the machine
// settings store (RegistryUtils, application "Gantro", hive 1: the machine
// root, see DI/WYLUtils/SETTINGS.md), each a text value in a section:
//
//   [Printer]               AdjustX, AdjustY, ReportsDeviceName,
//                           BadgesDeviceName, BadgeFormat, BadgeRPXFile
//   [Network]               DataPath
//   [Internationalisation]  Region
//
// Every read and write opens a new RegistryUtils object, so each program sees
// what another wrote a moment ago. A missing value gives its default; a value
// stored as an empty text reads back as an empty text.
//
// InstallationSiteID is no machine setting: it is the installation's number,
// the SystemSettings row "InstallationSiteID" of the data file, so the main
// program and the scanning station read one value.

#include "base/mdlWyADOUtils.h"
#include "platform/vb/Value.h"

#include <QString>

namespace mdlGantroCommon {

struct AppSettings {
    bool Loaded = false;
    qint32 InstallationSiteID = 0; // 0 when not set
    QString DataPath;              // always ending in "/"
    qint32 Region = 0;             // 0 not set (United Kingdom), 1 United Kingdom, 2 United States
    qint32 BadgeFormat = 0;        // 0 layout A, 1 layout EMP, 2 custom layout file
    QString BadgeRPXFile;          // the custom layout's file name (in DataPath + "RPXFiles/")
    qint16 AdjustX = 0;            // badge print offsets in millimetres
    qint16 AdjustY = 0;
    QString ReportsDeviceName;     // "<Default>": the machine's default printer
    QString BadgesDeviceName;
};

// Reads every setting and the installation number (through the connection);
// Loaded True. The caller assigns it to CurrentSettings.
AppSettings SettingsLoad(mdlWyADOUtils::ADOConnectionInfo& connection);

// Writes each setting that is given and valid, in the order AdjustX, AdjustY,
// ReportsDeviceName, BadgesDeviceName, DataPath, Region, BadgeFormat,
// BadgeRPXFile:
//   AdjustX, AdjustY     when numeric, as text
//   the printer names    when their text is not empty
//   DataPath             when not empty, with a trailing "/" added
//   Region               when a number, formatted "0"
//   BadgeFormat          when a number: 1 "FormatEMP", 2 "Custom", else "FormatA"
//   BadgeRPXFile         when given (even empty), trimmed
// A value not given (missing) or not valid is skipped. Stops at the first write
// that fails (raises or answers False, as for a settings file that cannot be
// written) and returns False; the writes done before stay.
bool SettingsSave(const vb::Value& adjustX = vb::Value::missing(), const vb::Value& adjustY = vb::Value::missing(),
                  const vb::Value& dataPath = vb::Value::missing(), const vb::Value& region = vb::Value::missing(),
                  const vb::Value& badgeFormat = vb::Value::missing(),
                  const vb::Value& badgeRPXFile = vb::Value::missing(),
                  const vb::Value& reportsDeviceName = vb::Value::missing(),
                  const vb::Value& badgesDeviceName = vb::Value::missing());

// The box text of a data folder that could not be stored as DataPath:
// "Unable to store the data folder '<folder>' in the machine settings."
QString DataPathNotStoredText(const QString& folder);

// One setting each, read from the store (not from CurrentSettings).
// "FORMATA" 0, "FORMATEMP" 1, "CUSTOM" 2 (trimmed, any case); anything else 0.
qint32 SettingsBadgeFormatGet();
// The stored text unchanged; "" when missing.
QString SettingsBadgeRPXFileGet();
// 0 to 2; anything else (or not a number) 0.
qint32 SettingsRegionGet();
// The data folder with a trailing "/" (a stored empty text reads "/");
// ProgramFolder() + "GantroData/" when missing.
QString SettingsDataPathGet();
// The offsets: a whole number that fits in 16 bits, else 0.
qint16 SettingsAdjustGet(const QString& key);

// The installation number: the SystemSettings row "InstallationSiteID" read
// through WyADOLookupEntryGet; 0 when the row is missing, its value is not
// a whole number of 0 or more (up to 2147483647), or the connection is not
// open.
qint32 InstallationSiteIDGet(mdlWyADOUtils::ADOConnectionInfo& connection);

// The full path of a custom badge layout: CurrentSettings.DataPath (with a
// trailing "/") + "RPXFiles/" + the name as given; "" for a blank name.
QString RPXFilePath(const QString& fileName);

} // namespace mdlGantroCommon
