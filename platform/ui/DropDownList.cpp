/*
 * Shows the rows of a recordset in a combo box whose list is a table. reloadRows copies fields,
 * values and bookmarks into lists, and applyColumns formats the values into the item model; a row
 * number there is also the combo box's current index. Bound text and column texts are read from
 * the copied values, not from the formatted cells. A change of selection reaches noteChange
 * through currentIndexChanged, and itemChange is emitted when the bound text differs from the last
 * one; a reload holds this back until its end.
 */
#include "platform/ui/DropDownList.h"

#include "platform/ui/DataControl.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/RuntimeError.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>

namespace ui {

namespace {
[[noreturn]] void raiseSubscript()
{
    throw vb::RuntimeError(vb::errSubscriptOutOfRange);
}

QString cellText(const vb::Value& v, const QString& pattern)
{
    // A Null with a pattern still goes to Format, so the pattern decides what the cell shows;
    // without one it is blank.
    if (v.isNull() || v.isEmpty())
        return pattern.isEmpty() ? QString() : vb::Format(v, pattern);
    try {
        return pattern.isEmpty() ? vb::CStr(v) : vb::Format(v, pattern);
    } catch (const std::exception&) {
        return QString();
    }
}

// The value text of a bound column: Null reads as "".
QString valueText(const vb::Value& v)
{
    if (v.isNull() || v.isEmpty() || v.isMissing())
        return QString();
    try {
        return vb::CStr(v);
    } catch (const std::exception&) {
        return QString();
    }
}
} // namespace

// ---- DropDownColumn --------------------------------------------------------------

DropDownColumn::DropDownColumn(const QString& dataField, QObject* parent)
    : QObject(parent), dataField_(dataField), caption_(dataField)
{
}

void DropDownColumn::setCaption(const QString& c)
{
    caption_ = c;
    emit changed();
}

void DropDownColumn::setVisible(bool on)
{
    visible_ = on;
    emit changed();
}

void DropDownColumn::setAllowSizing(bool on)
{
    allowSizing_ = on;
    emit changed();
}

void DropDownColumn::setWidth(double twips)
{
    width_ = twips < 0 ? 0 : twips;
    emit changed();
}

void DropDownColumn::setNumberFormat(const QString& f)
{
    numberFormat_ = f;
    emit changed();
}

// ---- DropDownList ----------------------------------------------------------------

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    model_ = new QStandardItemModel(this);
    setModel(model_);
    table_ = new QTableView;
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setMinimumSectionSize(1);
    table_->setWordWrap(false);
    setView(table_);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { noteChange(); });
    setBackColor(backColor_);
    applyColumns();
}

DropDownList::~DropDownList() = default;

DataControl* DropDownList::dataSource() const
{
    return source_.data();
}

void DropDownList::setDataSource(DataControl* source)
{
    // The old source is cut off first, or its later row changes would still reload this list. With
    // a null source the reload empties the rows but keeps existing columns.
    disconnect(sourceConnection_);
    source_ = source;
    if (source)
        sourceConnection_ = connect(source, &DataControl::rowsChanged, this, [this] { reloadRows(false); });
    reloadRows(false);
}

void DropDownList::setListField(const QString& field)
{
    listField_ = field;
    const int f = fieldOf(field);
    if (f >= 0)
        setModelColumn(f);
}

void DropDownList::setBoundColumn(const QString& field)
{
    boundColumn_ = field;
    noteChange();
}

void DropDownList::rebind()
{
    reloadRows(true);
}

void DropDownList::clearFields()
{
    // Pointers handed out by column() become invalid once the event loop deletes the columns.
    // Until a reload builds new ones, applyColumns hides every field.
    for (auto* c : columns_)
        c->deleteLater();
    columns_.clear();
    applyColumns();
}

DropDownColumn* DropDownList::column(int index) const
{
    if (index < 0 || index >= int(columns_.size()))
        raiseSubscript();
    return columns_[size_t(index)];
}

DropDownColumn* DropDownList::column(const QString& dataField) const
{
    for (auto* c : columns_)
        if (c->dataField().compare(dataField, Qt::CaseInsensitive) == 0)
            return c;
    raiseSubscript();
}

