/*
 * Runs the dialog that adds, edits or shows one visitor. setVisitorID drives it in a fixed order:
 * UISetupForm picks the mode and the locks, VisitorDataLoad fills visitor_ and its reference copy
 * loaded_, and PageSECTIONShow fills the boxes; companyId_ and readOnly_ must be right before
 * that. Handlers for the bar and the employee write to visitor_ at once, while the text boxes are
 * read back by VisitorDataFromUI. OK, Cancel and the close box all go to EditorFormClose, for
 * which the editor... methods supply the dirty test, the check, the save and the hiding.
 */
#include "Gantro/editors/frmGantroVisitorAE.h"
#include "Gantro/editors/GantroLaunchers.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/editors/EditorMultiLineText.h"
#include "Gantro/editors/GantroAuditLabel.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseControlsUtils.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseStringUtils.h"
#include "base/mdlWyTrueDBList6xOleDBUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "entities/BadgeEntity.h"
#include "entities/EmployeeEntity.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "platform/vb/RuntimeError.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <optional>

namespace mdlGantroEditors {

using mdlGantroCommon::MainConnection;
using mdlGantroEntities::VisitorEntity;
using WySolvaneUIGizmos10::ActionStrip;

namespace {

// A function-local static is built at first use, so the launcher can be replaced at any time, even
// during start-up. The reference returned is the shared one: assigning to it changes what the
// employee button opens.
EmployeeEditorLauncher& employeeLauncher()
{
    static EmployeeEditorLauncher launcher = &LaunchEmployeeAE;
    return launcher;
}

// The operators who may change records, and so bar a visitor.
constexpr int kChangeLevel = 75;

// The frame is an index into fmeDetails_, and the positions are twips inside that frame. A
// maxLength of 0 means that no typing limit is set.
struct DetailBox {
    const char* label;
    int frame;
    int left, top, width;
    int maxLength;
};

// By index of txtDetails; (10) is the special needs, (11) and (12) the
// barred time and operator, shown only.
const DetailBox kDetails[13] = {
    {"Address 1:", 0, 1260, 270, 7440, 64},
    {"Address 2:", 0, 1260, 675, 7440, 64},
    {"City:", 0, 1260, 1080, 2985, 64},
    {"Post Code:", 0, 1260, 1485, 2985, 16},
    {"County:", 0, 5085, 1080, 3615, 64},
    {"Country:", 0, 5085, 1485, 3615, 64},
    {"Tel:", 1, 1215, 270, 2940, 32},
    {"Fax:", 1, 4905, 270, 3795, 32},
    {"Mob:", 1, 1215, 675, 2940, 255},
    // Common e-mail addresses are longer than 32 characters.
    {"Email:", 1, 4905, 630, 3795, 255},
    {"Special Needs:", 2, 1215, 225, 7440, 64},
    {"When:", 2, 1785, 1665, 1140, 0},
    {"By:", 2, 3585, 1665, 1995, 0},
};

// The order the boxes are filled in and the tab order: the address as it
// reads, then the contact details, the special needs and the barred lines.
const int kTabOrder[13] = {0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12};

// The one mapping from box index to field, used for filling, reading back and comparing, so its
// order must match kDetails: 3 is the post code and 4 the county. Boxes 11 and 12 have no text
// field and give null; callers dereference the result untested and so must stay within 0 to 10.
QString* visitorField(VisitorEntity& v, int index)
{
    switch (index) {
    case 0: return &v.Address.Addr1;
    case 1: return &v.Address.Addr2;
    case 2: return &v.Address.Addr3;
    case 3: return &v.Address.PostCode;
    case 4: return &v.Address.County;
    case 5: return &v.Address.Country;
    case 6: return &v.Contact.Tel;
    case 7: return &v.Contact.Fax;
    case 8: return &v.Contact.Mob;
    case 9: return &v.Contact.EMail;
    case 10: return &v.SpecialNeeds;
    }
    return nullptr;
}

void place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(ui::twipsToPixels(left, top, width, height));
}

// One step of a procedure that reports a failing step and goes on.
template <typename F>
void reportingStep(const QString& location, F&& step)
{
    // A RuntimeError is reported as it is; another standard exception is reported as error 5 with
    // its own text. The caller is not told of the failure, so a step that depends on an earlier
    // one must test for its result, as DATALoadEmployeeCombo does with rs.
    try {
        step();
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, location);
    } catch (const std::exception& e) {
        mdlWyBaseErrorReport::ErrReport(vb::RuntimeError(5, QString::fromUtf8(e.what())), location);
    }
}

