#pragma once
// DataControlBar: the visible face of a DataControl, as the data control of a
// form shows itself: a caption between the move buttons (first, previous |
// caption | next, last). The buttons move the held recordset; the caption is
// the form's to set ("Matching=12"). Disabled, the bar shows its caption
// greyed and its buttons do nothing.

#include <QFrame>
#include <QPointer>

class QLabel;
class QToolButton;

namespace ui {

class DataControl;

class DataControlBar : public QFrame {
    Q_OBJECT
public:
    explicit DataControlBar(QWidget* parent = nullptr);
    ~DataControlBar() override;

    void setDataControl(DataControl* dataControl);
    DataControl* dataControl() const { return dataControl_.data(); }

    QString caption() const;
    void setCaption(const QString& caption);

    // The four move buttons: 0 first, 1 previous, 2 next, 3 last.
    QToolButton* moveButton(int i) const;

private:
    void move(int which);

    QPointer<DataControl> dataControl_;
    QLabel* caption_ = nullptr;
    QToolButton* buttons_[4] = {};
};

} // namespace ui
