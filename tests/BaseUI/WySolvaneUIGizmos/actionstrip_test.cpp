// The ActionStrip widget: loading and saving its settings, its size and the
// RequireReposition signal, and the buttons under simulated input.

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "platform/ui/Twips.h"
#include "tests/support/TestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace WySolvaneUIGizmos10;

namespace {

// Runs each test at a fixed 96 dpi, which makes a pixel 15 twips. The pixel sizes expected below
// depend on it: 1920 twips are 128 pixels whatever screen the tests run on.
class ActionStripTest : public ::testing::Test {
protected:
    void SetUp() override { ui::setLogicalDpiOverride(96); }
    void TearDown() override { ui::setLogicalDpiOverride(0); }

    // A host window holding one strip loaded from bag, shown.
    ActionStrip* placeStrip(const PropertyBag& bag = PropertyBag(), bool show = true)
    {
        // Replacing the host destroys the previous one together with its strip, so a pointer from
        // an earlier call must not be used after this.
        host_ = std::make_unique<QWidget>();
        host_->resize(600, 300);
        // The host owns the strip as its child, so the tests do not delete it.
        auto* strip = new ActionStrip(host_.get());
        strip->ReadProperties(bag);
        if (show) {
            // The check after this is an EXPECT because an ASSERT returns without a value, which a
            // function returning a pointer cannot do.
            host_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
        }
        return strip;
    }

    // Asks whether the button would show if the strip did, so the answer does not depend on the
    // host being on screen. The cast is there because isVisibleTo() takes a non-const widget.
    static bool shown(const ActionStrip* s, int index) { return s->button(index)->isVisibleTo(const_cast<ActionStrip*>(s)); }

    std::unique_ptr<QWidget> host_;
};

} // namespace

TEST_F(ActionStripTest, StripLoadedWithoutSettingsShowsOKAndCancelWithTheirTooltips)
{
    // The host is built by hand because placeStrip() returns only after showing, too late for a
    // spy to catch the first signal.
    host_ = std::make_unique<QWidget>();
    auto* strip = new ActionStrip(host_.get());
    strip->ReadProperties(PropertyBag());
    QSignalSpy reposition(strip, &ActionStrip::RequireReposition);
    host_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));

    EXPECT_TRUE(shown(strip, asOK));
    EXPECT_TRUE(shown(strip, asCancel));
    EXPECT_FALSE(shown(strip, asApply));
    EXPECT_FALSE(shown(strip, asNew));
    EXPECT_FALSE(shown(strip, asClose));
    EXPECT_EQ(strip->button(asOK)->toolTip(), "Saves any pending updates and then closes");
    EXPECT_EQ(strip->button(asCancel)->toolTip(), "Undo any pending updates and then closes");
    EXPECT_EQ(strip->button(asOK)->text(), "&OK");
    EXPECT_EQ(strip->button(asCancel)->text(), "&Cancel");

    EXPECT_EQ(strip->widthTwips(), 1920);
    EXPECT_EQ(strip->heightTwips(), 558);
    // 1920 / 15 = 128, and 558 / 15 = 37.2 goes to 37.
    EXPECT_EQ(strip->size(), QSize(128, 37));
    // The host hears of the strip's size once, when it shows.
    ASSERT_EQ(reposition.count(), 1);
    // The signal carries the number of buttons shown.
    EXPECT_EQ(reposition.at(0).at(0).value<qint16>(), 2);

    // Buttons touch: OK at 60 twips (4 px), Cancel at 960 (64 px).
    EXPECT_EQ(strip->button(asOK)->geometry(), QRect(4, 11, 60, 23));
    // The OK rectangle comes from the twips in the same way: 160 / 15 = 10.67 goes to 11, and
    // 337.5 / 15 = 22.5 goes to 23.
    EXPECT_EQ(strip->button(asCancel)->geometry().left(), 64);
}

