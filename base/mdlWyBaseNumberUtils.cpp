/*
 * Converts loosely typed values to numbers, with NumIsNumber deciding in most helpers whether the
 * conversion is tried at all.
 */
#include "base/mdlWyBaseNumberUtils.h"

#include "platform/vb/Conversions.h"

using vb::Value;

namespace mdlWyBaseNumberUtils {

bool NumIsNumber(const Value& value)
{
    return !value.isAbsent() && vb::IsNumeric(value);
}

qint32 NumToLong(const Value& value)
{
    return NumIsNumber(value) ? vb::CLng(value) : 0;
}

bool NumToBool(const Value& value)
{
    // Rounding comes before the test, with halves going to even: 0.5 becomes 0 and is False, 1.5
    // becomes 2 and is True.
    return NumIsNumber(value) && vb::CLng(value) != 0;
}

vb::Currency NumToCurrency(const Value& value)
{
    return NumIsNumber(value) ? vb::CCur(value) : vb::Currency{};
}

Value NumZeroToNull(const Value& value)
{
    if (NumIsNumber(value) && vb::CDbl(value) == 0.0)
        return Value::null();
    return value;
}

Value NumOrDefault(const Value& value, const Value& defaultValue)
{
    return vb::IsNumeric(value) ? value : defaultValue;
}

qint32 NumMMToTwips(double mm)
{
    return vb::CLng(Value(mm * 56.7));
}

} // namespace mdlWyBaseNumberUtils
