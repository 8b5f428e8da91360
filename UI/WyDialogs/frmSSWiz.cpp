/*
 * Runs one dialog for three kinds of search criterion: the constructor lays out the boxes and
 * fills the comparison list for its kind, storing each comparison's code as item data. Later steps
 * read that code, not the caption or row number. Accept passes through acceptChecks before
 * accepted_ is set and the dialog ends; Cancel, Escape and the window's close meet in
 * cmdCancel_Click, which clears it. NewCriterion then reads the list and boxes as they stand and
 * hands them to the static CriterionBuild, so the dialog object must outlive its own closing.
 */
#include "UI/WyDialogs/frmSSWiz.h"

#include "base/mdlWyVBControlsUtilsADO.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace {

// One row of the comparison list. Rows can change places without changing the criteria, since the
// code travels with the caption, but row 0 is the starting choice of the general and numeric
// set-ups.
struct ComparisonEntry {
    const char* caption;
    int code;
};

// NotEqual and Between are absent here, and CriterionBuild answers an empty text for both in the
// general set-up. A row added to this table needs a general branch there as well.
constexpr ComparisonEntry kGeneral[] = {
    {"Equals", frmSSWiz::Equals},
    {"Less Than", frmSSWiz::LessThan},
    {"Less than or equal to", frmSSWiz::LessOrEqual},
    {"Greater Than", frmSSWiz::GreaterThan},
    {"Greater Than or Equal to", frmSSWiz::GreaterOrEqual},
    {"Contains", frmSSWiz::Contains},
    {"Begins With", frmSSWiz::BeginsWith},
    {"Does Not Begin With", frmSSWiz::DoesNotBeginWith},
    {"Ends With", frmSSWiz::EndsWith},
    {"Does Not End With", frmSSWiz::DoesNotEndWith},
    {"Is Blank", frmSSWiz::IsBlank},
    {"Is Not Blank", frmSSWiz::IsNotBlank},
};

// The numeric and the date set-ups offer the same list.
constexpr ComparisonEntry kValued[] = {
    {"Equals", frmSSWiz::Equals},
    {"Not Equal", frmSSWiz::NotEqual},
    {"Less Than", frmSSWiz::LessThan},
    {"Less than or equal to", frmSSWiz::LessOrEqual},
    {"Greater Than", frmSSWiz::GreaterThan},
    {"Greater Than or Equal to", frmSSWiz::GreaterOrEqual},
    {"Between", frmSSWiz::Between},
    {"Is Blank", frmSSWiz::IsBlank},
    {"Is Not Blank", frmSSWiz::IsNotBlank},
};

// Indexed by month number less one. The names are fixed here instead of taken from the locale, so
// the written criterion does not change with the desk's language.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Each character as a one-character list, so that a wildcard typed in the
// value matches only itself ("ab" gives "[a][b]"), or negated ("[!a][!b]").
QString bracketed(const QString& v, bool negated)
{
    QString out;
    for (QChar c : v) {
        out += negated ? QStringLiteral("[!") : QStringLiteral("[");
        out += c;
        out += QLatin1Char(']');
    }
    return out;
}

bool isValue(frmSSWiz::Kind kind, const QString& text)
{
    // Every kind other than Numeric is tested as a date, so General must be sorted out beforehand,
    // as acceptChecks does.
    return kind == frmSSWiz::Numeric ? vb::IsNumeric(vb::Value(text)) : vb::IsDate(vb::Value(text));
}

} // namespace