TEST_F(ActionStripTest, NoButtonIsADefaultButton)
{
    // The parent must be a QDialog for this to prove anything: Qt makes push buttons inside a
    // dialog auto-default unless told otherwise.
    QDialog dialog;
    auto* strip = new ActionStrip(&dialog);
    strip->ReadProperties(PropertyBag{{"NewVisible", true}, {"ApplyVisible", true}});
    for (int i = 0; i < kActionStripButtonCount; ++i) {
        EXPECT_FALSE(strip->button(i)->isDefault()) << i;
        EXPECT_FALSE(strip->button(i)->autoDefault()) << i;
    }
}

TEST_F(ActionStripTest, UnchangedSizeNeverRaisesRequireRepositionAgain)
{
    ActionStrip* strip = placeStrip();
    // The spy starts after the strip has been shown, so the report made on showing is not counted.
    QSignalSpy reposition(strip, &ActionStrip::RequireReposition);
    // 558 twips are 37 pixels, and 37 pixels only 555 twips: the strip must
    // compare its own size in twips, not a round trip through pixels.
    ASSERT_EQ(qRound(ui::pixelsToTwipsY(strip->height())), 555);

    strip->ActionStripArrange();
    strip->update();
    // Runs the event loop for a moment, so that a signal raised late by a posted event would still
    // be counted.
    QTest::qWait(20);
    strip->setButtonSize(wysASSizeSmall);
    strip->setOrientation(wysASOrientationHorizonal);
    // Disabling a button changes its look but not the room it takes, so no report may follow. The
    // calls around it set values the strip already has.
    strip->setOKEnabled(false);
    strip->setApplyVisible(false);
    strip->resize(strip->size());
    // Hiding and showing again must not repeat the report made on the first showing.
    strip->hide();
    strip->show();
    QTest::qWait(20);

    EXPECT_EQ(reposition.count(), 0);
    EXPECT_EQ(strip->heightTwips(), 558);
}

TEST_F(ActionStripTest, ShowingApplyWidensTheStripByOneButtonAndRaisesRequireRepositionWithThree)
{
    ActionStrip* strip = placeStrip();
    QSignalSpy reposition(strip, &ActionStrip::RequireReposition);
    QSignalSpy changed(strip, &GizmoControl::propertyChanged);

    strip->setApplyVisible(true);

    ASSERT_EQ(reposition.count(), 1);
    EXPECT_EQ(reposition.at(0).at(0).value<qint16>(), 3);
    // One small button adds 900 to 1920, and 2820 / 15 = 188 pixels.
    EXPECT_EQ(strip->widthTwips(), 2820);
    EXPECT_EQ(strip->width(), 188);
    EXPECT_TRUE(shown(strip, asApply));
    EXPECT_FALSE(strip->button(asApply)->isEnabled()); // ApplyEnabled is still False
    ASSERT_EQ(changed.count(), 1);
    // The signal passes the name of the setting that changed.
    EXPECT_EQ(changed.at(0).at(0).toString(), "ApplyVisible");
}

TEST_F(ActionStripTest, HostResizeIsUndoneAndReported)
{
    ActionStrip* strip = placeStrip();
    QSignalSpy reposition(strip, &ActionStrip::RequireReposition);

    strip->resize(300, 100);

    // The strip sets its own size back within the resize call. It reports this even though the
    // size ends up as before, since the host asked for another one.
    EXPECT_EQ(strip->size(), QSize(128, 37));
    ASSERT_EQ(reposition.count(), 1);
    EXPECT_EQ(reposition.at(0).at(0).value<qint16>(), 2);
}

