#pragma once
// DropDownList: our stand-in for the True DBList combo (TDBCombo), a
// multi-column drop-down list over the rows of a DataControl's recordset.
// The combo box shows the list field of the chosen row; its value is the
// bound column of that row, read and set as text (boundText).
//
// Binding: setDataSource(), setListField(), setBoundColumn(), then rebind():
// the rows are read again and the columns rebuilt from the recordset's fields
// (one column a field, in field order, captioned with the field's name, 1440
// twips wide, shown). clearFields() empties the column collection. Later
// changes of the recordset — replaced, filtered, sorted, requeried — re-read
// the rows and keep the columns; the chosen row stays chosen when it is still
// listed. The rows are read through a clone, so the list never moves the
// recordset's own cursor.
//
// The value text (boundText):
//   - reads the bound column of the chosen row as text (Null as ""), or ""
//     when no row is chosen;
//   - setting it chooses the first listed row whose bound column reads as
//     that text, compared without regard to case; a text that matches no
//     row (including "") leaves no row chosen, so it then reads back "".
// Callers that must find a row by value (a number typed "07" for 7) fall back
// to a Find on a clone of the recordset and choose by bookmark.
//
// itemChange fires whenever the value text changes: by the operator's choice
// and by the program's sets of boundText or selectedBookmark alike. keyDown
// gives every key pressed in the list (the platform's key code, which a
// handler may set to 0 to swallow the key, and the shift mask) before the
// list acts on it; Esc, Delete and Backspace never leave the list. A locked
// list takes the focus and raises keyDown, but the operator cannot change
// its value or drop it down.
//
// Vendor members by dispatch id:
//   3 autoSize   7 columnHeaders   8 columns   12 headLines   16 rowHeight
//   81 approxCount (the number of rows listed)   99 listField
//   100 selectedBookmark   101 extendRightColumn   115 boundColumn
//   116 boundText   130 limitToList   133 autoCompletion   135 matchEntry
//   134 dropdownWidth   143 columnFooters   145 footLines   154 dropdownHeight
//   193 dropdownPosition
// Column members: 22 visible, 2 allowSizing, 23 width (twips).
// The list has no free-text entry: it accepts only its own rows whatever
// limitToList, autoCompletion and matchEntry say (typing a letter moves to the
// next row whose list field begins with it). Footers are not drawn:
// columnFooters and footLines count only in the drop-down height that the
// set-up computes. autoSize is kept as set; extendRightColumn lets the last
// shown column take the spare width; dropdownPosition 1 aligns the drop-down
// with the list's right edge, 0 with its left.
// Sizes are in twips. rowHeight set to 0 is automatic (from the font) and
// reads back the height in use; dropdownWidth and dropdownHeight 0 are
// automatic too (the list's width; every row up to 8).

#include "platform/vb/Value.h"

#include <QComboBox>
#include <QPointer>

#include <memory>
#include <vector>

class QStandardItemModel;
class QTableView;

namespace ui {

class DataControl;

class DropDownColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool visible READ visible WRITE setVisible)
    Q_PROPERTY(bool allowSizing READ allowSizing WRITE setAllowSizing)
    Q_PROPERTY(double width READ width WRITE setWidth)
    Q_PROPERTY(QString numberFormat READ numberFormat WRITE setNumberFormat)
public:
    DropDownColumn(const QString& dataField, QObject* parent);

    QString dataField() const { return dataField_; }
    QString caption() const { return caption_; }
    void setCaption(const QString& c);
    bool visible() const { return visible_; }          // member 22
    void setVisible(bool on);
    bool allowSizing() const { return allowSizing_; }  // member 2
    void setAllowSizing(bool on);
    double width() const { return width_; }            // member 23, twips
    void setWidth(double twips);
    // A Format pattern for the cells ("Yes/No" for a Yes/No field); empty: the text as it is.
    QString numberFormat() const { return numberFormat_; }
    void setNumberFormat(const QString& f);

signals:
    void changed();

private:
    QString dataField_;
    QString caption_;
    bool visible_ = true;
    bool allowSizing_ = true;
    double width_ = 1440;
    QString numberFormat_;
};

class DropDownList : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString listField READ listField WRITE setListField)
    Q_PROPERTY(QString boundColumn READ boundColumn WRITE setBoundColumn)
    Q_PROPERTY(QString boundText READ boundText WRITE setBoundText NOTIFY itemChange)
    Q_PROPERTY(bool locked READ locked WRITE setLocked)
    Q_PROPERTY(quint32 backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool columnHeaders READ columnHeaders WRITE setColumnHeaders)
    Q_PROPERTY(double headLines READ headLines WRITE setHeadLines)
    Q_PROPERTY(bool columnFooters READ columnFooters WRITE setColumnFooters)
    Q_PROPERTY(double footLines READ footLines WRITE setFootLines)
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight)
    Q_PROPERTY(long approxCount READ approxCount)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(bool extendRightColumn READ extendRightColumn WRITE setExtendRightColumn)
    Q_PROPERTY(bool limitToList READ limitToList WRITE setLimitToList)
    Q_PROPERTY(bool autoCompletion READ autoCompletion WRITE setAutoCompletion)
    Q_PROPERTY(bool matchEntry READ matchEntry WRITE setMatchEntry)
    Q_PROPERTY(double dropdownWidth READ dropdownWidth WRITE setDropdownWidth)
    Q_PROPERTY(long dropdownHeight READ dropdownHeight WRITE setDropdownHeight)
    Q_PROPERTY(long dropdownPosition READ dropdownPosition WRITE setDropdownPosition)