bool isSetId(const vb::Value& id)
{
    return mdlGantroEntities::GenericREFIsSet(id);
}

} // namespace

// Hands back the launcher it replaces, so a caller can restore it. An empty launcher makes
// EmployeeButtonClicked return without doing anything.
EmployeeEditorLauncher setEmployeeEditorLauncher(EmployeeEditorLauncher launcher)
{
    EmployeeEditorLauncher previous = std::move(employeeLauncher());
    employeeLauncher() = std::move(launcher);
    return previous;
}

frmGantroVisitorAE::frmGantroVisitorAE(QWidget* parent)
    : EditorDialog(parent)
{
    setObjectName(QStringLiteral("frmGantroVisitorAE"));
    visitor_ = mdlGantroEntities::VisitorEntityInit();
    loaded_ = visitor_;
    // buildWindow reads visitor_ for the caption, so the entity is initialised first; the region's
    // labels can be set only once it has created them.
    buildWindow();
    // Load handler: the labels of the region.
    if (mdlGantroCommon::CurrentSettings.Region == 2) {
        // Only the wording changes: the "State:" box still fills Address.County and the "Zip:" box
        // Address.PostCode.
        lblDetails_[4]->setText(QStringLiteral("State:"));
        lblDetails_[3]->setText(QStringLiteral("Zip:"));
        lblDetails_[8]->setText(QStringLiteral("Cell Phone:"));
    }
}

frmGantroVisitorAE::~frmGantroVisitorAE() = default;

