#pragma once
// A column of the DataGrid and its value-item list, our stand-ins for the
// grid control's column objects. A column shows one field of the recordset,
// found by name; everything else about it (caption, place, width, locks,
// colour, format, check boxes, value items) is a setting the grid draws by.

#include "platform/vb/Value.h"

#include <QFont>
#include <QString>

#include <vector>

namespace ui {

class DataGrid;
class DataGridColumn;

// A stored value and the text shown for it ("F" shown as "Full Time").
struct ValueItem {
    vb::Value value;
    vb::Value displayText = vb::Value::missing(); // missing: the value itself is shown
};

class DataGridValueItems {
public:
    // How the column presents its values.
    enum Presentation { Normal = 0, ComboBox = 3, CheckBox = 4 };

    int presentation() const { return presentation_; }
    void setPresentation(int presentation);
    // Show each value's display text instead of the value.
    bool translate() const { return translate_; }
    void setTranslate(bool on);
    // Accept only listed values when the column is edited.
    bool validate() const { return validate_; }
    void setValidate(bool on) { validate_ = on; }
    // Rows of the built-in drop-down list.
    int maxComboItems() const { return maxComboItems_; }
    void setMaxComboItems(int rows) { maxComboItems_ = rows; }

    int count() const { return int(items_.size()); }
    const ValueItem& at(int index) const; // throws RuntimeError 9 outside 0..count-1
    void add(const ValueItem& item);
    void clear();
    // The display text of a value when the list translates it; nullptr when
    // the list does not translate or does not hold the value.
    const ValueItem* find(const vb::Value& value) const;

private:
    friend class DataGridColumn;
    void changed();

    DataGridColumn* column_ = nullptr;
    int presentation_ = Normal;
    bool translate_ = false;
    bool validate_ = false;
    int maxComboItems_ = 5;
    std::vector<ValueItem> items_;
};

class DataGridColumn {
public:
    // Alignment of the column's cells.
    enum Alignment { Left = 0, Right = 1, Centre = 2, General = 3 };

    DataGridColumn(DataGrid* grid, const QString& dataField, const QString& caption);
    DataGridColumn(const DataGridColumn&) = delete;
    DataGridColumn& operator=(const DataGridColumn&) = delete;

    // The place of the column in the grid's column collection.
    int index() const;
    // The recordset field the column shows (canonical name).
    const QString& dataField() const { return dataField_; }

    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    // Display position among all columns, from 0 at the left.
    int order() const;
    void setOrder(int position);
    // Width in twips.
    double width() const { return width_; }
    void setWidth(double twips);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    // A locked column cannot be edited in the grid.
    bool locked() const { return locked_; }
    void setLocked(bool locked);
    // Back colour as an OLE colour (BGR or a system colour index).
    quint32 backColour() const { return backColour_; }
    void setBackColour(quint32 ole);
    int alignment() const { return alignment_; }
    void setAlignment(int alignment);
    // Display format: a number or date/time pattern of vb::Format; empty
    // shows the value's own text.
    const QString& numberFormat() const { return numberFormat_; }
    void setNumberFormat(const QString& pattern);
    // The column's font (the grid's font until set).
    QFont font() const;
    void setFont(const QFont& font);
    bool hasOwnFont() const { return hasFont_; }
    // A drop-down button in the cell while it is edited (built-in list).
    bool button() const { return button_; }
    void setButton(bool on);
    bool dropDownList() const { return dropDownList_; }
    void setDropDownList(bool on) { dropDownList_ = on; }
    DataGridValueItems& valueItems() { return valueItems_; }
    const DataGridValueItems& valueItems() const { return valueItems_; }

    // The value in the current row; Null when the grid has no current row.
    vb::Value value() const;
    // The value in the row of a bookmark; Null for a bookmark of no row shown.
    vb::Value cellValue(const vb::Value& bookmark) const;
    // The text shown for a value (format, value items; "" for check boxes).
    QString displayText(const vb::Value& value) const;
    QString text() const { return displayText(value()); }
    QString cellText(const vb::Value& bookmark) const { return displayText(cellValue(bookmark)); }

private:
    friend class DataGrid;
    friend class DataGridValueItems;
    void changed(int aspect);

    DataGrid* grid_;
    QString dataField_;
    QString caption_;
    double width_ = 1440;
    bool visible_ = true;
    bool locked_ = false;
    quint32 backColour_ = 0x80000005u;
    int alignment_ = General;
    QString numberFormat_;
    bool hasFont_ = false;
    QFont font_;
    bool button_ = false;
    bool dropDownList_ = false;
    DataGridValueItems valueItems_;
};

} // namespace ui
