// Printing a grid: its shown columns in display order, every row of the
// list with its row style, under the page header and over the page footer
// kept in the grid's print information.

#include "platform/ui/DataGrid.h"

#include "platform/ado/Recordset.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataGridModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTableView>

#include <cmath>

namespace ui {

namespace {

struct PrintColumn {
    QString caption;
    double widthTwips = 0;
    int alignment = Qt::AlignLeft;
    bool checkBox = false;
};

struct PrintRow {
    QStringList texts;
    std::vector<bool> checked;
    RowStyle style;
};

class GridDocument : public print::Document {
public:
    GridDocument(const DataGrid& grid, const DataGridModel& model) : info_(grid.printInfo())
    {
        baseFont_ = grid.view()->font();
        std::vector<int> shown;
        for (int v = 0; v < grid.columnCount(); ++v) {
            for (int i = 0; i < grid.columnCount(); ++i) {
                const DataGridColumn& c = const_cast<DataGrid&>(grid).column(i);
                if (c.order() == v && c.visible() && c.width() > 0)
                    shown.push_back(i);
            }
        }
        for (int i : shown) {
            const DataGridColumn& c = const_cast<DataGrid&>(grid).column(i);
            PrintColumn pc;
            pc.caption = c.caption();
            pc.widthTwips = c.width();
            pc.checkBox = c.valueItems().presentation() == DataGridValueItems::CheckBox;
            const int a = c.alignment();
            pc.alignment = a == DataGridColumn::Right ? Qt::AlignRight
                         : a == DataGridColumn::Centre ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
            columns_.push_back(pc);
        }
        for (long r = 0; r < model.dataRows(); ++r) {
            PrintRow row;
            row.style = model.style(r);
            for (int i : shown) {
                const QModelIndex idx = model.index(int(r), i);
                row.texts << model.data(idx, Qt::DisplayRole).toString();
                row.checked.push_back(model.data(idx, Qt::CheckStateRole).toInt() == Qt::Checked);
            }
            rows_.push_back(std::move(row));
        }
    }

    int layout(QPainter& painter, const QSizeF& page) override
    {
        const double dpi = painter.device()->logicalDpiY();
        QFont body = baseFont_;
        body.setPointSizeF(std::max(6.0, baseFont_.pointSizeF()));
        body_ = QFont(body, painter.device());
        headerFont_ = QFont(info_.pageHeaderFont, painter.device());
        footerFont_ = QFont(info_.pageFooterFont, painter.device());
        rowHeight_ = QFontMetricsF(body_).height() * 1.4;
        headerHeight_ = info_.pageHeader.isEmpty() ? 0 : QFontMetricsF(headerFont_).height() * 1.6;
        footerHeight_ = info_.pageFooter.isEmpty() ? 0 : QFontMetricsF(footerFont_).height() * 1.6;
        double total = 0;
        for (const PrintColumn& c : columns_)
            total += c.widthTwips / 1440.0 * painter.device()->logicalDpiX();
        // A list wider than the page is narrowed to fit it.
        scale_ = total > page.width() && total > 0 ? page.width() / total : 1.0;
        (void)dpi;
        const double body_h = page.height() - headerHeight_ - footerHeight_ - rowHeight_;
        rowsPerPage_ = std::max(1, int(std::floor(body_h / rowHeight_)));
        return std::max<int>(1, int((rows_.size() + size_t(rowsPerPage_) - 1) / size_t(rowsPerPage_)));
    }

