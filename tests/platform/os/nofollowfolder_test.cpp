// Files in a folder others may write to: a planted link is never followed by
// a replace, a read, a remove or the opening (and making) of folder levels,
// and a failed or refused replace leaves the old file and no temporary file.

#include "platform/os/NoFollowFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <cerrno>
#include <functional>
#include <sys/stat.h>

using os::NoFollowFolder;

namespace {

// A file that can't be opened reads as empty, just like one with no bytes. QFile follows links, so
// a path to a link gives the target's bytes.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The chmod comes after the write and ignores the umask, so the file ends with exactly the given
// mode, even if it existed before with another one.
void writeFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// lstat looks at a link itself, which shows 0777 on Linux, and not at its target. 0 also stands
// for a path that can't be examined.
mode_t modeOf(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// System brings in dangling links and pipes, and Hidden the dot names, so a left-over temporary
// file shows up in the comparison.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(NoFollowFolder, ReplaceWritesBesideTheNameAndNeverThroughALink)
{
    // Under this umask an ordinary new file would get 0644 (0666 without 022), so a group-write
    // bit in a result must have been set on purpose.
    const mode_t oldMask = ::umask(022);
    QTemporaryDir dir, outsideDir;
    const QString folder = dir.path(), outside = outsideDir.path() + QStringLiteral("/theirs");
    // The 020 in 02775 is the group-write bit the expected modes build on: 0644 becomes 0664, and
    // 0640 becomes 0660.
    ASSERT_TRUE(::chmod(QFile::encodeName(folder).constData(), 02775) == 0);
    const auto writes = [](const QByteArray& bytes) {
        // The bytes are captured by value because the returned lambda outlives the argument.
        return [bytes](QIODevice& d) { return d.write(bytes) == bytes.size(); };
    };
    // Some bytes go out before the failure is reported, so a replace that wrote straight into the
    // old file would be noticed.
    const auto fails = [](QIODevice& d) {
        d.write("part");
        return false;
    };
    const struct {
        const char* what;
        std::function<void()> before; // what is at "pic" beforehand
        std::function<bool(QIODevice&)> write;
        bool replaced;
        // 0 after a success, otherwise the expected errno; -1 accepts any non-zero code.
        int error;
        // 0 leaves the mode unchecked, as in the folder case.
        mode_t mode; // of "pic" afterwards
        // 0 leaves the mode to the folder's group-write bit. A given value turns that rule off: a
        // new file gets 0604 as it stands, and an old file keeps its 0600 although 0664 is given.
        unsigned newFileMode = 0;
    } cases[] = {
        {"a new file takes the folder's group-write bit", [] {}, writes("new"), true, 0, 0664},
        {"a replaced file keeps its mode but for the group-write bit",
         [&] { writeFile(folder + QStringLiteral("/pic"), "old", 0640); }, writes("new"), true, 0, 0660},
        {"a failed write keeps the old file", [&] { writeFile(folder + QStringLiteral("/pic"), "old", 0640); }, fails,
         false, -1, 0640},
        {"a link at the name is refused",
         [&] { ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/pic"))); }, writes("new"), false, ELOOP,
         0777},
        {"a folder at the name is refused", [&] { ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("pic"))); },
         writes("new"), false, EISDIR, 0},
        {"a new file takes a mode given for it", [] {}, writes("new"), true, 0, 0604, 0604},
        {"a replaced file keeps its mode exactly when a new file's mode is given",
         [&] { writeFile(folder + QStringLiteral("/pic"), "old", 0600); }, writes("new"), true, 0, 0600, 0664},
        {"a dangling link at the name is refused",
         [&] { ASSERT_TRUE(QFile::link(outside + QStringLiteral(".new"), folder + QStringLiteral("/pic"))); },
         writes("new"), false, ELOOP, 0777, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // remove takes away a file or a link, rmdir an empty folder; the call that doesn't fit
        // simply fails, and the name is free for the next case.
        QFile::remove(folder + QStringLiteral("/pic"));
        QDir(folder).rmdir(QStringLiteral("pic"));
        writeFile(outside, "their file", 0600);
        c.before();
        // Read by path, so through a link if there is one: the first link case gives "their file",
        // while a folder or a dangling link gives no bytes. After a refusal the same reading must
        // come back.
        const QByteArray before = readFile(folder + QStringLiteral("/pic"));

        NoFollowFolder f;
        ASSERT_TRUE(f.open(folder));
        EXPECT_EQ(f.replace(QStringLiteral("pic"), c.write, c.newFileMode), c.replaced);
        if (c.error < 0) {
            EXPECT_NE(f.error(), 0);
        } else {
            EXPECT_EQ(f.error(), c.error);
        }
        EXPECT_EQ(readFile(folder + QStringLiteral("/pic")), c.replaced ? QByteArray("new") : before);
        if (c.mode) {
            EXPECT_EQ(modeOf(folder + QStringLiteral("/pic")), c.mode);
        }
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("pic")}) << "no temporary file is left";
        EXPECT_EQ(readFile(outside), QByteArray("their file"));
        // The mode is checked beside the bytes because a chmod through the link would leave the
        // content as it was.
        EXPECT_EQ(modeOf(outside), 0600u);
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral(".new"))) << "nothing made through a dangling link";
    }
    ::umask(oldMask);
}

