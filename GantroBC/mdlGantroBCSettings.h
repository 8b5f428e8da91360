#pragma once
// The scanning station's machine settings: application "Gantro", section
// "Barcode", on the machine's hive, each read and written through a new
// RegistryUtils object so that a value another program wrote a moment ago
// is seen.
//
//   COMPort       the reader's port 1 to 4 ("2")
//   OpenOnStart   start scanning at the first activation ("False")
//   COM1 .. COM4  the device of each port (/dev/ttyS0 .. /dev/ttyS3); a USB
//                 reader is /dev/ttyUSB0 or a /dev/serial/by-id/ path
//   AllowFakeScan whether the fake-scan button may be shown ("No")

#include <QString>

namespace mdlGantroBCMain {

// The port 1 to 4; 2 for anything else (missing, not a number, out of range,
// too large to be a number at all).
qint16 COMPortSettingGet();
// Stores the port as plain digits; nothing for a port outside 1 to 4.
void COMPortSettingSet(qint16 port);
bool OpenOnStartSettingGet();
// Stores "Yes" or "No".
void OpenOnStartSettingSet(bool flag);
// The device path of a port 1 to 4 (empty for any other port); a blank
// setting gives the default.
QString COMPortDeviceGet(qint16 port);
// The default device of a port 1 to 4: /dev/ttyS0 for COM1 and so on.
QString COMPortDeviceDefault(qint16 port);
// Whether the fake-scan button may be shown (while Shift is held at load).
bool AllowFakeScanSettingGet();

// The text as a flag: trimmed and in upper case, a number is True when it is
// not 0; "0", "FALSE", "NO", "OFF" are False; "-1", "TRUE", "YES", "ON" True;
// anything else the default.
bool TextToBoolean(const QString& text, bool defaultValue);

} // namespace mdlGantroBCMain
