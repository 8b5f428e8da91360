// The SimpleLister widget: what the view shows for a list, the refused
// values, its colours and enabled state, its least size and stored settings.

#include "BaseUI/WySolvaneUIGizmos/SimpleLister.h"
#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace WySolvaneUIGizmos10;

namespace {

vb::Value pair(const vb::Value& header, const vb::Value& body)
{
    return vb::Value::arrayOf({header, body});
}

// The character format at a position of the view's document.
QTextCharFormat formatAt(const SimpleLister& l, int position)
{
    QTextCursor c(l.box()->document());
    // A cursor without a selection reports the format of the character before it, so the cursor is
    // set one place further on to read the character at the position asked for.
    c.setPosition(position + 1);
    return c.charFormat();
}

// Both marks are required, so a header that is only bold or only underlined fails.
bool emphasised(const QTextCharFormat& f)
{
    return f.fontWeight() == QFont::Bold && f.fontUnderline();
}

} // namespace

TEST(SimpleLister, ShowsHeadersBoldAndUnderlinedAboveTheirBodies)
{
    SimpleLister l;
    l.ReadProperties(PropertyBag());
    EXPECT_EQ(l.box()->toPlainText(), "");
    l.setListData(vb::Value::arrayOf({pair("  Arrived  ", "Signed in at the desk"), pair("Left", "")}));

    EXPECT_EQ(l.box()->toPlainText(), "Arrived\nSigned in at the desk\n\nLeft\n{NO NOTE TEXT}\n\n");
    // Seven is the length of "Arrived" once its blanks are trimmed. Each character is tested, so a
    // span that is too short or shifted shows up.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(emphasised(formatAt(l, i))) << i;
    const int body = int(QString("Arrived\n").size());
    EXPECT_FALSE(emphasised(formatAt(l, body)));
    // Positions here count one character for each line break, as the document does: 8 for the
    // first header line, 21 for the body and 2 for its line end and the gap put "Left" at 31.
    const int left = int(QString("Arrived\nSigned in at the desk\n\n").size());
    for (int i = left; i < left + 4; ++i)
        EXPECT_TRUE(emphasised(formatAt(l, i))) << i;
    // left + 4 is the line break after the header, so left + 5 is the first character of the
    // placeholder.
    EXPECT_FALSE(emphasised(formatAt(l, left + 5)));
    // The cursor has to be back at the start after rendering, otherwise a long list could open
    // scrolled to its end.
    EXPECT_EQ(l.box()->textCursor().position(), 0);
    // The widget is not shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the view would appear if its parent did.
    EXPECT_TRUE(l.box()->isVisibleTo(&l));
}

TEST(SimpleLister, RefusedListRaisesAndKeepsTheListOnShow)
{
    SimpleLister l;
    const vb::Value shown = vb::Value::arrayOf({pair("Kept", "on show")});
    l.setListData(shown);
    const QString before = l.box()->toPlainText();

    for (const vb::Value& bad : {vb::Value::array(0, 0), vb::Value::arrayOf({pair("", "no header")})}) {
        try {
            l.setListData(bad);
            // ADD_FAILURE records the failure and lets the loop go on to the next value, where
            // FAIL would leave the test.
            ADD_FAILURE() << "accepted " << bad.debugText().toStdString();
        } catch (const vb::RuntimeError& e) {
            // The error code has its top bit set and is negative as a signed 32-bit number, so it
            // is compared as unsigned.
            EXPECT_EQ(quint32(e.number), 0x8004000Du);
            EXPECT_EQ(e.number, SimpleLister::kErrIllegalListData);
            EXPECT_EQ(e.source, "SimpleLister");
            EXPECT_EQ(e.description, "Illegal 'ListData' value");
        }
        EXPECT_EQ(l.box()->toPlainText(), before);
        // ListData must still return the earlier array too; the stored value and the text on show
        // may not drift apart.
        EXPECT_EQ(l.ListData(), shown);
    }
    // A conversion failure also leaves the list as it was.
    EXPECT_THROW(l.setListData(vb::Value::arrayOf({pair("H", vb::Value::arrayOf({"x"}))})), vb::RuntimeError);
    EXPECT_EQ(l.box()->toPlainText(), before);
}

TEST(SimpleLister, ListDataReadsBackWhatWasAccepted)
{
    SimpleLister l;
    EXPECT_TRUE(l.ListData().isNull());

    // The array runs 1 To 3 and only its middle entry is a pair. The view shows that one item
    // while ListData returns all three entries and the lower bound.
    const vb::Value mixed = vb::Value::arrayOf({"plain", pair("H", "B"), vb::Value::arrayOf({"1", "2", "3"})}, 1);
    l.setListData(mixed);
    EXPECT_EQ(l.ListData(), mixed);
    EXPECT_EQ(l.ListData().lbound(), 1);
    EXPECT_EQ(l.box()->toPlainText(), "H\nB\n\n");

    l.setListData(vb::Value::null());
    EXPECT_TRUE(l.ListData().isNull());
    EXPECT_EQ(l.box()->toPlainText(), "");

    // The list is filled again first, so that the empty view below is the result of the plain text
    // and not left over from the Null before it. The text is accepted without an error but reads
    // back as Null.
    l.setListData(mixed);
    l.setListData(vb::Value("a single text"));
    EXPECT_TRUE(l.ListData().isNull());
    EXPECT_EQ(l.box()->toPlainText(), "");
}