public:
    explicit DropDownList(QWidget* parent = nullptr);
    ~DropDownList() override;

    // ---- binding ------------------------------------------------------------------
    DataControl* dataSource() const;
    void setDataSource(DataControl* source);
    QString listField() const { return listField_; }        // 99
    void setListField(const QString& field);
    QString boundColumn() const { return boundColumn_; }    // 115
    void setBoundColumn(const QString& field);
    void rebind();
    void clearFields();

    // ---- columns (member 8) -------------------------------------------------------
    int columnCount() const { return int(columns_.size()); }
    DropDownColumn* column(int index) const;               // RuntimeError 9 out of range
    DropDownColumn* column(const QString& dataField) const; // RuntimeError 9 when none
    const std::vector<DropDownColumn*>& columns() const { return columns_; }

    // ---- value --------------------------------------------------------------------
    QString boundText() const;                             // 116
    void setBoundText(const QString& text);
    // The bookmark of the chosen row (Null when none); setting one that no
    // listed row carries leaves no row chosen.
    vb::Value selectedBookmark() const;                    // 100
    void setSelectedBookmark(const vb::Value& bookmark);
    int selectedRow() const { return currentIndex(); }
    // The text of a field of the chosen row ("" when none).
    QString columnText(const QString& dataField) const;
    long approxCount() const;                              // 81

    // ---- look and behaviour ----------------------------------------------------------
    bool locked() const { return locked_; }
    void setLocked(bool on);
    quint32 backColor() const { return backColor_; }
    void setBackColor(quint32 ole);
    QString dataField() const { return dataField_; }
    void setDataField(const QString& f) { dataField_ = f; }
    bool columnHeaders() const { return columnHeaders_; }  // 7
    void setColumnHeaders(bool on);
    double headLines() const { return headLines_; }        // 12
    void setHeadLines(double n) { headLines_ = n; }
    bool columnFooters() const { return columnFooters_; }  // 143
    void setColumnFooters(bool on) { columnFooters_ = on; }
    double footLines() const { return footLines_; }        // 145
    void setFootLines(double n) { footLines_ = n; }
    double rowHeight() const;                              // 16
    void setRowHeight(double twips);
    bool autoSize() const { return autoSize_; }            // 3
    void setAutoSize(bool on) { autoSize_ = on; }
    bool extendRightColumn() const { return extendRight_; } // 101
    void setExtendRightColumn(bool on);
    bool limitToList() const { return limitToList_; }      // 130
    void setLimitToList(bool on) { limitToList_ = on; }
    bool autoCompletion() const { return autoCompletion_; } // 133
    void setAutoCompletion(bool on) { autoCompletion_ = on; }
    bool matchEntry() const { return matchEntry_; }        // 135
    void setMatchEntry(bool on) { matchEntry_ = on; }
    double dropdownWidth() const { return dropdownWidth_; } // 134
    void setDropdownWidth(double twips) { dropdownWidth_ = twips; }
    long dropdownHeight() const { return dropdownHeight_; } // 154
    void setDropdownHeight(long twips) { dropdownHeight_ = twips; }
    long dropdownPosition() const { return dropdownPosition_; } // 193
    void setDropdownPosition(long p) { dropdownPosition_ = p; }

    QTableView* tableView() const { return table_; }
    void showPopup() override;

signals:
    void itemChange();
    void keyDown(int& keyCode, int shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void reloadRows(bool rebuildColumns);
    void applyColumns();
    void choose(int row);
    void noteChange();
    int fieldOf(const QString& name) const;

    QPointer<DataControl> source_;
    QMetaObject::Connection sourceConnection_;
    QString listField_;
    QString boundColumn_;
    std::vector<DropDownColumn*> columns_;
    QStringList fieldNames_;                       // of the rows read
    std::vector<std::vector<vb::Value>> rows_;     // values as read
    std::vector<vb::Value> bookmarks_;
    QStandardItemModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QString lastBoundText_;
    bool reloading_ = false;

    bool locked_ = false;
    quint32 backColor_ = 0x80000005u;
    QString dataField_;
    bool columnHeaders_ = true;
    double headLines_ = 1;
    bool columnFooters_ = false;
    double footLines_ = 1;
    double rowHeight_ = 0; // 0: automatic
    bool autoSize_ = true;
    bool extendRight_ = false;
    bool limitToList_ = false;
    bool autoCompletion_ = false;
    bool matchEntry_ = false;
    double dropdownWidth_ = 0;
    long dropdownHeight_ = 0;
    long dropdownPosition_ = 0;
};

} // namespace ui
