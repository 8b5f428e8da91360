#pragma once
// The standard controls the forms lock from their data: our stand-ins for the
// platform's text box, combo box and check box with the members the lock and
// item-data procedures use.
//
//   TextBox, MultiLineTextBox, ComboBox: "Locked" (the control keeps the focus
//   and its text can be selected and copied, but the operator cannot change
//   it), "BackColor" (an OLE colour) and "DataField".
//   ComboBox: each entry's "ItemData" (a Long, kept as the entry's Qt user
//   data, so any QComboBox answers the item-data procedures), "ListIndex"
//   (-1 no entry chosen) and "ListCount"; a keyDown signal as the list's.
//   CheckBox: "DataField"; its lock is Enabled inverted, as on the platform.
//
// The procedures reach these members through the Qt property system
// ("locked", "backColor", "dataField"), as the platform reached them by name,
// so a control without them is refused rather than guessed at.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ui {

class TextBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked WRITE setLocked)
    Q_PROPERTY(quint32 backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit TextBox(QWidget* parent = nullptr);
    bool locked() const { return isReadOnly(); }
    void setLocked(bool on) { setReadOnly(on); }
    quint32 backColor() const { return backColor_; }
    void setBackColor(quint32 ole);
    QString dataField() const { return dataField_; }
    void setDataField(const QString& f) { dataField_ = f; }

private:
    quint32 backColor_ = 0x80000005u;
    QString dataField_;
};

class MultiLineTextBox : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked WRITE setLocked)
    Q_PROPERTY(quint32 backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit MultiLineTextBox(QWidget* parent = nullptr);
    bool locked() const { return isReadOnly(); }
    void setLocked(bool on);
    quint32 backColor() const { return backColor_; }
    void setBackColor(quint32 ole);
    QString dataField() const { return dataField_; }
    void setDataField(const QString& f) { dataField_ = f; }
    QString text() const { return toPlainText(); }
    void setText(const QString& t) { setPlainText(t); }

private:
    quint32 backColor_ = 0x80000005u;
    QString dataField_;
};

class ComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked WRITE setLocked)
    Q_PROPERTY(quint32 backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(int listIndex READ listIndex WRITE setListIndex)
    Q_PROPERTY(int listCount READ listCount)
public:
    explicit ComboBox(QWidget* parent = nullptr);
    bool locked() const { return locked_; }
    void setLocked(bool on);
    quint32 backColor() const { return backColor_; }
    void setBackColor(quint32 ole);
    QString dataField() const { return dataField_; }
    void setDataField(const QString& f) { dataField_ = f; }

    // AddItem with its ItemData.
    void addEntry(const QString& text, qint32 itemData);
    int listIndex() const { return currentIndex(); }
    void setListIndex(int index) { setCurrentIndex(index); }
    int listCount() const { return count(); }
    qint32 itemDataAt(int index) const;

    void showPopup() override;

signals:
    void keyDown(int& keyCode, int shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool locked_ = false;
    quint32 backColor_ = 0x80000005u;
    QString dataField_;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit CheckBox(const QString& text = QString(), QWidget* parent = nullptr);
    QString dataField() const { return dataField_; }
    void setDataField(const QString& f) { dataField_ = f; }

private:
    QString dataField_;
};

// The ItemData of an entry of any combo box (its Qt user data as a Long; 0
// when it holds none).
qint32 comboItemData(const QComboBox& combo, int index);
// The Enabled setting of a control itself, whatever its container says.
bool ownEnabled(const QWidget& widget);

} // namespace ui
