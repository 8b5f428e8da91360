#include "base/mdlWyBaseDateUtils.h"

#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace mdlWyBaseDateUtils {

namespace {

constexpr double kEndOfDay = 86399.0 / 86400.0;

// The whole-day part of a serial. A negative serial keeps its time as a
// positive fraction away from the day (-1.25 is 1899-12-29 06:00), so its day
// is the part before the point, not the floor.
double wholeDay(double serial)
{
    return std::trunc(serial);
}

double dayPlusTime(double day, double fraction)
{
    return day >= 0 ? day + fraction : day - fraction;
}

// A non-negative decimal number n / 10^scale.
struct Decimal {
    __int128 n = 0;
    int scale = 0;
};

// Beyond 24 decimals a digit cannot move a whole second of an hour count
// that fits in a date.
constexpr int kMaxScale = 24;

__int128 pow10(int e)
{
    __int128 p = 1;
    while (e-- > 0)
        p *= 10;
    return p;
}

// The decimal a double stands for: its shortest text that reads back to the
// same double, so 0.1 is one tenth exactly, as the platform's decimal type
// takes it.
Decimal decimalOfDouble(double d)
{
    d = std::fabs(d);
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
    const std::string text(buffer, r.ptr);
    Decimal dec;
    int exponent = 0;
    std::string mantissa = text;
    if (const auto e = text.find('e'); e != std::string::npos) {
        mantissa = text.substr(0, e);
        exponent = std::atoi(text.c_str() + e + 1);
    }
    for (char c : mantissa) {
        if (c == '.')
            continue;
        dec.n = dec.n * 10 + (c - '0');
    }
    const auto point = mantissa.find('.');
    dec.scale = (point == std::string::npos ? 0 : int(mantissa.size() - point - 1)) - exponent;
    if (dec.scale < 0) {
        dec.n *= pow10(-dec.scale);
        dec.scale = 0;
    }
    if (dec.scale > kMaxScale) {
        dec.n /= pow10(dec.scale - kMaxScale);
        dec.scale = kMaxScale;
    }
    return dec;
}

Decimal decimalOf(const vb::Value& v)
{
    switch (v.type()) {
    case vb::VarType::Boolean:
    case vb::VarType::Integer:
    case vb::VarType::Long:
        return Decimal{__int128(std::llabs(qint64(vb::CLng(v)))), 0};
    case vb::VarType::Currency: {
        const qint64 s = v.currencyValue().scaled;
        return Decimal{__int128(s < 0 ? -__int128(s) : __int128(s)), 4};
    }
    default:
        return decimalOfDouble(vb::CDbl(v));
    }
}

} // namespace

vb::Date DateEndOfDay(double date)
{
    return vb::Date{dayPlusTime(wholeDay(date), kEndOfDay)};
}

vb::Date DateEndOfToday()
{
    return DateEndOfDay(ui::Today().serial);
}

vb::Value DateOnly(const vb::Value& value)
{
    if (!vb::IsDate(value))
        return value;
    return vb::Value(vb::Date{wholeDay(vb::CDate(value).serial)});
}

vb::Value TimeOnly(const vb::Value& value)
{
    if (!vb::IsDate(value))
        return value;
    const double serial = vb::CDate(value).serial;
    // The subtraction leaves noise in the last bits; to the millisecond, a
    // time of whole seconds comes out as exactly the serial of that time.
    const double ms = std::min(std::round(std::fabs(serial - wholeDay(serial)) * 86400000.0), 86399999.0);
    return vb::Value(vb::Date{ms / 86400000.0});
}

vb::Value DateDropSeconds(const vb::Value& value)
{
    if (!vb::IsDate(value))
        return value;
    const vb::Date d = vb::CDate(value);
    // Hours and minutes as the "hh:nn" text of the value shows them.
    const vb::DateParts p = vb::dateParts(d);
    const double day = wholeDay(d.serial);
    return vb::Value(vb::Date{dayPlusTime(day, vb::TimeSerial(p.hour, p.minute, 0).serial)});
}

vb::Value DateTimeJoin(const vb::Value& date, const vb::Value& time)
{
    if (mdlWyBaseStringUtils::StrIsBlank(date) || !vb::IsDate(date))
        return vb::Value::null();
    double serial = vb::DateValue(date).serial;
    if (!time.isNull() && vb::IsDate(time))
        serial = dayPlusTime(serial, vb::TimeValue(time).serial);
    return vb::Value(vb::Date{serial});
}

vb::Value TimeFromDecimalHours(const vb::Value& hours)
{
    if (!mdlWyBaseNumberUtils::NumIsNumber(hours))
        return vb::Value::null();
    const Decimal a = decimalOf(hours);
    const __int128 unit = pow10(a.scale);
    const __int128 h = a.n / unit;
    const __int128 fraction = a.n % unit;
    const __int128 m = fraction * 60 / unit;
    const __int128 s = (fraction * 60 % unit) * 60 / unit;
    // The last day a date can hold is 9999-12-31.
    if (h > __int128(2958465) * 24)
        throw vb::RuntimeError(vb::errOverflow);
    return vb::Value(vb::TimeSerial(int(h), int(m), int(s)));
}

} // namespace mdlWyBaseDateUtils
