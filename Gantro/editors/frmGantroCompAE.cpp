/*
 * Lets the operator add, change or view one company, using a working record and a copy of it as
 * last loaded or saved. Setting the ID drives the form: rights, colours and captions are applied,
 * the row is read and the boxes are filled. OK, Cancel and the close box all enter the shared
 * close sequence, which calls back into the editor steps for the change test, the validation and
 * the save. The change test copies the boxes into the working record, and validation and save rely
 * on that copy. A successful save replaces both records with the row that came back.
 */
#include "Gantro/editors/frmGantroCompAE.h"
#include "Gantro/editors/EditorHelpers.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/GantroAuditLabel.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace mdlGantroEditors {

using mdlGantroCommon::MainConnection;
using WySolvaneUIGizmos10::ActionStrip;

namespace {

// One detail box: its label, frame, place (twips from the frame's corner),
// the longest entry the operator may type and its field.
struct DetailBox {
    const char* label;
    // Index into fmeDetails_: 0 is the address, 1 the contact details, 2 the user details.
    int frame;
    // There is no height here, because buildWindow makes each box 288 twips high.
    int left, top, width;
    int maxLength;
};

// By index of txtDetails.
const DetailBox kDetails[14] = {
    {"Address 1:", 0, 1245, 270, 7440, 64},
    {"Address 2:", 0, 1252, 675, 7440, 64},
    {"City:", 0, 1260, 1080, 2985, 64},
    {"Post Code:", 0, 1260, 1485, 2985, 16},
    {"County:", 0, 5085, 1080, 3615, 64},
    {"Country:", 0, 5085, 1485, 3615, 64},
    {"Tel:", 1, 1260, 270, 2940, 32},
    {"Fax:", 1, 5085, 270, 3615, 32},
    {"Web:", 1, 1260, 675, 7440, 255},
    {"User 1:", 2, 2370, 225, 6315, 64},
    {"User 2:", 2, 2370, 585, 6315, 64},
    {"User 3:", 2, 2370, 945, 6315, 64},
    {"User 4:", 2, 2370, 1305, 6315, 64},
    {"User 5:", 2, 2370, 1665, 6315, 64},
};

// The order the boxes are filled and read in, and the tab order: the
// address as it reads, then the contact details and the user fields.
const int kTabOrder[14] = {0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// Maps an index of txtDetails_ to the matching field of the given record, so that loading, reading
// back and comparing can run the same loop over either record. The pointer leads into c and is
// valid only as long as c is. Callers dereference it directly, so the index must lie between 0 and
// 13. A new box needs an entry here, in kDetails and in kTabOrder, and a larger count in the
// loops.
QString* companyField(mdlGantroEntities::CompanyEntity& c, int index)
{
    switch (index) {
    case 0: return &c.Address.Addr1;
    case 1: return &c.Address.Addr2;
    // The box labelled City is stored in Addr3.
    case 2: return &c.Address.Addr3;
    // The post code has index 3 and the county 4, although the county is visited first; kTabOrder
    // swaps the two.
    case 3: return &c.Address.PostCode;
    case 4: return &c.Address.County;
    case 5: return &c.Address.Country;
    case 6: return &c.Contact.Tel;
    case 7: return &c.Contact.Fax;
    case 8: return &c.Contact.WWW;
    // User field n sits at index n + 8, the same offset buildWindow uses for the caption labels.
    case 9: return &c.CompUser1;
    case 10: return &c.CompUser2;
    case 11: return &c.CompUser3;
    case 12: return &c.CompUser4;
    case 13: return &c.CompUser5;
    }
    return nullptr;
}

} // namespace

frmGantroCompAE::frmGantroCompAE(QWidget* parent)
    : EditorDialog(parent)
{
    setObjectName(QStringLiteral("frmGantroCompAE"));
    // The records are set before buildWindow, which already uses the company name for the window
    // title. Starting both from the same empty company also means that a form without input has no
    // changes.
    company_ = mdlGantroEntities::CompanyEntityInit();
    loaded_ = company_;
    buildWindow();
    // Load handler: the address labels of the region.
    if (mdlGantroCommon::CurrentSettings.Region == 2) {
        // Index 4 is the county box and 3 the post code box. The labels exist only after
        // buildWindow.
        lblDetails_[4]->setText(QStringLiteral("State:"));
        lblDetails_[3]->setText(QStringLiteral("Zip:"));
    }
}

frmGantroCompAE::~frmGantroCompAE() = default;

void frmGantroCompAE::buildWindow()
{
    setFixedSize(ui::twipsToPixelsX(9045), ui::twipsToPixelsY(6645));

    auto* nameLabel = new QLabel(QStringLiteral("Company Name:"), this);
    nameLabel->setObjectName(QStringLiteral("lblHeader(0)"));
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(nameLabel, 0, 133, 1335, 288);
    // The longest label of the window in the room the layout leaves it.
    QFont labelFont = nameLabel->font();
    labelFont.setPointSizeF(7.5);
    nameLabel->setFont(labelFont);
    txtHeader_ = new ui::TextBox(this);
    txtHeader_->setObjectName(QStringLiteral("txtHeader(0)"));
    placeTwips(txtHeader_, 1350, 133, 6135, 288);
    EditorSetTypingLimit(*txtHeader_, 64);
    nameLabel->setBuddy(txtHeader_);

    const char* frameTitles[3] = {"Address", "Contact Details", "User Details"};
    // The frames are stacked with 165 twips between them: the first ends at 540 + 1860 = 2400 and
    // the second starts at 2565, the second ends at 3660 and the third starts at 3825. A change to
    // one height has to move the tops below it.
    const int frameTops[3] = {540, 2565, 3825};
    const int frameHeights[3] = {1860, 1095, 2040};
    for (int f = 0; f < 3; ++f) {
        auto* frame = new QGroupBox(QString::fromLatin1(frameTitles[f]), this);
        frame->setObjectName(QStringLiteral("fmeDetails(%1)").arg(f));
        placeTwips(frame, 90, frameTops[f], 8835, frameHeights[f]);
        fmeDetails_[size_t(f)] = frame;
    }
    // Qt's default tab order is the order in which widgets are created, so the boxes are created
    // in kTabOrder rather than from 0 to 13. The index i still decides the object name and the
    // array slot.
    for (int i : kTabOrder) {
        const DetailBox& d = kDetails[i];
        QGroupBox* frame = fmeDetails_[size_t(d.frame)];
        auto* box = new ui::TextBox(frame);
        box->setObjectName(QStringLiteral("txtDetails(%1)").arg(i));
        placeTwips(box, d.left, d.top, d.width, 288);
        EditorSetTypingLimit(*box, d.maxLength);
        auto* label = new QLabel(QString::fromLatin1(d.label), frame);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(box);
        // The five user labels are kept a second time under their field number, so index 9 becomes
        // slot 1 and index 13 slot 5. Slot 0 stays null and must not be used.
        if (i >= 9) {
            label->setObjectName(QStringLiteral("lblUserData(%1)").arg(i - 8));
            placeTwips(label, 195, d.top, 2040, 288);
            lblUserData_[size_t(i - 8)] = label;
        } else {
            label->setObjectName(QStringLiteral("lblDetails(%1)").arg(i));
            // Right-aligned just left of its box: the left column's labels
            // start at the frame's edge, the right column's after the box
            // beside them.
            const int start = d.left > 3000 ? 4305 : 60;
            // The label ends 60 twips before its box. City has its box at 1260, so the label
            // starts at 60 and is 1140 wide, ending at 1200. County has its box at 5085, so the
            // label starts at 4305, just after the City box ends at 4245, and is 720 wide.
            placeTwips(label, start, d.top, d.left - 60 - start, 288);
        }
        txtDetails_[size_t(i)] = box;
        lblDetails_[size_t(i)] = label;
    }

    cmdExpandForm_ = new QPushButton(QStringLiteral(">>"), this);
    cmdExpandForm_->setObjectName(QStringLiteral("cmdExpandForm"));
    cmdExpandForm_->setToolTip(QStringLiteral("Show/Hide extra company information"));
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter could fold
    // the form instead of reaching the strip.
    cmdExpandForm_->setAutoDefault(false);
    placeTwips(cmdExpandForm_, 7605, 90, 1320, 375);
    connect(cmdExpandForm_, &QPushButton::clicked, this, &frmGantroCompAE::ExpandClicked);

    lblUpdated_ = new QLabel(this);
    lblUpdated_->setObjectName(QStringLiteral("lblUpdated"));
    lblUpdated_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(lblUpdated_, 135, 6075, 2625, 465);
    AuditLabelSet(*lblUpdated_, mdlWyBaseRecords::AuditStampInit());

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip1"));
    strip_->ReadProperties(WySolvaneUIGizmos10::PropertyBag());
    connect(strip_, &ActionStrip::OKClicked, this, &frmGantroCompAE::OKClicked);
    connect(strip_, &ActionStrip::CancelClicked, this, &frmGantroCompAE::CancelClicked);
    // Close shares the handler of Cancel. On a read-only form the change test answers False, so
    // this path has nothing to save.
    connect(strip_, &ActionStrip::CloseClicked, this, &frmGantroCompAE::CancelClicked);
    // The number the signal carries is dropped, as the place depends only on the sizes of form and
    // strip.
    connect(strip_, &ActionStrip::RequireReposition, this, [this](qint16) { repositionStrip(); });
    repositionStrip();
    setWindowTitle(CompanyCaptionGet(ReadOnly(), companyId_, company_.CompanyName));
}

QList<QWidget*> frmGantroCompAE::frames() const
{
    return {fmeDetails_[0], fmeDetails_[1], fmeDetails_[2]};
}

void frmGantroCompAE::repositionStrip()
{
    mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_);
}

