#pragma once
// The settings store that stands in for the registry under
// "Software\Wyndle Software": plain INI files of our own format.
//
//   <root>/Wyndle Software.ini                 values of the "Wyndle Software" key itself
//   <root>/Wyndle Software/<application>.ini   one file per application
//       entries before the first [section]     values of the application's own key
//       [section]                              a section's key and its values
//       @=...                                  the key's default value ("*", or the empty name)
//
// <root> is the machine root for hive 1 and the user root for every other
// hive. The machine root is shared by every account of the machine and must be
// writable by the desk's operators (the installation makes it group-writable);
// it is configurable, and tests point both roots at a temporary folder.
//
// Names of applications, sections and values compare without regard to case,
// as registry names do; an application's file is found whatever the case of
// its name on disk, and created with the spelling first written. An
// application name that would leave the folder ("/", "\", NUL) opens no key.
// Section and value names are written percent-encoded where a character would
// break the file's structure, and values that need it are written between
// double quotes with backslash escapes; a hand-edited value such as
// 9600,N,8,1 reads back as that one text.
//
// Reading opens files for reading only. Writing takes a lock file beside the
// settings file, reads it again, changes the one line, and replaces the file
// in one step, so a reader never sees half a file and two writers of different
// values lose neither.
//
// Every account of the machine may write below the machine root, so nothing
// there is written, read for a write, removed or given a mode through a
// symbolic link: the root itself is followed as given (the keeper's choice),
// the "Wyndle Software" folder and the settings file are opened without
// following a link. The new file is made beside the name without following a
// link, flushed to disk and renamed over the name; modes are set on its open
// descriptor. A link at the folder or the file, dangling or not, refuses the
// write (False) with a line in the event log naming the file; the file a link
// points to, and its mode, stay as they were.

#include "DI/WYLUtils/WylIniDocument.h"
#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/Value.h"

#include <QString>

#include <functional>
#include <optional>

namespace WylSettingsStore {

inline constexpr char kRootKeyName[] = "Wyndle Software";

// The root folder of a hive: hive 1 the machine, any other the user. Set by
// setRootFolder, else $WYNDLE_MACHINE_SETTINGS / $WYNDLE_USER_SETTINGS, else
// /var/lib/wyndle for the machine and the user's configuration folder.
WYUTILS_EXPORT QString rootFolder(qint32 hive);
// Overrides a hive's root for the process; an empty folder restores the default.
WYUTILS_EXPORT void setRootFolder(qint32 hive, const QString& folder);

// One registry key resolved to its file and section.
struct Key {
    bool valid = false;          // false: the key cannot be opened
    QString file;                // the settings file (may not exist yet)
    WylIni::SectionName section; // nullopt: the values of the file's own key
};

// The key of an application and a section (the key-path rules: Null
// application is the root key, "" is GenericApp, a Null or empty section is
// the application's own key). Throws the conversion error of a value that
// cannot be taken as text.
Key keyOf(const vb::Value& appName, const vb::Value& section, qint32 hive);
// The file of an application's key (found without regard to case), or an
// empty text when the name cannot be a key.
QString applicationFile(const QString& appName, qint32 hive);

// The value name of a key argument: "*" is the default value, whose name is
// empty (as the registry names it).
QString valueName(const QString& key);

// Reads a settings file for reading only; nullopt when it is missing or
// cannot be read.
std::optional<WylIni::Document> read(const QString& file);

// Locks, re-reads, applies change (which returns false to leave the file as
// it was) and replaces the file. create: a missing file (and its folder) is
// made; otherwise a missing file fails. False when anything failed or a link
// was found (see above).
bool modify(const QString& file, bool create, const std::function<bool(WylIni::Document&)>& change);

// Removes a settings file under its lock (a link of that name itself, never
// what it points to); false when it did not exist.
bool removeFile(const QString& file);

// A value as it is written, and as it reads back.
QString encodeValue(const QString& value);
QString decodeValue(const QString& stored);

} // namespace WylSettingsStore
