// Renders each input and list widget offscreen and writes PNGs under
// <build>/test-output/widgets for a reviewer to look at.

#include "platform/ui/DateInput.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/NumberInput.h"
#include "platform/ui/TimeInput.h"
#include "platform/ui/Twips.h"
#include "tests/platform/ui/HostListFixture.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QTest>

using vb::Value;

namespace {

// Adds saving of pictures to the host list fixture, which supplies the data that the two drop-down
// lists show.
class WidgetScreenshots : public HostListFixture {
protected:
    void save(QWidget* w, const QString& name)
    {
        const QString path = QDir(testOutputDir(QStringLiteral("widgets"))).filePath(name + QStringLiteral(".png"));
        // grab() paints the widget and its children into a pixmap, so a single control can be
        // saved without the form around it.
        const QImage image = w->grab().toImage();
        // A failed ASSERT leaves save() and not the calling test, so the remaining pictures are
        // still written.
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
    }
};

} // namespace

// Nothing here compares pictures. The checks cover that an image was made, saved and is not empty,
// so a change in looks does not fail the test.
TEST_P(WidgetScreenshots, EachWidgetRendersOffscreen)
{
    // Fixes the region for the whole test, so the pictures do not depend on the machine's own
    // settings.
    vb::ScopedRegionalLocale en(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Declared before the form and so destroyed after it. The lists hold a plain pointer to this
    // object and must be gone first.
    auto dc = hostControl();

    QWidget form;
    form.setWindowTitle(QStringLiteral("Input and list widgets"));
    // The form is a local object and the parent of the layout and the controls, so it deletes them
    // and none needs a delete of its own.
    auto* layout = new QFormLayout(&form);

    auto* date = new ui::DateInput(&form);
    date->setFormat(QStringLiteral("dd/mm/yyyy"));
    date->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    date->setSpinVisible(1);
    date->setDropDownVisible(1);
    date->setValue(Value(vb::makeDate(2024, 6, 10)));
    date->setBackColor(ui::kOleEditableGreen);
    layout->addRow(QStringLiteral("Badge Expires at: "), date);

    auto* readOnlyDate = new ui::DateInput(&form);
    readOnlyDate->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    readOnlyDate->setValue(Value(vb::makeDate(2024, 6, 1)));
    readOnlyDate->setReadOnly(true);
    readOnlyDate->setBackColor(ui::kOleReadOnlyYellow);
    layout->addRow(QStringLiteral("Badge Valid From: "), readOnlyDate);

    auto* time = new ui::TimeInput(&form);
    time->setDisplayFormat(QStringLiteral("hh:nn"));
    time->setSpinVisible(1);
    // 30 December 1899 is day zero, so this value is a time of day with no date part.
    time->setValue(Value(vb::makeDate(1899, 12, 30, 17, 30)));
    layout->addRow(QStringLiteral("Expected Leave Time:"), time);

    auto* number = new ui::NumberInput(&form);
    number->setDisplayFormat(QStringLiteral("£#,##0.00"));
    number->setNegativeColor(255);
    // Negative on purpose, so that the colour set above is used.
    number->setValue(Value(-1234.5));
    layout->addRow(QStringLiteral("Balance:"), number);

    // No value is set, so the picture shows how an empty number input looks.
    auto* emptyNumber = new ui::NumberInput(&form);
    emptyNumber->setDisplayFormat(QStringLiteral("#0.0"));
    layout->addRow(QStringLiteral("Daily Hrs In Bdg:"), emptyNumber);

    // The source and the two field names are set before rebind(), and the columns are looked up by
    // name after it. Keep that order.
    auto* list = new ui::DropDownList(&form);
    list->setDataSource(dc.get());
    list->setListField(QStringLiteral("HostName"));
    list->setBoundColumn(QStringLiteral("HostID"));
    list->rebind();
    list->column(QStringLiteral("HostID"))->setVisible(false);
    list->column(QStringLiteral("Label"))->setVisible(false);
    list->column(QStringLiteral("HostName"))->setCaption(QStringLiteral("Host Name"));
    list->column(QStringLiteral("HostName"))->setWidth(2268);
    list->column(QStringLiteral("Dept"))->setWidth(1134);
    list->column(QStringLiteral("Active"))->setNumberFormat(QStringLiteral("Yes/No"));
    // 2268 and 1134 repeat the widths given to HostName and Dept above, so a change to either
    // belongs here too. The sum is 6566.
    list->setDropdownWidth(2268 + 1134 + 1440 * 2 + 284);
    // Selects by the bound column, HostID, while the list shows HostName.
    list->setBoundText(QStringLiteral("7"));
    // Qt takes this width in pixels, hence the conversion. At 1440 twips to the inch, 2820 is just
    // under two inches.
    list->setMinimumWidth(ui::twipsToPixelsX(2820));
    layout->addRow(QStringLiteral("&Host Name"), list);

    auto* lockedList = new ui::DropDownList(&form);
    lockedList->setDataSource(dc.get());
    lockedList->setListField(QStringLiteral("HostName"));
    lockedList->setBoundColumn(QStringLiteral("HostID"));
    lockedList->rebind();
    lockedList->setBoundText(QStringLiteral("12"));
    lockedList->setLocked(true);
    lockedList->setBackColor(ui::kOleReadOnlyYellow);
    layout->addRow(QStringLiteral("Site (locked)"), lockedList);

    auto* text = new ui::TextBox(&form);
    text->setText(QStringLiteral("ACME Widgets Ltd"));
    text->setLocked(true);
    text->setBackColor(ui::kOleReadOnlyYellow);
    layout->addRow(QStringLiteral("Company Name"), text);

    auto* combo = new ui::ComboBox(&form);
    combo->addEntry(QStringLiteral("Full Time"), 1);
    combo->addEntry(QStringLiteral("Part Time"), 2);
    combo->setListIndex(1);
    combo->setBackColor(ui::kOleEditableGreen);
    layout->addRow(QStringLiteral("Class:"), combo);

    auto* check = new ui::CheckBox(QStringLiteral("Next Day"), &form);
    check->setChecked(true);
    check->setEnabled(false);
    layout->addRow(QString(), check);

    form.resize(480, 420);
    form.show();
    QApplication::setActiveWindow(&form);
    // Focus moves at once only in an active window. Without this wait the setFocus() below might
    // come too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.setFocus(); // no input in edit mode: the display patterns show

    save(&form, QStringLiteral("all-widgets"));
    save(date, QStringLiteral("date-input"));
    save(readOnlyDate, QStringLiteral("date-input-read-only"));
    save(time, QStringLiteral("time-input"));
    save(number, QStringLiteral("number-input-negative"));
    save(list, QStringLiteral("drop-down-list"));
    save(lockedList, QStringLiteral("drop-down-list-locked"));
    save(text, QStringLiteral("text-box-locked"));
    save(combo, QStringLiteral("combo-box"));
    save(check, QStringLiteral("check-box-disabled"));

    date->showDropDown();
    ASSERT_NE(date->calendarPopup(), nullptr);
    // Lets the popup finish its layout and painting before it is grabbed. The list popup below
    // needs the same.
    QApplication::processEvents();
    save(date->calendarPopup(), QStringLiteral("date-input-calendar"));
    // Closed before the list opens, so that the two popups are not up together.
    date->calendarPopup()->hide();

    list->showPopup();
    QApplication::processEvents();
    // The view is just the inner part of the popup; window() gives the top-level window around it,
    // with its frame.
    save(list->view()->window(), QStringLiteral("drop-down-list-open"));
    list->hidePopup();
}

// A TEST_P body does not run until it is instantiated, so the test depends on this line.
GANTRO_DB_TEST_ENGINES(WidgetScreenshots);
