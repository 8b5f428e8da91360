#pragma once
// The criterion slots: the owner's six procedures over the criterion rows of
// a search dialog. A criterion takes the row of its position when it is
// added (its label, text box and wizard button shown, the text box marked
// "USED", its slot {1, position}) and leaves it when removed (all three
// hidden, the mark emptied, its slot {0, -1}); the text box's text and the
// label's caption stay, so a criterion placed later at the same position
// starts with what the previous one left. The value of a criterion is kept
// nowhere but in its text box.
//
// Placement errors are raised with the source "WyDialogsDLL::SuperSearch.Dialog":
// Combo, 0x80040044 "Not Yet Implemented - 'Combo'"; a position in use,
// 0x80040005 "Already Used!". The dialog is then not changed.

#include "UI/WyDialogs/SSCriteria.h"
#include "UI/WyDialogs/WyDialogsExport.h"

#include <QPointer>

class frmSS;

class WYDIALOGS2X_EXPORT SSCriterionSlots : public SSCriteriaOwner {
public:
    explicit SSCriterionSlots(frmSS* form = nullptr);
    ~SSCriterionSlots() override;

    frmSS* form() const;
    void setForm(frmSS* form);

    bool CriterionPlace(SSCriterion& criterion) override;
    void CriterionUnplace(SSCriterion& criterion) override;
    void CriterionLabelRefresh(SSCriterion& criterion) override;
    void CriterionRecordSourceChanged(SSCriterion& criterion) override;
    vb::Value CriterionValueGet(const CriterionSlot& slot) override;
    void CriterionValueSet(const CriterionSlot& slot, const vb::Value& value) override;

private:
    QPointer<frmSS> form_;
};
