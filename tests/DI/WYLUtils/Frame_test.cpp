// The library frame: version texts, creation by program identifier and class
// identity, the late-bound default member, and objects that share nothing.

#include "DI/WYLUtils/RegistryUtils.h"
#include "DI/WYLUtils/StackUtils.h"
#include "DI/WYLUtils/StringUtils.h"
#include "DI/WYLUtils/WYLUtilities.h"
#include "platform/vb/Conversions.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSet>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

using vb::Value;
using namespace WYLUtilities;

namespace {

// Calls Version through the meta-object, as a caller without the class header would. A failed call
// is recorded with EXPECT, because ASSERT needs a function that returns void; the text then comes
// from a default Value.
QString invokeVersion(QObject* object, bool digitsOnly)
{
    Value result;
    EXPECT_TRUE(QMetaObject::invokeMethod(object, "Version", Qt::DirectConnection, Q_RETURN_ARG(vb::Value, result),
                                          Q_ARG(bool, digitsOnly)));
    return vb::CStr(result);
}

} // namespace

TEST(WyUtilsFrame, VersionTextsNameTheClassAndTheLibraryVersion)
{
    RegistryUtils reg;
    StringUtils str;
    EXPECT_EQ(vb::CStr(reg.Version()), "WYLUtilities::RegistryUtils-v2.1.5");
    // Passing false must give the same text as leaving the argument out.
    EXPECT_EQ(vb::CStr(reg.Version(false)), "WYLUtilities::RegistryUtils-v2.1.5");
    EXPECT_EQ(vb::CStr(reg.Version(true)), "v2.1.5");
    EXPECT_EQ(vb::CStr(str.Version()), "WYLUtilities::StringUtils-v2.1.5");
    EXPECT_EQ(vb::CStr(str.Version(true)), "v2.1.5");
    EXPECT_TRUE(reg.Version().isString());
}

