// The standard controls' lock from data, and the item data of a combo box.

#include "base/mdlWyVBControlsUtilsADO.h"

#include "base/mdlWyBaseErrorReport.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Prompt.h"
#include "tests/platform/ui/HostListFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTest>

using namespace mdlWyVBControlsUtilsADO;
using vb::Value;

namespace {

// Checks how standard controls take their lock and colour from a data control, and how a combo box
// maps item data to entries. The lock test crosses every kind of control with every state of the
// data source, building a fresh data control and widget for each pair and setting them up through
// Qt properties, so one body serves all kinds. Further tests cover real typing, controls that lack
// the needed members, and choosing entries by id, including the error path that ends in a recorded
// message box.
enum class Source { None, Open, OpenReadOnly, Closed };
// The first three kinds carry locked and backColor properties; a check box shows its lock through
// its enabled state instead.
enum class Kind { Text, MultiLine, Combo, Check };

class ControlsUtilsTest : public HostListFixture {};

// The parent owns the new control and deletes it, so callers must not delete the pointer
// themselves.
QWidget* makeControl(Kind kind, QWidget* parent)
{
    switch (kind) {
    case Kind::Text: return new ui::TextBox(parent);
    case Kind::MultiLine: return new ui::MultiLineTextBox(parent);
    case Kind::Combo: return new ui::ComboBox(parent);
    case Kind::Check: return new ui::CheckBox(QStringLiteral("Barred"), parent);
    }
    return nullptr;
}

} // namespace

TEST_P(ControlsUtilsTest, LockFromDataForTextComboAndCheckBoxes)
{
    // The control's own lock holds whatever the source. Without it, only a named field on an open
    // recordset can lock: Label does, HostName does so only when the whole recordset is read-only,
    // and an empty field name never does.
    struct Case {
        bool own;
        const char* field;
        Source source;
        bool locked;
    } cases[] = {
        {false, "", Source::None, false},
        {true, "", Source::None, true},
        {false, "Label", Source::None, false},
        {false, "Label", Source::Closed, false},
        {false, "HostName", Source::Open, false},
        {false, "Label", Source::Open, true},
        {true, "HostName", Source::Open, true},
        // A recordset that cannot be updated at all locks every bound control.
        {false, "HostName", Source::OpenReadOnly, true},
        {false, "", Source::OpenReadOnly, false},
    };
    for (Kind kind : {Kind::Text, Kind::MultiLine, Kind::Combo, Kind::Check}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind=" << int(kind) << " own=" << c.own << " field=" << c.field
                                            << " source=" << int(c.source));
            auto dc = hostControl(c.source == Source::OpenReadOnly ? ado::adLockReadOnly : ado::adLockOptimistic);
            if (c.source == Source::Closed)
                dc->recordset()->close();
            // Declared after the data control, so the widgets are destroyed before it at the end
            // of each pass.
            QWidget parent;
            QWidget* control = makeControl(kind, &parent);
            control->setProperty("dataField", QString::fromUtf8(c.field));
            // Enabled is the reverse of locked, hence the negation here and in the check below.
            if (kind == Kind::Check)
                control->setEnabled(!c.own);
            else
                control->setProperty("locked", c.own);
            // The locked colour is left out and the unlocked one given, so the colour check covers
            // both the default 0x00C0FFFF and a caller's own choice.
            ControlLockFromData(c.source == Source::None ? nullptr : dc.get(), *control, Value::missing(),
                                Value(qint32(0x00C0FFC0)));
            if (kind == Kind::Check) {
                EXPECT_EQ(control->isEnabled(), !c.locked);
            } else {
                EXPECT_EQ(control->property("locked").toBool(), c.locked);
                EXPECT_EQ(control->property("backColor").value<quint32>(), c.locked ? 0x00C0FFFFu : 0x00C0FFC0u);
            }
        }
    }
}

TEST_P(ControlsUtilsTest, ALockedTextBoxKeepsTheFocusButRefusesTyping)
{
    QWidget window;
    auto* box = new ui::TextBox(&window);
    box->setText(QStringLiteral("AB12 CDE"));
    window.show();
    QApplication::setActiveWindow(&window);
    // Keyboard focus needs an active window; without this wait the focus check could fail for
    // reasons unrelated to the lock.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setLocked(true);
    // With no data control the box's own lock alone decides, and the call still has to apply the
    // locked colour.
    ControlLockFromData(nullptr, *box);
    box->setFocus();
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("xyz"));
    EXPECT_EQ(box->text(), QStringLiteral("AB12 CDE"));
    // The colour value holds blue, green, red from high to low byte: 0x00C0FFFF is red 255, green
    // 255, blue 192.
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 192));
}

