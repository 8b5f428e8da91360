#pragma once
// ActionStrip: the row of command buttons (OK, Cancel, Apply, New, Close) at
// the bottom right of the edit dialogs. It raises one signal per button,
// sizes itself to the buttons it shows and then raises RequireReposition so
// that its host can move it into its corner.

#include "BaseUI/WySolvaneUIGizmos/ActionStripLayout.h"
#include "BaseUI/WySolvaneUIGizmos/GizmoControl.h"

#include <QSize>

#include <array>

class QFrame;
class QPushButton;

namespace WySolvaneUIGizmos10 {

class WYSOLVANEUIGIZMOS10_EXPORT ActionStrip : public GizmoControl {
    Q_OBJECT
    Q_PROPERTY(bool OKEnabled READ OKEnabled WRITE setOKEnabled NOTIFY buttonsChanged)
    Q_PROPERTY(bool OKVisible READ OKVisible CONSTANT)
    Q_PROPERTY(QString OKCaption READ OKCaption WRITE setOKCaption NOTIFY buttonsChanged)
    Q_PROPERTY(QString OKToolTip READ OKToolTip WRITE setOKToolTip NOTIFY buttonsChanged)
    Q_PROPERTY(bool CancelEnabled READ CancelEnabled WRITE setCancelEnabled NOTIFY buttonsChanged)
    Q_PROPERTY(bool CancelVisible READ CancelVisible CONSTANT)
    Q_PROPERTY(QString CancelCaption READ CancelCaption WRITE setCancelCaption NOTIFY buttonsChanged)
    Q_PROPERTY(QString CancelToolTip READ CancelToolTip WRITE setCancelToolTip NOTIFY buttonsChanged)
    Q_PROPERTY(bool ApplyEnabled READ ApplyEnabled WRITE setApplyEnabled NOTIFY buttonsChanged)
    Q_PROPERTY(bool ApplyVisible READ ApplyVisible WRITE setApplyVisible NOTIFY buttonsChanged)
    Q_PROPERTY(QString ApplyCaption READ ApplyCaption WRITE setApplyCaption NOTIFY buttonsChanged)
    Q_PROPERTY(QString ApplyToolTip READ ApplyToolTip WRITE setApplyToolTip NOTIFY buttonsChanged)
    Q_PROPERTY(bool NewEnabled READ NewEnabled WRITE setNewEnabled NOTIFY buttonsChanged)
    Q_PROPERTY(bool NewVisible READ NewVisible WRITE setNewVisible NOTIFY buttonsChanged)
    Q_PROPERTY(QString NewCaption READ NewCaption WRITE setNewCaption NOTIFY buttonsChanged)
    Q_PROPERTY(QString NewToolTip READ NewToolTip WRITE setNewToolTip NOTIFY buttonsChanged)
    Q_PROPERTY(qint32 ButtonSize READ ButtonSize WRITE setButtonSize NOTIFY layoutChanged)
    Q_PROPERTY(qint32 Orientation READ Orientation WRITE setOrientation NOTIFY layoutChanged)
    Q_PROPERTY(qint32 Style READ Style WRITE setStyle NOTIFY layoutChanged)
    Q_PROPERTY(bool CloseEnabled READ CloseEnabled WRITE setCloseEnabled NOTIFY buttonsChanged)
    Q_PROPERTY(QString CloseCaption READ CloseCaption WRITE setCloseCaption NOTIFY buttonsChanged)
    Q_PROPERTY(QString CloseToolTip READ CloseToolTip WRITE setCloseToolTip NOTIFY buttonsChanged)

public:
    explicit ActionStrip(QWidget* parent = nullptr);
    ~ActionStrip() override;

    bool OKEnabled() const { return buttons_[asOK].Enabled; }
    void setOKEnabled(bool inEnabled) { letEnabled(asOK, inEnabled, QStringLiteral("OKEnabled")); }
    bool OKVisible() const { return true; }
    QString OKCaption() const { return buttons_[asOK].Caption; }
    void setOKCaption(const QString& inCaption) { letCaption(asOK, inCaption, QStringLiteral("OKCaption")); }
    QString OKToolTip() const { return buttons_[asOK].ToolTip; }
    void setOKToolTip(const QString& inToolTip) { letToolTip(asOK, inToolTip, QStringLiteral("OKToolTip")); }

    bool CancelEnabled() const { return buttons_[asCancel].Enabled; }
    void setCancelEnabled(bool inEnabled) { letEnabled(asCancel, inEnabled, QStringLiteral("CancelEnabled")); }
    bool CancelVisible() const { return true; }
    QString CancelCaption() const { return buttons_[asCancel].Caption; }
    void setCancelCaption(const QString& inCaption) { letCaption(asCancel, inCaption, QStringLiteral("CancelCaption")); }
    QString CancelToolTip() const { return buttons_[asCancel].ToolTip; }
    void setCancelToolTip(const QString& inToolTip) { letToolTip(asCancel, inToolTip, QStringLiteral("CancelToolTip")); }