TEST(WyUtilsFrame, VersionNumbersAreThoseOfTheLoadedLibraryFile)
{
    // The loaded file is libWyUtils20.so.2 (its SONAME), a link to the file
    // whose name carries the full version that Version reports.
    Dl_info info{};
    // dladdr finds the loaded file that holds the function's address and returns 0 when it finds
    // none. Linked statically, the function would be traced to the test program and the name check
    // below would fail.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&WYLUtilities::libraryVersion), &info), 0);
    const QFileInfo loaded(QString::fromLocal8Bit(info.dli_fname));
    EXPECT_EQ(loaded.fileName(), "libWyUtils20.so.2");
    const LibraryVersion v = libraryVersion();
    // Resolving the link gives the real file name, which must carry all three numbers: version
    // 2.1.5 needs libWyUtils20.so.2.1.5. Raising the version in only one of the two places fails
    // here.
    EXPECT_EQ(QFileInfo(loaded.canonicalFilePath()).fileName(),
              QStringLiteral("libWyUtils20.so.%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision));
}

TEST(WyUtilsFrame, ReadingTheObjectLateBoundGivesItsVersion)
{
    std::unique_ptr<QObject> reg(CreateObject(QStringLiteral("WYLUtilities.RegistryUtils")));
    std::unique_ptr<QObject> str(CreateObject(QStringLiteral("WYLUtilities.StringUtils")));
    ASSERT_TRUE(reg && str);
    // The value of the object itself, no member named.
    EXPECT_EQ(vb::CStr(Value(reg.get())), "WYLUtilities::RegistryUtils-v2.1.5");
    EXPECT_EQ(vb::CStr(Value(str.get())), "WYLUtilities::StringUtils-v2.1.5");
    // The member by name, with and without its argument.
    EXPECT_EQ(invokeVersion(str.get(), true), "v2.1.5");
    EXPECT_EQ(invokeVersion(str.get(), false), "WYLUtilities::StringUtils-v2.1.5");
}

TEST(WyUtilsFrame, StackHasNoVersionAndItsValueIsItsCount)
{
    StackUtils stack;
    // Both lookups return -1 when nothing matches. Method and property are tested separately
    // because late-bound callers can reach either.
    EXPECT_LT(stack.metaObject()->indexOfMethod("Version(bool)"), 0);
    EXPECT_LT(stack.metaObject()->indexOfProperty("Version"), 0);
    stack.Push(Value(1));
    stack.Push(Value(2));
    // The cast passes the stack as a plain QObject, so its value has to be found through the
    // meta-object. Two pushes give "2".
    EXPECT_EQ(vb::CStr(Value(static_cast<QObject*>(&stack))), "2");
}

TEST(WyUtilsFrame, ClassesAreCreatedByProgramIdentifierOrClassIdentity)
{
    struct Case {
        const char* progId;
        const char* classId;
        const char* className;
    };
    // The last row repeats the first in lower case: the lookup ignores case, while the class
    // created and the identifier reported keep their registered spelling.
    const Case cases[] = {
        {"WYLUtilities.RegistryUtils", CLSID_RegistryUtils, "RegistryUtils"},
        {"WYLUtilities.StringUtils", CLSID_StringUtils, "StringUtils"},
        {"WYLUtilities.StackUtils", CLSID_StackUtils, "StackUtils"},
        {"wylutilities.registryutils", CLSID_RegistryUtils, "RegistryUtils"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        std::unique_ptr<QObject> byName(CreateObject(QString::fromLatin1(c.progId)));
        std::unique_ptr<QObject> byId(CreateObject(QUuid::fromString(QLatin1StringView(c.classId))));
        ASSERT_TRUE(byName && byId);
        EXPECT_STREQ(byName->metaObject()->className(), c.className);
        EXPECT_STREQ(byId->metaObject()->className(), c.className);
        // Creation by name and by identity each make a new object; neither hands out a shared one.
        EXPECT_NE(byName.get(), byId.get());
        EXPECT_EQ(ProgIdFromClassId(QUuid::fromString(QLatin1StringView(c.classId))),
                  QStringLiteral("WYLUtilities.") + QLatin1String(c.className));
    }
    // An unknown class, a name without the library prefix and a null identity all give a null
    // pointer, not an exception.
    EXPECT_EQ(CreateObject(QStringLiteral("WYLUtilities.NoSuchClass")), nullptr);
    EXPECT_EQ(CreateObject(QStringLiteral("RegistryUtils")), nullptr);
    EXPECT_EQ(CreateObject(QUuid()), nullptr);
}

TEST(WyUtilsFrame, ObjectsCreatedWithAParentBelongToIt)
{
    QObject owner;
    // The owner deletes the child, so a unique_ptr here would delete it twice. QPointer only
    // watches the object.
    QPointer<QObject> child = CreateObject(QStringLiteral("WYLUtilities.StackUtils"), &owner);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->parent(), &owner);
}

TEST(WyUtilsFrame, RegistrationKeepsFixedDistinctIdentities)
{
    const QList<ClassRegistration> classes = registeredClasses();
    // Class and interface identities go into one set, so no identity may serve twice, not even as
    // both class and interface of the same entry. The insert between the two checks covers that
    // last case.
    QSet<QUuid> ids;
    for (const ClassRegistration& r : classes) {
        SCOPED_TRACE(r.progId.toStdString());
        EXPECT_EQ(r.progId, QStringLiteral("WYLUtilities.") + r.className);
        EXPECT_FALSE(r.classId.isNull());
        EXPECT_FALSE(r.interfaceId.isNull());
        EXPECT_FALSE(ids.contains(r.classId));
        ids.insert(r.classId);
        EXPECT_FALSE(ids.contains(r.interfaceId));
        ids.insert(r.interfaceId);
    }
    // Returns an empty registration when no class has the name. Its event identity is null too, so
    // the null check on RegistryUtils proves little alone; the interface identity compared after
    // it shows that the entry was found.
    const auto find = [&](const QString& name) {
        for (const ClassRegistration& r : classes)
            if (r.className == name)
                return r;
        return ClassRegistration{};
    };
    EXPECT_EQ(find("StackUtils").eventInterfaceId, QUuid::fromString(QLatin1StringView(DIID___StackUtils)));
    EXPECT_TRUE(find("RegistryUtils").eventInterfaceId.isNull());
    EXPECT_EQ(find("RegistryUtils").interfaceId, QUuid::fromString(QLatin1StringView(IID__RegistryUtils)));
    // A program identifier is registered once.
    EXPECT_FALSE(registerClass({QStringLiteral("RegistryUtils"), QStringLiteral("WYLUtilities.RegistryUtils"),
                                QUuid::createUuid(), QUuid::createUuid(), QUuid(),
                                [](QObject* p) -> QObject* { return new QObject(p); }}));
}

TEST(WyUtilsFrame, TwoObjectsShareNoState)
{
    std::unique_ptr<QObject> a(CreateObject(QStringLiteral("WYLUtilities.StackUtils")));
    std::unique_ptr<QObject> b(CreateObject(QStringLiteral("WYLUtilities.StackUtils")));
    auto* sa = qobject_cast<StackUtils*>(a.get());
    auto* sb = qobject_cast<StackUtils*>(b.get());
    ASSERT_TRUE(sa && sb);
    // Only the first stack is filled. The second must still count 0, and popping it must give
    // Empty without taking anything from the first.
    sa->Push(Value("x"));
    sa->Push(Value("y"));
    EXPECT_EQ(sa->Count(), 2);
    EXPECT_EQ(sb->Count(), 0);
    EXPECT_TRUE(sb->Pop().isEmpty());
    EXPECT_EQ(sa->Count(), 2);
}

TEST(WyUtilsFrame, EveryClassOfTheTypeLibraryIsCreatableAndFiveReportAVersion)
{
    struct Case {
        const char* className;
        const char* classId;
        bool hasVersion;
    };
    // One row for each creatable class. A new class needs a row here, and one with a version must
    // offer it both as a property and as a method.
    const Case cases[] = {
        {"WinAPIUtils", CLSID_WinAPIUtils, true}, {"DateUtils", CLSID_DateUtils, true},
        {"RegistryUtils", CLSID_RegistryUtils, true}, {"StringUtils", CLSID_StringUtils, true},
        {"FileUtils", CLSID_FileUtils, true}, {"StackUtils", CLSID_StackUtils, false},
        {"TimerUtils", CLSID_TimerUtils, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const QString name = QString::fromLatin1(c.className);
        std::unique_ptr<QObject> object(CreateObject(QStringLiteral("WYLUtilities.") + name));
        ASSERT_TRUE(object);
        EXPECT_EQ(ProgIdFromClassId(QUuid::fromString(QLatin1StringView(c.classId))), "WYLUtilities." + name);
        const QMetaObject* mo = object->metaObject();
        // The property is looked up for all rows, so a class marked false fails if it gains a
        // Version property. The texts are compared only where a version is expected.
        EXPECT_EQ(mo->indexOfProperty("Version") >= 0, c.hasVersion);
        if (c.hasVersion) {
            EXPECT_EQ(vb::CStr(Value(object.get())), "WYLUtilities::" + name + "-v2.1.5");
            EXPECT_EQ(invokeVersion(object.get(), true), "v2.1.5");
        }
    }
}
