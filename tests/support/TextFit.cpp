/*
 * Finds texts that are cut off in a window by comparing the pixels a text needs with the pixels
 * its control leaves for it. textFitProblems hands the window and then its shown descendants to a
 * Checker, which picks a measuring method by widget class and gathers the misfits in one list. The
 * methods share a pattern: take the room from the style or the geometry, measure the text with the
 * font's metrics, and report when the need is larger.
 */
#include "tests/support/TextFit.h"

#include "platform/ui/NullableInput.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

QString widgetPath(const QWidget& window, const QWidget& control)
{
    // The window's own name is left out, so the window itself gives an empty path. A control
    // without an object name appears by class, as in tabs/QWidget/nameEdit.
    QStringList parts;
    for (const QWidget* w = &control; w && w != &window; w = w->parentWidget())
        parts.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return parts.join(QLatin1Char('/'));
}

namespace {

// Holds the window by reference, as the root of the paths it reports, so the window must outlive
// it. Problems pile up over the calls of check(), in call order.
class Checker {
public:
    explicit Checker(QWidget& window) : window_(window) {}

    QStringList problems;

    void check(QWidget& w)
    {
        // The first class that matches decides, and subclasses are measured like their base. A
        // widget of none of these classes passes unmeasured.
        if (auto* l = qobject_cast<QLabel*>(&w))
            label(*l);
        else if (auto* b = qobject_cast<QPushButton*>(&w))
            pushButton(*b);
        else if (auto* c = qobject_cast<QCheckBox*>(&w))
            indicatorButton(*c, QStyle::SE_CheckBoxContents, QStringLiteral("check box"));
        else if (auto* r = qobject_cast<QRadioButton*>(&w))
            indicatorButton(*r, QStyle::SE_RadioButtonContents, QStringLiteral("radio button"));
        else if (auto* t = qobject_cast<QToolButton*>(&w))
            toolButton(*t);
        else if (auto* g = qobject_cast<QGroupBox*>(&w))
            groupBox(*g);
        else if (auto* tb = qobject_cast<QTabBar*>(&w))
            tabBar(*tb);
        else if (auto* h = qobject_cast<QHeaderView*>(&w))
            header(*h);
        else if (auto* v = qobject_cast<QTableView*>(&w))
            cells(*v);
        else if (auto* cb = qobject_cast<QComboBox*>(&w))
            combo(*cb);
        else if (auto* e = qobject_cast<QLineEdit*>(&w))
            input(*e);
    }

private:
    void report(const QWidget& w, const QString& kind, const QString& text, int need, int have)
    {
        problems << QStringLiteral("%1 %2 \"%3\" needs %4 px, has %5")
                        .arg(widgetPath(window_, w), kind, text)
                        .arg(need)
                        .arg(have);
    }

    // The width of the widget that its parent shows (a control partly outside
    // its container is cut there).
    static QRect shownRect(const QWidget& w)
    {
        // Only the direct parent cuts; a top-level window counts whole. The result is in the
        // widget's own coordinates: a control at x 90, 50 wide, in a parent 120 wide shows 90 to
        // 119, which becomes 0 to 29, so 30 px.
        const QWidget* parent = w.parentWidget();
        if (!parent || w.isWindow())
            return w.rect();
        const QRect shown = w.geometry() & parent->rect();
        return shown.translated(-w.pos());
    }

    static int textWidth(const QFontMetrics& fm, const QString& text, bool mnemonic)
    {
        // With mnemonic set, the & that marks a shortcut takes no room: &Save is measured as Save.
        // Line breaks count, so the width is that of the widest line.
        return fm.size(mnemonic ? Qt::TextShowMnemonic : 0, text).width();
    }