    bool ApplyEnabled() const { return buttons_[asApply].Enabled; }
    void setApplyEnabled(bool inEnabled) { letEnabled(asApply, inEnabled, QStringLiteral("ApplyEnabled")); }
    bool ApplyVisible() const { return buttons_[asApply].Visible; }
    void setApplyVisible(bool inVisible) { letVisible(asApply, inVisible, QStringLiteral("ApplyVisible")); }
    QString ApplyCaption() const { return buttons_[asApply].Caption; }
    void setApplyCaption(const QString& inCaption) { letCaption(asApply, inCaption, QStringLiteral("ApplyCaption")); }
    QString ApplyToolTip() const { return buttons_[asApply].ToolTip; }
    void setApplyToolTip(const QString& inToolTip) { letToolTip(asApply, inToolTip, QStringLiteral("ApplyToolTip")); }

    bool NewEnabled() const { return buttons_[asNew].Enabled; }
    void setNewEnabled(bool inEnabled) { letEnabled(asNew, inEnabled, QStringLiteral("NewEnabled")); }
    bool NewVisible() const { return buttons_[asNew].Visible; }
    void setNewVisible(bool inVisible) { letVisible(asNew, inVisible, QStringLiteral("NewVisible")); }
    QString NewCaption() const { return buttons_[asNew].Caption; }
    void setNewCaption(const QString& inCaption) { letCaption(asNew, inCaption, QStringLiteral("NewCaption")); }
    QString NewToolTip() const { return buttons_[asNew].ToolTip; }
    void setNewToolTip(const QString& inToolTip) { letToolTip(asNew, inToolTip, QStringLiteral("NewToolTip")); }

    qint32 ButtonSize() const { return buttonSize_; }
    void setButtonSize(qint32 vNewValue) { letLayout(buttonSize_, vNewValue, QStringLiteral("ButtonSize")); }
    qint32 Orientation() const { return orientation_; }
    void setOrientation(qint32 vNewValue) { letLayout(orientation_, vNewValue, QStringLiteral("Orientation")); }
    qint32 Style() const { return style_; }
    void setStyle(qint32 vNewValue) { letLayout(style_, vNewValue, QStringLiteral("Style")); }

    bool CloseEnabled() const { return buttons_[asClose].Enabled; }
    void setCloseEnabled(bool inEnabled) { letEnabled(asClose, inEnabled, QStringLiteral("CloseEnabled")); }
    QString CloseCaption() const { return buttons_[asClose].Caption; }
    void setCloseCaption(const QString& inCaption) { letCaption(asClose, inCaption, QStringLiteral("CloseCaption")); }
    QString CloseToolTip() const { return buttons_[asClose].ToolTip; }
    void setCloseToolTip(const QString& inToolTip) { letToolTip(asClose, inToolTip, QStringLiteral("CloseToolTip")); }

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // The strip's size in twips as the last arrangement made it (the layout's
    // own figures, free of pixel rounding); before the first arrangement, the
    // size the present settings give.
    int widthTwips() const;
    int heightTwips() const;

    // Lays the buttons out and sizes the strip; raises RequireReposition when
    // the strip's size changed. Runs on show, on resize and whenever a
    // setting that affects the layout changes; a call made while an
    // arrangement is running returns at once.
    void ActionStripArrange();

    // The button widget of a button index (for hosts' focus handling and tests).
    QPushButton* button(int index) const;

    QSize sizeHint() const override;

signals:
    void OKClicked();
    void CancelClicked();
    void ApplyClicked();
    void NewClicked();
    void RequireReposition(qint16 inShownButtons);
    void CloseClicked();

    void buttonsChanged();
    void layoutChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void letEnabled(int index, bool value, const QString& name);
    void letVisible(int index, bool value, const QString& name);
    void letCaption(int index, const QString& value, const QString& name);
    void letToolTip(int index, const QString& value, const QString& name);
    void letLayout(qint32& field, qint32 value, const QString& name);
    void reportChange(const QString& name, bool layout);

    void ActionStripRefreshCaptions();
    void ActionStripRefreshToolTips();
    void ActionStripRefreshEnabled();
    void ActionStripRefreshVisible();

    // Places the buttons; with announce the strip's size state is updated
    // and RequireReposition raised on a change.
    void arrange(bool announce);
    void onButtonClicked(int index);

    ActionStripButtons buttons_;
    ActionStripButtons buttonDefaults_;
    qint32 buttonSize_ = wysASSizeSmall;
    qint32 orientation_ = wysASOrientationHorizonal;
    qint32 style_ = wysASStyleStandard;
    bool arranging_ = false;
    bool arrangePending_ = false;
    // The size in twips the last announced arrangement gave the strip; kept
    // in twips because a round trip through pixels loses it (558 twips is 37
    // pixels at 96 DPI, and 37 pixels are 555 twips). Invalid until the first.
    QSize sizeTwips_;

    QFrame* fmeActionStrip_ = nullptr;
    std::array<QPushButton*, kActionStripButtonCount> cmdActionStrip_{};
};

} // namespace WySolvaneUIGizmos10