int DropDownList::fieldOf(const QString& name) const
{
    for (int i = 0; i < fieldNames_.size(); ++i)
        if (fieldNames_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DropDownList::reloadRows(bool rebuildColumns)
{
    // Clearing and filling the model moves the current index, and the flag keeps noteChange silent
    // during these passing states.
    reloading_ = true;
    // The bookmark must be taken before the lists are cleared, since it is looked up in
    // bookmarks_.
    const vb::Value chosen = selectedBookmark();
    fieldNames_.clear();
    rows_.clear();
    bookmarks_.clear();
    std::shared_ptr<ado::Recordset> rs = source_ ? source_->recordset() : nullptr;
    if (rs && rs->isOpen()) {
        try {
            for (int i = 0; i < rs->fieldCount(); ++i)
                fieldNames_ << rs->field(i).name;
            // A clone walks the rows, so the form's own cursor stays put.
            std::shared_ptr<ado::Recordset> walk = rs->clone();
            while (!walk->eof()) {
                std::vector<vb::Value> values;
                values.reserve(size_t(fieldNames_.size()));
                for (int i = 0; i < fieldNames_.size(); ++i)
                    values.push_back(walk->value(i));
                rows_.push_back(std::move(values));
                bookmarks_.push_back(walk->bookmark());
                walk->moveNext();
            }
        } catch (const std::exception&) {
            // A recordset that cannot be read lists what was read.
        }
    }
    // Existing columns survive a plain reload with their captions, widths and formats; rebind
    // replaces them with one new column per field.
    if (rebuildColumns || columns_.empty()) {
        for (auto* c : columns_)
            c->deleteLater();
        columns_.clear();
        for (const QString& name : fieldNames_) {
            auto* c = new DropDownColumn(name, this);
            connect(c, &DropDownColumn::changed, this, [this] { applyColumns(); });
            columns_.push_back(c);
        }
    }

    // clear takes the header texts along with the cells and sets both counts to zero, so the
    // counts and then applyColumns must follow.
    model_->clear();
    model_->setColumnCount(fieldNames_.size());
    model_->setRowCount(int(rows_.size()));
    applyColumns();
    const int shown = fieldOf(listField_);
    setModelColumn(shown >= 0 ? shown : 0);

    // The chosen row is found again by its bookmark, since its number may have changed. With no
    // match -1 is still set, because Qt may select the first row by itself when an empty list
    // fills.
    int row = -1;
    if (!chosen.isNull())
        for (size_t r = 0; r < bookmarks_.size(); ++r)
            if (bookmarks_[r].identical(chosen))
                row = int(r);
    setCurrentIndex(row);
    // The flag falls before this single check, so a reload that ends on the same bound text emits
    // nothing.
    reloading_ = false;
    noteChange();
}

void DropDownList::applyColumns()
{
    // Cells: each field in the pattern of its column.
    for (int f = 0; f < fieldNames_.size(); ++f) {
        // Columns are matched to fields by name, ignoring case. A field without a column is
        // hidden, and a column without a field has no effect.
        DropDownColumn* col = nullptr;
        for (auto* c : columns_)
            if (c->dataField().compare(fieldNames_[f], Qt::CaseInsensitive) == 0)
                col = c;
        const QString pattern = col ? col->numberFormat() : QString();
        for (size_t r = 0; r < rows_.size(); ++r) {
            const QString t = cellText(rows_[r][size_t(f)], pattern);
            if (QStandardItem* item = model_->item(int(r), f))
                item->setText(t);
            else
                model_->setItem(int(r), f, new QStandardItem(t));
        }
        model_->setHeaderData(f, Qt::Horizontal, col ? col->caption() : fieldNames_[f]);
        table_->setColumnHidden(f, !col || !col->visible());
        if (col) {
            table_->setColumnWidth(f, twipsToPixelsX(col->width()));
            table_->horizontalHeader()->setSectionResizeMode(
                f, col->allowSizing() ? QHeaderView::Interactive : QHeaderView::Fixed);
        }
    }
    table_->horizontalHeader()->setVisible(columnHeaders_);
    table_->horizontalHeader()->setStretchLastSection(extendRight_);
    table_->verticalHeader()->setDefaultSectionSize(twipsToPixelsY(rowHeight()));
}

// ---- value ---------------------------------------------------------------------

QString DropDownList::boundText() const
{
    const int row = currentIndex();
    if (row < 0 || row >= int(rows_.size()))
        return QString();
    // Without a bound column the list field serves; a name that matches no field gives an empty
    // text.
    int f = fieldOf(boundColumn_.isEmpty() ? listField_ : boundColumn_);
    if (f < 0)
        return QString();
    return valueText(rows_[size_t(row)][size_t(f)]);
}

void DropDownList::setBoundText(const QString& text)
{
    int found = -1;
    const int f = fieldOf(boundColumn_.isEmpty() ? listField_ : boundColumn_);
    // The first matching row wins, ignoring case. Empty or unknown text leaves found at -1, which
    // clears the selection.
    if (f >= 0 && !text.isEmpty()) {
        for (size_t r = 0; r < rows_.size(); ++r) {
            if (valueText(rows_[r][size_t(f)]).compare(text, Qt::CaseInsensitive) == 0) {
                found = int(r);
                break;
            }
        }
    }
    choose(found);
}

vb::Value DropDownList::selectedBookmark() const
{
    const int row = currentIndex();
    if (row < 0 || row >= int(bookmarks_.size()))
        return vb::Value::null();
    return bookmarks_[size_t(row)];
}

void DropDownList::setSelectedBookmark(const vb::Value& bookmark)
{
    int found = -1;
    // Numbers are compared as doubles, so an integer 3 finds a 3 held as a double. A bookmark that
    // is not a number clears the selection.
    if (bookmark.isNumberKind()) {
        const double want = vb::CDbl(bookmark);
        for (size_t r = 0; r < bookmarks_.size(); ++r)
            if (bookmarks_[r].isNumberKind() && vb::CDbl(bookmarks_[r]) == want)
                found = int(r);
    }
    choose(found);
}

QString DropDownList::columnText(const QString& dataField) const
{
    const int row = currentIndex();
    const int f = fieldOf(dataField);
    if (row < 0 || row >= int(rows_.size()) || f < 0)
        return QString();
    return valueText(rows_[size_t(row)][size_t(f)]);
}

long DropDownList::approxCount() const
{
    return long(rows_.size());
}

void DropDownList::choose(int row)
{
    if (row == currentIndex())
        return;
    setCurrentIndex(row);
}

void DropDownList::noteChange()
{
    if (reloading_)
        return;
    // Moving between two rows with the same bound text is no change. The new text is stored before
    // the signal, so a handler that leads back here does not set off a second one for it.
    const QString t = boundText();
    if (t == lastBoundText_)
        return;
    lastBoundText_ = t;
    emit itemChange();
}

// ---- look and behaviour ------------------------------------------------------------

void DropDownList::setLocked(bool on)
{
    // The lock stops the operator only: the pop-up, keys, mouse and wheel check it, while
    // setBoundText and setSelectedBookmark still work.
    locked_ = on;
    if (on)
        hidePopup();
}

void DropDownList::setBackColor(quint32 ole)
{
    backColor_ = ole;
    QPalette p = palette();
    const QColor c = oleColor(ole);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    setPalette(p);
}

void DropDownList::setColumnHeaders(bool on)
{
    columnHeaders_ = on;
    applyColumns();
}

double DropDownList::rowHeight() const
{
    // For a font 16 pixels high the automatic height is 20 pixels, or 300 twips at 15 twips a
    // pixel.
    if (rowHeight_ > 0)
        return rowHeight_;
    // Automatic: the font's line height and a little air, in whole twips.
    return std::round(pixelsToTwipsY(fontMetrics().height() + 4));
}

void DropDownList::setRowHeight(double twips)
{
    rowHeight_ = twips > 0 ? twips : 0;
    applyColumns();
}

void DropDownList::setExtendRightColumn(bool on)
{
    extendRight_ = on;
    applyColumns();
}

void DropDownList::showPopup()
{
    if (locked_)
        return;
    // Qt places and sizes the pop-up itself here, so our geometry must be set afterwards.
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (!popup || popup == window())
        return;
    const int w = dropdownWidth_ > 0 ? twipsToPixelsX(dropdownWidth_) : width();
    int h = 0;
    if (dropdownHeight_ > 0) {
        h = twipsToPixelsY(double(dropdownHeight_));
    } else {
        // Up to eight rows get room, and an empty list gets room for one: 20 rows of 17 pixels
        // without headers give 8 * 17 + 4 = 140.
        const int rows = std::min<int>(int(rows_.size()), 8);
        h = table_->verticalHeader()->defaultSectionSize() * std::max(rows, 1) +
            (columnHeaders_ ? table_->horizontalHeader()->sizeHint().height() : 0) + 4;
    }
    QPoint at = mapToGlobal(QPoint(0, height()));
    // Position 1 lines up the right edges: under a box 200 wide, a list of 300 starts 100 further
    // left.
    if (dropdownPosition_ == 1)
        at.rx() += width() - w;
    popup->setGeometry(QRect(at, QSize(w, h)));
}

void DropDownList::keyPressEvent(QKeyEvent* event)
{
    const int original = vbKeyCodeFromQt(event->key());
    int code = original;
    // keyDown is emitted even when the list is locked. If code is 0 afterwards, the key goes no
    // further.
    if (code)
        emit keyDown(code, vbShiftFromModifiers(event->modifiers()));
    if (original && code == 0) {
        event->accept();
        return;
    }
    switch (event->key()) {
    // Accepting these without acting on them keeps them from both the combo box and the parent
    // widget.
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        event->accept();
        return;
    default:
        break;
    }
    if (locked_) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DropDownList::mousePressEvent(QMouseEvent* event)
{
    if (locked_) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void DropDownList::wheelEvent(QWheelEvent* event)
{
    if (locked_) {
        // An ignored wheel event goes on to the parent, so a scrolling area around the list can
        // still move.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace ui
