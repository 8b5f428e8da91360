/*
 * Turns the bytes of an INI file into a list of classified lines and back. Parsing settles
 * encoding and line ending, then runs each row through parseLine; lookups narrow to a range of
 * line indexes with findSection and search it with findEntry. Edits replace, insert or erase
 * elements of lines_, and new ones come from parseLine too, so raw text and parsed fields agree.
 * Only the raw texts are written out. An insertion or erasure shifts the indexes, so a range found
 * earlier must not be used after it.
 */
#include "DI/WYLUtils/WylIniDocument.h"

#include "DI/WYLUtils/mdlWylStringUtils.h"
#include "platform/os/NoFollowFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WylIni {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decode1252(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (const char c : bytes)
        s += mdlWylStringUtils::ansiChar(uchar(c));
    return s;
}

// Takes a '?' from ansiCode as the mark of a character without a code, unless the character is
// itself a question mark.
bool fits1252(const QString& text)
{
    for (const QChar ch : text)
        if (mdlWylStringUtils::ansiCode(ch) == '?' && ch != QLatin1Char('?'))
            return false;
    return true;
}

bool isHexDigit(QChar ch)
{
    // Only ASCII digits count; QChar::isDigit would also accept the digits of other scripts.
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'))
        || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
}

} // namespace

Document::Document(bool codedNames)
    : coded_(codedNames)
{
}

QString Document::encodeName(const QString& name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name.at(i);
        // Blanks matter only at the edges, where parseLine would trim them: " x" becomes "%20x",
        // while "a b" stays as it is.
        const bool edgeBlank = (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) && (i == 0 || i == name.size() - 1);
        // The percent sign is coded as well, so that decodeName can tell a literal one from a
        // code: "50%" becomes "50%25". A semicolon or "@" has a meaning only at the start of a
        // line and is coded only there.
        const bool special = ch == QLatin1Char('%') || ch == QLatin1Char('=') || ch == QLatin1Char('[')
            || ch == QLatin1Char(']') || ch == QLatin1Char('"') || ch.unicode() < 0x20
            || (i == 0 && (ch == QLatin1Char(';') || ch == QLatin1Char('@')));
        if (edgeBlank || special)
            out += QLatin1Char('%') + QStringLiteral("%1").arg(ch.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += ch;
    }
    return out;
}

QString Document::decodeName(const QString& coded)
{
    QString out;
    for (qsizetype i = 0; i < coded.size(); ++i) {
        // Both digits must be present; a percent sign without them, as in "50%" or "%zz", is kept
        // as plain text.
        if (coded.at(i) == QLatin1Char('%') && i + 2 < coded.size() && isHexDigit(coded.at(i + 1))
            && isHexDigit(coded.at(i + 2))) {
            bool ok = false;
            const int code = coded.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                // Together with the loop's own step this passes the whole code, and the decoded
                // character is not looked at again: "%2541" gives "%41", not "A".
                i += 2;
                continue;
            }
        }
        out += coded.at(i);
    }
    return out;
}

Document::Line Document::parseLine(const QString& raw) const
{
    Line line;
    line.raw = raw;
    const QString t = raw.trimmed();
    // Blank lines and comments keep the kind Other; lookups pass over them, but their raw text is
    // still written back.
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return line;
    if (t.startsWith(QLatin1Char('['))) {
        // The last closing bracket ends the name, so "[a]b] x" opens the section "a]b"; without
        // one, the rest of the line is the name.
        const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
        const QString name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
        line.kind = Kind::Section;
        line.name = coded_ ? decodeName(name) : name;
        return line;
    }
    line.kind = Kind::Entry;
    // Splitting at the first "=" leaves later ones in the value: "a=b=c" is the name "a" with the
    // value "b=c".
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    const QString name = (eq < 0 ? t : t.left(eq)).trimmed();
    // Coded names keep the registry's default value, whose name is empty,
    // as "@" (a value really named "@" is written "%40").
    line.name = !coded_ ? name : name == QLatin1String("@") ? QString() : decodeName(name);
    if (eq >= 0) {
        // Tells "name=", whose value is empty, from a bare "name", which has none.
        line.hasValue = true;
        line.value = t.mid(eq + 1).trimmed();
    }
    return line;
}

