#pragma once
// NumberInput: our stand-in for the True DBInput number input (TDBNumber). A
// number (a Double) that can be empty, typed in the regional form (the
// regional decimal separator; thousands separators and currency signs are
// passed over), shown through its patterns ("#0.0", "£#,##0.00"), with spin
// buttons (Spin.Increment a step) and the clear key. Negative values are
// shown in NegativeColor.
//
// MinValue and MaxValue default to -999,999,999 and 999,999,999. The
// calculator drop-down of the vendor's input is not offered: its button
// shows when asked for, and drops nothing down.

#include "platform/ui/NullableInput.h"

namespace ui {

class NumberInput : public NullableInput {
    Q_OBJECT
    Q_PROPERTY(quint32 negativeColor READ negativeColor WRITE setNegativeColor)
    Q_PROPERTY(int calculatorButtonStyle READ calculatorButtonStyle WRITE setCalculatorButtonStyle)
public:
    explicit NumberInput(QWidget* parent = nullptr);
    ~NumberInput() override;

    quint32 negativeColor() const { return negativeColor_; }
    void setNegativeColor(quint32 ole);
    int calculatorButtonStyle() const { return calculatorButtonStyle_; }
    void setCalculatorButtonStyle(int s) { calculatorButtonStyle_ = s; }

    // The colour the text is shown in now (NegativeColor for a negative value).
    QColor shownTextColour() const { return textColour(); }

    static bool parseNumberText(const QString& text, double& out);

protected:
    bool coerce(const vb::Value& in, vb::Value& out) const override;
    bool parseText(const QString& text, bool complete, vb::Value& out) const override;
    vb::Value stepped(const vb::Value& current, int steps) const override;
    vb::Value nowValue() const override;
    QString defaultPattern() const override;
    int compareValues(const vb::Value& a, const vb::Value& b) const override;
    QColor textColour() const override;

private:
    quint32 negativeColor_ = 0x80000008u;
    int calculatorButtonStyle_ = 0;
};

} // namespace ui