void frmGantroVisitorAE::buildWindow()
{
    setFixedSize(ui::twipsToPixelsX(9045), ui::twipsToPixelsY(6645));

    lblHeader_ = new QLabel(QStringLiteral("Name:"), this);
    lblHeader_->setObjectName(QStringLiteral("lblHeader(0)"));
    lblHeader_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(lblHeader_, 60, 178, 1230, 288);
    txtHeader_ = new ui::TextBox(this);
    txtHeader_->setObjectName(QStringLiteral("txtHeader(0)"));
    place(txtHeader_, 1350, 178, 4515, 288);
    EditorSetTypingLimit(*txtHeader_, 64);
    lblHeader_->setBuddy(txtHeader_);

    datEmployees_ = new ui::DataControl(this);
    datEmployees_->setObjectName(QStringLiteral("datEmployees"));
    // Lies on the same spot as txtHeader_; UISetupForm shows one of the two.
    tcbEmployees_ = new ui::DropDownList(this);
    tcbEmployees_->setObjectName(QStringLiteral("tcbEmployees(1)"));
    place(tcbEmployees_, 1350, 180, 4065, 288);
    tcbEmployees_->hide();
    connect(tcbEmployees_, &ui::DropDownList::itemChange, this, &frmGantroVisitorAE::EmployeeItemChanged);

    cmdAddEmployee_ = new QPushButton(QStringLiteral("Edit Employee"), this);
    cmdAddEmployee_->setObjectName(QStringLiteral("cmdAddEmployee(2)"));
    cmdAddEmployee_->setAutoDefault(false);
    place(cmdAddEmployee_, 6030, 135, 1455, 375);
    cmdAddEmployee_->hide();
    connect(cmdAddEmployee_, &QPushButton::clicked, this, &frmGantroVisitorAE::EmployeeButtonClicked);

    cmdExpandForm_ = new QPushButton(QStringLiteral("<<"), this);
    cmdExpandForm_->setObjectName(QStringLiteral("cmdExpandForm"));
    cmdExpandForm_->setToolTip(QStringLiteral("Show/Hide extra visitor information"));
    cmdExpandForm_->setAutoDefault(false);
    place(cmdExpandForm_, 7605, 135, 1320, 375);
    connect(cmdExpandForm_, &QPushButton::clicked, this, &frmGantroVisitorAE::ExpandClicked);

    const char* frameTitles[3] = {"Address", "Contact Details", ""};
    const int frameTops[3] = {540, 2565, 3825};
    const int frameHeights[3] = {1860, 1095, 2040};
    for (int f = 0; f < 3; ++f) {
        auto* frame = new QGroupBox(QString::fromLatin1(frameTitles[f]), this);
        frame->setObjectName(QStringLiteral("fmeDetails(%1)").arg(f));
        place(frame, 90, frameTops[f], 8835, frameHeights[f]);
        fmeDetails_[size_t(f)] = frame;
    }

    // Qt's default tab order is the order of creation, so the boxes are created in the order of
    // kTabOrder but filed under their own index. County (4) is therefore reached before Post Code
    // (3), and the Barred tick box, created just ahead of box 11, comes before its two lines.
    for (int i : kTabOrder) {
        const DetailBox& d = kDetails[i];
        QGroupBox* frame = fmeDetails_[size_t(d.frame)];
        QWidget* box = nullptr;
        // The special needs box is kept in txtSpecialNeeds_ and slot 10 of txtDetails_ is not
        // filled, so loops over the boxes must treat 10 apart.
        if (i == 10) {
            txtSpecialNeeds_ = new ui::MultiLineTextBox(frame);
            txtSpecialNeeds_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            place(txtSpecialNeeds_, d.left, d.top, d.width, 1320);
            EditorSetMultiLineTypingLimit(*txtSpecialNeeds_, d.maxLength);
            box = txtSpecialNeeds_;
        } else {
            if (i == 11) {
                chkBarred_ = new ui::CheckBox(QStringLiteral("Barred"), frame);
                chkBarred_->setObjectName(QStringLiteral("chkBarred(13)"));
                place(chkBarred_, 180, 1665, 825, 288);
                connect(chkBarred_, &QCheckBox::toggled, this, &frmGantroVisitorAE::BarredClicked);
            }
            auto* text = new ui::TextBox(frame);
            place(text, d.left, d.top, d.width, 288);
            if (d.maxLength > 0)
                EditorSetTypingLimit(*text, d.maxLength);
            txtDetails_[size_t(i)] = text;
            box = text;
        }
        box->setObjectName(QStringLiteral("txtDetails(%1)").arg(i));
        auto* label = new QLabel(QString::fromLatin1(d.label), frame);
        label->setObjectName(QStringLiteral("lblDetails(%1)").arg(i));
        label->setAlignment(Qt::AlignRight | (i == 10 ? Qt::AlignTop : Qt::AlignVCenter));
        label->setBuddy(box);
        // Right-aligned just left of its box.
        int start = 60;
        // The start is where the control to the left ends, and the label runs from there to 60
        // twips before its box. "By:" starts at 2925, the end of the "When:" box (1785 + 1140),
        // and is 3585 - 60 - 2925 = 600 wide. In the right-hand column the start clears the
        // left-hand box: City ends at 4245, so County's label begins at 4305.
        if (i == 11)
            start = 1005;
        else if (i == 12)
            start = 2925;
        else if (d.left > 3000)
            start = d.frame == 0 ? 4305 : 4155;
        if (i == 10) {
            // Two lines in the room the layout leaves beside the box.
            label->setWordWrap(true);
            place(label, start, d.top, d.left - 60 - start, 600);
        } else {
            place(label, start, d.top, d.left - 60 - start, 288);
        }
        lblDetails_[size_t(i)] = label;
    }

    lblUpdated_ = new QLabel(this);
    lblUpdated_->setObjectName(QStringLiteral("lblUpdated"));
    lblUpdated_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblUpdated_, 135, 6120, 2625, 465);
    AuditLabelSet(*lblUpdated_, mdlWyBaseRecords::AuditStampInit());

    strip_ = new ActionStrip(this);
    strip_->setObjectName(QStringLiteral("ActionStrip1"));
    strip_->ReadProperties(WySolvaneUIGizmos10::PropertyBag());
    connect(strip_, &ActionStrip::OKClicked, this, &frmGantroVisitorAE::OKClicked);
    connect(strip_, &ActionStrip::CancelClicked, this, &frmGantroVisitorAE::CancelClicked);
    connect(strip_, &ActionStrip::CloseClicked, this, &frmGantroVisitorAE::CancelClicked);
    connect(strip_, &ActionStrip::RequireReposition, this, [this](qint16) { repositionStrip(); });
    repositionStrip();
    setWindowTitle(VisitorCaptionGet(readOnly_, visitorId_, visitor_.VisitorName));
}

QList<QWidget*> frmGantroVisitorAE::frames() const
{
    return {fmeDetails_[0], fmeDetails_[1], fmeDetails_[2]};
}

void frmGantroVisitorAE::repositionStrip()
{
    mdlWyBaseControlsUtils::FormRepositionBottomRight(this, strip_);
}