TEST(NoFollowFolder, ReadOpensOnlyAPlainFileOfTheFolder)
{
    QTemporaryDir dir, outsideDir;
    const QString folder = dir.path(), outside = outsideDir.path() + QStringLiteral("/theirs");
    writeFile(outside, "their file", 0600);
    writeFile(folder + QStringLiteral("/plain"), "ours");
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral(".gone"), folder + QStringLiteral("/dangling")));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));
    // Nobody opens the pipe for writing, so an ordinary blocking open for reading would hang here;
    // read() has to refuse it without waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600), 0);
    const struct {
        const char* name;
        bool read;
        // A dangling link must give ELOOP: ENOENT would mean that the link was followed and its
        // target looked for. EINVAL is for names that exist but are neither a plain file nor a
        // link.
        int error;
    } cases[] = {
        {"plain", true, 0}, {"link", false, ELOOP}, {"dangling", false, ELOOP},
        {"sub", false, EINVAL}, {"pipe", false, EINVAL}, {"missing", false, ENOENT},
    };
    // One object serves the whole table, so a refused name must not close the folder: "missing",
    // the last case, still has to give ENOENT.
    NoFollowFolder f;
    ASSERT_TRUE(f.open(folder));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray got;
        EXPECT_EQ(f.read(QString::fromLatin1(c.name), [&](QIODevice& d) { got = d.readAll(); return true; }), c.read);
        // If a link were followed, the callback would have put "their file" here.
        EXPECT_EQ(got, c.read ? QByteArray("ours") : QByteArray());
        if (!c.read) {
            EXPECT_EQ(f.error(), c.error);
        }
    }
    EXPECT_EQ(modeOf(outside), 0600u);
}