Document Document::parse(const QByteArray& input, bool codedNames)
{
    Document doc(codedNames);
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.bom_ = true;
        bytes.remove(0, 3);
    }
    // Stateless makes a sequence cut off at the end of the input count as an error instead of
    // being held for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy object, and storing it in a QString does the conversion; hasError says
    // nothing useful before that.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        doc.utf8_ = false;
        text = decode1252(bytes);
    }
    // Lines end in CR LF, LF, or CR alone (as old editors write them); the
    // file is written back with the ending it was read with.
    if (text.contains(QStringLiteral("\r\n")))
        doc.eol_ = QStringLiteral("\r\n");
    else if (text.contains(QLatin1Char('\r')))
        doc.eol_ = QStringLiteral("\r");
    // The pair must go first: replacing single CRs first would turn each CR LF into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Splitting an empty text gives one empty piece, which is dropped below, so an empty file has
    // no lines.
    QStringList rows = text.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece that is no line of the file.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    for (const QString& row : rows)
        doc.lines_.push_back(doc.parseLine(row));
    return doc;
}

QByteArray Document::serialize() const
{
    QString text;
    for (const Line& line : lines_)
        text += line.raw + eol_;
    // One character that does not fit sends the whole text out as UTF-8. The check is made afresh
    // on each call, so the file returns to Windows-1252 once that character is gone.
    if (!utf8_ && fits1252(text)) {
        QByteArray out;
        out.reserve(text.size());
        for (const QChar ch : text)
            out += char(mdlWylStringUtils::ansiCode(ch));
        return out;
    }
    QByteArray out = text.toUtf8();
    if (bom_)
        out.prepend("\xEF\xBB\xBF");
    return out;
}

std::optional<Document> Document::load(const QString& file, bool codedNames)
{
    QFile in(file);
    // Only a failed open gives nullopt; an empty file is a valid document without lines.
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(in.readAll(), codedNames);
}

bool Document::save(const QString& file, bool inPlaceFallback) const
{
    const QFileInfo info(file);
    const QByteArray bytes = serialize();
    os::NoFollowFolder folder;
    if (!folder.open(info.absolutePath()))
        return false;
    const QString name = info.fileName();
    // A short write makes the callback return false, which reports the new content as incomplete.
    if (folder.replace(name, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); }, kNewFileMode))
        return true;
    const int error = folder.error();
    // Only a refusal of permission leads to the rewrite in place; other errors end the save here.
    if (!inPlaceFallback || (error != EACCES && error != EPERM))
        return false;
    // A folder we may not write: the file itself is rewritten, never through
    // a link at its name.
    int fd;
    do {
        // Without O_CREAT the file must already exist, and without O_TRUNC nothing is emptied
        // before the checks below.
        fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st{};
    // The order matters: the file is cut to zero length only once it is known to be a regular
    // file.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0;
    // write may take fewer bytes than offered: if it takes 4 of 10, the next turn offers the
    // remaining 6 from offset 4.
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, or the loop could spin without progress.
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed.
    return ::close(fd) == 0 && ok;
}

