// The QuickSearchUI widget under simulated input: committing a text by Enter
// or by a choice from the list, the list that never holds a text twice, the
// button, the enabled state, the fixed size and the stored settings.

#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"
#include "platform/ui/Twips.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace WySolvaneUIGizmos10;

namespace {

// Drives the search widget as a user and as a host program would, and watches its signals through
// spies. The fixture tests put it in a shown, active dialog beside a default button, since Enter
// and focus behave as in use only there; the plain tests build the widget alone or under a bare
// host. Typed text becomes a list entry and raises CriteriaChanged only when committed, while
// calls from the host change text and list silently. The helper here returns the entries in list
// order, so comparisons check order as well as content. Tests that depend on pixel sizes set the
// logical DPI override first and pass 0 when done.
QStringList entries(const QuickSearchUI& q)
{
    QStringList out;
    for (int i = 0; i < q.box()->count(); ++i)
        out << q.box()->itemText(i);
    return out;
}

// A dialog with a default button and the search box, as the visit dialog
// places it, shown and active.
class QuickSearchInDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any widget is built, so that sizes worked out from twips do not depend on the
        // screen of the machine. The setting is not held by the fixture, which is why TearDown has
        // to reset it.
        ui::setLogicalDpiOverride(96);
        dialog = std::make_unique<QDialog>();
        dialog->resize(400, 200);
        defaultButton = new QPushButton("Default", dialog.get());
        defaultButton->setDefault(true);
        defaultButton->move(300, 150);
        search = new QuickSearchUI(dialog.get());
        // With SuperSearchEnabled false the search button starts out disabled, which the button
        // test relies on.
        search->ReadProperties(PropertyBag{{"Caption", "Quick Search <Company Name>"}, {"SuperSearchEnabled", false}});
        search->move(10, 10);
        dialog->show();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a window that did not appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Keyboard focus follows the active window. Without this the setFocus below might not take
        // effect, and the focus check in the Enter test would fail.
        QApplication::setActiveWindow(dialog.get());
        search->setCriteria("*");
        search->ListAdd("*");
        search->box()->setFocus();
    }
    void TearDown() override { ui::setLogicalDpiOverride(0); }

    // Types text into the box as a user would, replacing what is there.
    void type(const QString& text)
    {
        // Everything is selected first so that Delete empties the box, whatever it held. With an
        // empty text no further keys follow, so type("") simply leaves the box empty.
        search->box()->lineEdit()->selectAll();
        QTest::keyClick(search->box(), Qt::Key_Delete);
        QTest::keyClicks(search->box(), text);
    }

    std::unique_ptr<QDialog> dialog;
    // Both widgets are children of the dialog and are deleted with it, so these pointers own
    // nothing.
    QPushButton* defaultButton = nullptr;
    QuickSearchUI* search = nullptr;
};

} // namespace

