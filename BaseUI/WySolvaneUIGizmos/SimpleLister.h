#pragma once
// SimpleLister: a list of items, each a header and a body, shown one after
// the other in a rich text view — the header on a line of its own in bold and
// underlined, the body below it, and a gap of empty lines between items. The
// host hands over the whole list at once through ListData.

#include "BaseUI/WySolvaneUIGizmos/GizmoControl.h"
#include "BaseUI/WySolvaneUIGizmos/SimpleListerModel.h"

class QTextEdit;

namespace WySolvaneUIGizmos10 {

class WYSOLVANEUIGIZMOS10_EXPORT SimpleLister : public GizmoControl {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty NOTIFY enabledChanged)
    Q_PROPERTY(quint32 BackColour READ BackColour WRITE setBackColour)
    Q_PROPERTY(qint32 GapSize READ GapSize WRITE setGapSize NOTIFY gapSizeChanged)
    Q_PROPERTY(vb::Value ListData READ ListData WRITE setListData)

public:
    static constexpr quint32 kDefaultBackColour = 0x00C0FFFFu;  // RGB 255, 255, 192, pale yellow
    static constexpr quint32 kDisabledBackColour = 0x8000000Bu; // the system's inactive border
    static constexpr int kMinimumTwips = 1000;
    // The error a refused ListData raises: number 13 of the interface-defined
    // range (0x8004000D), as the 32-bit error number hosts compare against.
    static constexpr long kErrIllegalListData = long(qint32(0x8004000Du));

    explicit SimpleLister(QWidget* parent = nullptr);
    ~SimpleLister() override;

    bool Enabled() const { return ownEnabled(); }
    void setEnabledProperty(bool enabled);

    quint32 BackColour() const { return backColour_; }
    void setBackColour(quint32 colour);

    // Any value is taken; values other than 0, 1 and 2 give no gap.
    qint32 GapSize() const { return gapSize_; }
    void setGapSize(qint32 gapSize);

    // Null while no list was accepted, else the value accepted, whole.
    vb::Value ListData() const;
    // An array of pairs (header, body), a Null (empties the list) or any
    // other value (empties the list and reads back Null). Raises
    // vb::RuntimeError kErrIllegalListData, source "SimpleLister", for an
    // array without a valid pair, and the conversion's error for an element
    // that cannot become text; the list on show stays as it was.
    void setListData(const vb::Value& value);

    // Renders the list again; returns Empty.
    vb::Value Redraw();

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // The list record and the text last rendered, and the view they show in.
    const SimpleListerData& listRecord() const { return list_; }
    const SimpleListerText& renderedText() const { return rendered_; }
    QTextEdit* box() const { return rtbNotesText_; }

signals:
    void enabledChanged(bool enabled);
    void gapSizeChanged(qint32 gapSize);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SimpleListerRender();
    // The enabled state and colour onto the view.
    void SimpleListerPaintBox();

    qint32 gapSize_ = wysSLGapSizeSmall;
    quint32 backColour_ = kDefaultBackColour;
    SimpleListerData list_;
    SimpleListerText rendered_;

    QTextEdit* rtbNotesText_ = nullptr;
};

} // namespace WySolvaneUIGizmos10