    void paintPage(QPainter& painter, const QSizeF& page, int pageNumber, int pageCount) override
    {
        const double dpiX = painter.device()->logicalDpiX();
        double y = 0;
        if (headerHeight_ > 0) {
            painter.setFont(headerFont_);
            print::paintSections(painter, QRectF(0, 0, page.width(), headerHeight_), info_.pageHeader, pageNumber,
                                 pageCount);
            y += headerHeight_;
        }
        std::vector<double> xs{0};
        for (const PrintColumn& c : columns_)
            xs.push_back(xs.back() + c.widthTwips / 1440.0 * dpiX * scale_);
        const double pad = rowHeight_ * 0.15;
        const QPen grid(QColor(128, 128, 128), 0);

        painter.setFont(body_);
        if (pageNumber == 1 || info_.repeatColumnHeaders) {
            for (size_t i = 0; i < columns_.size(); ++i) {
                const QRectF cell(xs[i], y, xs[i + 1] - xs[i], rowHeight_);
                painter.fillRect(cell, QColor(224, 224, 224));
                painter.setPen(grid);
                painter.drawRect(cell);
                painter.setPen(Qt::black);
                painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                                 columns_[i].caption);
            }
            y += rowHeight_;
        }
        const size_t first = size_t(pageNumber - 1) * size_t(rowsPerPage_);
        for (size_t r = first; r < rows_.size() && r < first + size_t(rowsPerPage_); ++r) {
            const PrintRow& row = rows_[r];
            QFont f = body_;
            f.setBold(row.style.bold);
            painter.setFont(f);
            for (size_t i = 0; i < columns_.size(); ++i) {
                const QRectF cell(xs[i], y, xs[i + 1] - xs[i], rowHeight_);
                if (row.style.backColour.isValid())
                    painter.fillRect(cell, row.style.backColour);
                painter.setPen(grid);
                painter.drawRect(cell);
                painter.setPen(row.style.foreColour.isValid() ? row.style.foreColour : QColor(Qt::black));
                if (columns_[i].checkBox) {
                    const double s = rowHeight_ * 0.5;
                    const QRectF box(cell.center().x() - s / 2, cell.center().y() - s / 2, s, s);
                    painter.drawRect(box);
                    if (row.checked[i]) {
                        painter.drawLine(box.topLeft(), box.bottomRight());
                        painter.drawLine(box.topRight(), box.bottomLeft());
                    }
                    continue;
                }
                const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
                const QString text = QFontMetricsF(f).elidedText(row.texts[int(i)], Qt::ElideRight, inner.width());
                painter.drawText(inner, Qt::AlignVCenter | columns_[i].alignment | Qt::TextSingleLine, text);
            }
            y += rowHeight_;
        }
        if (footerHeight_ > 0) {
            painter.setPen(Qt::black);
            painter.setFont(footerFont_);
            print::paintSections(painter, QRectF(0, page.height() - footerHeight_, page.width(), footerHeight_),
                                 info_.pageFooter, pageNumber, pageCount);
        }
    }

private:
    GridPrintInfo info_;
    QFont baseFont_, body_, headerFont_, footerFont_;
    std::vector<PrintColumn> columns_;
    std::vector<PrintRow> rows_;
    double rowHeight_ = 0, headerHeight_ = 0, footerHeight_ = 0, scale_ = 1;
    int rowsPerPage_ = 1;
};

print::PageSettings settingsOf(const GridPrintInfo& info, const QString& printer, const QString& name)
{
    print::PageSettings s;
    s.printerName = printer;
    s.orientation = info.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    s.paperSize = info.paperSize;
    s.marginLeft = info.marginLeft;
    s.marginRight = info.marginRight;
    s.marginTop = info.marginTop;
    s.marginBottom = info.marginBottom;
    s.previewCaption = info.previewCaption;
    s.previewZoom = info.previewInitZoom;
    s.documentName = name;
    return s;
}

QString documentName(const GridPrintInfo& info)
{
    const print::Sections s = print::splitSections(info.pageHeader);
    for (const QString& t : {s.centre, s.left, s.right})
        if (!t.trimmed().isEmpty())
            return t.trimmed();
    return QStringLiteral("List");
}

} // namespace

void DataGrid::setPrinterName(const QString& name)
{
    print::PageSettings s;
    printerInUse_ = print::selectPrinter(s, name);
    requestedPrinter_ = s.printerName; // empty when the default is used
}

QString DataGrid::printerName() const
{
    return printerInUse_.isEmpty() ? print::printHandler().defaultPrinterName() : printerInUse_;
}

bool DataGrid::printData()
{
    GridDocument doc(*this, *model_);
    return print::printHandler().print(doc, settingsOf(printInfo_, requestedPrinter_, documentName(printInfo_)));
}

bool DataGrid::printPreview()
{
    GridDocument doc(*this, *model_);
    return print::printHandler().preview(doc, settingsOf(printInfo_, requestedPrinter_, documentName(printInfo_)),
                                         window());
}

bool DataGrid::pageSetup()
{
    print::PageSettings s = settingsOf(printInfo_, requestedPrinter_, documentName(printInfo_));
    if (!print::printHandler().pageSetup(s, window()))
        return false;
    printInfo_.orientation = s.orientation == QPageLayout::Landscape ? 2 : 1;
    printInfo_.paperSize = s.paperSize;
    printInfo_.marginLeft = s.marginLeft;
    printInfo_.marginRight = s.marginRight;
    printInfo_.marginTop = s.marginTop;
    printInfo_.marginBottom = s.marginBottom;
    return true;
}

} // namespace ui
