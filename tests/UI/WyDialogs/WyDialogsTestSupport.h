#pragma once
// What the dialogs library's tests share: a log of the filter menu's
// signals, and prompt-seam answers that choose a menu item or fill the
// Filter For / Find dialog as an operator would.

#include "UI/WyDialogs/WyFilters.h"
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