TEST_P(ControlsUtilsTest, AControlWithoutTheMembersIsLeftAlone)
{
    auto dc = hostControl();
    QLineEdit plain; // no Locked, no BackColor
    ControlLockFromData(dc.get(), plain);
    EXPECT_FALSE(plain.isReadOnly());
    ui::TextBox unknownField;
    unknownField.setDataField(QStringLiteral("NoSuchField"));
    // A colour that is neither the locked nor the unlocked one, so any write by the call would
    // show.
    unknownField.setBackColor(0x00123456u);
    ControlLockFromData(dc.get(), unknownField);
    EXPECT_FALSE(unknownField.locked());
    EXPECT_EQ(unknownField.backColor(), 0x00123456u);
    // A plain check box is bound to nothing and judged by Enabled alone.
    QCheckBox check;
    check.setEnabled(false);
    ControlLockFromData(dc.get(), check);
    EXPECT_FALSE(check.isEnabled());
}

TEST_P(ControlsUtilsTest, ItemDataOfTheChosenEntry)
{
    ui::ComboBox combo;
    combo.addEntry(QStringLiteral("Full Time"), 1);
    combo.addEntry(QStringLiteral("Part Time"), 2);
    combo.setListIndex(-1);
    // With no entry chosen the caller's default comes back as it is; Null stays Null and does not
    // turn into 0.
    EXPECT_EQ(VBComboItemDataGet(combo, Value(0)), Value(0));
    EXPECT_TRUE(VBComboItemDataGet(combo, Value::null()).isNull());
    combo.setListIndex(1);
    EXPECT_EQ(VBComboItemDataGet(combo, Value(0)), Value(2));
}

TEST_P(ControlsUtilsTest, SyncEntryChoosesTheFirstEntryOfTheIdOrNone)
{
    // The id is converted to a Long before the search, so "3" finds item data 3 and 2.4 finds 2.
    // An id that matches nothing, or text that is no number, clears the choice; entry texts are
    // not searched.
    struct Case {
        Value id;
        int index;
    } cases[] = {
        {Value(2), 1},          // the first of two entries with item data 2
        {Value("3"), 3},
        {Value(2.4), 1},        // read as a Long
        {Value(99), -1},
        {Value::null(), -1},
        {Value("Part Time"), -1},
        {Value::empty(), -1},
    };
    for (const Case& c : cases) {
        ui::ComboBox combo;
        combo.addEntry(QStringLiteral("Full Time"), 1);
        combo.addEntry(QStringLiteral("Part Time"), 2);
        combo.addEntry(QStringLiteral("Part Time (old)"), 2);
        combo.addEntry(QStringLiteral("Contract"), 3);
        // Starting on entry 0 makes the -1 cases meaningful: the old choice must be actively
        // cleared.
        combo.setListIndex(0);
        // Finding no entry still counts as success; False is kept for errors.
        EXPECT_TRUE(VBComboSyncEntry(combo, c.id)) << c.id.debugText().toStdString();
        EXPECT_EQ(combo.listIndex(), c.index) << c.id.debugText().toStdString();
    }
    ui::ComboBox empty;
    EXPECT_TRUE(VBComboSyncEntry(empty, Value(1)));
    EXPECT_EQ(empty.listIndex(), -1);
}

TEST_P(ControlsUtilsTest, SyncEntryReportsAnErrorInABoxAndKeepsTheChoice)
{
    // Must exist before the call, so that the error box is recorded instead of shown.
    ui::PromptRecorder prompts;
    ui::ComboBox combo;
    combo.addEntry(QStringLiteral("Full Time"), 1);
    combo.setListIndex(0);
    // A Long ends at 2147483647, so 1e12 raises error 6; the entry chosen before must survive the
    // failure.
    EXPECT_FALSE(VBComboSyncEntry(combo, Value(1e12))); // no Long: Overflow
    EXPECT_EQ(combo.listIndex(), 0);
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("VBComboSyncEntry"));
    EXPECT_TRUE(prompts.last().text.contains(QStringLiteral("Error Number=<6>")));
}

// Instantiates the suite for the database engines; even the tests that use no data control run
// through it.
GANTRO_DB_TEST_ENGINES(ControlsUtilsTest);
