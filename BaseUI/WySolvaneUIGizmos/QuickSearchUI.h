#pragma once
// QuickSearchUI: a small search box for a dialog — a captioned frame holding
// an editable drop-down of earlier search texts and a button with a
// binoculars icon. When the user commits a text (Enter in the box, or a
// choice from its list) the control adds it to the list unless an equal entry
// is there already and raises CriteriaChanged; the button raises
// SuperSearchClicked. The control keeps a fixed size of 4000 by 600 twips.

#include "BaseUI/WySolvaneUIGizmos/GizmoControl.h"
#include "platform/vb/Value.h"

class QComboBox;
class QGroupBox;
class QPushButton;

namespace WySolvaneUIGizmos10 {

class WYSOLVANEUIGIZMOS10_EXPORT QuickSearchUI : public GizmoControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY captionChanged)
    Q_PROPERTY(QString Criteria READ Criteria WRITE setCriteria)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty NOTIFY enabledChanged)
    Q_PROPERTY(bool SuperSearchEnabled READ SuperSearchEnabled WRITE setSuperSearchEnabled NOTIFY superSearchEnabledChanged)
    Q_PROPERTY(vb::Value ListValues READ ListValues)
    Q_PROPERTY(quint32 CaptionForeColour READ CaptionForeColour WRITE setCaptionForeColour)
    Q_PROPERTY(quint32 CriteriaBackColour READ CriteriaBackColour WRITE setCriteriaBackColour)

public:
    static constexpr int kWidthTwips = 4000;
    static constexpr int kHeightTwips = 600;
    static constexpr quint32 kDefaultCriteriaBackColour = 0x80000005u; // the system's window background
    static constexpr quint32 kDefaultCaptionForeColour = 0x80000012u;  // the system's button text
    static constexpr quint32 kDisabledBackColour = 0x8000000Bu;        // the system's inactive border

    explicit QuickSearchUI(QWidget* parent = nullptr);
    ~QuickSearchUI() override;

    QString Caption() const { return caption_; }
    // An empty caption is ignored.
    void setCaption(const QString& caption);

    // The box's text. Setting it touches neither the list nor the host: no
    // CriteriaChanged, no property change.
    QString Criteria() const;
    void setCriteria(const QString& criteria);

    bool Enabled() const { return ownEnabled(); }
    void setEnabledProperty(bool enabled);

    bool SuperSearchEnabled() const { return superSearchEnabled_; }
    void setSuperSearchEnabled(bool enabled);

    // Null when the list is empty, else the entries as an array from 0.
    vb::Value ListValues() const;
    void ListClear();
    // Adds the text at the end unless an entry equal to it without regard to
    // case is there already; an empty text is ignored.
    void ListAdd(const QString& inNewItem);
    qint16 ListCount() const;

    quint32 CaptionForeColour() const { return captionForeColour_; }
    void setCaptionForeColour(quint32 colour);
    quint32 CriteriaBackColour() const { return criteriaBackColour_; }
    void setCriteriaBackColour(quint32 colour);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // The parts, for hosts' focus handling and tests.
    QGroupBox* frame() const { return fmeQuickSearch_; }
    QComboBox* box() const { return cboQuickSearch_; }
    QPushButton* searchButton() const { return cmdQuickSearch_; }

signals:
    void CriteriaChanged(const QString& inCriteria);
    void SuperSearchClicked();

    void captionChanged(const QString& caption);
    void enabledChanged(bool enabled);
    void superSearchEnabledChanged(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void QuickSearchCommit();
    void QuickSearchListAddUnique(const QString& text);
    // Caption, caption colour and enabled state onto the parts.
    void QuickSearchRefreshParts();
    void QuickSearchApplyEnabledState();

    QString caption_;
    bool superSearchEnabled_ = true;
    quint32 criteriaBackColour_ = kDefaultCriteriaBackColour;
    quint32 captionForeColour_ = kDefaultCaptionForeColour;
    bool settingCriteria_ = false;

    QGroupBox* fmeQuickSearch_ = nullptr;
    QComboBox* cboQuickSearch_ = nullptr;
    QPushButton* cmdQuickSearch_ = nullptr;
};

} // namespace WySolvaneUIGizmos10
