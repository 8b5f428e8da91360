#include "UI/WyDialogs/frmSS.h"

#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlacement.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// Places in twips: left of the label and text box, left of the wizard
// button, by column; tops of the label and of the text box, by row.
constexpr int kLeft[2] = {105, 3885};
constexpr int kWizLeft[2] = {3255, 7035};
constexpr int kLabelTop[4] = {105, 630, 1155, 1680};
constexpr int kBoxTop[4] = {315, 840, 1365, 1890};

// The wizard buttons' picture: a small wand with a spark.
QIcon wizardIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 13), QPointF(10, 6));
    p.setPen(QPen(QColor(200, 150, 0), 1.2));
    p.drawLine(QPointF(12, 1), QPointF(12, 7));
    p.drawLine(QPointF(9, 4), QPointF(15, 4));
    p.drawLine(QPointF(10, 2), QPointF(14, 6));
    p.drawLine(QPointF(14, 2), QPointF(10, 6));
    p.end();
    return QIcon(pm);
}

} // namespace

frmSS::frmSS(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmSS"));
    ui::setWindowStart(*this, ui::WindowStart::CentreOwner);
    setWindowTitle(QStringLiteral("SuperSearch UI"));
    // The design's client area; the load sizes the window by its kind.
    resize(ui::twipsToPixelsX(11460), ui::twipsToPixelsY(6684));

    // The client area below the menu bar: every control's designed place
    // is counted from its top left corner.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("clientArea"));

    const QIcon icon = wizardIcon();
    for (int i = 0; i < kCriterionRows; ++i) {
        const int column = i % 2;
        const int row = i / 2;
        auto* label = new QLabel(QStringLiteral("<Not Set>"), client_);
        label->setObjectName(QStringLiteral("lblCriterion_%1").arg(i));
        label->setGeometry(ui::twipsToPixels(kLeft[column], kLabelTop[row], 720, 195));
        label->adjustSize(); // sized to its text
        label->hide();

        auto* box = new QLineEdit(client_);
        box->setObjectName(QStringLiteral("txtCriterion_%1").arg(i));
        box->setGeometry(ui::twipsToPixels(kLeft[column], kBoxTop[row], 3165, 285));
        box->setProperty(kTagProperty, QString());
        box->hide();
        label->setBuddy(box);

        auto* wiz = new QPushButton(client_);
        wiz->setObjectName(QStringLiteral("cmdWiz_%1").arg(i));
        wiz->setGeometry(ui::twipsToPixels(kWizLeft[column], kBoxTop[row], 435, 285));
        wiz->setIcon(icon);
        wiz->setToolTip(QStringLiteral("Use to access the criterion Wizards"));
        wiz->setAutoDefault(false);
        wiz->hide();

        lblCriterion_[size_t(i)] = label;
        txtCriterion_[size_t(i)] = box;
        cmdWiz_[size_t(i)] = wiz;
    }
    // Tab order: the rows in position order, each text box then its button.
    QWidget* previous = nullptr;
    for (int i = 0; i < kCriterionRows; ++i) {
        if (previous)
            setTabOrder(previous, txtCriterion_[size_t(i)]);
        setTabOrder(txtCriterion_[size_t(i)], cmdWiz_[size_t(i)]);
        previous = cmdWiz_[size_t(i)];
    }
    createControls();
    Form_Load();
}

frmSS::~frmSS()
{
    Unload();
}

QLabel* frmSS::lblCriterion(int i) const
{
    return i >= 0 && i < kCriterionRows ? lblCriterion_[size_t(i)] : nullptr;
}

QLineEdit* frmSS::txtCriterion(int i) const
{
    return i >= 0 && i < kCriterionRows ? txtCriterion_[size_t(i)] : nullptr;
}

QPushButton* frmSS::cmdWiz(int i) const
{
    return i >= 0 && i < kCriterionRows ? cmdWiz_[size_t(i)] : nullptr;
}

bool frmSS::criterionRowInUse(int i) const
{
    const QLineEdit* box = txtCriterion(i);
    return box && box->property(kTagProperty).toString().compare(QLatin1String("USED"), Qt::CaseInsensitive) == 0;
}
