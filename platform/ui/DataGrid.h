#pragma once
// DataGrid: our stand-in for the data-bound grid control. A QTableView over
// the recordset that a DataControl holds, through a model that reads only
// the rows on screen (a list of 100,000 rows builds no widget per cell).
//
// The grid's current row is the recordset's cursor: a click on a row moves
// the recordset there, and a Filter, Sort, Find or move of the recordset
// shows at once. At BOF or EOF the grid has no current row.
//
// Columns are the recordset's fields, addressed by field name. Binding a
// new recordset rebuilds them from its fields unless holdFields() was
// called, which keeps the layout (captions, places, widths, formats, locks)
// for every re-binding until resetLayout().
//
// Coordinates in the hit tests and mouse signals are twips from the grid's
// top left corner, as the forms keep their mouse information.
//
// Editing happens only when allowUpdate() is on, the column is not locked
// and the recordset can write the field: a changed cell goes through
// beforeColUpdate (cancellable) into the recordset's edit buffer, then
// afterColUpdate; leaving the row (or updateRow()) raises beforeRowUpdate
// (cancellable: the edit is dropped) and the recordset writes the row.

#include "platform/ui/DataControl.h"
#include "platform/ui/DataGridColumn.h"
#include "platform/vb/Value.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QTableView;

namespace ado {
class Recordset;
}

namespace ui {


class DataGridModel;

// A row's look, as a row-style callback sets it. Invalid colours and bold
// false leave the row as the columns draw it.
struct RowStyle {
    QColor foreColour;
    QColor backColour;
    bool bold = false;
};

// The print settings kept on the grid.
struct GridPrintInfo {
    QString pageHeader;                 // sections split by "\t"
    QString pageFooter;                 // "\p" page number, "\P" number of pages
    QFont pageHeaderFont;
    QFont pageFooterFont;
    int orientation = 1;                // 1 portrait, 2 landscape
    int paperSize = 9;                  // 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5
    double marginLeft = 720, marginRight = 720, marginTop = 720, marginBottom = 720; // twips
    QString previewCaption;
    bool repeatColumnHeaders = true;
    bool variableRowHeight = false;     // rows as tall as their text
    bool previewMaximize = false;
    int previewInitZoom = 100;          // percent; 0 fits the page
};

class DataGrid : public QFrame {
    Q_OBJECT
public:
    // Areas of the grid for pointAt().
    enum Area {
        NotInGrid = 0,
        AtCaption = 1,
        AtRowSelector = 4,
        AtRowSize = 5,
        AtColumnHeader = 6,
        AtColumnSize = 8,
        AtDataArea = 9,
    };
    enum MultiSelect { MultiSelectNone = 0, MultiSelectSimple = 1, MultiSelectExtended = 2 };
    enum CellTips { CellTipsNone = 0, CellTipsAnchored = 1, CellTipsFloating = 2 };

    // column: index in the column collection; row: the row's place in the
    // list (-1 for the column header); tip: the grid's own tip on entry.
    using CellTipCallback = std::function<void(int column, long row, const vb::Value& bookmark, QString& tip)>;
    using RowStyleCallback = std::function<void(long row, const vb::Value& bookmark, RowStyle& style)>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // ---- binding ------------------------------------------------------------
    void setDataControl(DataControl* dataControl);
    DataControl* dataControl() const { return dataControl_.data(); }
    // The bound recordset (nullptr when none).
    std::shared_ptr<ado::Recordset> recordset() const;
    // 0: bound to the data control (the only mode this grid has rows in).
    int dataMode() const { return dataMode_; }
    void setDataMode(int mode);
    // Keep the column layout across re-bindings, until resetLayout().
    void holdFields();
    bool fieldsHeld() const { return holdFields_; }
    // Forget the held layout and build the columns from the fields now.
    void resetLayout();
    // Reads the recordset again (columns by the held-layout rule).
    void rebind();
    // Empties the grid: no columns, no rows, until the next binding.
    void clear();

    // ---- columns -------------------------------------------------------------
    int columnCount() const { return int(columns_.size()); }
    DataGridColumn& column(int index);                 // throws RuntimeError 9
    DataGridColumn& column(const QString& dataField);  // throws RuntimeError 9
    DataGridColumn* findColumn(const QString& dataField) const;
    // The value in a cell (row: place in the list); Null outside the rows.
    vb::Value cellAt(long row, int column) const;

    // ---- rows and the current row ----------------------------------------------
    long rowCount() const;
    bool bof() const;
    bool eof() const;
    bool hasCurrentRow() const { return !bof() && !eof(); }
    // The current row's place in the list, -1 when none.
    long currentRow() const;
    vb::Value bookmark() const;                 // Null when no current row
    // Makes the row of the bookmark current (the recordset moves with it).
    void setBookmark(const vb::Value& bookmark);
    vb::Value rowBookmark(long row) const;      // Empty when no such row
    long rowOfBookmark(const vb::Value& bookmark) const; // -1 when not shown
    int currentColumn() const;                  // -1 when none
    void setCurrentColumn(int column);
    // First row and first column scrolled into view.
    long topRow() const;
    int leftColumn() const;
    void setLeftColumn(int column);
    // The current row's place among the rows on screen (-1 when not shown).
    int displayRow() const;