TEST_F(ActionStripTest, ChangesMadeInsideRequireRepositionAreLaidOutAfterwardsNotNested)
{
    ActionStrip* strip = placeStrip();
    QList<qint16> events;
    QList<int> widthsSeen;
    QObject::connect(strip, &ActionStrip::RequireReposition, strip, [&](qint16 shown) {
        events << shown;
        // The width is recorded inside the handler to show that the strip already has its new size
        // when the signal goes out.
        widthsSeen << strip->widthTwips();
        // Only the first event makes changes; otherwise each report could cause another.
        if (events.size() == 1) {
            // The host rearranges, resizes and shows Apply from its handler.
            strip->ActionStripArrange();
            // This size must not stick either: the strip ends at 248 by 37.
            strip->resize(10, 10);
            strip->setApplyVisible(true);
        }
    });

    strip->setNewVisible(true);
    // Nothing nested: one event so far, for the strip with New.
    ASSERT_EQ(events, QList<qint16>({3}));
    EXPECT_EQ(widthsSeen.at(0), 2820);

    // The layout asked for inside the handler is still pending at this point and needs the event
    // loop to run.
    QTest::qWait(20);
    // The change from inside the handler is laid out after it, once.
    EXPECT_EQ(events, QList<qint16>({3, 4}));
    // Four small buttons: 60 + 4 * 900 + 60 = 3720 twips, which is 248 pixels.
    EXPECT_EQ(strip->widthTwips(), 3720);
    EXPECT_EQ(strip->size(), QSize(248, 37));
    EXPECT_TRUE(shown(strip, asApply));
}

TEST_F(ActionStripTest, LayoutOfTheHostKeepsToTheStripsSize)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* strip = new ActionStrip(&dialog);
    strip->ReadProperties(PropertyBag());
    layout->addWidget(new QLineEdit(&dialog));
    // The alignment lets the layout place the strip at its preferred size; without it the strip
    // would be offered the full width of the dialog.
    layout->addWidget(strip, 0, Qt::AlignRight);
    QSignalSpy reposition(strip, &ActionStrip::RequireReposition);
    dialog.resize(500, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(strip->size(), QSize(128, 37));
    // Still a single report, although both the layout and the showing have acted on the strip.
    EXPECT_EQ(reposition.count(), 1);

    strip->setApplyVisible(true);
    QTest::qWait(20);
    EXPECT_EQ(strip->size(), QSize(188, 37));
    // The second report is for Apply. The layout's answer to the new size must not bring a third.
    EXPECT_EQ(reposition.count(), 2);
}

TEST_F(ActionStripTest, LayoutSettingsResizeTheStripAtOnce)
{
    ActionStrip* strip = placeStrip();
    QSignalSpy reposition(strip, &ActionStrip::RequireReposition);

    strip->setButtonSize(wysASSizeBig);
    EXPECT_EQ(strip->widthTwips(), 4020);
    EXPECT_EQ(strip->heightTwips(), 850);
    strip->setOrientation(wysASOrientationVertical);
    // Turning the row into a column swaps the roles: the width is now that of one button, 60 +
    // 1950 + 60, and the height grows with the count.
    EXPECT_EQ(strip->widthTwips(), 2070);
    EXPECT_EQ(strip->heightTwips(), 1518);
    // 2070 / 15 = 138, and 1518 / 15 = 101.2 goes to 101.
    EXPECT_EQ(strip->size(), QSize(138, 101));
    strip->setButtonSize(7); // lays out like Medium
    EXPECT_EQ(strip->widthTwips(), 1620);
    // One report for each of the three changes, with none merged or doubled.
    EXPECT_EQ(reposition.count(), 3);
}

TEST_F(ActionStripTest, DialogCloseStyleShowsCloseAloneAndStandardStyleNeverShowsClose)
{
    ActionStrip* strip = placeStrip(PropertyBag{{"Style", 1}});
    // In this style the two settings have no visible effect, but they are kept, and the switch to
    // the standard style below brings both buttons up.
    strip->setApplyVisible(true);
    strip->setNewVisible(true);
    for (int i : {asOK, asCancel, asApply, asNew})
        EXPECT_FALSE(shown(strip, i)) << i;
    EXPECT_TRUE(shown(strip, asClose));
    EXPECT_EQ(strip->widthTwips(), 1020);

    QSignalSpy reposition(strip, &ActionStrip::RequireReposition);
    strip->setStyle(wysASStyleStandard);
    for (int i : {asOK, asCancel, asApply, asNew})
        EXPECT_TRUE(shown(strip, i)) << i;
    EXPECT_FALSE(shown(strip, asClose));
    // Four buttons appear and one goes, yet the host gets a single report.
    ASSERT_EQ(reposition.count(), 1);
    EXPECT_EQ(reposition.at(0).at(0).value<qint16>(), 4);
}

