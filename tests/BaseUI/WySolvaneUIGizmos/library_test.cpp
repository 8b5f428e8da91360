// The library frame: its names and version, the controls by program
// identifier, and the stored-settings bag every control uses.

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"
#include "BaseUI/WySolvaneUIGizmos/WySolvaneUIGizmos10.h"

#include <QImage>
#include <QPixmap>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace WySolvaneUIGizmos10;

// Checks the control library's lookup tables and its settings bag through their public calls
// alone. A program identifier leads to a description of a control, and the same identifier leads
// to a live widget of that class. The bag tests then cover what is left out on writing, how keys
// match, and the way to bytes and back. The tests share no state, so they may run in any order.
TEST(GizmosLibrary, TypeLibraryNameVersionAndDescription)
{
    EXPECT_EQ(TypeLibraryName(), "WySolvaneUIGizmos10");
    EXPECT_EQ(TypeLibraryVersion(), "1.5");
    EXPECT_EQ(TypeLibraryMajorVersion(), 1);
    EXPECT_EQ(TypeLibraryMinorVersion(), 5);
    EXPECT_EQ(TypeLibraryDescription(), "Wy Tolbrook UI Gizmos v1.x");
    EXPECT_FALSE(TypeLibraryId().isNull());
}

TEST(GizmosLibrary, ProgramIdentifiersCreateTheirControls)
{
    struct Row {
        const char* progId;
        const char* className;
        const char* defaultInterface;
        const char* eventInterface;
        int toolboxResource;
    };
    const Row rows[] = {
        {"WySolvaneUIGizmos10.ActionStrip", "ActionStrip", "_ActionStrip", "__ActionStrip", 30002},
        {"WySolvaneUIGizmos10.QuickSearchUI", "QuickSearchUI", "_QuickSearchUI", "__QuickSearchUI", 30001},
        {"WySolvaneUIGizmos10.SimpleLister", "SimpleLister", "_SimpleLister", "__SimpleLister", 30000},
    };
    // Starts with the library's own identity, so a control that reused it would also make the
    // final count come out short.
    QSet<QUuid> ids{TypeLibraryId()};
    for (const Row& row : rows) {
        const ControlClassInfo* info = FindControlClass(row.progId);
        // A fatal check, because the lines below dereference the pointer.
        ASSERT_NE(info, nullptr) << row.progId;
        EXPECT_EQ(info->className, row.className);
        EXPECT_EQ(info->defaultInterface, row.defaultInterface);
        EXPECT_EQ(info->eventInterface, row.eventInterface);
        EXPECT_EQ(info->toolboxResource, row.toolboxResource);
        ids << info->classId << info->defaultInterfaceId << info->eventInterfaceId;

        // Program identifiers are matched without regard to case.
        std::unique_ptr<GizmoControl> control(CreateControl(QString(row.progId).toLower()));
        // The unique_ptr takes over the returned control, which has no parent here to delete it.
        ASSERT_NE(control, nullptr) << row.progId;
        // The meta object gives the name with its namespace. A class without its own Q_OBJECT
        // would report its base class here.
        EXPECT_EQ(QString(control->metaObject()->className()), QString("WySolvaneUIGizmos10::") + row.className);
    }
    // A set drops duplicates, so three rows with three identities each plus the library's must
    // give 10. Any smaller number means two are the same.
    EXPECT_EQ(ids.size(), 1 + 3 * int(std::size(rows))) << "every identity is its own";
    EXPECT_EQ(ControlClasses().size(), std::size(rows));
    EXPECT_EQ(CreateControl("WySolvaneUIGizmos10.Nothing"), nullptr);
    EXPECT_EQ(FindControlClass(""), nullptr);
}

TEST(PropertyBag, ValueEqualToItsDefaultIsNotStoredAndMissingReadsAsDefault)
{
    PropertyBag bag;
    bag.WriteProperty("Caption", "Quick Search", "Quick Search");
    bag.WriteProperty("Enabled", true, true);
    // Two null pixmaps built separately must count as equal, or every control without a picture
    // would store an entry.
    bag.WriteProperty("MouseIcon", QPixmap(), QPixmap());
    EXPECT_TRUE(bag.isEmpty());
    EXPECT_EQ(bag.ReadProperty("Caption", "Quick Search").toString(), "Quick Search");

    bag.WriteProperty("Caption", "Quick Search <Company Name>", "Quick Search");
    bag.WriteProperty("Enabled", false, true);
    EXPECT_EQ(bag.keys(), QStringList({"Caption", "Enabled"}));
    // Keys match without regard to case; writing the default again removes the entry.
    EXPECT_EQ(bag.ReadProperty("CAPTION", "x").toString(), "Quick Search <Company Name>");
    // The key differs in case from the stored "Enabled", so this also shows that removal finds the
    // existing entry instead of adding a second one.
    bag.WriteProperty("enabled", true, true);
    EXPECT_EQ(bag.keys(), QStringList({"Caption"}));
}

TEST(PropertyBag, RoundTripThroughBytesKeepsValuesAndPictures)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    PropertyBag bag{{"Style", 1}, {"NewCaption", ">>"}, {"NewVisible", true},
                    {"BackColour", quint32(0x00C0FFFF)}, {"MouseIcon", QPixmap::fromImage(image)}};
    bool ok = false;
    const PropertyBag back = PropertyBag::fromBytes(bag.toBytes(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back, bag);
    EXPECT_EQ(back.keys(), bag.keys());
    EXPECT_EQ(back.ReadProperty("Style").toInt(), 1);
    EXPECT_EQ(back.ReadProperty("BackColour").toUInt(), 0x00C0FFFFu);
    // Images of different formats compare as unequal, and a pixmap may hand back another format
    // than it was given, hence the conversion first.
    EXPECT_EQ(back.ReadProperty("MouseIcon").value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32), image);
}

TEST(PropertyBag, DamagedBytesReadAsAnEmptyBag)
{
    PropertyBag bag{{"Style", 1}, {"NewCaption", ">>"}};
    const QByteArray bytes = bag.toBytes();
    // Three kinds of damage: no bytes at all, bytes that were not written by a bag, and a real bag
    // with its last three bytes cut off.
    for (const QByteArray& damaged : {QByteArray(), QByteArray("not a bag"), bytes.left(bytes.size() - 3)}) {
        // Starts as true so that the check passes only if fromBytes itself reports the failure.
        bool ok = true;
        const PropertyBag back = PropertyBag::fromBytes(damaged, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(back.isEmpty());
    }
}
