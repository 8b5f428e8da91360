#pragma once
// Files in a folder that other accounts may write to (the shared picture
// folder): a symbolic link planted there is never followed, so nobody can make
// this desk write, replace, remove or change the mode of a file elsewhere.
//
// A folder is opened once and every later step is taken relative to that
// open folder, so a level swapped for a link after it was opened cannot
// redirect anything. The base folder is opened as given: links in its own
// path are the keeper's choice (a picture folder on another disk). Each level
// below it is opened without following a link; a link there, or anything but
// a folder, is refused (error ELOOP or ENOTDIR), and a missing level is made
// only when asked, inside the level above it.
//
// A file is replaced by writing a new temporary file beside its name
// (created exclusively and never through a link) that is renamed over the
// name once complete and flushed to disk; a link at the name is refused
// (ELOOP). So a failed or refused write leaves the old file as it was and no
// temporary file behind. Modes are only ever changed on open descriptors.
//
// New folders and files take the group-write bit of the folder they are made
// in (the shared folder is group-writable so that another operator's desk may
// replace them); a replaced file keeps its other permission bits.

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace os {

class NoFollowFolder {
public:
    NoFollowFolder() = default;
    ~NoFollowFolder();
    NoFollowFolder(const NoFollowFolder&) = delete;
    NoFollowFolder& operator=(const NoFollowFolder&) = delete;

    // Opens base, then each level below it in turn; with make, a missing
    // level is made. False (error() tells why) when a level is a link or not
    // a folder, or cannot be opened or made. A folder mode other than 0 is
    // given to each level made, whatever the umask, in place of the
    // group-write rule.
    bool open(const QString& base, const QStringList& levels = {}, bool make = false, unsigned newFolderMode = 0);
    // Goes down from the open folder through each level in turn, as open
    // does below its base: a link or anything but a folder is refused, a
    // missing level is made only with make. So a caller may look into a
    // folder (for the letter case of the next level's name, say) before it
    // goes on, and nothing swapped meanwhile can lead it elsewhere. False
    // (error() tells why) leaves the folder closed.
    bool descend(const QStringList& levels, bool make = false, unsigned newFolderMode = 0);
    bool isOpen() const { return fd_ >= 0; }
    // The errno of the last failure (ELOOP: a link was found).
    int error() const { return error_; }

    enum class Entry { None, File, Folder, Link, Other };
    // What the name is, a link not followed.
    Entry entry(const QString& name) const;
    // The names in the folder (without "." and "..").
    QStringList entries() const;
    // The names in the folder that equal name but for letter case, the
    // exact one first when it is there (a folder copied from another system
    // may spell a name otherwise).
    QStringList caseVariants(const QString& name) const;
    // The entry to take for the folder of that name in any letter case: the
    // variant that is a folder, the exact one first; where none is, the
    // first variant whatever stands there (so that a link at the name is
    // found, and refused at descend); name itself where no variant is there.
    QString folderName(const QString& name) const;

    // Replaces (or makes) the file of that name with what write puts into
    // the device it is given; write answers false for a failed write. False
    // when the name is a link or not a plain file, or the write, the flush to
    // disk or the rename failed: the old file is then as it was. A file mode
    // other than 0 is given to a new file whatever the umask, and a replaced
    // file then keeps its mode exactly, both in place of the group-write rule.
    bool replace(const QString& name, const std::function<bool(QIODevice&)>& write, unsigned newFileMode = 0);
    // Reads the plain file of that name: read is handed the open file and
    // answers false for a failed read. False (ELOOP for a link, dangling or
    // not; EINVAL for anything but a plain file) when it cannot be opened.
    bool read(const QString& name, const std::function<bool(QIODevice&)>& read);
    // Removes the entry of that name (a link itself, never what it points
    // to); true when nothing of that name is left.
    bool remove(const QString& name);

private:
    void close();
    bool fail(int error);

    int fd_ = -1;
    int error_ = 0;
};

} // namespace os