TEST(SimpleLister, GapSizeRendersAtOnceAndBackColourOnlyRecolours)
{
    SimpleLister l;
    l.setListData(vb::Value::arrayOf({pair("A", "a"), pair("B", "b")}));
    // The spy is attached after the list is set, so it counts only what the later setters send.
    QSignalSpy property(&l, &GizmoControl::propertyChanged);

    l.setGapSize(wysSLGapSizeLarge);
    EXPECT_EQ(l.box()->toPlainText(), "A\na\n\n\nB\nb\n\n\n");
    l.setGapSize(wysSLGapSizeNone);
    EXPECT_EQ(l.box()->toPlainText(), "A\na\nB\nb\n");
    ASSERT_EQ(property.count(), 2);
    EXPECT_EQ(property.at(0).at(0).toString(), "GapSize");

    // Text that no list could produce is planted in the view as a marker. Any setter that renders
    // again would wipe it out, so its survival shows that the colour change touches only the
    // palette.
    l.box()->setPlainText("typed by a user");
    l.setBackColour(0x00C0FFC0);
    EXPECT_EQ(l.box()->toPlainText(), "typed by a user");
    EXPECT_EQ(l.box()->palette().color(QPalette::Base), QColor(192, 255, 192));
    // The count stays at 2: the colour change sends no propertyChanged here, unlike the two gap
    // changes.
    EXPECT_EQ(property.count(), 2);

    // Redraw builds the text again from the stored list and the current gap, which replaces the
    // marker.
    EXPECT_TRUE(l.Redraw().isEmpty());
    EXPECT_EQ(l.box()->toPlainText(), "A\na\nB\nb\n");
}

TEST(SimpleLister, DisabledViewTakesTheInactiveColour)
{
    SimpleLister l;
    EXPECT_EQ(l.box()->palette().color(QPalette::Base), QColor(255, 255, 192));
    l.setEnabledProperty(false);
    EXPECT_FALSE(l.Enabled());
    EXPECT_FALSE(l.box()->isEnabled());
    EXPECT_EQ(l.box()->palette().color(QPalette::Base), ui::oleColor(SimpleLister::kDisabledBackColour));
    l.setEnabledProperty(true);
    EXPECT_TRUE(l.box()->isEnabled());
    // The view's own colour comes back, so the inactive colour must be applied to the palette only
    // and not stored over BackColour.
    EXPECT_EQ(l.box()->palette().color(QPalette::Base), QColor(255, 255, 192));
}

TEST(SimpleLister, NeverSmallerThan1000Twips)
{
    // The override makes the twips conversion the same on every screen. At 96 dpi a pixel is 15
    // twips, so 800 twips ask for about 53 pixels and the width is held at about 67, while the
    // height of 3000 twips, 200 pixels, is left alone.
    ui::setLogicalDpiOverride(96);
    QWidget host;
    auto* l = new SimpleLister(&host);
    l->resize(ui::twipsToPixelsX(800), ui::twipsToPixelsY(3000));
    EXPECT_EQ(l->size(), QSize(ui::twipsToPixelsX(1000), ui::twipsToPixelsY(3000)));
    host.show();
    // The inner view is compared with the control only after the window is exposed, when pending
    // resize events have reached it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(l->box()->geometry(), l->rect());
    ui::setLogicalDpiOverride(0);
}

TEST(SimpleLister, StoresBackColourAndGapSizeButNotTheList)
{
    SimpleLister l;
    l.setListData(vb::Value::arrayOf({pair("H", "B")}));
    PropertyBag bag;
    l.WriteProperties(bag);
    // A setting that still has its default is not written, and the list is left out even though
    // one is set, so the bag stays empty.
    EXPECT_TRUE(bag.isEmpty());

    l.setBackColour(0x00FFFFFF);
    l.setGapSize(wysSLGapSizeLarge);
    l.WriteProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"BackColour", "GapSize"}));

    SimpleLister loaded;
    // The bag goes through its byte form and back, so the test covers the stored format as well as
    // the two properties.
    loaded.ReadProperties(PropertyBag::fromBytes(bag.toBytes()));
    EXPECT_EQ(loaded.BackColour(), 0x00FFFFFFu);
    EXPECT_EQ(loaded.GapSize(), wysSLGapSizeLarge);
    EXPECT_TRUE(loaded.ListData().isNull());
    // Loading renders the empty list over the designed word.
    EXPECT_EQ(loaded.box()->toPlainText(), "");
}

TEST(SimpleLister, Screenshots)
{
    ui::setLogicalDpiOverride(96);
    const QString dir = testOutputDir("gizmos");
    // One picture is taken for each state. The test checks only that the files are saved; how they
    // look is left to whoever opens them.
    for (bool enabled : {true, false}) {
        QWidget host;
        host.resize(320, 240);
        auto* l = new SimpleLister(&host);
        l->setGeometry(10, 10, 300, 220);
        l->ReadProperties(PropertyBag());
        l->setListData(vb::Value::arrayOf({pair("Signed in 09:12", "Collected badge GTOB000123 at the front desk."),
                                          pair("Host informed", ""),
                                          pair("Signed out 16:40", "Returned badge.\nLeft by the car park gate.")}));
        l->setEnabledProperty(enabled);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        const QString name = enabled ? "simplelister" : "simplelister-disabled";
        EXPECT_TRUE(l->grab().save(dir + "/" + name + ".png"));
    }
    ui::setLogicalDpiOverride(0);
}
