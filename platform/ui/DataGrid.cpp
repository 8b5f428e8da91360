/*
 * Shows an ADO recordset in a QTableView and keeps the view's current row and the recordset's
 * cursor on the same row. Cursor moves and re-reads come from the data control and go through
 * rowsReset or followCursor to showCursor; clicks in the view go through viewCurrentChanged to
 * moveRecordset. Both directions raise syncing_ while they act, so that one does not set off the
 * other. Edits enter through editCell, wait in the recordset's edit buffer and are written by
 * updateRow. columns_ owns the columns in logical order, order_ holds the same pointers in display
 * order, and applyLayout puts both on the header.
 */
#include "platform/ui/DataGrid.h"

#include "platform/ado/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataGridModel.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Within this many pixels of a row's edge, the row selector resizes the row.
constexpr int kSizeHandle = 2;

// What changed on a column, passed to columnChanged as a plain int. Caption redraws the header
// section, width and visibility go to the header, and the other two only repaint the cells.
enum Aspect { CaptionAspect = 0, OrderAspect = 1, WidthAspect = 2, VisibleAspect = 3, LookAspect = 4 };

// Rows are selected only through the row selectors (and by the program),
// never by clicking or typing in the cells: a click in a cell only moves the
// current row, as in the lists the desk's users know.
class GridView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    // The row selectors ask for the selection command without an event, so they get the base
    // class's answer for the current selection mode. A mouse or key event in the cells gets
    // NoUpdate: the current index still moves, the selection stays as it is.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        if (event && event->type() != QEvent::None)
            return QItemSelectionModel::NoUpdate;
        return QTableView::selectionCommand(index, event);
    }
};

// Packs the buttons into bits: left 1, right 2, middle 4, so left and right together give 3. Other
// buttons add nothing.
int buttonMask(Qt::MouseButtons b)
{
    int m = 0;
    if (b & Qt::LeftButton)
        m |= 1;
    if (b & Qt::RightButton)
        m |= 2;
    if (b & Qt::MiddleButton)
        m |= 4;
    return m;
}

// Packs the modifier keys into bits: Shift 1, Ctrl 2, Alt 4, so Ctrl with Shift gives 3.
int shiftMask(Qt::KeyboardModifiers k)
{
    int m = 0;
    if (k & Qt::ShiftModifier)
        m |= 1;
    if (k & Qt::ControlModifier)
        m |= 2;
    if (k & Qt::AltModifier)
        m |= 4;
    return m;
}