    // ---- switches ------------------------------------------------------------------
    bool allowUpdate() const { return allowUpdate_; }
    void setAllowUpdate(bool on);
    bool allowAddNew() const { return allowAddNew_; }
    void setAllowAddNew(bool on);
    bool allowDelete() const { return allowDelete_; }
    void setAllowDelete(bool on) { allowDelete_ = on; }
    bool allowRowSizing() const { return allowRowSizing_; }
    void setAllowRowSizing(bool on);
    bool recordSelectors() const;
    void setRecordSelectors(bool on);
    bool extendRightColumn() const { return extendRightColumn_; }
    void setExtendRightColumn(bool on);
    int multiSelect() const { return multiSelect_; }
    void setMultiSelect(int mode);
    int cellTips() const { return cellTips_; }
    void setCellTips(int mode) { cellTips_ = mode; }
    bool fetchRowStyle() const { return fetchRowStyle_; }
    void setFetchRowStyle(bool on);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    // Row height in twips; 0 gives the height the font needs.
    double rowHeight() const;
    void setRowHeight(double twips);

    // ---- selection ------------------------------------------------------------------
    // The selected rows' bookmarks in the order they were selected.
    QList<vb::Value> selectedBookmarks() const { return selected_; }
    void addSelectedBookmark(const vb::Value& bookmark);
    void clearSelection();

    // ---- hit tests (twips from the grid's top left) ------------------------------------
    int pointAt(double x, double y) const;
    long rowContaining(double y) const;     // -1 when no row there
    int columnContaining(double x) const;   // column index, -1 when none
    bool cellContaining(double x, double y, long& row, int& column) const;

    // ---- hooks -----------------------------------------------------------------------------
    void setRowStyleCallback(RowStyleCallback callback);
    void setCellTipCallback(CellTipCallback callback) { cellTip_ = std::move(callback); }
    // The style the callback gives a row (the plain style when row styles are off).
    RowStyle rowStyle(long row) const;
    // The tip of a cell (row -1: the column header), as it would show.
    QString cellTip(int column, long row) const;

    // ---- editing ----------------------------------------------------------------------
    // Puts a value into a cell as the user's edit does (events included);
    // false when it was cancelled or refused.
    bool editCell(long row, int column, const vb::Value& value);
    // Writes the row in edit; false when cancelled or refused (the edit is dropped).
    bool updateRow();
    // Takes a cell editor that is still open: its text goes into the cell as
    // the operator's edit does (through beforeColUpdate, which may refuse it)
    // and the editor closes. Does not write the row (updateRow does). False
    // when an open editor's text was refused; true otherwise.
    bool commitEditor();
    // A cell editor is open.
    bool editorOpen() const;
    void cancelRow();
    // Every row read again from the database.
    void resyncAll();

    // ---- printing ------------------------------------------------------------------
    GridPrintInfo& printInfo() { return printInfo_; }
    const GridPrintInfo& printInfo() const { return printInfo_; }
    // Chooses the printer by name; printerName() reads back the one in use.
    void setPrinterName(const QString& name);
    QString printerName() const;
    bool printData();
    bool printPreview();
    bool pageSetup();

    QTableView* view() const { return view_; }
    DataGridModel* model() const { return model_; }

signals:
    void headClick(int column);
    void mouseDown(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);
    void dblClick();
    // The current row or column changed.
    void rowColChange();
    void beforeColUpdate(int column, const vb::Value& oldValue, const vb::Value& newValue, bool* cancel);
    void afterColUpdate(int column);
    void beforeRowUpdate(bool* cancel);
    void afterRowUpdate();
    // The recordset refused a change; the edit was dropped.
    void updateError(long number, const QString& description);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DataGridColumn;
    friend class DataGridModel;
    void columnChanged(DataGridColumn* column, int aspect);
    int columnOrder(const DataGridColumn* column) const;
    void setColumnOrder(DataGridColumn* column, int position);
    void applyLayout();
    void buildColumns(bool keepLayout);
    void applyColumn(DataGridColumn& column);
    void rowsReset();
    void followCursor();
    void showCursor();
    void viewCurrentChanged(long row);
    void selectionChanged();
    QPoint toGrid(QWidget* from, const QPoint& p) const;
    double xTwips(int px) const;
    double yTwips(int py) const;
    int xPixels(double twips) const;
    int yPixels(double twips) const;
    bool moveRecordset(long row);
    bool editCellValue(long row, int column, const vb::Value& value);

    QPointer<DataControl> dataControl_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<std::unique_ptr<DataGridColumn>> columns_;
    std::vector<DataGridColumn*> order_;  // display order, left to right
    int currentColumn_ = 0;
    bool applyingLayout_ = false;
    DataGridModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* captionLabel_ = nullptr;
    QString caption_;
    int dataMode_ = 0;
    bool holdFields_ = false;
    bool cleared_ = false;
    bool allowUpdate_ = false;
    bool lastEditAccepted_ = true;
    bool allowAddNew_ = false;
    bool allowDelete_ = false;
    bool allowRowSizing_ = false;
    bool extendRightColumn_ = false;
    int multiSelect_ = MultiSelectSimple;
    int cellTips_ = CellTipsNone;
    bool fetchRowStyle_ = false;
    int syncing_ = 0;
    QList<vb::Value> selected_;
    mutable QHash<double, long> bookmarkRows_;
    RowStyleCallback rowStyle_;
    CellTipCallback cellTip_;
    GridPrintInfo printInfo_;
    QString requestedPrinter_;
    QString printerInUse_;
};

} // namespace ui