// Read-only is tested first, so a viewer without an ID is still titled "View Visitor - " and not
// "Add Visitor".
QString frmGantroVisitorAE::VisitorCaptionGet(bool readOnly, const vb::Value& visitorId, const QString& name)
{
    if (readOnly)
        return QStringLiteral("View Visitor - ") + name;
    if (visitorId.isNull())
        return QStringLiteral("Add Visitor");
    return QStringLiteral("Edit Visitor - ") + name;
}

// An ID that is not set is stored as null, which the rest of the class takes to mean a new
// visitor. The set-up must come before the showing: it decides employeeMode_ and fills the
// employee list in which PageSECTIONShow selects. It also titles the window from the visitor held
// before, which VisitorDataLoad then corrects.
void frmGantroVisitorAE::setVisitorID(const vb::Value& id)
{
    visitorId_ = isSetId(id) ? vb::Value(mdlWyBaseNumberUtils::NumToLong(id)) : vb::Value::null();
    UISetupForm();
    VisitorDataLoad();
    PageSECTIONShow();
}

// ---- set-up ------------------------------------------------------------------------------

void frmGantroVisitorAE::lockBox(QWidget& box, bool locked, quint32 normalColour)
{
    box.setProperty("locked", locked);
    // Click focus takes a locked box out of the Tab sequence while a mouse click can still enter
    // it.
    box.setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
    mdlWyVBControlsUtilsADO::ControlLockFromData(nullptr, box, vb::Value(int(ui::kOleReadOnlyYellow)),
                                                 vb::Value(int(normalColour)));
}

void frmGantroVisitorAE::UISetupForm()
{
    const bool company1 = mdlWyBaseNumberUtils::NumToLong(companyId_) == 1;
    const qint16 level = mdlGantroCommon::CurrentUserSecurity.SecLevel;
    // Only a new visitor of company 1 is picked from the employee list. With company 1 and visitor
    // 42 the name box is shown but locked, and with company 3 and no ID it is shown for typing.
    employeeMode_ = visitorId_.isNull() && company1;

    if (employeeMode_) {
        cmdAddEmployee_->setText(QStringLiteral("Add Employee"));
        cmdAddEmployee_->setVisible(true);
        cmdAddEmployee_->setEnabled(level >= kChangeLevel);
    } else {
        cmdAddEmployee_->setVisible(false);
        cmdAddEmployee_->setText(QStringLiteral("Edit Employee"));
    }
    txtHeader_->setVisible(!employeeMode_);
    tcbEmployees_->setVisible(employeeMode_);
    if (employeeMode_)
        DATALoadEmployeeCombo();

    if (readOnly_) {
        strip_->setStyle(WySolvaneUIGizmos10::wysASStyleDialogClose);
        lockBox(*txtHeader_, true, ui::kOleWindowBackground);
        tcbEmployees_->setLocked(true);
        tcbEmployees_->setFocusPolicy(Qt::ClickFocus);
        mdlWyTrueDBList6xOleDBUtils::TDBComboControlCheckRO(nullptr, *tcbEmployees_,
                                                            vb::Value(int(ui::kOleReadOnlyYellow)),
                                                            vb::Value(int(ui::kOleWindowBackground)));
        for (int i = 0; i < 13; ++i)
            lockBox(i == 10 ? static_cast<QWidget&>(*txtSpecialNeeds_) : *txtDetails_[size_t(i)], true,
                    ui::kOleEditableGreen);
        chkBarred_->setEnabled(false);
        // Replaces the button text chosen above. It is enabled whatever the operator's level,
        // because the "View Employee" branch opens the employee editor read-only.
        if (company1) {
            cmdAddEmployee_->setVisible(true);
            cmdAddEmployee_->setEnabled(true);
            cmdAddEmployee_->setText(QStringLiteral("View Employee"));
        }
    } else {
        strip_->setStyle(WySolvaneUIGizmos10::wysASStyleStandard);
        for (int i = 0; i < 13; ++i)
            lockBox(i == 10 ? static_cast<QWidget&>(*txtSpecialNeeds_) : *txtDetails_[size_t(i)], false,
                    ui::kOleEditableGreen);
        // An employee's name follows the employee: it is changed in the
        // employee editor only.
        lockBox(*txtHeader_, company1, ui::kOleWindowBackground);
        tcbEmployees_->setLocked(false);
        tcbEmployees_->setFocusPolicy(Qt::StrongFocus);
        // The text chosen above stands: "Add Employee" for a new visitor, "Edit Employee" for an
        // existing one. For the latter PageSECTIONShow decides whether the button is enabled.
        if (company1)
            cmdAddEmployee_->setVisible(true);
        // The booking dialog opens this editor editable for every operator;
        // barring is a change of the record, kept to those who may change records.
        chkBarred_->setEnabled(level >= kChangeLevel);
    }

    for (QWidget* f : frames())
        f->setVisible(true);
    // An existing visitor passes true and a new one false, so a new visitor starts without the
    // extra details.
    EditorSetExpanded(*cmdExpandForm_, frames(), *this, strip_, !visitorId_.isNull());
    setWindowTitle(VisitorCaptionGet(readOnly_, visitorId_, visitor_.VisitorName));
    repositionStrip();
}