// Check-box columns draw their box in the middle of the cell, and a click
// anywhere in an editable cell turns it over.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!isCheckBox(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        // The stock item would put its check box at the side of the cell. Without this feature and
        // the text, the panel drawn next gives just the cell's background, and the box is drawn
        // over it.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
        QStyleOptionViewItem box = opt;
        const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, w);
        // Centres a square box: with a side of 13 and the cell's centre at x = 50, the box starts
        // at 50 - 6 = 44.
        box.rect = QRect(opt.rect.center().x() - side / 2, opt.rect.center().y() - side / 2, side, side);
        box.state &= ~QStyle::State_HasFocus;
        // A state other than Checked, a partial one included, is drawn as off.
        box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (!isCheckBox(index))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // The model decides through the item flags whether the box may change; a cell without the
        // flag swallows nothing and stays as it is.
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            return false;
        bool toggle = false;
        // The box turns over on the release, not the press, so one click toggles once. A release
        // outside the cell, after the mouse was dragged away, does nothing.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        } else if (event->type() == QEvent::KeyPress) {
            toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            return false;
        }
        if (!toggle)
            return false;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The model's answer goes back to the view, so a refused change counts as an event not
        // handled.
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    // The column is checked against the grid's own count first, because column() throws for an
    // index it does not have, and clear() empties the columns before it resets the model.
    bool isCheckBox(const QModelIndex& index) const
    {
        return index.isValid() && index.column() < grid_->columnCount()
            && grid_->column(index.column()).valueItems().presentation() == DataGridValueItems::CheckBox;
    }

    DataGrid* grid_;
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionLabel_ = new QLabel(this);
    captionLabel_->setAlignment(Qt::AlignCenter);
    captionLabel_->setFrameShape(QFrame::Panel);
    captionLabel_->setFrameShadow(QFrame::Raised);
    captionLabel_->hide();
    layout->addWidget(captionLabel_);
    view_ = new GridView(this);
    layout->addWidget(view_);
    model_ = new DataGridModel(this);
    // Must come before the connections to selectionModel() below: setModel gives the view a new
    // selection model, and connections made to an earlier one would not follow.
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(this));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::MultiSelection);
    view_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setWordWrap(false);
    view_->setCornerButtonEnabled(false);
    QHeaderView* hh = view_->horizontalHeader();
    hh->setMinimumSectionSize(0);
    hh->setSectionsMovable(true);
    hh->setHighlightSections(false);
    QHeaderView* vh = view_->verticalHeader();
    // Rows keep one height until setAllowRowSizing makes the sections interactive.
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setHighlightSections(false);
    vh->setMinimumSectionSize(1);
    vh->setFixedWidth(std::max(12, QFontMetrics(font()).height()));
    setRowHeight(0);

    // Passes the logical index, which is the place in columns_ even after the user has dragged
    // columns about.
    connect(hh, &QHeaderView::sectionClicked, this, [this](int logical) { emit headClick(logical); });
    // After the user drags a column, order_ is read back from the header. While applyLayout moves
    // sections this must not run, since applyLayout is walking order_ at that moment.
    connect(hh, &QHeaderView::sectionMoved, this, [this] {
        if (applyingLayout_)
            return;
        QHeaderView* h = view_->horizontalHeader();
        order_.clear();
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (logical >= 0 && logical < columnCount())
                order_.push_back(columns_[size_t(logical)].get());
        }
    });
    connect(hh, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (applyingLayout_ || logical < 0 || logical >= columnCount())
            return;
        // A hidden column's section is 0 wide in the view (the header may
        // say so later, when it lays its sections out again): the column
        // keeps its own width for when it is shown again.
        if (view_->horizontalHeader()->isSectionHidden(logical))
            return;
        DataGridColumn& c = *columns_[size_t(logical)];
        // Twips are finer than pixels on ordinary screens. The width is rewritten only when the
        // pixel count differs, so that a width set in twips is not rounded by a resize that
        // changes nothing.
        if (xPixels(c.width_) != size)
            c.width_ = xTwips(size);
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewCurrentChanged(current.isValid() ? current.row() : -1); });
    // currentColumn_ follows even while syncing_ is up; only the signal is held back, as
    // showCursor emits its own at the end. An invalid index, as at EOF, leaves the last column
    // remembered.
    connect(view_->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    currentColumn_ = current.column();
                if (!syncing_)
                    emit rowColChange();
            });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
    // A model reset drops the view's selection without a selectionChanged signal, so selected_ is
    // emptied by hand. The headers are laid out anew after a reset, so the order, widths and
    // hidden columns are put back.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        selected_.clear();
        applyLayout();
    });

    // Mouse events go to the viewports and not to the views around them, so the filter sits on the
    // viewports as well as on the caption and the grid itself.
    for (QWidget* w : {static_cast<QWidget*>(captionLabel_), view_->viewport(), hh->viewport(), vh->viewport(),
                       static_cast<QWidget*>(this)}) {
        w->installEventFilter(this);
        w->setMouseTracking(false);
    }
}

DataGrid::~DataGrid()
{
    // Cut the data control off first, so that none of its signals can reach a grid whose view and
    // model are already gone.
    for (auto& c : connections_)
        disconnect(c);
    // The view asks the model, and the model the columns, until the view is
    // gone: it goes first.
    delete view_;
    view_ = nullptr;
    delete model_;
    model_ = nullptr;
}

// ---- binding -------------------------------------------------------------------

void DataGrid::setDataControl(DataControl* dataControl)
{
    // The old control's connections are dropped before the new ones are made; otherwise the grid
    // would go on following both. A null control just unbinds, and the rebind at the end empties
    // the rows.
    for (auto& c : connections_)
        disconnect(c);
    connections_.clear();
    dataControl_ = dataControl;
    if (dataControl) {
        // A replaced recordset may have other fields, so the columns are looked at again. Filter,
        // sort and requery keep the fields and only reset the rows; a finished move only shifts
        // the current row.
        connections_.push_back(connect(dataControl, &DataControl::replaced, this, [this] { rebind(); }));
        connections_.push_back(connect(dataControl, &DataControl::filtered, this, [this] { rowsReset(); }));
        connections_.push_back(connect(dataControl, &DataControl::sorted, this, [this] { rowsReset(); }));
        connections_.push_back(connect(dataControl, &DataControl::requeried, this, [this] { rowsReset(); }));
        connections_.push_back(connect(dataControl, &DataControl::moveComplete, this, [this] { followCursor(); }));
    }
    rebind();
}

std::shared_ptr<ado::Recordset> DataGrid::recordset() const
{
    // The other methods get the recordset through here, so a nonzero data mode, a missing control
    // or a cleared grid makes them all see no rows. dataControl_ is a QPointer and turns null by
    // itself when the control is deleted.
    if (dataMode_ != 0 || !dataControl_ || cleared_)
        return nullptr;
    return dataControl_->recordset();
}

void DataGrid::setDataMode(int mode)
{
    // A nonzero mode makes recordset() return null, so the rebind leaves no rows. The columns go
    // too, unless holdFields() keeps them.
    dataMode_ = mode;
    rebind();
}

void DataGrid::holdFields()
{
    holdFields_ = true;
}

