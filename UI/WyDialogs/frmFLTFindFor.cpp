/*
 * Asks the user for a comparison and a value and turns them, together with a field name, into one
 * filter or find clause. The owner sets display type, clause style, field name and caption, runs
 * the dialog modally, then reads WasCancelled and NewCriterion from the hidden dialog. The member
 * accepted_ carries the outcome from the buttons to those two reads. The clause text comes from
 * the static FindForClauseBuild, which works from its arguments alone and uses nothing of the
 * dialog's state.
 */
#include "UI/WyDialogs/frmFLTFindFor.h"

#include "UI/WyDialogs/mdlWyDialogsGlobals.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowPlacement.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Pairs a list entry's text with its Comparison number. The clause is built from the number, not
// from the caption or the list position.
struct ComparisonEntry {
    const char* caption;
    int itemData;
};

// The list as loaded, in this order; there is no entry 12.
constexpr ComparisonEntry kComparisons[] = {
    {"Equals", frmFLTFindFor::Equals},
    {"Not Equal", frmFLTFindFor::NotEqual},
    {"Less Than", frmFLTFindFor::LessThan},
    {"Less than or equal to", frmFLTFindFor::LessOrEqual},
    {"Greater Than", frmFLTFindFor::GreaterThan},
    {"Greater Than or Equal to", frmFLTFindFor::GreaterOrEqual},
    {"Contains", frmFLTFindFor::Contains},
    {"Begins With", frmFLTFindFor::BeginsWith},
    {"Does Not Begin With", frmFLTFindFor::DoesNotBeginWith},
    {"Ends With", frmFLTFindFor::EndsWith},
    {"Does Not End With", frmFLTFindFor::DoesNotEndWith},
    {"Is Blank", frmFLTFindFor::IsBlank},
    {"Is Not Blank", frmFLTFindFor::IsNotBlank},
};

} // namespace

// With CustomizeWindowHint, the title hint alone asks for a title bar without system menu or close
// button. The controls are children of the dialog, which deletes them, so the raw pointers need no
// cleanup.
frmFLTFindFor::frmFLTFindFor(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmFLTFindFor"));
    ui::setWindowStart(*this, ui::WindowStart::CentreOwner);
    setWindowTitle(QStringLiteral("Filter - Find"));
    setFixedSize(ui::twipsToPixelsX(6576), ui::twipsToPixelsY(1440));

    lblInfo_ = new QLabel(QStringLiteral("TBA"), this);
    lblInfo_->setObjectName(QStringLiteral("lblInfo"));
    lblInfo_->setGeometry(ui::twipsToPixels(315, 105, 5055, 645));
    lblInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo_->setWordWrap(true);

    cboType_ = new QComboBox(this);
    cboType_->setObjectName(QStringLiteral("cboType"));
    cboType_->setEditable(false);
    cboType_->setGeometry(ui::twipsToPixels(315, 945, 2325, 315));

    txtCriteria_ = new QLineEdit(this);
    txtCriteria_->setObjectName(QStringLiteral("txtCriteria"));
    txtCriteria_->setGeometry(ui::twipsToPixels(2730, 945, 2745, 330));

    cmdAccept_ = new QPushButton(QStringLiteral("&Accept"), this);
    cmdAccept_->setObjectName(QStringLiteral("cmdAccept"));
    cmdAccept_->setGeometry(ui::twipsToPixels(5565, 105, 855, 330));
    // Neither button is the default one: Enter in the value box does not
    // accept, only Escape has a button of its own (Cancel, through reject).
    cmdAccept_->setAutoDefault(false);
    cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setGeometry(ui::twipsToPixels(5565, 525, 855, 330));
    cmdCancel_->setAutoDefault(false);

    setTabOrder(cboType_, txtCriteria_);
    setTabOrder(txtCriteria_, cmdAccept_);
    setTabOrder(cmdAccept_, cmdCancel_);

    connect(cmdAccept_, &QPushButton::clicked, this, &frmFLTFindFor::cmdAccept_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmFLTFindFor::cmdCancel_Click);

    // Load.
    fieldName_.clear();
    criterionCaption_.clear();
    displayType_ = 0;
    // Runs while displayType_ is 0, so title_ already holds "Filter For" should an owner later
    // pass a value that leaves the title as it is.
    applyDisplayType();
    fillComparisons();
}

frmFLTFindFor::~frmFLTFindFor() = default;

// The Comparison number goes in as item data because positions are not stable: once setClauseStyle
// has taken out three entries, "Is Blank" moves from position 11 to 8, while its data stays 13.
void frmFLTFindFor::fillComparisons()
{
    cboType_->clear();
    for (const ComparisonEntry& entry : kComparisons)
        cboType_->addItem(QString::fromLatin1(entry.caption), entry.itemData);
    cboType_->setCurrentIndex(0);
}

void frmFLTFindFor::setCriterionCaption(const QString& caption)
{
    criterionCaption_ = caption;
    updateCaption();
}

void frmFLTFindFor::setDisplayType(long displayType)
{
    displayType_ = displayType;
    applyDisplayType();
}

void frmFLTFindFor::applyDisplayType()
{
    if (displayType_ == 0)
        title_ = QStringLiteral("Filter For");
    else if (displayType_ == 1)
        title_ = QStringLiteral("Find");
    // Must follow the choice of title_, from which updateCaption composes the window title.
    updateCaption();
    if (displayType_ == 0 || displayType_ == 1)
        lblInfo_->setText(QStringLiteral("Select the type of comparison you want to achieve,\r\n"
                                         "then enter the actual comparison value.\r\n"));
    else
        lblInfo_->clear();
}

