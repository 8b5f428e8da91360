/*
 * Gives the nullable input its numeric kind: values are held as doubles, typed text is read by the
 * regional settings, and the text colour follows the sign of the stored value.
 */
#include "platform/ui/NumberInput.h"

#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

namespace ui {

NumberInput::NumberInput(QWidget* parent) : NullableInput(parent)
{
    // The base part is complete by now, so setMinValue() reaches this class's coerce().
    setMinValue(vb::Value(-999999999.0));
    setMaxValue(vb::Value(999999999.0));
    refreshText();
}

NumberInput::~NumberInput() = default;

void NumberInput::setNegativeColor(quint32 ole)
{
    negativeColor_ = ole;
    refreshText();
}

bool NumberInput::coerce(const vb::Value& in, vb::Value& out) const
{
    try {
        // Blank text is refused here and never becomes a zero.
        if (in.isNumberKind() || (in.isString() && vb::IsNumeric(in) && !in.stringValue().trimmed().isEmpty())) {
            out = vb::Value(vb::CDbl(in));
            return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

int NumberInput::compareValues(const vb::Value& a, const vb::Value& b) const
{
    const double x = a.doubleValue(), y = b.doubleValue();
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool NumberInput::parseNumberText(const QString& text, double& out)
{
    const QLocale region = vb::regionalLocale();
    // Grouping and currency signs are dropped before reading: where the comma groups, "£1,234.50"
    // becomes 1234.5. A lone sign leaves nothing and is refused.
    QString t = text;
    t.remove(region.groupSeparator());
    t.remove(region.currencySymbol());
    for (const QString& sign : {QStringLiteral("£"), QStringLiteral("$"), QStringLiteral("€")})
        t.remove(sign);
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return false;
    bool ok = false;
    double v = region.toDouble(t, &ok);
    // Where the decimal sign is a comma and a space groups, "1.5" fails above and is read here.
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

// The completeness flag is ignored, so the "3" of "30" already counts as a value.
bool NumberInput::parseText(const QString& text, bool, vb::Value& out) const
{
    double v = 0;
    if (!parseNumberText(text, v))
        return false;
    out = vb::Value(v);
    return true;
}

vb::Value NumberInput::stepped(const vb::Value& current, int steps) const
{
    // Null counts as zero: one step up by 0.5 gives 0.5.
    const double base = current.isNull() ? 0.0 : current.doubleValue();
    return vb::Value(base + steps * spinIncrement());
}

vb::Value NumberInput::nowValue() const
{
    // A number has no present moment, so the now key keeps the value.
    return value();
}

QString NumberInput::defaultPattern() const
{
    return QString();
}

QColor NumberInput::textColour() const
{
    // Reads the stored value, so store() must run before the colours are applied.
    const vb::Value v = value();
    if (!v.isNull() && v.doubleValue() < 0)
        return oleColor(negativeColor_);
    return NullableInput::textColour();
}

} // namespace ui