void DataGrid::resetLayout()
{
    holdFields_ = false;
    cleared_ = false;
    // Passing false throws away the held columns, and with them their captions, widths and places.
    buildColumns(false);
    rowsReset();
}

void DataGrid::rebind()
{
    cleared_ = false;
    // Columns before rows: rowsReset resets the model, and the modelReset handler then lays out
    // columns_ as it finds them.
    buildColumns(holdFields_);
    rowsReset();
}

void DataGrid::clear()
{
    // Holds recordset() at null, so signals from the data control that reset the rows find nothing
    // to show. rebind and resetLayout lift it.
    cleared_ = true;
    columns_.clear();
    // order_ holds plain pointers into columns_, so the two are emptied together.
    order_.clear();
    selected_.clear();
    model_->reset(nullptr);
}

void DataGrid::buildColumns(bool keepLayout)
{
    const auto rs = recordset();
    QStringList fields;
    // No recordset, or a closed one, gives an empty field list: held columns then stay untouched,
    // and without holding the grid ends up with no columns.
    if (rs && rs->isOpen())
        for (int i = 0; i < rs->fieldCount(); ++i)
            fields << rs->field(i).name;
    // Held columns are matched to the fields by name, without regard to case. With columns ID and
    // Name and a new recordset of id and City, ID keeps its look and takes the spelling id, Name
    // stays though it has no field now, and City is added last. With no columns yet, the layout is
    // built from scratch even when held.
    if (keepLayout && !columns_.empty()) {
        for (const QString& f : fields) {
            if (DataGridColumn* c = findColumn(f)) {
                c->dataField_ = f;
                continue;
            }
            columns_.push_back(std::make_unique<DataGridColumn>(this, f, f));
            order_.push_back(columns_.back().get());
        }
        return;
    }
    // The columns are destroyed here, so references got from column() and pointers from
    // findColumn() are no longer valid after this.
    columns_.clear();
    order_.clear();
    for (const QString& f : fields) {
        columns_.push_back(std::make_unique<DataGridColumn>(this, f, f));
        order_.push_back(columns_.back().get());
    }
}

void DataGrid::applyLayout()
{
    // Tells the sectionMoved and sectionResized handlers that the changes are the grid's own, so
    // they are not written back into order_ and the widths.
    applyingLayout_ = true;
    QHeaderView* hh = view_->horizontalHeader();
    // Going left to right, a move brings its column to place v and leaves the places before v
    // alone. With the header at A B C and order_ at C A B, C moves from 2 to 0, which gives C A B,
    // and the other two need no move.
    for (int v = 0; v < int(order_.size()); ++v) {
        const int logical = order_[size_t(v)]->index();
        const int from = hh->visualIndex(logical);
        if (from >= 0 && from != v)
            hh->moveSection(from, v);
    }
    for (int i = 0; i < columnCount(); ++i)
        applyColumn(*columns_[size_t(i)]);
    // Still under applyingLayout_, so the width gained by stretching here is not stored as the
    // column's own.
    hh->setStretchLastSection(extendRightColumn_);
    applyingLayout_ = false;
}

void DataGrid::applyColumn(DataGridColumn& column)
{
    const int i = column.index();
    // The header has no section for an index the model does not know; such a column gets its look
    // from applyLayout after the next model reset.
    if (i < 0 || i >= model_->columnCount())
        return;
    // Called from applyLayout, where the flag is already up, and from columnChanged, where it is
    // not, so the old value is put back instead of a plain false.
    const bool was = applyingLayout_;
    applyingLayout_ = true;
    view_->setColumnHidden(i, !column.visible());
    view_->horizontalHeader()->resizeSection(i, xPixels(column.width()));
    applyingLayout_ = was;
}

void DataGrid::columnChanged(DataGridColumn* column, int aspect)
{
    const int i = column->index();
    if (i < 0 || i >= model_->columnCount())
        return;
    switch (aspect) {
    // The model's signal is emitted on its behalf, because the caption lives in the column and the
    // header needs to be told to read it again.
    case CaptionAspect: emit model_->headerDataChanged(Qt::Horizontal, i, i); break;
    case WidthAspect:
    case VisibleAspect: applyColumn(*column); break;
    default: view_->viewport()->update(); break;
    }
}

// The column's place from the left, hidden columns counted; -1 for a column that is not in the
// grid.
int DataGrid::columnOrder(const DataGridColumn* column) const
{
    const auto it = std::find(order_.begin(), order_.end(), column);
    return it == order_.end() ? -1 : int(it - order_.begin());
}

void DataGrid::setColumnOrder(DataGridColumn* column, int position)
{
    auto it = std::find(order_.begin(), order_.end(), column);
    if (it == order_.end())
        return;
    order_.erase(it);
    // The range is taken after the column is out, so the position is its final place. Moving A to
    // 2 in A B C D leaves B C D and then gives B C A D; with four columns, 3 or more means last.
    position = std::clamp(position, 0, int(order_.size()));
    order_.insert(order_.begin() + position, column);
    applyLayout();
}

