/*
 * Turns typed text, spin steps and calendar picks into date values. Typed text goes from parseText
 * to parseDateText, which takes the field order from the pattern and reads the digits by it. The
 * day then passes through withDay, as do calendar picks and the now key, so that the current
 * value's time of day is carried over. The calendar is built at the first drop-down and kept, so
 * code that may run earlier has to allow for null pointers.
 */
#include "platform/ui/DateInput.h"

#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace ui {

namespace {
const QDate kEarliest(100, 1, 1);
const QDate kLatest(9999, 12, 31);

// The order of the day, month and year fields in a pattern ("dmy", "mdy",
// "ymd"); empty when the pattern names none of them.
QString fieldOrder(const QString& pattern)
{
    // Each letter counts where it first appears, so "dd/mm/yyyy" gives "dmy". A named pattern
    // falls short of three letters and gives an empty string: "Short Date" yields only "d" and
    // "Medium Date" only "md".
    QString order;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i).toLower();
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QString();
}

QString regionalOrder()
{
    return fieldOrder(vb::regionalLocale().dateFormat(QLocale::ShortFormat));
}
} // namespace

DateInput::DateInput(QWidget* parent) : NullableInput(parent)
{
    setMinValue(vb::fromQDate(kEarliest));
    setMaxValue(vb::fromQDate(kLatest));
    weekTitles_ = QStringList{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    refreshText();
}

DateInput::~DateInput() = default;

void DateInput::setCalendarWeekTitles(const QString& titles)
{
    // Exactly seven titles are kept: "Mo,Tu" is padded with five blanks, and an eighth title is
    // dropped. Before the first drop-down there are no labels to update, and buildPopup takes the
    // texts from weekTitles_.
    QStringList parts = titles.split(QLatin1Char(','));
    while (parts.size() < 7)
        parts << QString();
    weekTitles_ = parts.mid(0, 7);
    for (int i = 0; i < titleLabels_.size(); ++i)
        titleLabels_[i]->setText(weekTitles_.value(i));
}

QStringList DateInput::calendarTitleTexts() const
{
    QStringList out;
    for (auto* l : titleLabels_)
        out << l->text();
    return out;
}

bool DateInput::coerce(const vb::Value& in, vb::Value& out) const
{
    return coerceDate(in, out);
}

int DateInput::compareValues(const vb::Value& a, const vb::Value& b) const
{
    const QDate qa = vb::toQDate(a.dateValue()), qb = vb::toQDate(b.dateValue());
    return qa < qb ? -1 : (qa > qb ? 1 : 0);
}

QString DateInput::defaultPattern() const
{
    return QStringLiteral("Short Date");
}

vb::Value DateInput::withDay(const QDate& day) const
{
    vb::Date d = vb::fromQDate(day);
    if (!value().isNull())
        d.serial += vb::timePart(value().dateValue()).serial;
    return vb::Value(d);
}

bool DateInput::parseDateText(const QString& text, const QString& pattern, bool complete, QDate& out,
                              const QDate& refDate)
{
    QString order = fieldOrder(pattern);
    if (order.isEmpty())
        order = regionalOrder();
    if (order.isEmpty())
        order = QStringLiteral("dmy");

    QList<QString> groups;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    auto it = digits.globalMatch(text);
    while (it.hasNext())
        groups << it.next().captured();
    const bool hasLetters = text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));

    int day = 0, month = 0, year = 0, yearDigits = 0;
    if (!hasLetters && groups.size() == 1 && (groups[0].size() == 6 || groups[0].size() == 8)) {
        // Typed without separators: two digits a field, four for a long year.
        const QString g = groups[0];
        // With order "dmy", "050324" leaves two digits for the year and reads as 5, 3 and 24;
        // "05032024" leaves four.
        const int yLen = g.size() - 4;
        int at = 0;
        for (QChar f : order) {
            const int len = f == QLatin1Char('y') ? yLen : 2;
            const int v = g.mid(at, len).toInt();
            at += len;
            if (f == QLatin1Char('d'))
                day = v;
            else if (f == QLatin1Char('m'))
                month = v;
            else {
                year = v;
                yearDigits = len;
            }
        }
    } else if (!hasLetters && (groups.size() == 3 || groups.size() == 2)) {
        // Without a year the other letters keep their order, so "5/3" under "mdy" reads as month
        // 5, day 3.
        QString ord = order;
        if (groups.size() == 2)
            ord.remove(QLatin1Char('y'));
        for (int i = 0; i < ord.size(); ++i) {
            const int v = groups[i].toInt();
            if (ord[i] == QLatin1Char('d'))
                day = v;
            else if (ord[i] == QLatin1Char('m'))
                month = v;
            else {
                year = v;
                yearDigits = int(groups[i].size());
            }
        }
        if (groups.size() == 2) {
            // Two groups may be the start of a longer date, so they count only once the entry is
            // complete.
            if (!complete)
                return false;
            year = refDate.year();
            yearDigits = 4;
        }
    } else if (hasLetters) {
        // Month names ("5 Mar 2024"): the platform's own reading.
        if (!complete || !vb::IsDate(vb::Value(text)))
            return false;
        try {
            out = vb::toQDate(vb::CDate(vb::Value(text)));
            return out.isValid();
        } catch (const std::exception&) {
            return false;
        }
    } else {
        // Reached with no digits, one group of another length, or more than three groups, as when
        // a time follows the date.
        return false;
    }
    if (!complete && yearDigits != 2 && yearDigits != 4)
        return false;
    // Years of one or two digits turn at 30: 29 becomes 2029 and 30 becomes 1930.
    if (yearDigits <= 2)
        year = year < 30 ? 2000 + year : 1900 + year;
    // QDate does not roll over, so 31 April, or 29 February in a common year, is refused here.
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    out = d;
    return true;
}

