#pragma once
// A small INI document of our own: the lines of the file as they stand,
// with the sections and entries found in them, so that a write changes the
// one line it must and keeps every other line, comment and blank as it was.
// (QSettings re-escapes names and turns values with commas into lists.)
//
// Reading follows the profile functions' rules: leading and trailing blanks of
// a line, a name and a value are dropped; "[name]" opens a section; a line
// with "=" is an entry (name before the first "=", value after it); a line
// without "=" is an entry with a name and no value; a line starting with ";"
// is a comment. Entries before the first section header belong to no section.
// Section and entry names compare without regard to case; the first match
// wins.
//
// Files are read as UTF-8 when they are valid UTF-8, else as Windows-1252,
// and written back in the form they were read (Windows-1252 only while every
// character fits it). Lines may end in CR LF, LF or CR alone; a write keeps
// the file's ending. A new section goes right after the file's last line in
// an INI file; the settings store's own files (coded names) put a blank line
// before it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace WylIni {

// The modes of new settings files and folders, whatever the umask: readable
// and writable by the group of a desk's operators; folders set-group-ID so
// that files made in them take the folder's group.
inline constexpr unsigned kNewFileMode = 0664;
inline constexpr unsigned kNewFolderMode = 02775;

// Makes the folder and its missing parents, each new one kNewFolderMode;
// folders that exist keep their modes. False when it cannot be made.
bool makeSharedFolder(const QString& folder);

// A section, or std::nullopt for the entries before the first header.
using SectionName = std::optional<QString>;

struct Entry {
    QString name;
    QString value;  // trimmed, as it stands in the file
    bool hasValue = false;
};

class Document {
public:
    // codedNames: names are written percent-encoded ("%3D" for "=") so that
    // any text can be a name; used by the settings store, not for INI files
    // in general.
    explicit Document(bool codedNames = false);

    static Document parse(const QByteArray& bytes, bool codedNames = false);
    // The file parsed; nullopt when it cannot be read.
    static std::optional<Document> load(const QString& file, bool codedNames = false);
    QByteArray serialize() const;
    // Writes the document over the file in one step (a new file made beside
    // it without following a link, flushed and renamed into place), keeping
    // the permissions an existing file had; a new file is made 0664 whatever
    // the umask (every operator of a desk shares the machine's settings).
    // inPlaceFallback rewrites the file itself when its folder may not be
    // written. A link at the file's name is never written through. False
    // when the file was left as it was.
    bool save(const QString& file, bool inPlaceFallback) const;

    // Section names in file order.
    QStringList sectionNames() const;
    bool hasSection(const SectionName& section) const;
    // The entries of the first matching section, in file order.
    std::vector<Entry> entries(const SectionName& section) const;
    // The value of an entry; nullopt when the section or the entry is missing.
    std::optional<Entry> entry(const SectionName& section, const QString& name) const;

    // Replaces the first matching entry's line, or adds one at the end of the
    // section, creating the section at the end of the file when needed.
    void setValue(const SectionName& section, const QString& name, const QString& rawValue);
    // Creates the section (empty) when it is missing.
    void ensureSection(const SectionName& section);
    // Removes the first matching entry; false when there was none.
    bool removeEntry(const SectionName& section, const QString& name);
    // Removes every section of that name with its lines; false when none.
    bool removeSection(const QString& section);

    static QString encodeName(const QString& name);
    static QString decodeName(const QString& coded);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        QString raw;
        Kind kind = Kind::Other;
        QString name;   // section or entry name (decoded when names are coded)
        QString value;
        bool hasValue = false;
    };
    // [begin, end) line range of a section's body, and the index of its header
    // (-1 for the entries before the first header).
    struct Range {
        int header = -1;
        int begin = 0;
        int end = 0;
    };

    Line parseLine(const QString& raw) const;
    std::optional<Range> findSection(const SectionName& section) const;
    int findEntry(const Range& range, const QString& name) const;
    QString entryLine(const QString& name, const QString& rawValue) const;

    bool coded_ = false;
    bool utf8_ = true;
    bool bom_ = false;
    QString eol_ = QStringLiteral("\n");
    std::vector<Line> lines_;
};

} // namespace WylIni