    void label(QLabel& l)
    {
        if (l.text().isEmpty() || !l.pixmap().isNull() || l.hasScaledContents())
            return;
        // The label's own measure: its text in its font, plus its frame,
        // margin and indent.
        const QRect shown = shownRect(l);
        // A wrapping label can trade width for height, so only its height at the shown width is
        // tested.
        if (l.wordWrap()) {
            const int need = l.heightForWidth(shown.width());
            if (need > shown.height())
                report(l, QStringLiteral("label height"), l.text(), need, shown.height());
            return;
        }
        const QSize need = l.sizeHint();
        // The text's own box, where its alignment puts it.
        QRect text(QPoint(0, 0), need);
        // visualAlignment swaps left and right in a right-to-left layout, so the box lands where
        // the text is really drawn. A centred text of 120 px in a label 100 wide starts at -10 and
        // is cut at both ends.
        const Qt::Alignment a = QStyle::visualAlignment(l.layoutDirection(), l.alignment());
        if (a & Qt::AlignRight)
            text.moveRight(l.width() - 1);
        else if (a & Qt::AlignHCenter)
            text.moveLeft((l.width() - need.width()) / 2);
        if (a & Qt::AlignBottom)
            text.moveBottom(l.height() - 1);
        else if (a & Qt::AlignVCenter)
            text.moveTop((l.height() - need.height()) / 2);
        // Position counts as well as size: a right-aligned text of 60 px in a label 100 wide, of
        // which the parent shows 80, lies at 40 to 99 and is reported although 60 is less than 80.
        if (need.width() > shown.width() || text.left() < shown.left() || text.right() > shown.right())
            report(l, QStringLiteral("label"), l.text(), need.width(), shown.width());
        // A label's font may be taller than its place (a frame or margin counts).
        else if (need.height() > shown.height() + 2)
            report(l, QStringLiteral("label height"), l.text(), need.height(), shown.height());
        // The label's text must not run under the input it names.
        if (QWidget* buddy = l.buddy(); buddy && buddy->parentWidget() == l.parentWidget() && buddy->isVisible()) {
            const QRect onParent = text.translated(l.pos());
            const QRect under = onParent & buddy->geometry();
            // One pixel of overlap is let pass. A text 80 wide at x 10 ends at 89; with its input
            // at x 80 they share 10 px, and the line says needs 80, has 70.
            if (under.width() > 1 && under.height() > 1)
                report(l, QStringLiteral("label under its input"), l.text(), need.width(),
                       std::max(0, buddy->geometry().left() - onParent.left()));
        }
    }

    void pushButton(QPushButton& b)
    {
        if (b.text().isEmpty())
            return;
        // The style works out the contents rectangle from this option, so it must carry what the
        // real button has: a flat button or one with a menu may get different room.
        QStyleOptionButton opt;
        opt.initFrom(&b);
        opt.text = b.text();
        opt.icon = b.icon();
        opt.iconSize = b.iconSize();
        if (b.isFlat())
            opt.features |= QStyleOptionButton::Flat;
        if (b.menu())
            opt.features |= QStyleOptionButton::HasMenu;
        const QRect contents = b.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &b) & shownRect(b);
        int need = textWidth(b.fontMetrics(), b.text(), true);
        // The icon stands beside the text, with 4 px between them: a 16 px icon and a 50 px text
        // need 70.
        if (!b.icon().isNull())
            need += b.iconSize().width() + 4;
        if (need > contents.width())
            report(b, QStringLiteral("button"), b.text(), need, contents.width());
        const int height = b.fontMetrics().height();
        // Two pixels too few are tolerated, as for labels; from three on it is reported.
        if (height > contents.height() + 2)
            report(b, QStringLiteral("button height"), b.text(), height, contents.height());
    }

    void indicatorButton(QAbstractButton& b, QStyle::SubElement element, const QString& kind)
    {
        if (b.text().isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(&b);
        opt.text = b.text();
        const QRect contents = b.style()->subElementRect(element, &opt, &b);
        const QRect shown = shownRect(b);
        // Measured from the control's left edge, so the indicator and its gap are part of the
        // need: contents starting at 20 and a text of 70 need 90, and a control showing 85 px is
        // reported.
        const int need = contents.left() + textWidth(b.fontMetrics(), b.text(), true);
        // right() is the last pixel inside, hence the + 1 to get a width. A control cut at its
        // left edge is reported even when the text would fit.
        if (need > shown.right() + 1 || shown.left() > 0)
            report(b, kind, b.text(), need, shown.right() + 1);
    }

    void toolButton(QToolButton& b)
    {
        // Icon-only is the default style of a QToolButton, so one is measured only after being
        // given another style.
        if (b.text().isEmpty() || b.toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        const int frame = b.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b);
        const QRect contents = shownRect(b).adjusted(frame, frame, -frame, -frame);
        int need = textWidth(b.fontMetrics(), b.text(), true);
        // An icon above the text takes no width from it, so only the beside style adds the icon.
        if (b.toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b.icon().isNull())
            need += b.iconSize().width() + 4;
        if (need > contents.width())
            report(b, QStringLiteral("tool button"), b.text(), need, contents.width());
    }

    void groupBox(QGroupBox& g)
    {
        if (g.title().isEmpty())
            return;
        // The title sits on the frame, indented from its left end.
        const int need = textWidth(g.fontMetrics(), g.title(), true) + 2 * g.fontMetrics().horizontalAdvance(QLatin1Char(' '));
        const int have = shownRect(g).width();
        if (need > have)
            report(g, QStringLiteral("frame title"), g.title(), need, have);
    }

    void tabBar(QTabBar& t)
    {
        // The padding the style adds to a tab's text, which the tab's width must hold too.
        const int space = t.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &t);
        for (int i = 0; i < t.count(); ++i) {
            if (!t.isTabVisible(i))
                continue;
            const QRect r = t.tabRect(i);
            const int need = textWidth(t.fontMetrics(), t.tabText(i), true) + space;
            // A tab can be wide enough and still run past the end of the bar. One at 180 to 259 in
            // a bar 240 wide has 80 px of its own but only 60 inside, and 60 is reported.
            if (need > r.width() || r.right() >= t.width())
                report(t, QStringLiteral("tab"), t.tabText(i), need, std::min(r.width(), t.width() - r.left()));
        }
    }

