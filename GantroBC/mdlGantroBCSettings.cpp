/*
 * Keeps every setting as a text and turns it into a port number, a flag or a device path on
 * reading. The getters go through readSetting and the setters through writeSetting, with no value
 * held between calls, and a stored text that cannot be used falls back to a default. The port
 * functions share one range, 1 to 4, outside which nothing is stored and no device is named.
 */
#include "GantroBC/mdlGantroBCSettings.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "platform/vb/Value.h"

#include <exception>

namespace mdlGantroBCMain {

namespace {

constexpr qint32 kMachineHive = 1;

QString readSetting(const QString& key, const QString& defaultValue)
{
    RegistryUtils registry;
    return registry.GetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), key,
                                  defaultValue, kMachineHive);
}

void writeSetting(const QString& key, const QString& value)
{
    RegistryUtils registry;
    registry.SetREGSetting(vb::Value(QStringLiteral("Gantro")), vb::Value(QStringLiteral("Barcode")), key, value,
                           kMachineHive);
}

bool isNumeric(const QString& t, double& value)
{
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

} // namespace

qint16 COMPortSettingGet()
{
    qint32 port = 0;
    try {
        // The read stands inside the try as well, so an exception from the settings store ends
        // like an oversized number: port 0, which the range test below turns into 2.
        port = mdlWyBaseNumberUtils::NumToLong(vb::Value(readSetting(QStringLiteral("COMPort"), QStringLiteral("2"))));
    } catch (const std::exception&) {
        port = 0; // a number too large for the conversion: no port of ours
    }
    return (port >= 1 && port <= 4) ? qint16(port) : qint16(2);
}

void COMPortSettingSet(qint16 port)
{
    if (port >= 1 && port <= 4)
        writeSetting(QStringLiteral("COMPort"), QString::number(port));
}

bool OpenOnStartSettingGet()
{
    return TextToBoolean(readSetting(QStringLiteral("OpenOnStart"), QStringLiteral("False")), false);
}

void OpenOnStartSettingSet(bool flag)
{
    writeSetting(QStringLiteral("OpenOnStart"), flag ? QStringLiteral("Yes") : QStringLiteral("No"));
}

QString COMPortDeviceDefault(qint16 port)
{
    if (port < 1 || port > 4)
        return QString();
    // COM ports count from 1 and ttyS devices from 0, so port 3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

QString COMPortDeviceGet(qint16 port)
{
    if (port < 1 || port > 4)
        return QString();
    const QString device = readSetting(QStringLiteral("COM%1").arg(port), COMPortDeviceDefault(port)).trimmed();
    return device.isEmpty() ? COMPortDeviceDefault(port) : device;
}

bool AllowFakeScanSettingGet()
{
    return TextToBoolean(readSetting(QStringLiteral("AllowFakeScan"), QStringLiteral("No")), false);
}

bool TextToBoolean(const QString& text, bool defaultValue)
{
    QString t = text.trimmed().toUpper();
    // A number is first reduced to "-1" or "0" so that the two word lists decide it: "2" becomes
    // "-1" and is True, "0.0" becomes "0" and is False.
    double value = 0;
    if (!t.isEmpty() && isNumeric(t, value))
        t = value != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    if (t == QLatin1String("0") || t == QLatin1String("FALSE") || t == QLatin1String("NO") || t == QLatin1String("OFF"))
        return false;
    if (t == QLatin1String("-1") || t == QLatin1String("TRUE") || t == QLatin1String("YES") || t == QLatin1String("ON"))
        return true;
    return defaultValue;
}

} // namespace mdlGantroBCMain