// ---- properties -----------------------------------------------------------------------

bool frmGantroCompAE::ReadOnly() const
{
    // The operator's rights are tested before the stored flag and can only take editing away. At
    // level 80, company 1 is read-only even when readOnly_ is False, while company 7 follows the
    // flag. The answer depends on companyId_, so it has to be asked again after the ID changes.
    const qint16 level = mdlGantroCommon::CurrentUserSecurity.SecLevel;
    if (level < 75)
        return true;
    if (level < 90 && mdlWyBaseNumberUtils::NumToLong(companyId_) == 1)
        return true;
    return readOnly_;
}

void frmGantroCompAE::setCompanyID(const vb::Value& id)
{
    companyId_ = id;
    // The set-up needs the new ID for the rights and the expansion, and the controls can be filled
    // only after the load. The title set during set-up still carries the previous company's name;
    // CompanyDataLoad sets it again once the row is read.
    UISetupForm();
    CompanyDataLoad();
    CompanyLoadCTLsFromUDT();
}

QString frmGantroCompAE::CompanyCaptionGet(bool readOnly, const vb::Value& companyId, const QString& name)
{
    // Read-only is tested first, so an operator without rights who opens a new company sees the
    // view caption with an empty name rather than "Add Company".
    if (readOnly)
        return QStringLiteral("View Company - ") + name;
    // Only Null counts as new here, not 0, which is one reason why the launcher turns unset IDs
    // into Null.
    if (companyId.isNull())
        return QStringLiteral("Add Company");
    return QStringLiteral("Edit Company - ") + name;
}

