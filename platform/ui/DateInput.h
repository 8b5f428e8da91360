#pragma once
// DateInput: our stand-in for the True DBInput date input (TDBDate). A date
// that can be empty, typed in the edit pattern ("dd/mm/yyyy", the regional
// short date, ...), with spin buttons (a day a step), a calendar drop-down
// whose week-day titles come from Calendar.WeekTitles ("Su,Mo,Tu,We,Th,Fr,Sa"
// begins the week on Sunday), and the clear and now keys (now puts today).
//
// MinValue and MaxValue are the earliest and latest allowed days (compared by
// day: a latest day of 1 May admits 1 May 23:59:59). By default the input
// takes 1 January 100 to 31 December 9999, the platform's date range.
// The value keeps the time of day the program gave it; the operator's entry
// changes the day only (a new value from empty is at midnight).

#include "platform/ui/NullableInput.h"

#include <QStringList>

class QCalendarWidget;
class QFrame;
class QLabel;

namespace ui {

class DateInput : public NullableInput {
    Q_OBJECT
    Q_PROPERTY(int centuryMode READ centuryMode WRITE setCenturyMode)
    Q_PROPERTY(QString calendarWeekTitles READ calendarWeekTitles WRITE setCalendarWeekTitles)
public:
    explicit DateInput(QWidget* parent = nullptr);
    ~DateInput() override;

    int centuryMode() const { return centuryMode_; }
    void setCenturyMode(int m) { centuryMode_ = m; }
    QString calendarWeekTitles() const { return weekTitles_.join(QLatin1Char(',')); }
    void setCalendarWeekTitles(const QString& titles);

    void showDropDown() override;
    // The calendar pop-up (nullptr until first shown) and its title labels.
    QFrame* calendarPopup() const { return popup_; }
    QCalendarWidget* calendar() const { return calendar_; }
    QStringList calendarTitleTexts() const;
    // Takes a day picked in the calendar, as the operator's change.
    void pickDate(const QDate& date);

    // Reads a date text in the field order of a pattern (d, m and y; a named
    // pattern or one without them takes the regional short date's order).
    // Day-month alone takes the year of refDate. complete=false refuses a
    // year of one or three digits (still being typed).
    static bool parseDateText(const QString& text, const QString& pattern, bool complete, QDate& out,
                              const QDate& refDate);

protected:
    bool coerce(const vb::Value& in, vb::Value& out) const override;
    bool parseText(const QString& text, bool complete, vb::Value& out) const override;
    vb::Value stepped(const vb::Value& current, int steps) const override;
    vb::Value nowValue() const override;
    QString defaultPattern() const override;
    int compareValues(const vb::Value& a, const vb::Value& b) const override;
    void rangeChanged() override;

private:
    void buildPopup();
    vb::Value withDay(const QDate& day) const;

    int centuryMode_ = 0;
    QStringList weekTitles_;
    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QList<QLabel*> titleLabels_;
};

} // namespace ui
