#pragma once
// A colour argument of the lock-and-colour procedures: an OLE colour passed
// as a Variant. A system colour index arrives as a negative Long (&H80000005
// is -2147483643) or as its unsigned value; both give the same colour.

#include "base/mdlWyBaseNumberUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"

#include <cmath>

namespace WyOleColourArg {

// The read-only colour (pale yellow, RGB 255, 255, 192) and the normal one
// (the window background, system colour 5) when the caller gives none.
constexpr quint32 kReadOnlyDefault = 0x00C0FFFFu;
constexpr quint32 kNormalDefault = 0x80000005u;

// The colour, or the default when the argument is missing, Null or not
// numeric. A number outside the 32-bit colour range raises Overflow (6).
inline quint32 colourOrDefault(const vb::Value& colour, quint32 defaultColour)
{
    const vb::Value v = mdlWyBaseNumberUtils::NumOrDefault(colour, vb::Value::missing());
    if (v.isMissing())
        return defaultColour;
    double d = std::round(vb::CDbl(v));
    if (d < 0)
        d += 4294967296.0;
    if (d < 0 || d > 4294967295.0)
        throw vb::RuntimeError(vb::errOverflow);
    return quint32(d);
}

} // namespace WyOleColourArg