// ---- set-up and loading -------------------------------------------------------------------

void frmGantroCompAE::UISetupForm()
{
    // Opened first because the user captions are read through this connection further down.
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    UISetupReadOnly();
    // Placed after UISetupReadOnly, since that changes the strip's style and with it possibly its
    // size.
    repositionStrip();
    UISetupUserCaptions();
}

void frmGantroCompAE::UISetupReadOnly()
{
    const bool ro = ReadOnly();
    auto lock = [ro](ui::TextBox* box, quint32 normal) {
        box->setLocked(ro);
        // A locked box can still be clicked into, but Tab passes it by.
        box->setFocusPolicy(ro ? Qt::ClickFocus : Qt::StrongFocus);
        // The lock must already be set: this call receives the box and the two colours but no
        // flag, so it has to take the state from the box.
        mdlWyVBControlsUtilsADO::ControlLockFromData(nullptr, *box, vb::Value(int(ui::kOleReadOnlyYellow)),
                                                     vb::Value(int(normal)));
    };
    // The name, the one required entry, keeps the window background, while the optional boxes are
    // green when editable.
    lock(txtHeader_, ui::kOleWindowBackground);
    for (ui::TextBox* box : txtDetails_)
        lock(box, ui::kOleEditableGreen);
    strip_->setStyle(ro ? WySolvaneUIGizmos10::wysASStyleDialogClose : WySolvaneUIGizmos10::wysASStyleStandard);

    // All frames are shown before the expansion is applied, so that the result does not depend on
    // how the form was folded before. An existing company opens expanded, a new one folded down to
    // its name.
    for (QWidget* f : frames())
        f->setVisible(true);
    EditorSetExpanded(*cmdExpandForm_, frames(), *this, strip_, !mdlWyBaseStringUtils::StrIsBlank(companyId_));
    setWindowTitle(CompanyCaptionGet(ro, companyId_, company_.CompanyName));
}