frmSSWiz::frmSSWiz(Kind kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , kind_(kind)
{
    // Indexed by kind, so the order must follow the values 0, 1 and 2 of the enum.
    static const char* const objectNames[] = {"frmSSWizGen", "frmSSWizNum", "frmSSWizDate"};
    setObjectName(QString::fromLatin1(objectNames[kind]));
    setFixedSize(ui::twipsToPixelsX(6576), ui::twipsToPixelsY(1440));

    lblInfo_ = new QLabel(this);
    lblInfo_->setObjectName(QStringLiteral("lblInfo"));
    lblInfo_->setGeometry(ui::twipsToPixels(315, 105, 5055, 645));
    lblInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo_->setWordWrap(true);

    cboType_ = new QComboBox(this);
    cboType_->setObjectName(QStringLiteral("cboType"));
    cboType_->setEditable(false);
    cboType_->setGeometry(ui::twipsToPixels(315, 945, 2325, 315));

    // The general set-up leaves txtCriteria1_ and lblAnd_ null. A null txtCriteria1_ is what the
    // tab order, cboType_Changed and NewCriterion test to tell that there is no second value.
    if (kind == General) {
        txtCriteria0_ = new QLineEdit(this);
        txtCriteria0_->setObjectName(QStringLiteral("txtCriteria"));
        txtCriteria0_->setGeometry(ui::twipsToPixels(2730, 945, 2745, 330));
    } else {
        txtCriteria0_ = new QLineEdit(this);
        txtCriteria0_->setObjectName(QStringLiteral("txtCriteria_0"));
        txtCriteria0_->setGeometry(ui::twipsToPixels(2730, 945, 1590, 330));
        lblAnd_ = new QLabel(QStringLiteral("and"), this);
        lblAnd_->setObjectName(QStringLiteral("lblAnd"));
        // Only the top left corner of this rectangle is used; adjustSize then takes the size from
        // the text, so the 10 by 10 has no effect on the label.
        lblAnd_->move(ui::twipsToPixels(4375, 1013, 10, 10).topLeft());
        lblAnd_->adjustSize();
        txtCriteria1_ = new QLineEdit(this);
        txtCriteria1_->setObjectName(QStringLiteral("txtCriteria_1"));
        txtCriteria1_->setGeometry(ui::twipsToPixels(4725, 945, 1590, 330));
    }

    cmdAccept_ = new QPushButton(QStringLiteral("&Accept"), this);
    cmdAccept_->setObjectName(QStringLiteral("cmdAccept"));
    cmdAccept_->setGeometry(ui::twipsToPixels(5565, 105, 855, 330));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a value box
    // could then press it. With both buttons switched off, Enter in a box does not close the
    // dialog.
    cmdAccept_->setAutoDefault(false);
    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(ui::twipsToPixels(5565, 525, 855, 330));
    cmdCancel_->setAutoDefault(false);

    // The calls are chained from first to last, each starting where the one before ended; "last"
    // is the second box when there is one, so the buttons follow whichever box comes last.
    setTabOrder(cboType_, txtCriteria0_);
    QWidget* last = txtCriteria0_;
    if (txtCriteria1_) {
        setTabOrder(txtCriteria0_, txtCriteria1_);
        last = txtCriteria1_;
    }
    setTabOrder(last, cmdAccept_);
    setTabOrder(cmdAccept_, cmdCancel_);

    connect(cmdAccept_, &QPushButton::clicked, this, &frmSSWiz::cmdAccept_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmSSWiz::cmdCancel_Click);

    // Load.
    accepted_ = false;
    criterionCaption_.clear();
    updateCaption();
    lblInfo_->setText(QStringLiteral("Select the type of comparison you want to achieve,\r\n"
                                     "then enter the actual comparison value.\r\n"));
    cboType_->clear();
    if (kind == General) {
        for (const ComparisonEntry& e : kGeneral)
            cboType_->addItem(QString::fromLatin1(e.caption), e.code);
    } else {
        for (const ComparisonEntry& e : kValued)
            cboType_->addItem(QString::fromLatin1(e.caption), e.code);
    }
    if (kind == Date)
        mdlWyVBControlsUtilsADO::VBComboSyncEntry(*cboType_, vb::Value(qint32(Equals)));
    else
        cboType_->setCurrentIndex(0);
    // Connected only after the list is filled and a row chosen, because clear and addItem can
    // change the current index and would call the slot half-way through. The direct call below
    // then gives the second box its first state.
    connect(cboType_, &QComboBox::currentIndexChanged, this, &frmSSWiz::cboType_Changed);
    cboType_Changed();
}

frmSSWiz::~frmSSWiz() = default;

QString frmSSWiz::wizardName(Kind kind)
{
    switch (kind) {
    case Numeric: return QStringLiteral("SuperSearch Numeric Criteria Wizard");
    case Date: return QStringLiteral("SuperSearch Date Criteria Wizard");
    default: return QStringLiteral("SuperSearch General Criteria Wizard");
    }
}

QLineEdit* frmSSWiz::txtCriteria(int index) const
{
    // Index 1 yields null in the general set-up, as does an index other than 0 or 1, so callers
    // must test the result.
    return index == 0 ? txtCriteria0_ : index == 1 ? txtCriteria1_ : nullptr;
}

void frmSSWiz::setCriterionCaption(const QString& caption)
{
    criterionCaption_ = caption;
    updateCaption();
}

void frmSSWiz::updateCaption()
{
    // The trim is for the test only: a caption of spaces counts as none, while any other is
    // appended as given. "Age" on the numeric set-up gives "SuperSearch Numeric Criteria Wizard -
    // Age".
    if (criterionCaption_.trimmed().isEmpty())
        setWindowTitle(wizardName(kind_));
    else
        setWindowTitle(wizardName(kind_) + QStringLiteral(" - ") + criterionCaption_);
}

void frmSSWiz::cboType_Changed()
{
    if (!txtCriteria1_)
        return;
    // The index is -1 when nothing is selected, which counts as not Between and leaves the second
    // box disabled.
    const bool between = cboType_->currentIndex() >= 0 && cboType_->currentData().toInt() == Between;
    txtCriteria1_->setEnabled(between);
    // The text stays when the box is disabled; it is only ignored.
    QPalette pal = txtCriteria1_->palette();
    // The colours come from the dialog's palette and not the box's own, because the box's Base
    // colour is overwritten on each call and could not supply the normal colour again.
    const QColor colour = between ? palette().color(QPalette::Active, QPalette::Base)
                                  : palette().color(QPalette::Active, QPalette::Button);
    pal.setColor(QPalette::All, QPalette::Base, colour);
    pal.setColor(QPalette::Disabled, QPalette::Base, colour);
    txtCriteria1_->setPalette(pal);
}

// Checks the first value, then the second, and stops at the first failure, so the operator sees
// one message at a time with the focus in the box it speaks of.
bool frmSSWiz::acceptChecks()
{
    const QString title = wizardName(kind_);
    // Comparison codes start at 1, so 0 stands for no selection and matches none of the tests
    // below.
    const int code = cboType_->currentIndex() >= 0 ? cboType_->currentData().toInt() : 0;
    const bool noValueNeeded = code == IsBlank || code == IsNotBlank;
    // Returns false so that a check can report and leave in a single return statement.
    auto fail = [&](const QString& text, QLineEdit* box) {
        ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, title);
        box->setFocus();
        return false;
    };
    const QString v = txtCriteria0_->text();
    // Spaces alone count as no value. That is accepted for the two blank tests, whose criterion
    // text does not use the value.
    if (v.trimmed().isEmpty()) {
        if (noValueNeeded)
            return true;
        return fail(QStringLiteral("Cannot 'Accept' with no comparison value!"), txtCriteria0_);
    }
    if (kind_ == General)
        return true;
    const bool numeric = kind_ == Numeric;
    if (!isValue(kind_, v))
        return fail(numeric ? QStringLiteral("Comparison value is not numeric!")
                            : QStringLiteral("Comparison value is not a date!"),
                    txtCriteria0_);
    // The second box is read for Between only, so a text left in it while it is disabled cannot
    // block Accept.
    if (code == Between && !isValue(kind_, txtCriteria1_->text()))
        return fail(numeric ? QStringLiteral("Second comparison value is not numeric!")
                            : QStringLiteral("Second comparison value is not a date!"),
                    txtCriteria1_);
    return true;
}