void frmGantroVisitorAE::DATALoadEmployeeCombo()
{
    const QString location = QStringLiteral("DATALoadEmployeeCombo");
    // Offers only employees who are not yet linked to a visitor. The inner WHERE is essential: in
    // SQL, NOT IN against a list containing a NULL is never true, so a single visitor without an
    // employee would empty the whole list.
    const QString statement =
        QStringLiteral("SELECT EmployeeID, EmpName, Dept, HomeSiteName\r\nFROM vwEmployeeEntity\r\n"
                       "WHERE (NOT (EmployeeID IN (SELECT EmployeeID FROM Visitors WHERE NOT EmployeeID is NULL)))\r\n"
                       "ORDER BY EmpName");
    mdlWyADOUtils::RecordsetPtr rs;
    reportingStep(location, [&] {
        rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(MainConnection, statement,
                                                      mdlWyADOUtils::WyADOCursorClientKeyset, true);
    });
    // An earlier failure does not end the method, so each step that needs the recordset tests it
    // and reports a missing one as an error.
    reportingStep(location, [&] {
        if (!rs)
            throw vb::RuntimeError(vb::errObjectNotSet);
        datEmployees_->setRecordset(rs);
    });
    reportingStep(location, [&] {
        if (!rs)
            throw vb::RuntimeError(vb::errObjectNotSet);
        // The rows are held by the client cursor, so the list goes on working without the
        // connection.
        rs->disconnect();
    });
    reportingStep(location, [&] {
        tcbEmployees_->setDataSource(datEmployees_);
        tcbEmployees_->setListField(QStringLiteral("EmpName"));
        tcbEmployees_->setBoundColumn(QStringLiteral("EmployeeID"));
        tcbEmployees_->clearFields();
        tcbEmployees_->rebind();
        tcbEmployees_->setColumnHeaders(true);
    });
    reportingStep(location, [&] {
        // Hidden, yet still the bound column: its value is the ID that EmployeeItemChanged reads
        // through boundText().
        mdlWyTrueDBList6xOleDBUtils::TDBListColumnHide(*tcbEmployees_->column(QStringLiteral("EmployeeID")));
    });
    const struct {
        const char* field;
        const char* caption;
        double mm;
    } shown[] = {{"EmpName", "Name", 40}, {"Dept", "Dept", 20}, {"HomeSiteName", "Site", 30}};
    for (const auto& s : shown)
        reportingStep(location, [&] {
            ui::DropDownColumn* column = tcbEmployees_->column(QLatin1String(s.field));
            column->setCaption(QLatin1String(s.caption));
            column->setWidth(mdlWyBaseNumberUtils::NumMMToTwips(s.mm));
        });
    reportingStep(location, [&] { mdlWyTrueDBList6xOleDBUtils::TDBComboSetupLimitToList(*tcbEmployees_); });
    reportingStep(location, [&] {
        mdlWyTrueDBList6xOleDBUtils::TDBComboSetupDropdown(*tcbEmployees_, vb::Value(15), true);
    });
}

void frmGantroVisitorAE::EmployeeComboReload()
{
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    DATALoadEmployeeCombo();
}

// ---- loading and filling -----------------------------------------------------------------------