void frmGantroCompAE::UISetupUserCaptions()
{
    // One query brings all the captions; the loop then filters the client-side rows for each
    // number instead of asking the database five times.
    const QString statement = QStringLiteral("SELECT VarName, VarValue\r\nFROM SystemSettings\r\n"
                                             "WHERE (VarName like 'CaptionCompUser%')\r\nORDER BY VarName");
    auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(MainConnection, statement,
                                                       mdlWyADOUtils::WyADOCursorClientKeyset, true);
    if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, true)) {
        for (int i = 1; i <= 5; ++i) {
            // The try block stands inside the loop, so one unreadable caption does not cost the
            // remaining ones.
            try {
                rs->setFilter(vb::Value(
                    mdlWyBaseSQLUtils::SQLText(vb::Value(QStringLiteral("CaptionCompUser%1").arg(i)),
                                               vb::Value(QStringLiteral("VarName")))));
                // No row for this number, or an empty value in it, leaves the design text such as
                // "User 1:" in place.
                if (!rs->eof()) {
                    const QString caption = vb::CStr(rs->value(QStringLiteral("VarValue")));
                    if (!caption.isEmpty())
                        lblUserData_[size_t(i)]->setText(caption);
                }
            } catch (const vb::RuntimeError&) {
                // A caption that cannot be read keeps its design text.
            }
        }
    }
    mdlWyADOUtils::WyADOObjectClose(rs);
}

void frmGantroCompAE::CompanyDataLoad()
{
    bool found = false;
    const qint32 id = mdlWyBaseNumberUtils::NumToLong(companyId_);
    // For an ID of 0 or below the database is not touched at all and the form gets an empty
    // company.
    if (id > 0 && mdlGantroCommon::MainDBOpen(MainConnection, false)) {
        mdlGantroEntities::CompanyEntity read = mdlGantroEntities::CompanyEntityGet(MainConnection, id, false);
        // An ID whose row cannot be read ends in the same empty record as a new company, so
        // nothing of a previously shown company stays in the boxes.
        if (read.Valid) {
            company_ = read;
            found = true;
        }
    }
    if (!found)
        company_ = mdlGantroEntities::CompanyEntityInit();
    // This copy is the baseline of the change test; taken here, it makes a freshly loaded form
    // count as unchanged.
    loaded_ = company_;
    setWindowTitle(CompanyCaptionGet(ReadOnly(), companyId_, company_.CompanyName));
}

void frmGantroCompAE::CompanyLoadCTLsFromUDT()
{
    EditorLoadText(*txtHeader_, company_.CompanyName);
    for (int i = 0; i < 14; ++i)
        EditorLoadText(*txtDetails_[size_t(i)], *companyField(company_, i));
    AuditLabelSet(*lblUpdated_, company_.Updated);
}

// ---- reading back and checking ---------------------------------------------------------------

void frmGantroCompAE::CompanyDataFromUI()
{
    // Only the fields that have a box are overwritten. The rest of the record, such as CompanyID
    // and Updated, stays as loaded and goes along into the save.
    company_.Valid = true;
    company_.CompanyName = txtHeader_->text();
    for (int i = 0; i < 14; ++i)
        *companyField(company_, i) = txtDetails_[size_t(i)]->text();
}