TEST_F(QuickSearchInDialog, EnterCommitsTheTypedTextAndNeverReachesTheDefaultButton)
{
    QSignalSpy changed(search, &QuickSearchUI::CriteriaChanged);
    QSignalSpy pressed(defaultButton, &QPushButton::clicked);
    // A QDialog answers an Enter that its children leave unhandled by clicking the default button.
    // The spies on the button and the dialog show that the widget consumes the key.
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);

    type("acme");
    EXPECT_EQ(changed.count(), 0) << "typing alone raises nothing";
    // This Enter goes to the line edit inside the combo box, the later one to the combo box
    // itself. Both routes must commit exactly once.
    QTest::keyClick(search->box()->lineEdit(), Qt::Key_Return);
    // Keys that reach the combo box itself, as they do when it has the focus.
    type("bolt");
    ASSERT_EQ(QApplication::focusWidget(), search->box());
    QTest::keyClick(search->box(), Qt::Key_Enter);

    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), "acme");
    EXPECT_EQ(changed.at(1).at(0).toString(), "bolt");
    // Committed texts are appended in the order they were entered, after the "*" from SetUp.
    EXPECT_EQ(entries(*search), QStringList({"*", "acme", "bolt"}));
    EXPECT_EQ(search->Criteria(), "bolt");
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(QuickSearchInDialog, EnterInAnEmptyBoxIsConsumedWithoutEvent)
{
    QSignalSpy changed(search, &QuickSearchUI::CriteriaChanged);
    QSignalSpy pressed(defaultButton, &QPushButton::clicked);
    type("");
    QTest::keyClick(search->box()->lineEdit(), Qt::Key_Return);
    // An empty text is not committed, yet the key must still be consumed, or it would go on to the
    // default button.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(entries(*search), QStringList({"*"}));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(QuickSearchInDialog, CommittedTextEqualToAnEntryButForCaseKeepsTheEntry)
{
    search->ListAdd("ACME");
    QSignalSpy changed(search, &QuickSearchUI::CriteriaChanged);
    type("acme");
    QTest::keyClick(search->box()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the text as typed, "acme", while the list keeps its older spelling "ACME"
    // and gains no second entry.
    EXPECT_EQ(changed.at(0).at(0).toString(), "acme");
    EXPECT_EQ(entries(*search), QStringList({"*", "ACME"}));
}

TEST_F(QuickSearchInDialog, BlanksAreCommittedUnchanged)
{
    QSignalSpy changed(search, &QuickSearchUI::CriteriaChanged);
    // Three blanks are not an empty text: they are neither trimmed nor ignored, and they get an
    // entry of their own.
    type("   ");
    QTest::keyClick(search->box()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "   ");
    EXPECT_EQ(entries(*search), QStringList({"*", "   "}));
}

TEST_F(QuickSearchInDialog, TypedTextIsNotCompletedFromTheList)
{
    search->ListAdd("ACME Limited");
    QSignalSpy changed(search, &QuickSearchUI::CriteriaChanged);
    // An editable QComboBox by default completes inline without regard to case, which could turn
    // "ac" into the longer entry before Enter commits it.
    type("ac");
    QTest::keyClick(search->box()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "ac");
    EXPECT_EQ(entries(*search), QStringList({"*", "ACME Limited", "ac"}));
}

TEST_F(QuickSearchInDialog, ChoosingAnEntryFromTheListCommitsIt)
{
    search->ListAdd("Bolt Brothers");
    // Leaves uncommitted text in the box, different from the entry chosen below. The two-entry
    // list checked afterwards shows that this text was dropped and not added.
    type("something else");
    QSignalSpy changed(search, &QuickSearchUI::CriteriaChanged);

    search->box()->showPopup();
    QAbstractItemView* view = search->box()->view();
    // The popup is a window of its own and must be on screen before the click, as the position
    // comes from the laid-out row.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QModelIndex star = view->model()->index(0, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(star).center());

    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "*");
    EXPECT_EQ(entries(*search), QStringList({"*", "Bolt Brothers"}));

    // Moving through the list with the arrow keys chooses too.
    QTest::keyClick(search->box(), Qt::Key_Down);
    // The click left row 0 current, so one Down reaches row 1, "Bolt Brothers".
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toString(), "Bolt Brothers");
    EXPECT_EQ(search->box()->count(), 2);
}

