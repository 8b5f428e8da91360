/*
 * Ties each criterion to one row of controls on the search dialog: a label, a text box and a
 * wizard button sharing one index. Placing checks first and changes afterwards, then records the
 * row in the criterion's slot; the later label and value calls find their controls through that
 * slot. The window is held by a weak pointer and tested before its controls are touched, so it may
 * be destroyed first.
 */
#include "UI/WyDialogs/SSCriterionSlots.h"

#include "UI/WyDialogs/frmSS.h"
#include "UI/WyDialogs/mdlWyDialogsGlobals.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/RuntimeError.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SSCriterionSlots::SSCriterionSlots(frmSS* form) : form_(form) {}

SSCriterionSlots::~SSCriterionSlots() = default;

frmSS* SSCriterionSlots::form() const
{
    return form_.data();
}

void SSCriterionSlots::setForm(frmSS* form)
{
    form_ = form;
}

bool SSCriterionSlots::CriterionPlace(SSCriterion& criterion)
{
    const QString source = QString::fromLatin1(SSErrors::kDialogSource);
    if (criterion.EntryType() == wySSCombo)
        throw vb::RuntimeError(SSErrors::kNotImplemented,
                               QStringLiteral("Not Yet Implemented - '")
                                   + mdlWyDialogsGlobals::SSEntryTypeName(long(wySSCombo)) + QLatin1Char('\''),
                               source);
    const int i = criterion.Position();
    // An index with no text box counts as not placed. The label and button at that index are used
    // below without a test of their own, so each row must have all three.
    if (!form_ || !form_->txtCriterion(i))
        return false;
    // A taken row raises instead of giving false; no control has been touched yet, so the
    // criterion already there is undisturbed.
    if (form_->criterionRowInUse(i))
        throw vb::RuntimeError(SSErrors::kInvalid, QStringLiteral("Already Used!"), source);
    form_->lblCriterion(i)->setVisible(true);
    form_->txtCriterion(i)->setVisible(true);
    form_->txtCriterion(i)->setProperty(frmSS::kTagProperty, QStringLiteral("USED"));
    form_->cmdWiz(i)->setVisible(true);
    CriterionSlot slot;
    slot.Kind = 1;
    slot.Position = qint16(i);
    criterion.setSlot(SSFriend(), slot);
    return true;
}

void SSCriterionSlots::CriterionUnplace(SSCriterion& criterion)
{
    const CriterionSlot slot = criterion.Slot();
    if (slot.Kind == 0 || slot.Position == -1)
        return;
    if (form_ && form_->txtCriterion(slot.Position)) {
        form_->lblCriterion(slot.Position)->setVisible(false);
        if (slot.Kind == 1) {
            form_->txtCriterion(slot.Position)->setVisible(false);
            form_->txtCriterion(slot.Position)->setProperty(frmSS::kTagProperty, QString());
        }
        form_->cmdWiz(slot.Position)->setVisible(false);
    }
    // Done even when the window is gone, so the criterion reads Null from now on and a second call
    // returns at the top.
    criterion.setSlot(SSFriend(), CriterionSlot{});
}

void SSCriterionSlots::CriterionLabelRefresh(SSCriterion& criterion)
{
    const CriterionSlot slot = criterion.Slot();
    if (!slot.placed() || !form_ || !form_->txtCriterion(slot.Position))
        return;
    QLabel* label = form_->lblCriterion(slot.Position);
    label->setText(criterion.Caption());
    label->adjustSize();
    if (slot.Kind == 1)
        form_->txtCriterion(slot.Position)->setToolTip(criterion.ToolTip().left(255));
}

void SSCriterionSlots::CriterionRecordSourceChanged(SSCriterion&)
{
    // A list entry is not offered by the dialog yet: nothing to refill.
}

vb::Value SSCriterionSlots::CriterionValueGet(const CriterionSlot& slot)
{
    // Null means there is no row to read; an empty text box gives the empty text instead.
    if (!slot.placed() || slot.Kind != 1 || !form_ || !form_->txtCriterion(slot.Position))
        return vb::Value::null();
    return vb::Value(form_->txtCriterion(slot.Position)->text());
}

void SSCriterionSlots::CriterionValueSet(const CriterionSlot& slot, const vb::Value& value)
{
    if (!slot.placed() || slot.Kind != 1 || !form_ || !form_->txtCriterion(slot.Position))
        return;
    form_->txtCriterion(slot.Position)->setText(mdlWyBaseStringUtils::StrFromVar(value));
}