void frmGantroVisitorAE::VisitorDataLoad()
{
    // Stays false when the ID is not set, the database does not open or the read is not valid.
    // visitor_ is then reset, so that nothing of the visitor shown before remains.
    bool found = false;
    if (isSetId(visitorId_) && mdlGantroCommon::MainDBOpen(MainConnection, false)) {
        VisitorEntity read =
            mdlGantroEntities::VisitorEntityGet(MainConnection, mdlWyBaseNumberUtils::NumToLong(visitorId_), false);
        if (read.Valid) {
            visitor_ = read;
            found = true;
        }
    }
    if (!found)
        visitor_ = mdlGantroEntities::VisitorEntityInit();
    // The reference for VisitorDataIsDirty, taken before the operator can touch a box.
    loaded_ = visitor_;
    setWindowTitle(VisitorCaptionGet(readOnly_, visitorId_, visitor_.VisitorName));
}

void frmGantroVisitorAE::PageSECTIONShow()
{
    const QString location = QStringLiteral("PageSECTIONShow");
    const bool wasLoading = loading_;
    // Setting the tick box fires toggled. Without this flag BarredClicked would replace the stored
    // time and operator of a bar with the present ones merely because the record was shown;
    // EmployeeItemChanged is held off in the same way. The previous value is put back at the end,
    // so a caller that had already set the flag keeps it.
    loading_ = true;
    if (employeeMode_) {
        reportingStep(location, [&] {
            if (visitor_.EmployeeID > 0)
                mdlWyTrueDBList6xOleDBUtils::TDBComboSetSelected(datEmployees_, *tcbEmployees_,
                                                                QString::number(visitor_.EmployeeID), false);
            else
                tcbEmployees_->setBoundText(QString());
        });
    }
    reportingStep(location, [&] {
        EditorLoadText(*txtHeader_, visitor_.VisitorName);
        for (int i = 0; i < 10; ++i)
            EditorLoadText(*txtDetails_[size_t(i)], *visitorField(visitor_, i));
        EditorLoadMultiLineText(*txtSpecialNeeds_, visitor_.SpecialNeeds);
    });
    reportingStep(location, [&] {
        chkBarred_->setChecked(visitor_.IsBarred);
        if (visitor_.IsBarred) {
            // The system's general date: date and time.
            txtDetails_[11]->setText(vb::CStr(visitor_.Barred.At));
            txtDetails_[12]->setText(vb::CStr(visitor_.Barred.By));
        } else {
            txtDetails_[11]->clear();
            txtDetails_[12]->clear();
        }
    });
    reportingStep(location, [&] { AuditLabelSet(*lblUpdated_, visitor_.Updated); });
    // A visitor of company 1 who is no employee has no employee to edit.
    if (cmdAddEmployee_->text() == QStringLiteral("Edit Employee"))
        cmdAddEmployee_->setEnabled(visitor_.EmployeeID > 0);
    loading_ = wasLoading;
}

// Changes visitor_ only; the bar reaches the database with the save. Unticking resets the stamp,
// so ticking again does not bring back the old time and operator but stamps the present ones.
void frmGantroVisitorAE::BarredClicked(bool ticked)
{
    if (loading_)
        return;
    if (ticked) {
        visitor_.Barred = mdlGantroCommon::AuditStampNow();
        visitor_.IsBarred = true;
    } else {
        visitor_.Barred = mdlWyBaseRecords::AuditStampInit();
        visitor_.IsBarred = false;
    }
    BarredTextShow();
}

void frmGantroVisitorAE::BarredTextShow()
{
    // Goes by the stamp's time and not by IsBarred; BarredClicked sets the two together, so they
    // agree.
    if (mdlWyBaseStringUtils::StrIsBlank(visitor_.Barred.At)) {
        txtDetails_[11]->clear();
        txtDetails_[12]->clear();
    } else {
        txtDetails_[11]->setText(vb::Format(visitor_.Barred.At, QStringLiteral("dd/mm/yy")));
        txtDetails_[12]->setText(vb::CStr(visitor_.Barred.By));
    }
}

// Takes the ID from the bound column and the name from the text shown. The name must be stored
// here, because VisitorDataFromUI leaves it alone in employee mode.
void frmGantroVisitorAE::EmployeeItemChanged()
{
    if (loading_)
        return;
    visitor_.EmployeeID = mdlWyBaseNumberUtils::NumToLong(vb::Value(tcbEmployees_->boundText()));
    visitor_.VisitorName = tcbEmployees_->currentText();
}

// ---- the employee button ------------------------------------------------------------------------