bool DateInput::parseText(const QString& text, bool complete, vb::Value& out) const
{
    QDate d;
    const QString pattern = format().isEmpty() ? displayFormat() : format();
    if (!parseDateText(text, pattern, complete, d, ui::currentDateTime().date()))
        return false;
    out = withDay(d);
    return true;
}

vb::Value DateInput::stepped(const vb::Value& current, int steps) const
{
    if (current.isNull())
        return vb::Value(ui::Today());
    vb::Date d = current.dateValue();
    // The increment is rounded to whole days and is at least one: 0.2 steps one day and 2.5 steps
    // three.
    d.serial += steps * std::max(1.0, std::round(spinIncrement()));
    return vb::Value(d);
}

vb::Value DateInput::nowValue() const
{
    return withDay(ui::currentDateTime().date());
}

void DateInput::rangeChanged()
{
    // buildPopup calls this again once the calendar exists, so limits set earlier are not lost. A
    // Null limit opens that side to the platform's own bound.
    if (calendar_) {
        const QDate lo = minValue().isNull() ? kEarliest : vb::toQDate(minValue().dateValue());
        const QDate hi = maxValue().isNull() ? kLatest : vb::toQDate(maxValue().dateValue());
        calendar_->setDateRange(lo, hi);
    }
}

void DateInput::buildPopup()
{
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setFrameShape(QFrame::Box);
    auto* box = new QVBoxLayout(popup_);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(0);
    calendar_ = new QCalendarWidget(popup_);
    // The title labels are laid out by position and begin with Sunday by default, so the day
    // columns must begin there too.
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(true);
    box->addWidget(calendar_, 1);
    // The week titles are our own row (the calendar would take the regional
    // day names), placed between the month bar and the days.
    auto* titles = new QHBoxLayout;
    titles->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(weekTitles_.value(i), calendar_);
        l->setAlignment(Qt::AlignCenter);
        titleLabels_ << l;
        titles->addWidget(l, 1);
    }
    // Index 1 is the place below the month bar in the calendar's own layout. If that is not a box
    // layout, the titles go above the whole calendar.
    if (auto* inner = qobject_cast<QBoxLayout*>(calendar_->layout()))
        inner->insertLayout(1, titles);
    else
        box->insertLayout(0, titles);
    rangeChanged();
    connect(calendar_, &QCalendarWidget::clicked, this, &DateInput::pickDate);
    connect(calendar_, &QCalendarWidget::activated, this, &DateInput::pickDate);
}

void DateInput::showDropDown()
{
    if (readOnly())
        return;
    if (!popup_)
        buildPopup();
    const QDate current = value().isNull() ? ui::currentDateTime().date() : vb::toQDate(value().dateValue());
    // Selecting the date in code emits neither clicked nor activated, so opening the calendar does
    // not change the value.
    calendar_->setSelectedDate(current);
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DateInput::pickDate(const QDate& date)
{
    if (popup_)
        popup_->hide();
    if (!date.isValid())
        return;
    operatorSet(withDay(date));
    lineEdit()->setFocus(Qt::PopupFocusReason);
}

} // namespace ui