TEST_F(QuickSearchInDialog, AWheelTurnOverTheClosedBoxCommitsNothing)
{
    search->ListAdd("Bolt Brothers");
    search->ListAdd("Acme");
    QSignalSpy changed(search, &QuickSearchUI::CriteriaChanged);
    const QString before = search->box()->currentText();
    // The pointer may be over the combo box or over the line edit inside it, so both are tried.
    for (QWidget* target : {static_cast<QWidget*>(search->box()), static_cast<QWidget*>(search->box()->lineEdit())}) {
        // One notch is 120. The turns add up to one notch down, so a box that followed the wheel
        // would not end on the text it started with.
        for (int delta : {-120, 120, -120}) {
            const QPointF at(target->rect().center());
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(search->box()->currentText(), before);
}

TEST_F(QuickSearchInDialog, SearchButtonIsOffWhileSuperSearchIsDisabled)
{
    QSignalSpy clicked(search, &QuickSearchUI::SuperSearchClicked);
    EXPECT_FALSE(search->searchButton()->isEnabled());
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    // Switching the whole widget off and on must not enable the button by the way: it needs both
    // the widget and SuperSearchEnabled to be on.
    search->setEnabledProperty(false);
    search->setEnabledProperty(true);
    EXPECT_FALSE(search->searchButton()->isEnabled());
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);

    search->setSuperSearchEnabled(true);
    EXPECT_TRUE(search->searchButton()->isEnabled());
    QTest::mouseClick(search->searchButton(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // A push button in a dialog is autoDefault unless told otherwise, and could then take over
    // Enter from the dialog's real default button.
    EXPECT_FALSE(search->searchButton()->isDefault());
    EXPECT_FALSE(search->searchButton()->autoDefault());
}

TEST(QuickSearchUI, CriteriaSetByTheHostRaisesNothingAndLeavesTheList)
{
    QuickSearchUI q;
    QSignalSpy changed(&q, &QuickSearchUI::CriteriaChanged);
    QSignalSpy property(&q, &GizmoControl::propertyChanged);
    q.setCriteria("*");
    EXPECT_EQ(q.Criteria(), "*");
    EXPECT_EQ(q.ListCount(), 0);
    // An empty list is reported as a null value and not as an array without elements, so callers
    // must test for it before asking for bounds.
    EXPECT_TRUE(q.ListValues().isNull());

    q.ListAdd("*");
    q.ListAdd("*");
    q.ListAdd("");
    // Of the three calls only the first adds an entry: the second is a duplicate and the third is
    // empty.
    EXPECT_EQ(q.ListCount(), 1);
    q.setCriteria("Acme");
    q.ListAdd("Bolt");
    EXPECT_EQ(q.Criteria(), "Acme");

    const vb::Value values = q.ListValues();
    ASSERT_TRUE(values.isArray());
    EXPECT_EQ(values.lbound(), 0);
    // The array counts from 0 and its upper bound is the last index, so two entries give bounds 0
    // and 1.
    EXPECT_EQ(values.ubound(), 1);
    EXPECT_EQ(values.at(0), vb::Value("*"));
    EXPECT_EQ(values.at(1), vb::Value("Bolt"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(property.count(), 0);

    q.ListClear();
    EXPECT_EQ(q.ListCount(), 0);
    // Clearing the list empties the text too, even though "Acme" was set by the host and was not
    // an entry.
    EXPECT_EQ(q.Criteria(), "");
    EXPECT_TRUE(q.ListValues().isNull());
}

TEST(QuickSearchUI, AddingTheFirstEntryLeavesTheTextShown)
{
    QuickSearchUI q;
    q.setCriteria("Acme");
    // A QComboBox makes the first item added to an empty list current, which would replace the
    // text shown. The widget has to keep "Acme" through that.
    q.ListAdd("*");
    EXPECT_EQ(q.Criteria(), "Acme");
    EXPECT_EQ(q.ListCount(), 1);
}

TEST(QuickSearchUI, EnabledStateReachesEveryPart)
{
    QuickSearchUI q;
    q.setCriteriaBackColour(0x00C0FFC0);
    QSignalSpy property(&q, &GizmoControl::propertyChanged);

    q.setEnabledProperty(false);
    EXPECT_FALSE(q.Enabled());
    EXPECT_FALSE(q.frame()->isEnabled());
    EXPECT_FALSE(q.box()->isEnabled());
    EXPECT_FALSE(q.searchButton()->isEnabled());
    // The disabled colour covers the host's choice only for the time being; the colour set above
    // must return when the widget is enabled again.
    EXPECT_EQ(q.box()->palette().color(QPalette::Base), ui::oleColor(QuickSearchUI::kDisabledBackColour));
    ASSERT_EQ(property.count(), 1);
    EXPECT_EQ(property.at(0).at(0).toString(), "Enabled");

    q.setEnabledProperty(true);
    EXPECT_TRUE(q.box()->isEnabled());
    EXPECT_TRUE(q.searchButton()->isEnabled());
    EXPECT_EQ(q.box()->palette().color(QPalette::Base), QColor(192, 255, 192));

    // A host that disables the widget directly gets the same.
    q.setEnabled(false);
    EXPECT_EQ(q.box()->palette().color(QPalette::Base), ui::oleColor(QuickSearchUI::kDisabledBackColour));
    q.setEnabled(true);
    EXPECT_EQ(q.box()->palette().color(QPalette::Base), QColor(192, 255, 192));
}

TEST(QuickSearchUI, CaptionIgnoresAnEmptyText)
{
    QuickSearchUI q;
    EXPECT_EQ(q.Caption(), "Quick Search");
    EXPECT_EQ(q.frame()->title(), "Quick Search");
    QSignalSpy property(&q, &GizmoControl::propertyChanged);
    q.setCaption("Find");
    q.setCaption("");
    EXPECT_EQ(q.Caption(), "Find");
    EXPECT_EQ(q.frame()->title(), "Find");
    // Two calls but one notification: the empty caption is dropped before anything changes or is
    // announced.
    EXPECT_EQ(property.count(), 1);
}

TEST(QuickSearchUI, KeepsItsSizeWhateverTheHostAsks)
{
    ui::setLogicalDpiOverride(96);
    QWidget host;
    auto* q = new QuickSearchUI(&host);
    // At 96 DPI, with 1440 twips to the inch, 600 twips are 40 pixels and 4000 are about 266.7.
    const QSize fixed(ui::twipsToPixelsX(4000), ui::twipsToPixelsY(600));
    EXPECT_EQ(q->size(), fixed);
    // The first two widths lie within a pixel of the fixed one, 266.4 and 267 pixels, where
    // rounding matters; the others are far too wide and far too narrow.
    for (int widthTwips : {3996, 4005, 8000, 100}) {
        q->resize(ui::twipsToPixelsX(widthTwips), ui::twipsToPixelsY(600));
        EXPECT_EQ(q->size(), fixed) << widthTwips;
    }
    q->resize(300, 90);
    EXPECT_EQ(q->size(), fixed);
    ui::setLogicalDpiOverride(0);
}

TEST(QuickSearchUI, StoresOnlyChangedSettingsAndLoadsThemBack)
{
    QWidget host;
    auto* designed = new QuickSearchUI(&host);
    designed->setCaption("Quick Search <Company Name>");
    designed->setSuperSearchEnabled(false);
    PropertyBag bag;
    designed->WriteProperties(bag);
    // SuperSearchEnabled is stored because its default is true; settings left at their defaults
    // are missing.
    EXPECT_EQ(bag.keys(), QStringList({"Caption", "SuperSearchEnabled"}));

    designed->setEnabled(false);
    designed->setCaptionForeColour(0x000000FF);
    designed->setCriteriaBackColour(0x00C0FFC0);
    designed->setMousePointer(GizmoControl::vbIbeam);
    // The text and the list are working state and not settings. They must be missing from the bag,
    // and empty in the loaded widget below.
    designed->setCriteria("not stored");
    designed->ListAdd("not stored either");
    // A fresh bag, so the keys and their order come from this write alone. The comparison depends
    // on order.
    bag = PropertyBag();
    designed->WriteProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"Enabled", "MousePointer", "Caption", "SuperSearchEnabled",
                                       "CaptionForeColour", "CriteriaBackColour"}));

    auto* loaded = new QuickSearchUI(&host);
    // Goes through bytes, so the settings must survive both the bag's encoding and the widget's
    // own reading.
    loaded->ReadProperties(PropertyBag::fromBytes(bag.toBytes()));
    EXPECT_FALSE(loaded->Enabled());
    EXPECT_EQ(loaded->MousePointer(), GizmoControl::vbIbeam);
    EXPECT_EQ(loaded->Caption(), "Quick Search <Company Name>");
    EXPECT_EQ(loaded->frame()->title(), "Quick Search <Company Name>");
    EXPECT_FALSE(loaded->SuperSearchEnabled());
    EXPECT_EQ(loaded->CaptionForeColour(), 0x000000FFu);
    EXPECT_EQ(loaded->CriteriaBackColour(), 0x00C0FFC0u);
    // The low byte of a stored colour is red, so 0x000000FF shows as pure red.
    EXPECT_EQ(loaded->frame()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(loaded->Criteria(), "");
    EXPECT_EQ(loaded->ListCount(), 0);

    PropertyBag again;
    loaded->WriteProperties(again);
    // Saving what was just loaded gives an equal bag, so opening and storing a form repeatedly
    // does not alter its settings.
    EXPECT_EQ(again, bag);
}

TEST(QuickSearchUI, ScreenshotsOfTheMainConfigurations)
{
    ui::setLogicalDpiOverride(96);
    const QString dir = testOutputDir("gizmos");
    struct Shot {
        const char* name;
        // Selects the settings and first entry that the dialog fixture uses, in place of the
        // widget's defaults.
        bool dialogSetup;
        bool enabled;
    };
    for (const Shot& shot : {Shot{"quicksearch-default", false, true}, Shot{"quicksearch-company", true, true},
                             Shot{"quicksearch-disabled", true, false}}) {
        QWidget host;
        host.resize(300, 60);
        auto* q = new QuickSearchUI(&host);
        q->move(10, 10);
        if (shot.dialogSetup) {
            q->ReadProperties(PropertyBag{{"Caption", "Quick Search <Company Name>"}, {"SuperSearchEnabled", false}});
            q->setCriteria("*");
            q->ListAdd("*");
        }
        // Applied after ReadProperties, so the row's enabled state has the last word over the
        // loaded settings.
        q->setEnabledProperty(shot.enabled);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Only the writing of the file is checked. The pictures are not compared with anything, so
        // a change in looks does not fail the test.
        EXPECT_TRUE(q->grab().save(dir + "/" + shot.name + ".png")) << shot.name;
    }
    ui::setLogicalDpiOverride(0);
}
