// Printing a grid: its shown columns in display order, every row of the
// list with its row style, under the page header and over the page footer
// kept in the grid's print information. Each printed column is as wide as
// its widest value and its header need, whatever its width on the screen;
// a list wider than the page wraps its widest cells, then takes a smaller
// font, so that no value is ever cut.

#include "platform/ui/DataGrid.h"

#include "platform/ado/Recordset.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataGridModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTableView>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ui {

namespace {

struct PrintColumn {
    QString caption;
    int alignment = Qt::AlignLeft;
    bool checkBox = false;
    bool breakWords = false; // wraps inside words (the smallest font was still too wide)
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
        QPaintDevice* device = painter.device();
        headerFont_ = QFont(info_.pageHeaderFont, device);
        footerFont_ = QFont(info_.pageFooterFont, device);
        headerHeight_ = info_.pageHeader.isEmpty() ? 0 : QFontMetricsF(headerFont_, device).height() * 1.6;
        footerHeight_ = info_.pageFooter.isEmpty() ? 0 : QFontMetricsF(footerFont_, device).height() * 1.6;

        // Each column as wide as its widest value and its header; a list
        // wider than the page wraps its widest cells, then takes a smaller
        // font. A value is never cut.
        const double start = std::max(kSmallestPoints, baseFont_.pointSizeF() > 0 ? baseFont_.pointSizeF() : 8.0);
        for (double points = start;; points -= 0.5) {
            const bool last = points - 0.5 < kSmallestPoints;
            if (fitColumns(device, page.width(), points, last) || last)
                break;
        }
        measureRows(device);

        // Pages: as many whole rows as fit under the page header, the
        // column header and over the footer.
        pageStarts_.clear();
        const double room = std::max(1.0, page.height() - headerHeight_ - footerHeight_);
        size_t r = 0;
        bool firstPage = true;
        do {
            pageStarts_.push_back(r);
            double used = (firstPage || info_.repeatColumnHeaders) ? captionHeight_ : 0;
            size_t onPage = 0;
            while (r < rows_.size() && (onPage == 0 || used + rowHeights_[r] <= room)) {
                used += rowHeights_[r];
                ++r;
                ++onPage;
            }
            firstPage = false;
        } while (r < rows_.size());
        return int(pageStarts_.size());
    }

    void paintPage(QPainter& painter, const QSizeF& page, int pageNumber, int pageCount) override
    {
        double y = 0;
        if (headerHeight_ > 0) {
            painter.setFont(headerFont_);
            print::paintSections(painter, QRectF(0, 0, page.width(), headerHeight_), info_.pageHeader, pageNumber,
                                 pageCount);
            y += headerHeight_;
        }
        const QPen grid(QColor(128, 128, 128), 0);

        if (pageNumber == 1 || info_.repeatColumnHeaders) {
            painter.setFont(body_);
            for (size_t i = 0; i < columns_.size(); ++i) {
                const QRectF cell(xs_[i], y, xs_[i + 1] - xs_[i], captionHeight_);
                painter.fillRect(cell, QColor(224, 224, 224));
                painter.setPen(grid);
                painter.drawRect(cell);
                painter.setPen(Qt::black);
                painter.drawText(cell.adjusted(pad_, vinset_, -pad_, -vinset_), columns_[i].caption,
                                 textOption(i, Qt::AlignLeft));
            }
            y += captionHeight_;
        }
        const size_t first = size_t(pageNumber - 1) < pageStarts_.size() ? pageStarts_[size_t(pageNumber - 1)] : rows_.size();
        const size_t end = size_t(pageNumber) < pageStarts_.size() ? pageStarts_[size_t(pageNumber)] : rows_.size();
        for (size_t r = first; r < end; ++r) {
            const PrintRow& row = rows_[r];
            const double h = rowHeights_[r];
            QFont f = body_;
            f.setBold(row.style.bold);
            painter.setFont(f);
            for (size_t i = 0; i < columns_.size(); ++i) {
                const QRectF cell(xs_[i], y, xs_[i + 1] - xs_[i], h);
                if (row.style.backColour.isValid())
                    painter.fillRect(cell, row.style.backColour);
                painter.setPen(grid);
                painter.drawRect(cell);
                painter.setPen(row.style.foreColour.isValid() ? row.style.foreColour : QColor(Qt::black));
                if (columns_[i].checkBox) {
                    const double s = std::min(lineHeight_ * 0.7, cell.width() - 2 * pad_);
                    const QRectF box(cell.center().x() - s / 2, cell.center().y() - s / 2, s, s);
                    painter.drawRect(box);
                    if (row.checked[i]) {
                        painter.drawLine(box.topLeft(), box.bottomRight());
                        painter.drawLine(box.topRight(), box.bottomLeft());
                    }
                    continue;
                }
                painter.drawText(cell.adjusted(pad_, vinset_, -pad_, -vinset_), row.texts[int(i)],
                                 textOption(i, columns_[i].alignment));
            }
            y += h;
        }
        if (footerHeight_ > 0) {
            painter.setPen(Qt::black);
            painter.setFont(footerFont_);
            print::paintSections(painter, QRectF(0, page.height() - footerHeight_, page.width(), footerHeight_),
                                 info_.pageFooter, pageNumber, pageCount);
        }
    }

private:
    static constexpr double kSmallestPoints = 5.0;