void frmGantroVisitorAE::EmployeeButtonClicked()
{
    const EmployeeEditorLauncher& launch = employeeLauncher();
    if (!launch)
        return; // no employee editor in this program
    // The button's text selects the action, so its three wordings must stay the same here, in
    // UISetupForm and in PageSECTIONShow.
    const QString caption = cmdAddEmployee_->text();
    if (caption.compare(QStringLiteral("Edit Employee"), Qt::CaseInsensitive) == 0) {
        if (launch(vb::Value(visitor_.EmployeeID), false, this, nullptr)) {
            const auto employee = mdlGantroEntities::EmployeeEntityGet(MainConnection, visitor_.EmployeeID, false);
            if (employee.Valid) {
                // The name goes into visitor_ and into the box alike: VisitorDataFromUI reads it
                // back from the box and would otherwise restore the old one.
                visitor_.VisitorName = employee.EmpName;
                EditorLoadText(*txtHeader_, employee.EmpName);
            }
        }
    } else if (caption.compare(QStringLiteral("Add Employee"), Qt::CaseInsensitive) == 0) {
        const bool wasLoading = loading_;
        // Reloading the list and selecting the new employee can raise item changes. They are
        // ignored until the flag is put back, and DoEvents runs before that so that waiting events
        // fall inside the protected stretch. The ID and name are then set directly.
        loading_ = true;
        vb::Value newId = vb::Value::null();
        if (launch(vb::Value::null(), readOnly_, this, &newId)) {
            const qint32 id = mdlWyBaseNumberUtils::NumToLong(newId);
            const auto employee = mdlGantroEntities::EmployeeEntityGet(MainConnection, id, false);
            EmployeeComboReload();
            mdlWyTrueDBList6xOleDBUtils::TDBComboSetSelected(datEmployees_, *tcbEmployees_, QString::number(id), false);
            ui::DoEvents();
            ui::DoEvents();
            visitor_.VisitorName = employee.EmpName;
            visitor_.EmployeeID = id;
        }
        loading_ = wasLoading;
    } else if (caption.compare(QStringLiteral("View Employee"), Qt::CaseInsensitive) == 0) {
        launch(vb::Value(visitor_.EmployeeID), true, this, nullptr);
    }
    dataChanged_ = true;
}

// ---- reading back, checking and saving ---------------------------------------------------------------

void frmGantroVisitorAE::VisitorDataFromUI()
{
    visitor_.Valid = true;
    if (!employeeMode_)
        visitor_.VisitorName = mdlWyBaseStringUtils::StrFromVar(vb::Value(txtHeader_->text()));
    // An existing visitor keeps its own company; only a record without one takes the company the
    // dialog was given.
    if (!isSetId(visitor_.Company.ID))
        visitor_.Company.ID = vb::Value(mdlWyBaseNumberUtils::NumToLong(companyId_));
    visitor_.IsEmployee = visitor_.EmployeeID > 0;
    for (int i = 0; i < 10; ++i)
        *visitorField(visitor_, i) = txtDetails_[size_t(i)]->text();
    visitor_.SpecialNeeds = EditorMultiLineText(*txtSpecialNeeds_);
}

// Has a side effect that later steps rely on: it copies the boxes into visitor_.
// VisitorDataValidate and editorDataSave work on visitor_ and never read the boxes themselves.
bool frmGantroVisitorAE::VisitorDataIsDirty()
{
    VisitorDataFromUI();
    // For an employee the name does not count as an edit, since it follows the employee record; a
    // different EmployeeID does.
    if (!visitor_.IsEmployee && EditorTextsDiffer(visitor_.VisitorName, loaded_.VisitorName))
        return true;
    if (visitor_.IsEmployee && visitor_.EmployeeID != loaded_.EmployeeID)
        return true;
    for (int i = 0; i <= 10; ++i)
        if (EditorTextsDiffer(*visitorField(visitor_, i), *visitorField(loaded_, i)))
            return true;
    // The stamp is compared as well as the flag. If a bar is unticked and ticked again, IsBarred
    // is true in both copies, but the newer time in Barred.At still marks the record as changed.
    return visitor_.IsBarred != loaded_.IsBarred || EditorTextsDiffer(visitor_.Barred.At, loaded_.Barred.At)
        || EditorTextsDiffer(visitor_.Barred.By, loaded_.Barred.By);
}