TEST_F(ActionStripTest, NewShownButNotEnabledSitsDisabledLeftOfOK)
{
    ActionStrip* strip = placeStrip(PropertyBag{{"NewVisible", true}});
    EXPECT_TRUE(shown(strip, asNew));
    // Visible and enabled are separate settings: a disabled New still takes its 900 twips, as the
    // width below shows.
    EXPECT_FALSE(strip->button(asNew)->isEnabled());
    EXPECT_LT(strip->button(asNew)->x(), strip->button(asOK)->x());
    EXPECT_EQ(strip->widthTwips(), 2820);
}

TEST_F(ActionStripTest, EmptyCaptionKeepsThePreviousOneWithoutReporting)
{
    ActionStrip* strip = placeStrip();
    // A caption other than the default is set first, so the test can tell keeping the previous
    // caption from going back to the default. The spy is created afterwards so that this change is
    // not counted.
    strip->setApplyCaption("Appl&y now");
    QSignalSpy changed(strip, &GizmoControl::propertyChanged);
    strip->setApplyCaption("");
    EXPECT_EQ(strip->ApplyCaption(), "Appl&y now");
    EXPECT_EQ(strip->button(asApply)->text(), "Appl&y now");
    EXPECT_EQ(changed.count(), 0);

    // A tooltip may be emptied.
    strip->setOKToolTip("");
    EXPECT_EQ(strip->button(asOK)->toolTip(), "");
    // Only the tooltip is counted, so the refused caption did not report late.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ActionStripTest, EachButtonRaisesItsOwnEvent)
{
    ActionStrip* strip = placeStrip(PropertyBag{{"NewVisible", true}, {"NewEnabled", true},
                                                {"ApplyVisible", true}, {"ApplyEnabled", true}});
    QSignalSpy ok(strip, &ActionStrip::OKClicked);
    QSignalSpy cancel(strip, &ActionStrip::CancelClicked);
    QSignalSpy apply(strip, &ActionStrip::ApplyClicked);
    QSignalSpy added(strip, &ActionStrip::NewClicked);
    QSignalSpy close(strip, &ActionStrip::CloseClicked);
    QSignalSpy reposition(strip, &ActionStrip::RequireReposition);

    QTest::mouseClick(strip->button(asOK), Qt::LeftButton);
    QTest::mouseClick(strip->button(asCancel), Qt::LeftButton);
    // Cancel is clicked twice so that its count differs from the others; signals wired to the
    // wrong button would show up.
    QTest::mouseClick(strip->button(asCancel), Qt::LeftButton);
    QTest::mouseClick(strip->button(asApply), Qt::LeftButton);
    QTest::mouseClick(strip->button(asNew), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 2);
    EXPECT_EQ(apply.count(), 1);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(close.count(), 0);

    strip->setStyle(wysASStyleDialogClose);
    // The change of style reports a new size. Clearing the spy leaves only what the click on Close
    // might raise.
    reposition.clear();
    QTest::mouseClick(strip->button(asClose), Qt::LeftButton);
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(reposition.count(), 0);
}

TEST_F(ActionStripTest, DisabledButtonsRaiseNothing)
{
    ActionStrip* strip = placeStrip(PropertyBag{{"Style", 1}, {"CloseEnabled", false}});
    QSignalSpy close(strip, &ActionStrip::CloseClicked);
    EXPECT_TRUE(shown(strip, asClose));
    EXPECT_FALSE(strip->button(asClose)->isEnabled());
    // Close is shown but disabled, so the click really lands on a button and is ignored there.
    QTest::mouseClick(strip->button(asClose), Qt::LeftButton);
    EXPECT_EQ(close.count(), 0);

    strip->setStyle(wysASStyleStandard);
    strip->setOKEnabled(false);
    QSignalSpy ok(strip, &ActionStrip::OKClicked);
    QTest::mouseClick(strip->button(asOK), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 0);
    // The same click works once OK is enabled again, which proves that the silence before came
    // from the disabled state and not from a click that missed.
    strip->setOKEnabled(true);
    QTest::mouseClick(strip->button(asOK), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 1);
}

TEST_F(ActionStripTest, EnterInADialogPressesNoStripButton)
{
    QDialog dialog;
    // The line edit does not keep Enter to itself: the key goes on to the dialog, which would
    // press a default button if it had one.
    auto* edit = new QLineEdit(&dialog);
    auto* strip = new ActionStrip(&dialog);
    strip->ReadProperties(PropertyBag{{"NewCaption", ">>"}, {"NewVisible", true}, {"NewEnabled", true}});
    // No layout is used here, so the strip is moved down to keep it off the line edit.
    strip->move(0, 40);
    QSignalSpy ok(strip, &ActionStrip::OKClicked);
    QSignalSpy added(strip, &ActionStrip::NewClicked);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Return and the keypad's Enter are different keys in Qt, so both are tried.
    QTest::keyClick(edit, Qt::Key_Enter);
    // Nor when a strip button has the focus: Enter is not a click there.
    strip->button(asOK)->setFocus();
    QTest::keyClick(strip->button(asOK), Qt::Key_Return);
    strip->button(asNew)->setFocus();
    QTest::keyClick(strip->button(asNew), Qt::Key_Enter);

    EXPECT_EQ(ok.count(), 0);
    EXPECT_EQ(added.count(), 0);
    // The dialog must not close by itself either.
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(dialog.isVisible());

    // The space bar still presses the focused button.
    strip->button(asOK)->setFocus();
    QTest::keyClick(strip->button(asOK), Qt::Key_Space);
    EXPECT_EQ(ok.count(), 1);
}

TEST_F(ActionStripTest, TabOrderIsNewOKCancelApply)
{
    QDialog dialog;
    auto* strip = new ActionStrip(&dialog);
    strip->ReadProperties(PropertyBag{{"NewVisible", true}, {"NewEnabled", true},
                                      {"ApplyVisible", true}, {"ApplyEnabled", true}});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    // Keyboard focus needs an active window. If activation fails, the ASSERT below ends the test
    // before the Tab checks can mislead.
    QApplication::setActiveWindow(&dialog);

    strip->button(asNew)->setFocus();
    ASSERT_TRUE(strip->button(asNew)->hasFocus());
    const int expected[] = {asOK, asCancel, asApply};
    for (int index : expected) {
        // Each Tab goes to whichever widget has the focus now, so every step starts where the last
        // one ended. Close is hidden in this style and is skipped.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), strip->button(index)) << index;
    }
}

TEST_F(ActionStripTest, OnlyChangedSettingsAreStoredAndLoadingRestoresThem)
{
    ActionStrip* strip = placeStrip();
    strip->setNewCaption(">>");
    strip->setNewVisible(true);
    PropertyBag bag;
    strip->WriteProperties(bag);
    // Settings that still have their default are left out of the bag. The whole list is compared,
    // including the order of the keys.
    EXPECT_EQ(bag.keys(), QStringList({"NewCaption", "NewVisible"}));

    bool ok = false;
    // Going through bytes tests the stored form too, not just the bag in memory.
    const PropertyBag stored = PropertyBag::fromBytes(bag.toBytes(), &ok);
    ASSERT_TRUE(ok);
    // This strip has no parent and is never shown, so its width below must already be right after
    // loading.
    ActionStrip loaded;
    loaded.ReadProperties(stored);
    EXPECT_EQ(loaded.NewCaption(), ">>");
    EXPECT_TRUE(loaded.NewVisible());
    EXPECT_FALSE(loaded.NewEnabled());
    // From here on the settings were not in the bag, so loading must fill in their defaults.
    EXPECT_EQ(loaded.OKCaption(), "&OK");
    EXPECT_EQ(loaded.OKToolTip(), "Saves any pending updates and then closes");
    EXPECT_EQ(loaded.button(asOK)->toolTip(), "Saves any pending updates and then closes");
    EXPECT_EQ(loaded.ButtonSize(), 0);
    EXPECT_EQ(loaded.Style(), 0);
    EXPECT_EQ(loaded.widthTwips(), 2820);
}

TEST_F(ActionStripTest, EverySettingSurvivesASaveAndLoad)
{
    // Every setting is moved away from its default, because one left alone would not be stored and
    // the comparison would pass without testing it.
    ActionStrip original;
    original.setEnabled(false);
    original.setMousePointer(GizmoControl::vbHourglass);
    QFont font = original.font();
    // Half a point shows whether the size is stored as a fraction or cut to a whole number.
    font.setPointSizeF(13.5);
    font.setBold(true);
    original.setFont(font);
    original.setButtonSize(wysASSizeBig);
    original.setOrientation(wysASOrientationVertical);
    original.setStyle(wysASStyleDialogClose);
    original.setApplyCaption("A&pply");
    original.setApplyEnabled(true);
    original.setApplyVisible(true);
    original.setApplyToolTip("");
    original.setCancelCaption("C&ancel");
    original.setCancelEnabled(false);
    original.setCancelToolTip("Leave");
    original.setNewCaption("&>>");
    original.setNewEnabled(true);
    original.setNewVisible(true);
    original.setNewToolTip("Another one");
    original.setOKCaption("&Save");
    original.setOKEnabled(false);
    original.setOKToolTip("");
    original.setCloseCaption("&Done");
    original.setCloseEnabled(false);
    original.setCloseToolTip("Close the list");

    PropertyBag bag;
    original.WriteProperties(bag);
    // One entry for each of the 23 settings changed above. A new stored setting needs a line there
    // and a higher count here.
    EXPECT_EQ(bag.count(), 23);
    ActionStrip loaded;
    loaded.ReadProperties(PropertyBag::fromBytes(bag.toBytes()));

    const QMetaObject* mo = &ActionStrip::staticMetaObject;
    // Starts at the first property GizmoControl declares, which skips those inherited from
    // QWidget. Properties added later to either class are compared without a change here.
    for (int i = GizmoControl::staticMetaObject.propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // QPixmap has no equality operator, so pictures cannot be compared this way.
        if (p.metaType() == QMetaType::fromType<QPixmap>())
            continue;
        EXPECT_EQ(p.read(&loaded), p.read(&original)) << p.name();
    }
    // These look at the widget itself, to show that the loaded settings were applied and not just
    // remembered.
    EXPECT_FALSE(loaded.isEnabled());
    EXPECT_EQ(loaded.font(), font);
    EXPECT_EQ(loaded.cursor().shape(), Qt::WaitCursor);

    // Saving the loaded strip stores the same settings again.
    PropertyBag again;
    loaded.WriteProperties(again);
    // Loading must neither lose a setting nor add one, so the two bags are equal as a whole.
    EXPECT_EQ(again, bag);
}

// Writes one picture per configuration for a person to look at. Only the image size and the saving
// are checked; nothing is compared with an earlier picture.
TEST_F(ActionStripTest, ScreenshotsOfTheMainConfigurations)
{
    struct Shot {
        const char* name;
        PropertyBag bag;
    };
    const Shot shots[] = {
        {"actionstrip-ok-cancel", PropertyBag()},
        {"actionstrip-visit-new", PropertyBag{{"NewCaption", ">>"}, {"NewVisible", true}, {"NewEnabled", true}}},
        {"actionstrip-apply-new", PropertyBag{{"NewVisible", true}, {"ApplyVisible", true}, {"ApplyEnabled", true}}},
        {"actionstrip-dialog-close", PropertyBag{{"Style", 1}}},
        {"actionstrip-medium-column", PropertyBag{{"ButtonSize", 1}, {"Orientation", 1}, {"ApplyVisible", true}}},
        {"actionstrip-big-row", PropertyBag{{"ButtonSize", 2}}},
    };
    const QString dir = testOutputDir("gizmos");
    for (const Shot& shot : shots) {
        // Each round replaces the host, so the strip of the round before is gone by now.
        ActionStrip* strip = placeStrip(shot.bag);
        const QImage image = strip->grab().toImage();
        // grab() works in device pixels, so this equality expects a device pixel ratio of 1.
        EXPECT_EQ(image.size(), strip->size());
        EXPECT_TRUE(image.save(dir + "/" + shot.name + ".png")) << shot.name;
    }
}