    // Cells wrap at word breaks; a column whose words do not fit even in
    // the smallest type breaks a word only where it must.
    QTextOption::WrapMode wrapMode(size_t column) const
    {
        return columns_[column].breakWords ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap;
    }
    QTextOption textOption(size_t column, int alignment) const
    {
        QTextOption option(Qt::Alignment(alignment) | Qt::AlignVCenter);
        option.setWrapMode(wrapMode(column));
        return option;
    }
    // The height of a text wrapped to a width, as drawText lays it out.
    static double textHeight(const QFont& font, QPaintDevice* device, double width, const QString& text,
                             QTextOption::WrapMode mode)
    {
        QTextLayout layout(text, font, device);
        QTextOption option;
        option.setWrapMode(mode);
        layout.setTextOption(option);
        double height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        return height;
    }

    // The width a text needs on one line, and the width of its longest word
    // (the narrowest it can wrap to without breaking a word).
    static void measure(const QFontMetricsF& fm, const QString& text, double& whole, double& word)
    {
        whole = std::max(whole, fm.horizontalAdvance(text));
        qsizetype start = -1;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool space = i == text.size() || text[i].isSpace();
            if (!space && start < 0)
                start = i;
            if (space && start >= 0) {
                word = std::max(word, fm.horizontalAdvance(text.mid(start, i - start)));
                start = -1;
            }
        }
    }

    // Chooses the column widths at this font size; false when even wrapped
    // at word breaks the columns do not fit the page width. On the last
    // try, the columns whose words do not fit wrap inside words instead.
    bool fitColumns(QPaintDevice* device, double pageWidth, double points, bool last)
    {
        QFont body = baseFont_;
        body.setPointSizeF(points);
        body_ = QFont(body, device);
        QFont bold = body_;
        bold.setBold(true);
        const QFontMetricsF fm(body_, device), fmBold(bold, device);
        lineHeight_ = fm.height();
        pad_ = lineHeight_ * 0.25;
        vinset_ = lineHeight_ * 0.15;

        const size_t n = columns_.size();
        std::vector<double> natural(n, 0), least(n, 0);
        for (size_t i = 0; i < n; ++i) {
            double whole = 0, word = 0;
            measure(fm, columns_[i].caption, whole, word);
            if (columns_[i].checkBox) {
                // No wider than its header (and room for the box).
                natural[i] = least[i] = std::max(whole, lineHeight_ * 0.7) + 2 * pad_;
                continue;
            }
            for (const PrintRow& row : rows_)
                measure(row.style.bold ? fmBold : fm, row.texts[int(i)], whole, word);
            natural[i] = whole + 2 * pad_ + 1;
            least[i] = word + 2 * pad_ + 1;
            columns_[i].breakWords = false;
        }
        double leastTotal = std::accumulate(least.begin(), least.end(), 0.0);
        if (leastTotal > pageWidth) {
            if (!last)
                return false;
            // The smallest font and still too wide: the widest words break
            // where they must, a few characters being the least a column
            // keeps.
            const double few = fm.horizontalAdvance(QStringLiteral("MMM")) + 2 * pad_;
            for (size_t i = 0; i < n; ++i) {
                if (!columns_[i].checkBox && least[i] > few) {
                    least[i] = few;
                    columns_[i].breakWords = true;
                }
            }
            leastTotal = std::accumulate(least.begin(), least.end(), 0.0);
        }
        // The widest columns give way first: every column keeps its natural
        // width up to a common cap, found so that the row fills the page.
        std::vector<double> width = natural;
        if (std::accumulate(natural.begin(), natural.end(), 0.0) > pageWidth) {
            auto total = [&](double cap) {
                double t = 0;
                for (size_t i = 0; i < n; ++i)
                    t += std::min(natural[i], std::max(least[i], cap));
                return t;
            };
            double lo = 0, hi = *std::max_element(natural.begin(), natural.end());
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                (total(mid) > pageWidth ? hi : lo) = mid;
            }
            for (size_t i = 0; i < n; ++i)
                width[i] = std::min(natural[i], std::max(least[i], lo));
        }
        xs_.assign(1, 0.0);
        for (double w : width)
            xs_.push_back(xs_.back() + w);
        return true;
    }

    // Every row as tall as its tallest cell.
    void measureRows(QPaintDevice* device)
    {
        QFont bold = body_;
        bold.setBold(true);
        // One line to a row takes 1.4 lines, as the grid's rows do.
        const double vpad = lineHeight_ * 0.4;
        auto heightOf = [&](const QFont& font, size_t i, const QString& text) {
            const double w = std::max(1.0, xs_[i + 1] - xs_[i] - 2 * pad_);
            return std::max(lineHeight_, textHeight(font, device, w, text, wrapMode(i))) + vpad;
        };
        captionHeight_ = lineHeight_ + vpad;
        for (size_t i = 0; i < columns_.size(); ++i)
            captionHeight_ = std::max(captionHeight_, heightOf(body_, i, columns_[i].caption));
        rowHeights_.assign(rows_.size(), lineHeight_ + vpad);
        for (size_t r = 0; r < rows_.size(); ++r) {
            const QFont& font = rows_[r].style.bold ? bold : body_;
            for (size_t i = 0; i < columns_.size(); ++i)
                if (!columns_[i].checkBox && !rows_[r].texts[int(i)].isEmpty())
                    rowHeights_[r] = std::max(rowHeights_[r], heightOf(font, i, rows_[r].texts[int(i)]));
        }
    }

    GridPrintInfo info_;
    QFont baseFont_, body_, headerFont_, footerFont_;
    std::vector<PrintColumn> columns_;
    std::vector<PrintRow> rows_;
    std::vector<double> xs_{0.0};
    std::vector<double> rowHeights_;
    std::vector<size_t> pageStarts_;
    double lineHeight_ = 0, pad_ = 0, vinset_ = 0, captionHeight_ = 0, headerHeight_ = 0, footerHeight_ = 0;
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