    void header(QHeaderView& h)
    {
        // A table's row header is a QHeaderView as well and arrives here too; it is passed over.
        if (h.orientation() != Qt::Horizontal || !h.model())
            return;
        const int margin = h.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &h);
        // Logical indexes match the model's columns even when sections have been moved, so text
        // and size belong together.
        for (int logical = 0; logical < h.count(); ++logical) {
            if (h.isSectionHidden(logical) || h.sectionSize(logical) <= 0)
                continue;
            const QString text = h.model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            QFont font = h.font();
            const QVariant f = h.model()->headerData(logical, Qt::Horizontal, Qt::FontRole);
            // A model's font may set just one trait, such as bold; resolve fills in the rest from
            // the header's own font. Bold text is wider, so measuring with the plain font would
            // miss cuts.
            if (f.canConvert<QFont>())
                font = f.value<QFont>().resolve(font);
            const int need = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
            if (need > h.sectionSize(logical))
                report(h, QStringLiteral("heading"), text, need, h.sectionSize(logical));
        }
    }

    // The cells of the rows a list shows (the first screenful).
    void cells(QTableView& v)
    {
        QAbstractItemModel* model = v.model();
        if (!model)
            return;
        // The style's item margin on each side of the text, with one more pixel as Qt's own item
        // drawing adds.
        const int margin = v.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &v) + 1;
        // The cap keeps long lists quick to check; a text from the twenty-first row on is not
        // measured.
        const int rows = std::min(model->rowCount(), 20);
        for (int column = 0; column < model->columnCount(); ++column) {
            const int width = v.columnWidth(column);
            if (v.isColumnHidden(column) || width <= 0)
                continue;
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = model->index(row, column);
                const QString text = model->data(index, Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                QFont font = v.font();
                const QVariant f = model->data(index, Qt::FontRole);
                if (f.canConvert<QFont>())
                    font = f.value<QFont>().resolve(font);
                const int need = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
                // Compared with the column's full width, not the part scrolled into view, so a
                // column beyond the right edge is judged like the others.
                if (need > width)
                    report(v, QStringLiteral("cell"), text, need, width);
            }
        }
    }

    void combo(QComboBox& c)
    {
        QStyleOptionComboBox opt;
        opt.initFrom(&c);
        opt.editable = c.isEditable();
        opt.frame = c.hasFrame();
        // The edit field leaves out the arrow and the frame, so only the room for the text
        // remains.
        const QRect field = c.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &c)
            & shownRect(c);
        // All entries are measured, not just the current one, since choosing another would put it
        // in the same field.
        for (int i = 0; i < c.count(); ++i) {
            const QString text = c.itemText(i);
            const int need = c.fontMetrics().horizontalAdvance(text);
            if (need > field.width())
                report(c, QStringLiteral("combo entry"), text, need, field.width());
        }
    }

    // Dates and times show whole in their inputs.
    void input(QLineEdit& e)
    {
        // A plain line edit can scroll a long text, so it is left alone; only one placed directly
        // in a NullableInput is measured.
        if (e.text().isEmpty() || !qobject_cast<ui::NullableInput*>(e.parentWidget()))
            return;
        const QMargins m = e.textMargins();
        const int frame = e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &e) : 0;
        // Qt's line edit keeps 2 px of its own on each side of the text.
        const int have = shownRect(e).width() - 2 * frame - m.left() - m.right() - 4;
        const int need = e.fontMetrics().horizontalAdvance(e.text());
        if (need > have)
            report(e, QStringLiteral("input"), e.text(), need, have);
    }

    QWidget& window_;
};

bool shownIn(const QWidget& w, const QWidget& window)
{
    // Asks whether the control would show if the window did, so a control hidden by itself or by
    // an ancestor below the window drops out.
    if (!w.isVisibleTo(&window))
        return false;
    // A control inside a page that is hidden, or a pop-up list, is not shown.
    for (const QWidget* p = &w; p && p != &window; p = p->parentWidget())
        if (p->isWindow())
            return false;
    // Nor is a control wholly below or beside the window's edge (the lower
    // part of an editor shown collapsed).
    if (&w != &window && !window.rect().intersects(QRect(w.mapTo(&window, QPoint(0, 0)), w.size())))
        return false;
    return true;
}

} // namespace

QStringList textFitProblems(QWidget& window)
{
    Checker checker(window);
    // findChildren does not return the window itself, so it is checked on its own first. The
    // search goes through all levels, which is why shownIn has to sort out hidden pages and
    // pop-ups.
    checker.check(window);
    for (QWidget* w : window.findChildren<QWidget*>())
        if (shownIn(*w, window))
            checker.check(*w);
    return checker.problems;
}
