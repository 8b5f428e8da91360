#pragma once
// The window of the record search. So far it holds its eight criterion rows:
// at each position 0 to 7 a label lblCriterion, a text box txtCriterion and a
// wizard button cmdWiz, named with the position ("txtCriterion_5"), placed
// in two columns of four (even positions on the left, the row is the
// position divided by two) and hidden until a criterion takes the position.
// The text box's "Tag" property is the row's in-use mark ("USED").

#include "UI/WyDialogs/WyDialogsExport.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class WYDIALOGS2X_EXPORT frmSS : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCriterionRows = 8;
    // The name of the text box property that marks a row in use.
    static constexpr const char* kTagProperty = "Tag";

    explicit frmSS(QWidget* parent = nullptr);
    ~frmSS() override;

    // The controls of position i (0 to 7); null outside that range.
    QLabel* lblCriterion(int i) const;
    QLineEdit* txtCriterion(int i) const;
    QPushButton* cmdWiz(int i) const;

    // The row's mark: the text box's Tag, "USED" compared without regard to case.
    bool criterionRowInUse(int i) const;

private:
    std::array<QLabel*, kCriterionRows> lblCriterion_{};
    std::array<QLineEdit*, kCriterionRows> txtCriterion_{};
    std::array<QPushButton*, kCriterionRows> cmdWiz_{};
};