bool frmGantroCompAE::CompanyDataIsDirty()
{
    // This is more than a test: it refreshes company_, which the name check and the save use
    // afterwards. All boxes are read before the first comparison, so an early return still leaves
    // the record complete.
    CompanyDataFromUI();
    if (EditorTextsDiffer(company_.CompanyName, loaded_.CompanyName))
        return true;
    for (int i = 0; i < 14; ++i)
        if (EditorTextsDiffer(*companyField(company_, i), *companyField(loaded_, i)))
            return true;
    return false;
}

bool frmGantroCompAE::CompanyDataValidate()
{
    QString problem;
    // The empty test looks at the box, the duplicate check at company_, so CompanyDataFromUI must
    // have run before. The database is asked only when there is a name. The company's ID goes
    // along so that its own row can be told from another with the same name.
    if (txtHeader_->text().isEmpty())
        problem = QStringLiteral("Company Name is required");
    else if (!mdlGantroEntities::CompanyNameCheck(MainConnection, vb::Value(company_.CompanyID),
                                                  vb::Value(company_.CompanyName)))
        problem = QStringLiteral("Company name already used.");
    if (problem.isEmpty())
        return true;
    ui::MsgBox(ValidationBoxText(problem), ui::vbExclamation, QStringLiteral("Add/Edit Company"));
    return false;
}

// A saved row, new or changed, becomes what the form shows and compares with.
bool frmGantroCompAE::CompanyDataTake(const mdlGantroEntities::CompanyEntity& result)
{
    // A failed write leaves both records and the ID as they were, so the operator's entries remain
    // and still count as unsaved.
    if (!result.Valid || result.Failed)
        return false;
    dataChanged_ = true;
    company_ = result;
    loaded_ = result;
    // After a creation the form holds a real ID, so a further save updates this row and does not
    // add a second company.
    companyId_ = vb::Value(result.CompanyID);
    AuditLabelSet(*lblUpdated_, company_.Updated);
    return true;
}

bool frmGantroCompAE::CompanyDataCreate()
{
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    mdlGantroEntities::CompanyEntity result = mdlGantroEntities::CompanyEntityCreate(MainConnection, company_);
    return CompanyDataTake(result);
}

bool frmGantroCompAE::CompanyDataUpdate()
{
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    mdlGantroEntities::CompanyEntity result =
        mdlGantroEntities::CompanyEntitySet(MainConnection, company_, mdlGantroCommon::AuditStampNow());
    return CompanyDataTake(result);
}

// ---- the close ---------------------------------------------------------------------------------

bool frmGantroCompAE::CompanyFormClose(bool hide, bool ask)
{
    return EditorFormClose(*this, hide, ask);
}

bool frmGantroCompAE::editorDataIsDirty()
{
    // A read-only editor writes nothing, whatever its boxes hold.
    if (ReadOnly())
        return false;
    return CompanyDataIsDirty();
}

bool frmGantroCompAE::editorDataValidate()
{
    return CompanyDataValidate();
}

bool frmGantroCompAE::editorDataSave()
{
    return mdlWyBaseStringUtils::StrIsBlank(companyId_) ? CompanyDataCreate() : CompanyDataUpdate();
}

QString frmGantroCompAE::editorCaption() const
{
    return windowTitle();
}

void frmGantroCompAE::editorHide()
{
    hideDialog();
}

void frmGantroCompAE::closeBoxRequested()
{
    // The second argument tells the close sequence to ask about unsaved changes. The close box and
    // Cancel ask, whereas OK passes False, since pressing it is already the answer.
    CompanyFormClose(true, true);
}

void frmGantroCompAE::OKClicked()
{
    CompanyFormClose(true, false);
}

void frmGantroCompAE::CancelClicked()
{
    CompanyFormClose(true, true);
}

void frmGantroCompAE::ExpandClicked()
{
    EditorExpandToggle(*cmdExpandForm_, frames(), *this, strip_);
}

} // namespace mdlGantroEditors
