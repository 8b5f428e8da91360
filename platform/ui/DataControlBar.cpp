/*
 * Shows four move buttons around a caption and turns each click into a cursor move on the data
 * control's recordset. One index, 0 to 3, ties together the arrow and name tables, the button
 * array and the cases of move(). Moving leaves the caption alone.
 */
#include "platform/ui/DataControlBar.h"

#include "platform/ui/DataControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ui {

DataControlBar::DataControlBar(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    static const Qt::ArrowType arrows[4] = {Qt::LeftArrow, Qt::LeftArrow, Qt::RightArrow, Qt::RightArrow};
    static const char* const names[4] = {"First", "Previous", "Next", "Last"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setToolTip(QString::fromLatin1(names[i]));
        b->setArrowType(arrows[i]);
        b->setAutoRaise(false);
        // Clicking a button leaves the keyboard focus in the widget that had it.
        b->setFocusPolicy(Qt::NoFocus);
        // First and last carry a bar at their outer edge.
        if (i == 0)
            b->setText(QStringLiteral("|<"));
        if (i == 3)
            b->setText(QStringLiteral(">|"));
        // The arrow set above must go and the style must be text only, or the bar sign would not
        // show.
        if (i == 0 || i == 3) {
            b->setArrowType(Qt::NoArrow);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        connect(b, &QToolButton::clicked, this, [this, i] { move(i); });
        buttons_[i] = b;
    }
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setObjectName(QStringLiteral("Caption"));
    layout->addWidget(buttons_[0]);
    layout->addWidget(buttons_[1]);
    // The stretch of 1 gives the caption all the spare width.
    layout->addWidget(caption_, 1);
    layout->addWidget(buttons_[2]);
    layout->addWidget(buttons_[3]);
}

DataControlBar::~DataControlBar() = default;

void DataControlBar::setDataControl(DataControl* dataControl)
{
    // Not owned: the QPointer turns null when the data control is destroyed, and move() checks for
    // that.
    dataControl_ = dataControl;
}

QString DataControlBar::caption() const
{
    return caption_->text();
}

void DataControlBar::setCaption(const QString& caption)
{
    caption_->setText(caption);
}

QToolButton* DataControlBar::moveButton(int i) const
{
    return i >= 0 && i < 4 ? buttons_[i] : nullptr;
}

void DataControlBar::move(int which)
{
    // An open data control holds a recordset, so the pointer taken below is not null.
    if (!isEnabled() || !dataControl_ || !dataControl_->isOpen())
        return;
    ado::Recordset* rs = dataControl_->get();
    try {
        switch (which) {
        case 0: rs->moveFirst(); break;
        case 1:
            // Stepping back from the first row lands on BOF, and moveFirst() then returns to that
            // row, so the cursor stays on a record. With no rows, BOF and EOF are both true and
            // neither move is made.
            if (!rs->bof())
                rs->movePrevious();
            if (rs->bof() && !rs->eof())
                rs->moveFirst();
            break;
        case 2:
            // The mirror case: on row 5 of 5, moveNext() reaches EOF and moveLast() returns to row
            // 5.
            if (!rs->eof())
                rs->moveNext();
            if (rs->eof() && !rs->bof())
                rs->moveLast();
            break;
        case 3: rs->moveLast(); break;
        default: break;
        }
    } catch (const std::exception&) {
        // A move the recordset refuses leaves it where it was.
    }
}

} // namespace ui