// A caption of blanks counts as none. Title "Find" with caption "[Last Name]" gives "Find - [Last
// Name]".
void frmFLTFindFor::updateCaption()
{
    if (criterionCaption_.trimmed().isEmpty())
        setWindowTitle(title_);
    else
        setWindowTitle(title_ + QStringLiteral(" - ") + criterionCaption_);
}

void frmFLTFindFor::setClauseStyle(int style)
{
    if (style == enmWyFiltClause4DAO || style == enmWyFiltClause4ADO)
        clauseStyle_ = enumWyFiltClauseStyles(style);
    if (clauseStyle_ != enmWyFiltClause4ADO)
        return;
    // Entries are looked up by their data, since each removal shifts the positions behind it. On a
    // repeated call findData answers -1 and nothing more is removed. Removed entries stay out for
    // the dialog's life, because only the constructor fills the list.
    for (int itemData : {int(DoesNotBeginWith), int(DoesNotEndWith), int(EndsWith)}) {
        const int index = cboType_->findData(itemData);
        if (index >= 0)
            cboType_->removeItem(index);
    }
}

QString frmFLTFindFor::NewCriterion() const
{
    if (!accepted_ || cboType_->currentIndex() < 0)
        return QString();
    // Built on each call from what the controls hold now, so field name and style count as they
    // stand at the time of the read.
    return FindForClauseBuild(fieldName_, cboType_->currentData().toInt(), txtCriteria_->text(), clauseStyle_);
}

void frmFLTFindFor::cmdAccept_Click()
{
    // 0 stands for no selection. It equals no Comparison, so a value is still demanded in that
    // case.
    const int comparison = cboType_->currentIndex() >= 0 ? cboType_->currentData().toInt() : 0;
    // Blanks alone count as no value, but a value that passes goes into the clause untrimmed.
    if (txtCriteria_->text().trimmed().isEmpty() && comparison != IsBlank && comparison != IsNotBlank) {
        ui::MsgBox(QStringLiteral("Cannot 'Accept' with no comparison value!"), ui::vbOKOnly | ui::vbInformation,
                   title_);
        txtCriteria_->setFocus();
        return;
    }
    // Set before done ends the modal run, because the owner reads the outcome as soon as that run
    // returns.
    accepted_ = true;
    done(QDialog::Accepted);
}

void frmFLTFindFor::cmdCancel_Click()
{
    accepted_ = false;
    done(QDialog::Rejected);
}

void frmFLTFindFor::reject()
{
    // Escape and the user's close come here: both are Cancel.
    cmdCancel_Click();
}

// For field F and value Smi, Contains gives F LIKE "*Smi*" in the DAO style and F LIKE '%Smi%' in
// the ADO style. BeginsWith gives F LIKE "[S][m][i]*" and F LIKE 'Smi%'.
QString frmFLTFindFor::FindForClauseBuild(const QString& field, int comparison, const QString& value,
                                          int clauseStyle)
{
    const bool ado = clauseStyle == enmWyFiltClause4ADO;
    const QString w = ado ? QStringLiteral("%") : QStringLiteral("*");
    const QString q = ado ? QStringLiteral("'") : QStringLiteral("\"");
    const QString like = field + QStringLiteral(" LIKE ");
    auto literal = [&] { return mdlWyDialogsGlobals::SSValueToSQL(vb::Value(value), false, clauseStyle); };
    auto doubled = [&] { return mdlWyBaseStringUtils::StrDoubleChar(vb::Value(value), q); };
    // Each character as a one-character list: "[S][m][i]", negated "[!S][!m][!i]".
    auto brackets = [&](bool negated) {
        // In a Jet LIKE pattern a wildcard inside a list stands for itself, so a typed * becomes
        // [*] and matches an asterisk.
        QString out;
        for (QChar c : value) {
            out += QLatin1Char('[');
            if (negated)
                out += QLatin1Char('!');
            // The quote that delimits the pattern is doubled to keep it from ending the string
            // early: a"b becomes [a][""][b].
            out += c == q.front() ? q + q : QString(c);
            out += QLatin1Char(']');
        }
        return out;
    };

    switch (comparison) {
    case Equals: return field + QStringLiteral("=") + literal();
    case NotEqual: return field + QStringLiteral("<>") + literal();
    case LessThan: return field + QStringLiteral("<") + literal();
    case LessOrEqual: return field + QStringLiteral("<=") + literal();
    case GreaterThan: return field + QStringLiteral(">") + literal();
    case GreaterOrEqual: return field + QStringLiteral(">=") + literal();
    case Contains: return like + q + w + doubled() + w + q;
    case BeginsWith:
        return like + q + (ado ? doubled() : brackets(false)) + w + q;
    // The ADO style does not offer the next three: a recordset's Filter takes
    // a wildcard only at the end or at both ends, and no character lists.
    case DoesNotBeginWith: return ado ? QString() : like + q + brackets(true) + w + q;
    case EndsWith: return ado ? QString() : like + q + w + brackets(false) + q;
    case DoesNotEndWith: return ado ? QString() : like + q + w + brackets(true) + q;
    // The two blank tests ignore the value, which is why Accept lets it be empty for them.
    case IsBlank: return field + (ado ? QStringLiteral(" = Null") : QStringLiteral(" Is Null"));
    case IsNotBlank: return field + (ado ? QStringLiteral(" <> Null") : QStringLiteral(" Is Not Null"));
    // Reached for numbers without a comparison, such as 0 or the unused 12; the clause is then
    // empty.
    default: return QString();
    }
}
