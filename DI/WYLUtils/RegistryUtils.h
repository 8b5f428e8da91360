#pragma once
// RegistryUtils: text settings under "Software\Wyndle Software" (in the
// settings store of WylSettingsStore.h), settings in arbitrary INI files, and
// the saved position of a window. It holds no state: every member opens what
// it needs and closes it before it returns, so a new object sees what another
// program wrote a moment ago.

#include "DI/WYLUtils/WYLUtilities.h"
#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/Value.h"

#include <QObject>

class WYUTILS_EXPORT RegistryUtils : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "Version")
    Q_PROPERTY(vb::Value Version READ Version)

public:
    explicit RegistryUtils(QObject* parent = nullptr);

    // "WYLUtilities::RegistryUtils-v2.1.5", or "v2.1.5" with inDigitsOnly.
    Q_INVOKABLE vb::Value Version(bool inDigitsOnly = false) const;

    // ---- INI files ---------------------------------------------------------
    // All section names, (1 To n), or Null.
    Q_INVOKABLE vb::Value GetINISectionsAll(const vb::Value& inINIFile) const;
    // The section's entries, (1 To 2, 1 To n): (1, j) name, (2, j) setting; or Null.
    Q_INVOKABLE vb::Value GetINIValuesAll(const vb::Value& inSection, const vb::Value& inINIFile) const;
    // The entry's value (one pair of surrounding quotes removed), the default
    // when it is missing, Null when any argument is Null.
    Q_INVOKABLE vb::Value GetINIValue(const vb::Value& inSection, const vb::Value& inKey, const vb::Value& inDefault,
                                      const vb::Value& inINIFile) const;
    // Writes the entry, creating the file and the section as needed.
    Q_INVOKABLE bool SetINIValue(const vb::Value& inSection, const vb::Value& inKey, const vb::Value& inValue,
                                 const vb::Value& inINIFile) const;

    // ---- settings ------------------------------------------------------------
    // With a key, removes that value ("*": the default value); without one,
    // the whole section (a Null application: the application named by the
    // section). A Null section without a key raises error 94.
    Q_INVOKABLE bool DeleteREGSetting(const vb::Value& inAppName, const vb::Value& inSection,
                                      const vb::Value& inKey = vb::Value(QString()), qint32 inHiveType = 0) const;
    // The key's values, (1 To 2, 1 To n), or Null when it has none.
    Q_INVOKABLE vb::Value GetREGSettingsAll(const vb::Value& inAppName, const vb::Value& inSection,
                                            qint32 inHiveType = 0) const;
    Q_INVOKABLE QString GetREGSetting(const vb::Value& inAppName, const vb::Value& inSection, const QString& inKey,
                                      const QString& inDefault = QString(), qint32 inHiveType = 0) const;
    Q_INVOKABLE bool SetREGSetting(const vb::Value& inAppName, const vb::Value& inSection, const QString& inKey,
                                   const QString& inSetting, qint32 inHiveType = 0) const;

    // ---- window positions ------------------------------------------------------
    // "Top,Left,Height,Width,WindowState;" in twips, "@" for what cannot be
    // read, in section "Forms" of the user's settings. Never raise.
    Q_INVOKABLE bool SavePositions(const vb::Value& inAppName, const QString& inName, QObject* inObject) const;
    Q_INVOKABLE bool RestorePositions(const vb::Value& inAppName, const QString& inName, QObject* inObject) const;
};