// ---- columns -----------------------------------------------------------------

DataGridColumn& DataGrid::column(int index)
{
    if (index < 0 || index >= columnCount())
        throw vb::RuntimeError(9);
    return *columns_[size_t(index)];
}

DataGridColumn& DataGrid::column(const QString& dataField)
{
    if (DataGridColumn* c = findColumn(dataField))
        return *c;
    throw vb::RuntimeError(9);
}

DataGridColumn* DataGrid::findColumn(const QString& dataField) const
{
    // With several columns on one field name, the first in logical order is found.
    for (const auto& c : columns_)
        if (c->dataField().compare(dataField, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

vb::Value DataGrid::cellAt(long row, int column) const
{
    // The model's rowCount() is the limit here, not dataRows(), so the add-new row after the data
    // can be read as well.
    if (row < 0 || row >= model_->rowCount() || column < 0 || column >= columnCount())
        return vb::Value::null();
    return model_->cell(row, column);
}

// ---- rows ----------------------------------------------------------------------

void DataGrid::rowsReset()
{
    // The remembered rows are places in the old list; after a filter or sort they would point
    // elsewhere.
    bookmarkRows_.clear();
    // The reset changes the view's current index. Without syncing_ that would count as a move by
    // the user and pull the recordset along; followCursor then goes the right way, from recordset
    // to view.
    ++syncing_;
    model_->reset(recordset());
    --syncing_;
    followCursor();
}

long DataGrid::rowCount() const
{
    return model_->dataRows();
}

// Without an open recordset both bof() and eof() are true, so hasCurrentRow() is false.
bool DataGrid::bof() const
{
    const auto rs = recordset();
    if (!rs || !rs->isOpen())
        return true;
    return rs->bof();
}

bool DataGrid::eof() const
{
    const auto rs = recordset();
    if (!rs || !rs->isOpen())
        return true;
    return rs->eof();
}

long DataGrid::currentRow() const
{
    const auto rs = recordset();
    if (!rs || !rs->isOpen())
        return -1;
    const long pos = rs->viewPosition();
    // Places run from 0 to viewCount() - 1: with 5 rows, a position of 4 is the last row and 5,
    // past the end, gives -1.
    return pos >= 0 && pos < rs->viewCount() ? pos : -1;
}

vb::Value DataGrid::bookmark() const
{
    const long row = currentRow();
    return row < 0 ? vb::Value::null() : rowBookmark(row);
}

void DataGrid::setBookmark(const vb::Value& bookmark)
{
    const auto rs = recordset();
    if (!rs || !rs->isOpen())
        throw vb::RuntimeError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    // An edit under way is written before the cursor leaves its row. When that write is cancelled
    // or refused, updateRow has dropped the edit and the move is not made.
    if (rs->editMode() != ado::adEditNone && !updateRow())
        return;
    rs->setBookmark(bookmark);
}

vb::Value DataGrid::rowBookmark(long row) const
{
    const auto rs = recordset();
    if (!rs || row < 0 || row >= model_->dataRows())
        return vb::Value();
    vb::Value bm = rs->viewBookmark(row);
    // Row styles and tips read a row's values by the bookmark they were just
    // given: remember where it was, so that finding it again is no search.
    if (bookmarkRows_.size() > 4096)
        bookmarkRows_.clear();
    // The map's key is a double, so bookmarks of another type are not remembered and rowOfBookmark
    // searches for them.
    if (bm.type() == vb::VarType::Double)
        bookmarkRows_.insert(bm.doubleValue(), row);
    return bm;
}

long DataGrid::rowOfBookmark(const vb::Value& bookmark) const
{
    const auto rs = recordset();
    if (!rs)
        return -1;
    if (bookmark.type() == vb::VarType::Double) {
        const auto it = bookmarkRows_.constFind(bookmark.doubleValue());
        // The remembered row is trusted only if the recordset still gives the same bookmark for
        // it; otherwise the search below decides.
        if (it != bookmarkRows_.constEnd() && rs->viewBookmark(*it).identical(bookmark))
            return *it;
    }
    return rs->viewRowOfBookmark(bookmark);
}

int DataGrid::currentColumn() const
{
    // currentColumn_ may be left over from a wider recordset: 5 remembered with 3 columns now
    // gives 2.
    return columnCount() == 0 ? -1 : std::min(currentColumn_, columnCount() - 1);
}

void DataGrid::setCurrentColumn(int column)
{
    if (column < 0 || column >= columnCount())
        throw vb::RuntimeError(9);
    currentColumn_ = column;
    const QModelIndex cur = view_->currentIndex();
    // With no current row only the number is kept, and showCursor uses it when a row becomes
    // current. syncing_ keeps rowColChange quiet for a change the program makes.
    if (cur.isValid()) {
        ++syncing_;
        view_->selectionModel()->setCurrentIndex(model_->index(cur.row(), column), QItemSelectionModel::NoUpdate);
        --syncing_;
    }
}

long DataGrid::topRow() const
{
    // The row at the top edge of the viewport, even if partly scrolled off; -1 when there are no
    // rows.
    return view_->rowAt(0);
}

int DataGrid::leftColumn() const
{
    return view_->columnAt(0);
}

void DataGrid::setLeftColumn(int column)
{
    if (column < 0 || column >= columnCount())
        throw vb::RuntimeError(9);
    // Works because the view scrolls by pixels sideways: the scroll bar's value is then the same
    // measure as a section's position. The bar stops at its maximum, so a column near the right
    // end may not come all the way to the left edge.
    view_->horizontalScrollBar()->setValue(view_->horizontalHeader()->sectionPosition(column));
}

int DataGrid::displayRow() const
{
    const long row = currentRow();
    const long top = topRow();
    if (row < 0 || top < 0 || row < top)
        return -1;
    return int(row - top);
}

void DataGrid::followCursor()
{
    // A move the grid started itself, as in moveRecordset, needs no following; the code that
    // raised syncing_ brings the view up to date.
    if (syncing_)
        return;
    showCursor();
}

void DataGrid::showCursor()
{
    ++syncing_;
    const long row = currentRow();
    if (row >= 0) {
        const int col = currentColumn();
        // Without columns currentColumn() is -1; 0 is asked for instead.
        const QModelIndex idx = model_->index(int(row), std::max(0, col));
        // NoUpdate moves the current index and leaves the selected rows alone.
        view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        view_->scrollTo(idx);
    } else {
        view_->selectionModel()->clearCurrentIndex();
    }
    --syncing_;
    view_->verticalHeader()->viewport()->update();
    // Emitted after syncing_ is back down, so a slot may move the row again and the grid follows.
    // It also comes when the row is the same as before, for example after a rows reset.
    emit rowColChange();
}

bool DataGrid::moveRecordset(long row)
{
    const auto rs = recordset();
    if (!rs || !rs->isOpen() || row < 0 || row >= rs->viewCount())
        return false;
    // Already there: no move is made, so the recordset raises no events for it.
    if (rs->viewPosition() == row)
        return true;
    ++syncing_;
    try {
        // Absolute positions count from 1, the grid's rows from 0: row 0 is position 1.
        rs->setAbsolutePosition(row + 1);
    } catch (const vb::RuntimeError& e) {
        // The counter must come down on this path too; left up, the view and the recordset would
        // stop following each other.
        --syncing_;
        emit updateError(e.number, e.description);
        return false;
    }
    --syncing_;
    // After a click the view is on the row already. An edit made by the program on another row is
    // not, and the view has to be brought there.
    if (view_->currentIndex().row() != row)
        showCursor();
    return true;
}

void DataGrid::viewCurrentChanged(long row)
{
    if (syncing_)
        return;
    const auto rs = recordset();
    if (rs && rs->isOpen() && rs->editMode() != ado::adEditNone) {
        const bool addRow = rs->editMode() == ado::adEditAdd;
        // The new row sits just after the data: with 10 rows it is row 10, and going from it to
        // row 3 writes it. An ordinary edit is written when the view leaves the recordset's
        // position. The result is not looked at, since a refused edit has been dropped by then and
        // the move goes on.
        if ((addRow && row != model_->dataRows()) || (!addRow && row != rs->viewPosition()))
            updateRow();
    }
    // The add-new row is not in the recordset, so coming to it leaves the cursor where it was; the
    // record is begun by the first value put in, in editCellValue.
    if (row >= 0 && row < model_->dataRows())
        moveRecordset(row);
    emit rowColChange();
}

// ---- switches ------------------------------------------------------------------

void DataGrid::setAllowUpdate(bool on)
{
    allowUpdate_ = on;
    view_->viewport()->update();
}

void DataGrid::setAllowAddNew(bool on)
{
    // The reset below loses the selection, so it is spared when nothing changes. It is needed
    // otherwise, because the add-new row comes or goes.
    if (allowAddNew_ == on)
        return;
    allowAddNew_ = on;
    rowsReset();
}

void DataGrid::setAllowRowSizing(bool on)
{
    allowRowSizing_ = on;
    view_->verticalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

bool DataGrid::recordSelectors() const
{
    return !view_->verticalHeader()->isHidden();
}

void DataGrid::setRecordSelectors(bool on)
{
    view_->verticalHeader()->setVisible(on);
}

void DataGrid::setExtendRightColumn(bool on)
{
    extendRightColumn_ = on;
    view_->horizontalHeader()->setStretchLastSection(on);
}

void DataGrid::setMultiSelect(int mode)
{
    multiSelect_ = mode;
    switch (mode) {
    case MultiSelectNone: view_->setSelectionMode(QAbstractItemView::NoSelection); break;
    case MultiSelectExtended: view_->setSelectionMode(QAbstractItemView::ExtendedSelection); break;
    // A mode outside the enum is treated as simple selection, where a click on a row selector
    // turns that row on or off.
    default: view_->setSelectionMode(QAbstractItemView::MultiSelection); break;
    }
}

void DataGrid::setFetchRowStyle(bool on)
{
    fetchRowStyle_ = on;
    // The model keeps the styles it has been given; they must be asked for anew when the switch
    // or, below, the callback changes.
    model_->forgetStyles();
    view_->viewport()->update();
}

void DataGrid::setRowStyleCallback(RowStyleCallback callback)
{
    rowStyle_ = std::move(callback);
    model_->forgetStyles();
    view_->viewport()->update();
}

void DataGrid::setCaption(const QString& caption)
{
    caption_ = caption;
    captionLabel_->setText(caption);
    captionLabel_->setVisible(!caption.isEmpty());
}

// Read back from whole pixels, so it may differ a little from the twips that were set.
double DataGrid::rowHeight() const
{
    return pixelsToTwipsY(view_->verticalHeader()->defaultSectionSize());
}

void DataGrid::setRowHeight(double twips)
{
    int px = twips > 0 ? twipsToPixelsY(twips) : 0;
    // Zero, a negative height and one too small for a single pixel all end up here. At 96 dpi 300
    // twips are 20 pixels and are used as they are.
    if (px <= 0)
        px = QFontMetrics(view_->font()).height() + 6; // the height the font needs
    view_->verticalHeader()->setDefaultSectionSize(px);
}

// ---- selection ---------------------------------------------------------------------

void DataGrid::selectionChanged()
{
    // Keeps the order in which rows were selected: rows that stay selected
    // keep their place, new ones go to the end (top to bottom within one
    // change), rows no longer selected leave the list.
    QList<long> rows;
    // The add-new row has no bookmark, so it is left out even when it is selected.
    for (const QModelIndex& i : view_->selectionModel()->selectedRows())
        if (i.row() < model_->dataRows())
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    QList<vb::Value> now;
    for (long r : rows)
        now << rowBookmark(r);
    // If selected_ holds rows 7 and 2, and the change drops 7 and adds 4, kept takes 2 from the
    // old list first, then 4 from the new one: 2, 4.
    QList<vb::Value> kept;
    for (const vb::Value& b : selected_)
        if (now.contains(b))
            kept << b;
    for (const vb::Value& b : now)
        if (!kept.contains(b))
            kept << b;
    selected_ = kept;
}

void DataGrid::addSelectedBookmark(const vb::Value& bookmark)
{
    const long row = rowOfBookmark(bookmark);
    if (row < 0)
        throw vb::RuntimeError(9);
    // selected_ is not touched here: the selection model's signal runs selectionChanged, which
    // adds the bookmark at the end. A row already selected changes nothing.
    view_->selectionModel()->select(model_->index(int(row), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::clearSelection()
{
    view_->selectionModel()->clearSelection();
    selected_.clear();
}

// ---- hit tests ---------------------------------------------------------------------

double DataGrid::xTwips(int px) const { return pixelsToTwipsX(px); }
double DataGrid::yTwips(int py) const { return pixelsToTwipsY(py); }
int DataGrid::xPixels(double twips) const { return twipsToPixelsX(twips); }
int DataGrid::yPixels(double twips) const { return twipsToPixelsY(twips); }

int DataGrid::pointAt(double x, double y) const
{
    const QPoint p(xPixels(x), yPixels(y));
    if (!rect().contains(p))
        return NotInGrid;
    if (captionLabel_->isVisible() && captionLabel_->geometry().contains(p))
        return AtCaption;
    const QHeaderView* vh = view_->verticalHeader();
    const QHeaderView* hh = view_->horizontalHeader();
    // The headers' geometry is in the view's coordinates, which start below the caption when it
    // shows.
    const QPoint pv = view_->mapFrom(this, p);
    if (vh->isVisible() && vh->geometry().contains(pv)) {
        const int yy = pv.y() - vh->y();
        const int logical = vh->logicalIndexAt(yy);
        if (logical >= 0) {
            const int top = vh->sectionViewportPosition(logical);
            const int bottom = top + vh->sectionSize(logical);
            // A row's lower edge can be caught from both sides. For a row from 20 to 40, yy of 38
            // and 39 are its own edge, 20 and 21 the edge of the row above, and 22 to 37 the plain
            // selector. The row at the very top has no row above it, hence top > 0.
            if (bottom - yy <= kSizeHandle || (top > 0 && yy - top < kSizeHandle))
                return AtRowSize;
        }
        return AtRowSelector;
    }
    if (hh->isVisible() && hh->geometry().contains(pv)) {
        const int xx = pv.x() - hh->x();
        const int logical = hh->logicalIndexAt(xx);
        if (logical >= 0) {
            const int left = hh->sectionViewportPosition(logical);
            const int right = left + hh->sectionSize(logical);
            // Columns are sized by the right edge from inside only: a section 100 wide that starts
            // at 0 answers AtColumnSize at 98 and 99. The first pixels of the next column count as
            // its header.
            if (right - xx <= kSizeHandle)
                return AtColumnSize;
        }
        return AtColumnHeader;
    }
    if (view_->viewport()->geometry().contains(pv))
        return AtDataArea;
    // What is left inside the frame, such as the scroll bars, counts as outside the grid.
    return NotInGrid;
}

long DataGrid::rowContaining(double y) const
{
    const QPoint p = view_->viewport()->mapFrom(this, QPoint(0, yPixels(y)));
    // rowAt takes the scroll position into account, so a point above the viewport could name a row
    // that is scrolled out of sight. The headers and the caption therefore give -1 here.
    if (p.y() < 0 || p.y() >= view_->viewport()->height())
        return -1;
    const int row = view_->rowAt(p.y());
    return row >= 0 && row < model_->dataRows() ? row : -1;
}

int DataGrid::columnContaining(double x) const
{
    const QPoint p = view_->viewport()->mapFrom(this, QPoint(xPixels(x), 0));
    if (p.x() < 0 || p.x() >= view_->viewport()->width())
        return -1;
    return view_->columnAt(p.x());
}

bool DataGrid::cellContaining(double x, double y, long& row, int& column) const
{
    // Both results are written even when the answer is false, so a caller can still use the one
    // that was found; the other is -1.
    row = rowContaining(y);
    column = columnContaining(x);
    return row >= 0 && column >= 0;
}

// mapTo needs a parent of the widget, so from must lie inside the grid. The grid's own points are
// already right.
QPoint DataGrid::toGrid(QWidget* from, const QPoint& p) const
{
    return from == this ? p : from->mapTo(const_cast<DataGrid*>(this), p);
}

// The filter runs before the watched widget gets the event, so mouseDown goes out before a click
// has moved the current row. The events are passed on, not consumed. The second press of a double
// click comes as dblClick, without a mouseDown of its own.
bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (!w)
            break;
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = toGrid(w, me->position().toPoint());
        const int shift = shiftMask(me->modifiers());
        if (event->type() == QEvent::MouseButtonPress)
            emit mouseDown(buttonMask(me->button()), shift, xTwips(p.x()), yTwips(p.y()));
        else if (event->type() == QEvent::MouseButtonRelease)
            emit mouseUp(buttonMask(me->button()), shift, xTwips(p.x()), yTwips(p.y()));
        else
            emit dblClick();
        break;
    }
    case QEvent::Paint:
        // Row styles are asked for as the rows are drawn: each paint asks
        // again, so a style that follows the clock changes on the next paint.
        if (watched == view_->viewport())
            model_->forgetStyles();
        break;
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

// ---- hooks -----------------------------------------------------------------------

RowStyle DataGrid::rowStyle(long row) const
{
    return model_->style(row);
}

QString DataGrid::cellTip(int column, long row) const
{
    if (column < 0 || column >= columnCount())
        return QString();
    const DataGridColumn& c = *columns_[size_t(column)];
    QString tip = row < 0 ? c.caption() : c.displayText(cellAt(row, column));
    // The callback gets the grid's tip by reference and may change it. For the column header, row
    // -1, there is no bookmark and an Empty value goes in. The line ends are converted afterwards,
    // so that its text is covered too.
    if (cellTip_)
        cellTip_(column, row, row < 0 ? vb::Value() : rowBookmark(row), tip);
    // Tips of several lines come with CR LF between the lines.
    tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return tip;
}

// ---- editing ---------------------------------------------------------------------

bool DataGrid::editCell(long row, int column, const vb::Value& value)
{
    // The result is also kept in a member, because commitEditor reaches this through the view and
    // the model and gets no return value back.
    lastEditAccepted_ = editCellValue(row, column, value);
    return lastEditAccepted_;
}

bool DataGrid::editCellValue(long row, int column, const vb::Value& value)
{
    const auto rs = recordset();
    if (!rs || !rs->isOpen() || column < 0 || column >= columnCount())
        return false;
    DataGridColumn& c = *columns_[size_t(column)];
    // Looked up by name on each edit; a held column whose field is not in this recordset gives a
    // negative index and is refused below.
    const int field = rs->fieldIndex(c.dataField());
    const bool addRow = row >= model_->dataRows();
    if (c.locked() || field < 0)
        return false;
    // The add-new row depends on the model having one, not on allowUpdate_; existing rows need
    // both the switch and a recordset that can update.
    if (addRow ? !model_->hasAddRow() : !(allowUpdate_ && rs->supports(ado::adUpdate)))
        return false;

    vb::Value v = value;
    // Turns the shown text back into the stored value: with an item of value 1 shown as "Open",
    // typing Open stores 1. An item without display text is compared by its value. If several
    // items show the same text, the last one wins.
    if (c.valueItems().translate() && v.isString()) {
        const ValueItem* match = nullptr;
        for (int i = 0; i < c.valueItems().count(); ++i) {
            const ValueItem& item = c.valueItems().at(i);
            const vb::Value shown = item.displayText.isMissing() ? item.value : item.displayText;
            if (!shown.isAbsent() && vb::CStr(shown) == v.stringValue())
                match = &item;
        }
        if (match)
            v = match->value;
        else if (c.valueItems().validate())
            return false;
    }

    try {
        if (addRow) {
            // An edit of another record is written before the new one is begun. addNew is called
            // for the first cell only; later cells of the same new row go into the record already
            // open.
            if (rs->editMode() == ado::adEditInProgress && !updateRow())
                return false;
            if (rs->editMode() != ado::adEditAdd)
                rs->addNew();
        } else {
            // A pending edit in this same row stays open and takes the new value as well; one in
            // another row is written before the cursor leaves it.
            if (rs->editMode() != ado::adEditNone && rs->viewPosition() != row && !updateRow())
                return false;
            if (!moveRecordset(row))
                return false;
        }
        const vb::Value old = addRow ? rs->value(field) : model_->cell(row, column);
        bool cancel = false;
        emit beforeColUpdate(column, old, v, &cancel);
        // Turns down this value alone; cells of the row changed earlier stay in the edit buffer.
        if (cancel)
            return false;
        rs->setValue(field, v);
    } catch (const vb::RuntimeError& e) {
        emit updateError(e.number, e.description);
        return false;
    }
    model_->rowChanged(row);
    emit afterColUpdate(column);
    return true;
}

bool DataGrid::updateRow()
{
    const auto rs = recordset();
    // Nothing to write counts as success, so callers can go on with their move.
    if (!rs || !rs->isOpen() || rs->editMode() == ado::adEditNone)
        return true;
    // Read before update(), since a written record is no longer in add mode afterwards.
    const bool adding = rs->editMode() == ado::adEditAdd;
    bool cancel = false;
    emit beforeRowUpdate(&cancel);
    bool ok = !cancel;
    if (ok) {
        try {
            rs->update();
        } catch (const vb::RuntimeError& e) {
            ok = false;
            emit updateError(e.number, e.description);
        }
    }
    // A cancel by a slot and an error from the recordset end the same way: the edit is dropped. An
    // error from the dropping itself is passed over, because the rows are read again below in any
    // case.
    if (!ok) {
        try {
            rs->cancelUpdate();
        } catch (const vb::RuntimeError&) {
        }
    }
    // A new or a dropped row can change which rows there are, so the whole list is reset, and the
    // selection goes with it. A plain update redraws its one row.
    if (adding || !ok)
        rowsReset();
    else
        model_->rowChanged(rs->viewPosition());
    if (ok)
        emit afterRowUpdate();
    return ok;
}

namespace {
// The open cell editor: the delegate's editor is the viewport's only shown
// child while the view edits.
QWidget* openEditor(QTableView* view)
{
    // An editor that has just closed is hidden before it is deleted, so the visibility test leaves
    // it out.
    const auto children = view->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        if (child->isVisible() && (child->focusPolicy() & Qt::ClickFocus))
            return child;
    return nullptr;
}
} // namespace

bool DataGrid::editorOpen() const
{
    return openEditor(view_) != nullptr;
}

bool DataGrid::commitEditor()
{
    QWidget* editor = openEditor(view_);
    if (!editor)
        return true;
    QAbstractItemDelegate* delegate = view_->itemDelegateForIndex(view_->currentIndex());
    if (!delegate)
        return true;
    // The view writes the editor's data through the model (editCell), which
    // notes whether the cell took it.
    lastEditAccepted_ = true;
    emit delegate->commitData(editor);
    const bool accepted = lastEditAccepted_;
    // The editor closes whether or not its text was taken, and NoHint keeps the view from opening
    // one in the next cell.
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return accepted;
}

void DataGrid::cancelRow()
{
    const auto rs = recordset();
    if (!rs || !rs->isOpen() || rs->editMode() == ado::adEditNone)
        return;
    // Drops the edit without raising beforeRowUpdate; the reset then takes the typed values, or
    // the unfinished new row, off the screen.
    rs->cancelUpdate();
    rowsReset();
}

void DataGrid::resyncAll()
{
    const auto rs = recordset();
    if (!rs)
        throw vb::RuntimeError(91);
    // The row in edit is written first; if that is cancelled or refused, the edit is dropped and
    // the rows are not read again.
    if (rs->editMode() != ado::adEditNone && !updateRow())
        return;
    rs->resync(); // the data control relays requeried(): the rows are read again
}

} // namespace ui
