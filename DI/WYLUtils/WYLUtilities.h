#pragma once
// The type library WYLUtilities: fixed identities of the library, its classes,
// interfaces and enums; its enums; the version text every class reports; and
// the class factory that creates a class by its program identifier
// ("WYLUtilities.RegistryUtils") or its class identity.
//
// A class joins the factory by itself: its .cpp says
//     WYL_REGISTER_CLASS(RegistryUtils, WYLUtilities::CLSID_RegistryUtils,
//                        WYLUtilities::IID__RegistryUtils, "")
// (the last argument is the event interface's identity, "" for none)
// and the registration runs when the library is loaded.
//
// Late binding goes through Qt's meta-object system: members are Q_INVOKABLE,
// and a class whose default member is `Version` declares
//     Q_CLASSINFO("DefaultProperty", "Version")
//     Q_PROPERTY(vb::Value Version READ Version)
//     Q_INVOKABLE vb::Value Version(bool inDigitsOnly = false) const;
// so that taking the value of the object (vb::CStr of it) reads its version.

#include "DI/WYLUtils/WyUtilsExport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

namespace WYLUtilities {

// ---- identities (chosen once; never change them between builds) -----------
inline constexpr char LIBID_WYLUtilities[] = "{EAAF0919-6B73-4817-BC70-207E65FD8B35}";
inline constexpr int TypeLibVersionMajor = 1;
inline constexpr int TypeLibVersionMinor = 2;
inline constexpr char TypeLibHelpText[] = "Wyndle Software Standard Utilities DLL v2.x";

inline constexpr char CLSID_WinAPIUtils[] = "{FDDEE38D-482D-42BF-80F8-1EE37408255E}";
inline constexpr char CLSID_DateUtils[] = "{0A752B95-FD5F-454A-BAAA-CF2E98F98D3E}";
inline constexpr char CLSID_RegistryUtils[] = "{4551EC9E-91A7-4338-9BCF-38EB44CBE606}";
inline constexpr char CLSID_StringUtils[] = "{1FC11A20-1969-4830-A791-5F17C3ABE0CD}";
inline constexpr char CLSID_FileUtils[] = "{9CB7F717-2216-47C3-8B30-10E48AC11A62}";
inline constexpr char CLSID_StackUtils[] = "{409E7C38-C3C5-47B1-BFE8-AA8E7E9964FA}";
inline constexpr char CLSID_TimerUtils[] = "{2FEA5644-AFFB-499C-93A0-8512D12606DE}";

inline constexpr char IID__WinAPIUtils[] = "{24546B6A-0A01-46E0-9955-C152C600AC8E}";
inline constexpr char IID__DateUtils[] = "{FE0014FE-3216-4A1F-BC08-2BD6BB09BE92}";
inline constexpr char IID__RegistryUtils[] = "{47AAC8BF-D32A-4232-9BAE-C510CAC2D87B}";
inline constexpr char IID__StringUtils[] = "{AD40D781-B51B-4BC7-9323-55C1E3558C24}";
inline constexpr char IID__FileUtils[] = "{9276C549-C12E-4361-A417-1CFD9B3FDE7D}";
inline constexpr char IID__StackUtils[] = "{D2DB3BA4-F261-4297-8258-2AB3642A5008}";
inline constexpr char IID__TimerUtils[] = "{C8C04731-ACE4-46C5-96AA-FCC256052131}";
// Event interfaces.
inline constexpr char DIID___StackUtils[] = "{D731C742-A8A3-4A54-81FA-B6081DBEC7A0}";
inline constexpr char DIID___TimerUtils[] = "{3D18AFDB-9BE8-4538-9363-E8946079BF1F}";
// _TimerUtils under the identity of the class's earlier version.
inline constexpr char IID_TimerUtils___v0[] = "{DEE907D5-E133-4D46-B51E-0223501CE2F3}";

// Enum identities.
inline constexpr char TYPEID_WyWinAPIOSTypes[] = "{AFA71B2C-C424-49F7-AE68-DB84A05F8A54}";
inline constexpr char TYPEID_DateFormatConstants[] = "{1915F522-08E0-4D88-B543-7B867F49A63C}";
inline constexpr char TYPEID_RegistryGetSettingsALLItems[] = "{EFEC2E1E-FCB0-4F64-BB06-A2DA12940CD2}";
inline constexpr char TYPEID_RegistryHiveConstants[] = "{FF6116F9-7880-43F4-8387-D8F041993CB9}";
inline constexpr char TYPEID_EncryptTypeConstants[] = "{9A1EFC33-271A-476B-A4B5-B4E096810DD8}";

// ---- enums (32-bit values) ------------------------------------------------
enum WyWinAPIOSTypes : qint32 {
    wyWinAPIOSTypeNone = 0,
    wyWinAPIOSTypeWin95 = 1,
    wyWinAPIOSTypeWin98 = 2,
    wyWinAPIOSTypeWinNT351 = 16,
    wyWinAPIOSTypeWinNT4 = 17,
    wyWinAPIOSTypeWinNT2000 = 18,
    wyWinAPIOSTypeWin9x = 32,
    wyWinAPIOSTypeWinNTx = 33,
};
enum DateFormatConstants : qint32 { wylDDMMYY = 0, wylMMDDYY = 1, wylYYMMDD = 2 };
enum RegistryGetSettingsALLItems : qint32 { wylRegNameEntry = 1, wylRegSettingEntry = 2 };
enum RegistryHiveConstants : qint32 { wylRegHiveCurrentUser = 0, wylRegHiveLocalMachine = 1 };
enum EncryptTypeConstants : qint32 { wylEncryptType1 = 1, wylEncryptType2 = 2 };

// ---- version ---------------------------------------------------------------
// The library file's version (2.1.5), read from the library at each call.
struct LibraryVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};
WYUTILS_EXPORT LibraryVersion libraryVersion();

