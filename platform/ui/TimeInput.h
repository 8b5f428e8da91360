#pragma once
// TimeInput: our stand-in for the True DBInput time input (TDBTime). A time
// of day that can be empty, typed in the edit pattern ("hh:nn"), with spin
// buttons (a minute a step, wrapping at midnight) and the clear and now keys
// (now puts the current time of day).
//
// The value keeps the day the program gave it (an expected leave time that
// falls on the next day reads back with its day); the operator's entry
// changes the time of day only, and a new value from empty lies on
// 30 December 1899, the platform's day of a time alone. MinValue and
// MaxValue, when set, are compared by time of day.

#include "platform/ui/NullableInput.h"

namespace ui {

class TimeInput : public NullableInput {
    Q_OBJECT
    Q_PROPERTY(int midnightMode READ midnightMode WRITE setMidnightMode)
    Q_PROPERTY(int validateMode READ validateMode WRITE setValidateMode)
public:
    explicit TimeInput(QWidget* parent = nullptr);
    ~TimeInput() override;

    int midnightMode() const { return midnightMode_; }
    void setMidnightMode(int m) { midnightMode_ = m; }
    int validateMode() const { return validateMode_; }
    void setValidateMode(int m) { validateMode_ = m; }

    // Reads "14:30", "14:30:15", "1430", "2:30 pm"; a bare hour only when
    // complete. Gives the time of day as a fraction of a day.
    static bool parseTimeText(const QString& text, bool complete, double& dayFraction);

protected:
    bool coerce(const vb::Value& in, vb::Value& out) const override;
    bool parseText(const QString& text, bool complete, vb::Value& out) const override;
    vb::Value stepped(const vb::Value& current, int steps) const override;
    vb::Value nowValue() const override;
    QString defaultPattern() const override;
    int compareValues(const vb::Value& a, const vb::Value& b) const override;

private:
    vb::Value withTime(double dayFraction) const;

    int midnightMode_ = 0;
    int validateMode_ = 0;
};

} // namespace ui
