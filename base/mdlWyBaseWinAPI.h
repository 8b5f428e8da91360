#pragma once
// Unique identifiers.

#include <QString>

namespace mdlWyBaseWinAPI {

// A new random UUID as upper-case text: 36 characters with four dashes, or
// 32 hexadecimal digits when noDashes; cut to its first length characters
// when length is above 0. The empty text when none could be made.
QString CreateUUID(bool noDashes, quint8 length);

} // namespace mdlWyBaseWinAPI