void frmSSWiz::cmdAccept_Click()
{
    // A failed check leaves the dialog open with its entries untouched.
    if (!acceptChecks())
        return;
    // Set before done, which ends the modal loop and emits the dialog's signals: a receiver that
    // calls NewCriterion at that moment would otherwise get an empty text.
    accepted_ = true;
    done(QDialog::Accepted);
    ui::DoEvents();
}

void frmSSWiz::cmdCancel_Click()
{
    // Clears the result of an earlier Accept, so a dialog that is shown again and then cancelled
    // reads as cancelled.
    accepted_ = false;
    // Calls done directly, since reject is overridden to call this method and would recurse
    // without end.
    done(QDialog::Rejected);
    ui::DoEvents();
}

void frmSSWiz::reject()
{
    // Escape comes here: it is Cancel.
    cmdCancel_Click();
}

void frmSSWiz::closeEvent(QCloseEvent* event)
{
    // The operator's close (Alt+F4) is refused and taken as Cancel; the
    // launcher still reads the form before it goes.
    event->ignore();
    cmdCancel_Click();
}

QString frmSSWiz::NewCriterion() const
{
    if (!accepted_ || cboType_->currentIndex() < 0)
        return QString();
    // The second text is passed whatever the comparison; CriterionBuild uses it for Between only.
    // In the numeric set-up, Between with "1" and "5" gives "Between 1 And 5".
    return CriterionBuild(kind_, cboType_->currentData().toInt(), txtCriteria0_->text(),
                          txtCriteria1_ ? txtCriteria1_->text() : QString());
}