// "WYLUtilities::" + className + "-v2.1.5", or "v2.1.5" with digitsOnly.
WYUTILS_EXPORT QString versionText(const QString& className, bool digitsOnly);

// ---- class factory ---------------------------------------------------------
struct ClassRegistration {
    QString className;        // "RegistryUtils"
    QString progId;           // "WYLUtilities.RegistryUtils"
    QUuid classId;
    QUuid interfaceId;        // the default interface
    QUuid eventInterfaceId;   // null when the class raises no events
    std::function<QObject*(QObject* parent)> create;
};

// Adds a class to the factory; called by WYL_REGISTER_CLASS when the library
// loads. A second registration of the same program identifier is refused.
WYUTILS_EXPORT bool registerClass(const ClassRegistration& registration);

// Every registered class, in program-identifier order.
WYUTILS_EXPORT QList<ClassRegistration> registeredClasses();

// A new object of the class, owned by parent (or by the caller when parent is
// null), or nullptr when no class has that identifier. Program identifiers
// compare without regard to case, as the system's registration did.
WYUTILS_EXPORT QObject* CreateObject(const QString& progId, QObject* parent = nullptr);
WYUTILS_EXPORT QObject* CreateObject(const QUuid& classId, QObject* parent = nullptr);

// The program identifier of a class identity, or an empty text.
WYUTILS_EXPORT QString ProgIdFromClassId(const QUuid& classId);

} // namespace WYLUtilities

#define WYL_REGISTER_CLASS(Class, clsid, iid, diid)                                          \
    namespace {                                                                              \
    [[maybe_unused]] const bool wylRegistered_##Class = WYLUtilities::registerClass(         \
        {QStringLiteral(#Class), QStringLiteral("WYLUtilities." #Class),                     \
         QUuid::fromString(QLatin1StringView(clsid)), QUuid::fromString(QLatin1StringView(iid)), \
         QUuid::fromString(QLatin1StringView(diid)),                                         \
         [](QObject* parent) -> QObject* { return new Class(parent); }});                    \
    }