bool frmGantroVisitorAE::VisitorDataValidate()
{
    // A record without a company cannot be completed in this dialog, so the editor is hidden after
    // the message. The problems checked further down return false without hiding it, which lets
    // the operator correct them.
    if (mdlWyBaseNumberUtils::NumToLong(visitor_.Company.ID) == 0) {
        ui::MsgBox(QStringLiteral("Company ID not known.\r\n\r\nEntered Data will not be saved."), ui::vbCritical,
                   QStringLiteral("Save Error"));
        hideDialog();
        return false;
    }
    QString problem;
    if (employeeMode_) {
        if (visitor_.EmployeeID <= 0)
            problem = QStringLiteral("Employee is required");
    } else if (visitor_.VisitorName.isEmpty()) {
        problem = QStringLiteral("Visitor Name is required");
    }
    if (problem.isEmpty())
        return true;
    ui::MsgBox(ValidationBoxText(problem), ui::vbExclamation, QStringLiteral("Add/Edit Visitor"));
    return false;
}

// Writes visitor_ and takes over the stored result only after every write has succeeded. On a
// false return visitor_, loaded_ and visitorId_ are as they were, so the same data can be saved
// again.
bool frmGantroVisitorAE::editorDataSave()
{
    // A visitor barred now has every badge expired with the same write: both
    // or neither, so the bar never stands while the badges still open doors.
    const bool barring = visitor_.IsBarred && !loaded_.IsBarred;
    mdlGantroCommon::MainDBOpen(MainConnection, false);
    // Held only when the visitor becomes barred with this save, as two writes must then stand or
    // fall together. A visitor who was already barred takes the plain path with its single write.
    std::optional<mdlWyADOUtils::WyADOTransaction> transaction;
    if (barring) {
        transaction.emplace(MainConnection);
        if (!transaction->begun())
            return false;
    }
    VisitorEntity written = visitorId_.isNull()
        ? mdlGantroEntities::VisitorEntityCreate(MainConnection, visitor_)
        : mdlGantroEntities::VisitorEntitySet(MainConnection, visitor_, mdlGantroCommon::AuditStampNow());
    bool ok = written.Valid && !written.Failed;
    // Uses the ID from the written record, because a visitor created barred has none before the
    // create returns.
    if (ok && barring)
        ok = mdlGantroEntities::BadgeEntitySetExpiredByVisitor(MainConnection, vb::Value(written.VisitorID),
                                                               mdlGantroCommon::AuditStampNow());
    // The commit counts as a step of its own: if it fails, the save has failed, whatever the
    // writes returned.
    if (ok && transaction)
        ok = transaction->commit();
    // A failed step: rolled back here, before anything is told.
    transaction.reset();
    if (!ok)
        return false;

    dataChanged_ = true;
    // Both copies now hold what was stored, so the dirty test starts afresh from it. Taking over
    // the ID matters after a create: with visitorId_ still null, a second save would add the
    // visitor again.
    visitor_ = written;
    loaded_ = written;
    visitorId_ = vb::Value(written.VisitorID);
    AuditLabelSet(*lblUpdated_, visitor_.Updated);
    // Runs after the commit, so the bar and the expired badges already stand when the visits are
    // checked. Its outcome is not part of the return value.
    mdlGantroCommon::GantroVisitLogoutsCheck(MainConnection, written.VisitorID, mdlGantroCommon::LogoutScopeVisitor,
                                             false);
    return true;
}

// ---- the close -----------------------------------------------------------------------------------------

bool frmGantroVisitorAE::VisitorFormClose(bool hide, bool ask)
{
    return EditorFormClose(*this, hide, ask);
}

bool frmGantroVisitorAE::editorDataIsDirty()
{
    // A read-only editor validates and writes nothing, whatever its boxes hold.
    if (readOnly_)
        return false;
    return VisitorDataIsDirty();
}

bool frmGantroVisitorAE::editorDataValidate()
{
    return VisitorDataValidate();
}

QString frmGantroVisitorAE::editorCaption() const
{
    return windowTitle();
}

void frmGantroVisitorAE::editorHide()
{
    hideDialog();
}

void frmGantroVisitorAE::closeBoxRequested()
{
    VisitorFormClose(true, true);
}

// Differs from Cancel and the close box only in ask: OK passes false, the other two true.
void frmGantroVisitorAE::OKClicked()
{
    VisitorFormClose(true, false);
}

void frmGantroVisitorAE::CancelClicked()
{
    VisitorFormClose(true, true);
}

void frmGantroVisitorAE::ExpandClicked()
{
    EditorExpandToggle(*cmdExpandForm_, frames(), *this, strip_);
}

} // namespace mdlGantroEditors