TEST(NoFollowFolder, LevelsAreOpenedAndMadeWithoutFollowingALink)
{
    QTemporaryDir dir, outsideDir;
    const QString base = dir.path(), outside = outsideDir.path();
    ASSERT_TRUE(::chmod(QFile::encodeName(base).constData(), 02775) == 0);

    NoFollowFolder f;
    // With true the missing levels 0 and 0/4 are made, and f then stands at the last one, so the
    // replace below writes 0/4/x.
    ASSERT_TRUE(f.open(base, {QStringLiteral("0"), QStringLiteral("4")}, true));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/0/4")).isDir());
    EXPECT_TRUE(modeOf(base + QStringLiteral("/0")) & S_IWGRP) << "a new level follows its parent";
    EXPECT_TRUE(f.replace(QStringLiteral("x"), [](QIODevice& d) { return d.write("x") == 1; }));
    EXPECT_EQ(readFile(base + QStringLiteral("/0/4/x")), QByteArray("x"));
    EXPECT_EQ(f.entry(QStringLiteral("x")), NoFollowFolder::Entry::File);
    EXPECT_EQ(f.entry(QStringLiteral("missing")), NoFollowFolder::Entry::None);
    {
        // Under this umask mkdir alone would cut the permission bits 0775 down to 0700, so the
        // expected 02775 needs the mode to be set apart from mkdir.
        const mode_t oldMask = ::umask(077);
        NoFollowFolder given;
        EXPECT_TRUE(given.open(base, {QStringLiteral("s")}, true, 02775));
        ::umask(oldMask);
        EXPECT_EQ(modeOf(base + QStringLiteral("/s")), 02775u) << "a level made takes the mode given, whatever the umask";
    }

    // A level swapped for a link to another account's folder.
    ASSERT_TRUE(QDir(base + QStringLiteral("/0")).removeRecursively());
    // Level 0 is a real folder again and only 4 is a link, so the refusal has to come at the
    // second level. Following the link with make set would put a folder 2 into outside.
    ASSERT_TRUE(QDir(base).mkdir(QStringLiteral("0")));
    ASSERT_TRUE(QFile::link(outside, base + QStringLiteral("/0/4")));
    for (bool make : {false, true}) {
        NoFollowFolder g;
        EXPECT_FALSE(g.open(base, {QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("2")}, make));
        EXPECT_EQ(g.error(), ELOOP);
        EXPECT_FALSE(g.isOpen());
    }
    EXPECT_TRUE(entriesOf(outside).isEmpty()) << "no level made through the link";

    // A link in the folder is removed itself, never what it points to.
    writeFile(outside + QStringLiteral("/kept"), "kept");
    NoFollowFolder zero;
    ASSERT_TRUE(zero.open(base, {QStringLiteral("0")}));
    // The link is reported as a link, not as the folder behind it.
    EXPECT_EQ(zero.entry(QStringLiteral("4")), NoFollowFolder::Entry::Link);
    EXPECT_TRUE(zero.remove(QStringLiteral("4")));
    EXPECT_EQ(readFile(outside + QStringLiteral("/kept")), QByteArray("kept"));
    EXPECT_TRUE(zero.entries().isEmpty());

    // The base folder itself may be a link: the keeper placed it.
    ASSERT_TRUE(QFile::link(outside, base + QStringLiteral("/elsewhere")));
    // Only the base is followed: a link met as a level below it gives ELOOP, as in the loop above.
    NoFollowFolder linkedBase;
    EXPECT_TRUE(linkedBase.open(base + QStringLiteral("/elsewhere")));
    EXPECT_EQ(linkedBase.entries(), QStringList{QStringLiteral("kept")});
}

TEST(NoFollowFolder, DescendGoesOnFromTheOpenFolderWithoutFollowingALink)
{
    QTemporaryDir dir, outsideDir;
    const QString base = dir.path(), outside = outsideDir.path();

    NoFollowFolder f;
    ASSERT_TRUE(f.open(base));
    // descend moves the same object from base down to a/b, so the replace that follows writes
    // there and not in base.
    ASSERT_TRUE(f.descend({QStringLiteral("a"), QStringLiteral("b")}, true));
    EXPECT_TRUE(f.replace(QStringLiteral("x"), [](QIODevice& d) { return d.write("x") == 1; }));
    EXPECT_EQ(readFile(base + QStringLiteral("/a/b/x")), QByteArray("x"));

    // A link at a level, to a folder or dangling: refused, nothing made
    // where it points, and the folder is closed.
    ASSERT_TRUE(QFile::link(outside, base + QStringLiteral("/a/linked")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/gone"), base + QStringLiteral("/dangling")));
    // In the first path c would land in outside if the link were followed; in the second, making
    // the level would create outside/gone.
    const struct {
        QStringList levels;
    } cases[] = {{{QStringLiteral("a"), QStringLiteral("linked"), QStringLiteral("c")}}, {{QStringLiteral("dangling")}}};
    for (const auto& c : cases) {
        for (bool make : {false, true}) {
            // A new object for each round, as a failed descend closes the folder it started from.
            NoFollowFolder g;
            ASSERT_TRUE(g.open(base));
            EXPECT_FALSE(g.descend(c.levels, make)) << qPrintable(c.levels.join(QLatin1Char('/')));
            EXPECT_EQ(g.error(), ELOOP);
            EXPECT_FALSE(g.isOpen());
        }
    }
    EXPECT_TRUE(entriesOf(outside).isEmpty()) << "no level made through a link";

    NoFollowFolder closed;
    // Without a successful open there is no folder to start from, which is told apart from a
    // refused link by EBADF.
    EXPECT_FALSE(closed.descend({QStringLiteral("a")}));
    EXPECT_EQ(closed.error(), EBADF);
}