QString frmSSWiz::DateText(const QString& v)
{
    if (!vb::IsDate(vb::Value(v)))
        return v;
    // The conversion to QDate keeps the day and drops any time typed with it.
    const QDate d = vb::toQDate(vb::CDate(vb::Value(v)));
    // For 2 February 2003 the day is written without padding as "2", month 2 picks kMonths[1],
    // "Feb", and the year is padded to four digits, giving "2/Feb/2003".
    return QStringLiteral("%1/%2/%3")
        .arg(d.day())
        .arg(QString::fromLatin1(kMonths[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

// Does not check its values: that is acceptChecks' work, and a caller that comes here directly
// must do it itself. A date set-up given a text that is no date writes the text unchanged.
QString frmSSWiz::CriterionBuild(Kind kind, int comparison, const QString& v, const QString& w)
{
    // The value as the set-up writes it: a date in its fixed form, anything
    // else as typed.
    auto val = [kind](const QString& t) { return kind == Date ? DateText(t) : t; };
    const bool general = kind == General;
    switch (comparison) {
    case Equals: return val(v);
    case NotEqual: return general ? QString() : QStringLiteral("<>") + val(v);
    case LessThan: return QStringLiteral("<") + val(v);
    case LessOrEqual: return QStringLiteral("<=") + val(v);
    case GreaterThan: return QStringLiteral(">") + val(v);
    case GreaterOrEqual: return QStringLiteral(">=") + val(v);
    // "Contains" and "Equals" leave the value as typed: a wildcard the
    // operator types acts as one.
    case Contains: return general ? QStringLiteral("*") + v + QStringLiteral("*") : QString();
    // The typed characters are bracketed and the final star is the wildcard: "a*" becomes
    // "[a][*]*", which takes the typed star literally.
    case BeginsWith: return general ? bracketed(v, false) + QStringLiteral("*") : QString();
    case DoesNotBeginWith: return general ? bracketed(v, true) + QStringLiteral("*") : QString();
    case EndsWith: return general ? QStringLiteral("*") + bracketed(v, false) : QString();
    case DoesNotEndWith: return general ? QStringLiteral("*") + bracketed(v, true) : QString();
    case Between:
        // The only branch that uses the second value. Dates pass through the same fixed form on
        // both sides, as in "Between 2/Feb/2003 And 5/Mar/2003".
        return general ? QString() : QStringLiteral("Between ") + val(v) + QStringLiteral(" And ") + val(w);
    // The two blank tests write a fixed word in every set-up and ignore whatever is in the boxes.
    case IsBlank: return QStringLiteral("@BLANK");
    case IsNotBlank: return QStringLiteral("@NOT BLANK");
    default: return QString();
    }
}
