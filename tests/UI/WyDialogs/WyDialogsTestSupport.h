#pragma once
// What the dialogs library's tests share: a log of the filter menu's
// signals, and prompt-seam answers that choose a menu item or fill the
// Filter For / Find dialog as an operator would.

#include "UI/WyDialogs/WyFilters.h"
#include "UI/WyDialogs/frmSSWiz.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Value.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

// Every signal of a WyFilters object, in order: its name and its clause
// (Empty for the two signals without one).
struct FilterEvents {
    struct Event {
        QString name;
        vb::Value clause;
    };
    std::vector<Event> events;

    explicit FilterEvents(WyFilters& f)
    {
        auto with = [this](const char* name) {
            return [this, name](const vb::Value& clause) { events.push_back({QString::fromLatin1(name), clause}); };
        };
        QObject::connect(&f, &WyFilters::FilterBySelection, &f, with("FilterBySelection"));
        QObject::connect(&f, &WyFilters::FilterExcludingSelection, &f, with("FilterExcludingSelection"));
        QObject::connect(&f, &WyFilters::FilterFor, &f, with("FilterFor"));
        QObject::connect(&f, &WyFilters::SortAscending, &f, with("SortAscending"));
        QObject::connect(&f, &WyFilters::SortDescending, &f, with("SortDescending"));
        QObject::connect(&f, &WyFilters::Find, &f, with("Find"));
        QObject::connect(&f, &WyFilters::RemoveFilterSort, &f,
                         [this] { events.push_back({QStringLiteral("RemoveFilterSort"), vb::Value()}); });
        QObject::connect(&f, &WyFilters::PrintClicked, &f,
                         [this] { events.push_back({QStringLiteral("PrintClicked"), vb::Value()}); });
    }

    // The one event raised (fails the test unless there is exactly one).
    Event only() const
    {
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? Event{} : events.back();
    }
};

// Picks a comparison, types the value and presses Accept.
inline ui::Answer fillFindFor(const QString& comparison, const QString& value)
{
    return ui::Answer::fillDialog([comparison, value](QDialog& dialog) {
        auto* type = dialog.findChild<QComboBox*>(QStringLiteral("cboType"));
        auto* criteria = dialog.findChild<QLineEdit*>(QStringLiteral("txtCriteria"));
        auto* accept = dialog.findChild<QPushButton*>(QStringLiteral("cmdAccept"));
        ASSERT_TRUE(type && criteria && accept);
        const int index = type->findText(comparison);
        ASSERT_GE(index, 0) << comparison.toStdString() << " is not offered";
        type->setCurrentIndex(index);
        criteria->setText(value);
        QTest::mouseClick(accept, Qt::LeftButton);
    });
}

// ShowFilterMenu with the recorder choosing the item (and, for "Filter For..."
// and "Find...", filling the dialog with the comparison and value).
inline void chooseFromMenu(WyFilters& filters, ui::PromptRecorder& prompts, const vb::Value& field,
                           const vb::Value& value, const QString& item, const QString& comparison = QString(),
                           const QString& typed = QString())
{
    prompts.then(ui::Answer::choose(item));
    if (!comparison.isEmpty())
        prompts.then(fillFindFor(comparison, typed));
    filters.ShowFilterMenu(field, value);
}

// ---- search criteria -------------------------------------------------------------
#include "UI/WyDialogs/SSCriteria.h"
#include "UI/WyDialogs/SSCriterionSlots.h"
#include "UI/WyDialogs/frmSS.h"
#include "platform/vb/Conversions.h"

#include <QLineEdit>

// A search dialog with its criterion rows, the slot procedures over it and
// the criteria they own, as a search object holds them.
struct CriteriaOnForm {
    frmSS form;
    SSCriterionSlots rows{&form};
    SSCriteria criteria{&rows};

    // Adds a criterion (failing the test when it is refused) and types the
    // text into its box as an operator would, bypassing the setters' checks.
    std::shared_ptr<SSCriterion> typed(const QString& name, qint16 position, SuperSearchCriteriaTypeConstants type,
                                       const QString& text)
    {
        EXPECT_TRUE(criteria.Add(name, position, type)) << name.toStdString();
        form.txtCriterion(position)->setText(text);
        return criteria.Item(vb::Value(name));
    }
};

// A bound value as a text that shows its kind: "Long:100", "Double:1.5",
// "String:0042", "Date:2003-03-05 00:00:00".
inline QString boundText(const vb::Value& v)
{
    switch (v.type()) {
    case vb::VarType::Long:
    case vb::VarType::Integer:
        return QStringLiteral("Long:%1").arg(v.longValue());
    case vb::VarType::Double:
        return QStringLiteral("Double:%1").arg(v.doubleValue());
    case vb::VarType::String:
        return QStringLiteral("String:") + v.stringValue();
    case vb::VarType::Date: {
        const vb::DateParts p = vb::dateParts(v.dateValue());
        return QString::asprintf("Date:%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                                 p.second);
    }
    default:
        return QStringLiteral("Other:") + v.debugText();
    }
}

inline QStringList boundTexts(const std::vector<vb::Value>& values)
{
    QStringList out;
    for (const vb::Value& v : values)
        out << boundText(v);
    return out;
}

// The criterion wizards as an operator drives them: picks the comparison,
// types the value(s), presses Accept (or Cancel) and, when the wizard stays
// open after a refused Accept, cancels it. The outcome: cancelled, the
// criterion, and the name of the box that had the focus after Accept.
struct WizardRun {
    bool cancelled = true;
    QString criterion;
    QString focus;
};

inline WizardRun runWizard(ui::PromptRecorder& prompts, frmSSWiz& wizard, const QString& comparison,
                           const QString& v, const QString& w = QString(), bool cancel = false)
{
    WizardRun out;
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        auto* type = d.findChild<QComboBox*>(QStringLiteral("cboType"));
        ASSERT_TRUE(type);
        const int index = type->findText(comparison);
        ASSERT_GE(index, 0) << comparison.toStdString() << " is not offered";
        type->setCurrentIndex(index);
        wizard.txtCriteria(0)->setText(v);
        if (wizard.txtCriteria(1))
            wizard.txtCriteria(1)->setText(w);
        QTest::mouseClick(d.findChild<QPushButton*>(cancel ? QStringLiteral("cmdCancel") : QStringLiteral("cmdAccept")),
                          Qt::LeftButton);
        if (d.isVisible()) {
            out.focus = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        }
    }));
    ui::ModalDialogRequest request;
    request.dialog = &wizard;
    ui::modalDialog(request);
    out.cancelled = wizard.WasCancelled();
    out.criterion = wizard.NewCriterion();
    return out;
}

