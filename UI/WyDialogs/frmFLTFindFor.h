#pragma once
// frmFLTFindFor: the small modal dialog behind "Filter For..." and "Find...".
// The user picks a comparison and types a value; the dialog turns field,
// comparison and value into one clause in the caller's clause style.
//
// Accept, Cancel, Escape and the user's close all hide the dialog instead of
// destroying it, so that its owner can read the result afterwards and then
// delete it.

#include "UI/WyDialogs/WyDialogsExport.h"
#include "UI/WyDialogs/WyDialogsTypes.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class WYDIALOGS2X_EXPORT frmFLTFindFor : public QDialog {
    Q_OBJECT
public:
    // The comparisons, by the item data of their list entries.
    enum Comparison : int {
        Equals = 1,
        NotEqual = 2,
        LessThan = 3,
        LessOrEqual = 4,
        GreaterThan = 5,
        GreaterOrEqual = 6,
        Contains = 7,
        BeginsWith = 8,
        DoesNotBeginWith = 9,
        EndsWith = 10,
        DoesNotEndWith = 11,
        IsBlank = 13,
        IsNotBlank = 14,
    };

    explicit frmFLTFindFor(QWidget* parent = nullptr);
    ~frmFLTFindFor() override;

    QString CriterionCaption() const { return criterionCaption_; }
    void setCriterionCaption(const QString& caption);
    // 0 Filter For, 1 Find; other values keep the title and empty the
    // information text.
    long DisplayType() const { return displayType_; }
    void setDisplayType(long displayType);
    QString FieldName() const { return fieldName_; }
    void setFieldName(const QString& fieldName) { fieldName_ = fieldName; }
    // The clause; empty when not accepted or no comparison is selected.
    QString NewCriterion() const;
    bool WasCancelled() const { return !accepted_; }
    enumWyFiltClauseStyles ClauseStyle() const { return clauseStyle_; }
    // 0 or 1 is stored, other values ignored; in the ADO style the
    // comparisons a recordset's Filter cannot take (wildcard first, negated
    // characters) leave the list.
    void setClauseStyle(int style);

    // The clause of field F, comparison k and value T (as typed) in a style.
    static QString FindForClauseBuild(const QString& field, int comparison, const QString& value,
                                      int clauseStyle);

    void reject() override;

private slots:
    void cmdAccept_Click();
    void cmdCancel_Click();

private:
    void applyDisplayType();
    void updateCaption();
    void fillComparisons();

    QLabel* lblInfo_ = nullptr;
    QComboBox* cboType_ = nullptr;
    QLineEdit* txtCriteria_ = nullptr;
    QPushButton* cmdAccept_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;

    QString fieldName_;
    QString criterionCaption_;
    long displayType_ = 0;
    QString title_;
    enumWyFiltClauseStyles clauseStyle_ = enmWyFiltClause4DAO;
    bool accepted_ = false;
};
