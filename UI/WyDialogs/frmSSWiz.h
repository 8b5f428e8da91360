#pragma once
// The criterion wizards of the record search: a small modal dialog in which
// the operator picks a comparison and types a value (two for "Between"), and
// which writes the criterion text the search criteria read ("<5",
// "[a][b]*", "Between 1 And 5", "@BLANK", ...). One dialog class with three
// set-ups: frmSSWizGen for text criteria, frmSSWizNum for numbers and
// frmSSWizDate for dates.
//
// The value boxes are plain text boxes: the checks read free text, and a
// number or a date is what the platform's IsNumeric and IsDate accept, so a
// criterion the wizard accepts is one the criteria can bind. Dates are
// written "d/mmm/yyyy" with English month abbreviations ("2/Feb/2003"),
// which IsDate reads back on every desk.
//
// Accept, Cancel, Escape and Alt+F4 hide the dialog instead of destroying it,
// so that the launcher can read WasCancelled and NewCriterion afterwards.

#include "UI/WyDialogs/WyDialogsExport.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class WYDIALOGS2X_EXPORT frmSSWiz : public QDialog {
    Q_OBJECT
public:
    enum Kind : int { General = 0, Numeric = 1, Date = 2 };
    // The comparisons, by the item data of their list entries; one numbering
    // for the three set-ups.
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
        Between = 12,
        IsBlank = 13,
        IsNotBlank = 14,
    };

    explicit frmSSWiz(Kind kind, QWidget* parent = nullptr);
    ~frmSSWiz() override;

    Kind kind() const { return kind_; }
    // "SuperSearch General Criteria Wizard" and its two siblings.
    static QString wizardName(Kind kind);

    QString CriterionCaption() const { return criterionCaption_; }
    void setCriterionCaption(const QString& caption);
    // The criterion; empty when not accepted or no comparison is selected.
    QString NewCriterion() const;
    bool WasCancelled() const { return !accepted_; }

    // The criterion of comparison code, value v and second value w, as the
    // set-up builds it; empty for a code it does not offer.
    static QString CriterionBuild(Kind kind, int comparison, const QString& v, const QString& w);
    // A date value as the criteria read it: "d/mmm/yyyy", English months; a
    // text that is not a date as it is.
    static QString DateText(const QString& v);

    QComboBox* cboType() const { return cboType_; }
    // Box 0 is the value (the only one of the general set-up); box 1 the
    // second value of "Between" (null in the general set-up).
    QLineEdit* txtCriteria(int index = 0) const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void cmdAccept_Click();
    void cmdCancel_Click();
    void cboType_Changed();

private:
    bool acceptChecks();
    void updateCaption();

    Kind kind_;
    QLabel* lblInfo_ = nullptr;
    QComboBox* cboType_ = nullptr;
    QLineEdit* txtCriteria0_ = nullptr;
    QLineEdit* txtCriteria1_ = nullptr;
    QLabel* lblAnd_ = nullptr;
    QPushButton* cmdAccept_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QString criterionCaption_;
    bool accepted_ = false;
};

// The three set-ups by their own names.
class WYDIALOGS2X_EXPORT frmSSWizGen : public frmSSWiz {
    Q_OBJECT
public:
    explicit frmSSWizGen(QWidget* parent = nullptr) : frmSSWiz(General, parent) {}
};
class WYDIALOGS2X_EXPORT frmSSWizNum : public frmSSWiz {
    Q_OBJECT
public:
    explicit frmSSWizNum(QWidget* parent = nullptr) : frmSSWiz(Numeric, parent) {}
};
class WYDIALOGS2X_EXPORT frmSSWizDate : public frmSSWiz {
    Q_OBJECT
public:
    explicit frmSSWizDate(QWidget* parent = nullptr) : frmSSWiz(Date, parent) {}
};