bool makeSharedFolder(const QString& folder)
{
    // The folders that do not exist yet, from the outermost in.
    QStringList missing;
    // A clean absolute path has no trailing slash or "..", which would upset the walk from parent
    // to parent.
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // If only "/srv" exists, "/srv/a/b" collects "/srv/a" and then "/srv/a/b", since each parent
    // is put in front.
    while (!QFileInfo::exists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    // Each new folder is made inside the one above it and given its mode on
    // its own descriptor, so a link swapped in meanwhile gets no mode.
    for (const QString& m : missing) {
        const QFileInfo level(m);
        os::NoFollowFolder made;
        if (!made.open(level.absolutePath(), {level.fileName()}, true, kNewFolderMode))
            return false;
    }
    // Also catches a path that already existed as something other than a folder, for which the
    // loops above do nothing.
    return QFileInfo(folder).isDir();
}

std::optional<Document::Range> Document::findSection(const SectionName& section) const
{
    const int n = int(lines_.size());
    // This range exists in every document, even an empty one, where it is 0 to 0.
    if (!section) {
        Range r;
        r.header = -1;
        r.begin = 0;
        r.end = 0;
        while (r.end < n && lines_[size_t(r.end)].kind != Kind::Section)
            ++r.end;
        return r;
    }
    // For the lines "x=1", "[A]", "k=2", "[B]", section A gives header 1, begin 2 and end 3.
    // Comments and blanks before the next header belong to the range.
    for (int i = 0; i < n; ++i) {
        if (lines_[size_t(i)].kind == Kind::Section && sameName(lines_[size_t(i)].name, *section)) {
            Range r;
            r.header = i;
            r.begin = i + 1;
            r.end = r.begin;
            while (r.end < n && lines_[size_t(r.end)].kind != Kind::Section)
                ++r.end;
            return r;
        }
    }
    return std::nullopt;
}

int Document::findEntry(const Range& range, const QString& name) const
{
    for (int i = range.begin; i < range.end; ++i)
        if (lines_[size_t(i)].kind == Kind::Entry && sameName(lines_[size_t(i)].name, name))
            return i;
    return -1;
}

QStringList Document::sectionNames() const
{
    // A header that occurs twice is listed twice, although lookups reach only the first.
    QStringList names;
    for (const Line& line : lines_)
        if (line.kind == Kind::Section)
            names << line.name;
    return names;
}

bool Document::hasSection(const SectionName& section) const
{
    if (!section)
        return true;
    return findSection(section).has_value();
}

std::vector<Entry> Document::entries(const SectionName& section) const
{
    // A missing section and one without entries both give an empty list; hasSection tells them
    // apart. Repeated names are all listed, while entry finds only the first.
    std::vector<Entry> out;
    const auto range = findSection(section);
    if (!range)
        return out;
    for (int i = range->begin; i < range->end; ++i) {
        const Line& line = lines_[size_t(i)];
        if (line.kind == Kind::Entry)
            out.push_back(Entry{line.name, line.value, line.hasValue});
    }
    return out;
}

std::optional<Entry> Document::entry(const SectionName& section, const QString& name) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    const int i = findEntry(*range, name);
    if (i < 0)
        return std::nullopt;
    const Line& line = lines_[size_t(i)];
    return Entry{line.name, line.value, line.hasValue};
}

QString Document::entryLine(const QString& name, const QString& rawValue) const
{
    // The reverse of the name rule in parseLine. rawValue goes in untouched, so the caller must
    // already have encoded line breaks and edge blanks.
    const QString written = !coded_ ? name : name.isEmpty() ? QStringLiteral("@") : encodeName(name);
    return written + QLatin1Char('=') + rawValue;
}

void Document::ensureSection(const SectionName& section)
{
    if (!section || findSection(section))
        return;
    // The settings store's own files put a blank line before a new section
    // when the file does not end in one; an INI file gets the section right
    // after its last line, as the platform's profile functions write it.
    if (coded_ && !lines_.empty() && !lines_.back().raw.trimmed().isEmpty())
        lines_.push_back(parseLine(QString()));
    const QString name = coded_ ? encodeName(*section) : *section;
    lines_.push_back(parseLine(QLatin1Char('[') + name + QLatin1Char(']')));
}

void Document::setValue(const SectionName& section, const QString& name, const QString& rawValue)
{
    // Must come before the range is taken, because it may append lines.
    ensureSection(section);
    const Range range = *findSection(section);
    const int i = findEntry(range, name);
    if (i >= 0) {
        // The stored spelling of the name stays, as the registry keeps it.
        Line& line = lines_[size_t(i)];
        line = parseLine(entryLine(line.name, rawValue));
        return;
    }
    // After the section's last non-blank line, so blank separators stay below.
    int at = range.end;
    // With "a=1" at index 1, a blank at 2 and the next header at 3, the new line goes in at 2. The
    // lower bound keeps it below its own header when the body is all blank.
    while (at > range.begin && lines_[size_t(at - 1)].raw.trimmed().isEmpty())
        --at;
    lines_.insert(lines_.begin() + at, parseLine(entryLine(name, rawValue)));
}

bool Document::removeEntry(const SectionName& section, const QString& name)
{
    const auto range = findSection(section);
    if (!range)
        return false;
    const int i = findEntry(*range, name);
    if (i < 0)
        return false;
    // A later entry of the same name, if there is one, now becomes the one that lookups find.
    lines_.erase(lines_.begin() + i);
    return true;
}

bool Document::removeSection(const QString& section)
{
    bool removed = false;
    for (;;) {
        const auto range = findSection(section);
        if (!range)
            return removed;
        // The section is given by name, so header is a real index and not -1. Each pass erases at
        // least the header line, so the loop ends, and the search starts afresh because the
        // indexes have shifted.
        lines_.erase(lines_.begin() + range->header, lines_.begin() + range->end);
        removed = true;
    }
}

} // namespace WylIni
