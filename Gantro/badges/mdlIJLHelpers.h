#pragma once
// Helpers of the JPEG writer: its error box and the row padding of a bitmap.

#include <QString>

namespace mdlIJLHelpers {

// The exclamation box titled "Intel(R) JPEG Library":
// "IJL ERROR: [<code>] - <message>".
void IJLErrorShow(const QString& message, qint32 code);
// The bytes that pad a row of width x channels bytes up to a multiple of 4
// (0 to 3).
qint32 IJLDIBPadBytes(qint32 width, qint32 channels);

} // namespace mdlIJLHelpers
