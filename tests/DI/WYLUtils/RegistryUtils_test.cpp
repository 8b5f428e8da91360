// Settings in the registry stand-in and in INI files, links planted where
// other accounts may write, and saved window positions. Every test works
// under a temporary machine and user root.

#include "DI/WYLUtils/RegistryUtils.h"
#include "DI/WYLUtils/WylSettingsStore.h"
#include "DI/WYLUtils/mdlWylErrorReport.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using vb::Value;
using namespace WYLUtilities;

namespace {

// Null is not the same as Value(), which is Empty, or as empty text. Several methods treat the
// three differently, so the tests name each one on purpose.
const Value kNull = Value::null();

// Gives each test its own machine and user root inside a new temporary folder. The two roots are
// only paths at first: nothing creates them here, so a test can also check which folders a write
// makes and which it leaves alone.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        machine = dir.filePath("machine");
        user = dir.filePath("user");
        // Index 1 is the machine root and 0 the user root, the same numbers as the hives the tests
        // pass.
        WylSettingsStore::setRootFolder(1, machine);
        WylSettingsStore::setRootFolder(0, user);
    }
    void TearDown() override
    {
        // The roots are static in WylSettingsStore and would outlive the test. They are cleared
        // here, before the fixture's members are destroyed and the temporary folder goes with
        // them.
        WylSettingsStore::setRootFolder(1, QString());
        WylSettingsStore::setRootFolder(0, QString());
    }

    // A file that cannot be opened reads as empty text, so a missing file shows up as a failed
    // comparison. The bytes are taken as UTF-8; tests that care about exact bytes open the file
    // themselves.
    static QString readText(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Makes the parent folders first and replaces old content. The text reaches the disk when the
    // local QFile closes at the end. A failed ASSERT leaves only this helper, so the calling test
    // would go on.
    static void writeText(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Repeats the store's layout of one INI file per application below the vendor folder. It has
    // to change together with that layout.
    QString appFile(const QString& root, const QString& app) const
    {
        return root + "/Wyndle Software/" + app + ".ini";
    }

    QTemporaryDir dir;
    QString machine;
    QString user;
};

// Turns a two-dimensional result into a list that can be compared. The first index picks name or
// setting, the second the entry, and both count from 1. Null gives an empty list, so tests that
// expect Null check for it directly.
std::vector<std::pair<QString, QString>> pairsOf(const Value& v)
{
    std::vector<std::pair<QString, QString>> out;
    if (!v.isArray())
        return out;
    EXPECT_EQ(v.dimensions(), 2);
    EXPECT_EQ(v.lbound(1), 1);
    EXPECT_EQ(v.ubound(1), 2);
    EXPECT_EQ(v.lbound(2), 1);
    for (qint32 j = 1; j <= v.ubound(2); ++j)
        out.emplace_back(v.at(wylRegNameEntry, j).stringValue(), v.at(wylRegSettingEntry, j).stringValue());
    return out;
}

using Pairs = std::vector<std::pair<QString, QString>>;

} // namespace

// ---- the key table ----------------------------------------------------------------

TEST_F(RegistryTest, KeyTableMapsApplicationAndSectionToFileAndSection)
{
    struct Case {
        Value app;
        Value section;
        QString file;     // below the machine root
        QString header;   // the section the value sits in; empty: the file's own key
        Value sameKeyApp; // another pair that names the same key
        Value sameKeySection;
    };
    // An empty application name falls back to GenericApp, while a Null one means the vendor's own
    // key, a file beside the folder. With a Null application the section is ignored: "anything"
    // reads the value written with a Null section. Empty text, Null and Empty as section all mean
    // the application's own key.
    const Case cases[] = {
        {Value("Gantro"), Value("Printer"), "Wyndle Software/Gantro.ini", "[Printer]", Value("GANTRO"), Value("printer")},
        {Value("Gantro"), Value(""), "Wyndle Software/Gantro.ini", "", Value("Gantro"), kNull},
        {Value("Gantro"), kNull, "Wyndle Software/Gantro.ini", "", Value("Gantro"), Value()},
        {Value(""), Value("Printer"), "Wyndle Software/GenericApp.ini", "[Printer]", Value("GenericApp"), Value("Printer")},
        {kNull, Value("Printer"), "Wyndle Software.ini", "", kNull, kNull},
        {kNull, kNull, "Wyndle Software.ini", "", kNull, Value("anything")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " " + c.header.toStdString());
        // Cases that share a file write different keys, Key1, Key2 and so on, so none can pass by
        // finding an earlier case's value.
        const QString key = QStringLiteral("Key%1").arg(++n);
        const QString value = QStringLiteral("value %1").arg(n);
        RegistryUtils writer;
        ASSERT_TRUE(writer.SetREGSetting(c.app, c.section, key, value, wylRegHiveLocalMachine));
        // A new object does the reading, so the value must have reached the store and not just the
        // writer's memory. The default "x" would show a miss.
        RegistryUtils reader;
        EXPECT_EQ(reader.GetREGSetting(c.app, c.section, key, "x", 1), value);
        EXPECT_EQ(reader.GetREGSetting(c.sameKeyApp, c.sameKeySection, key, "x", 1), value);

        const QString text = readText(machine + "/" + c.file);
        const QString line = key + "=" + value;
        ASSERT_TRUE(text.contains(line)) << text.toStdString();
        const qsizetype at = text.indexOf(line);
        if (c.header.isEmpty()) {
            // Values of the file's own key must stand before the first section header, or they
            // would belong to that section. Without a header, any place in the text will do.
            EXPECT_LT(at, text.indexOf('[') < 0 ? text.size() : text.indexOf('['));
        } else {
            const qsizetype header = text.indexOf(c.header);
            ASSERT_GE(header, 0);
            EXPECT_GT(at, header);
        }
    }
    // Nothing went to the user's settings.
    EXPECT_FALSE(QFileInfo::exists(user));
}

TEST_F(RegistryTest, HiveOneIsTheMachineAndEveryOtherHiveTheUser)
{
    RegistryUtils reg;
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "BadgeFormat", "FormatA", 1));
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "BadgeFormat", "UserFormat", 2));
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "BadgeFormat", "x", 1), "FormatA");
    // Written with hive 2 and read with 0, 2, -1 and 7: only 1 selects the machine, and other
    // numbers do not fail but mean the user.
    for (qint32 hive : {0, 2, -1, 7})
        EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "BadgeFormat", "x", hive), "UserFormat") << hive;
    // A hive left out is the user's as well.
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "BadgeFormat", "x"), "UserFormat");
    EXPECT_TRUE(QFileInfo::exists(appFile(machine, "Gantro")));
    EXPECT_TRUE(QFileInfo::exists(appFile(user, "Gantro")));
}

TEST_F(RegistryTest, MissingAndEmptyValues)
{
    RegistryUtils reg;
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "AdjustX", "12", 1), "12");
    // Creates the section with another value, so the next read misses only the name, where the
    // first read missed the whole file.
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "Other", "1", 1));
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "AdjustX", "12", 1), "12");
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "AdjustX", "", 1));
    // A value stored as empty text is still a value: the default "12" stands in only for a missing
    // one.
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "AdjustX", "12", 1), "");
}

TEST_F(RegistryTest, TheStarKeyIsTheDefaultValue)
{
    RegistryUtils reg;
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "*", "default text", 1));
    // "@" is stored beside "*" to show that it is an ordinary name. The two must not share a line
    // in the file, or deleting one would take the other along.
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "@", "at sign", 1));
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "*", "x", 1), "default text");
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "@", "x", 1), "at sign");
    // The default value is listed under an empty name, not under the "*" used to write it.
    EXPECT_EQ(pairsOf(reg.GetREGSettingsAll(Value("Gantro"), Value("Printer"), 1)),
              (Pairs{{"", "default text"}, {"@", "at sign"}}));
    EXPECT_TRUE(reg.DeleteREGSetting(Value("Gantro"), Value("Printer"), Value("*"), 1));
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "*", "x", 1), "x");
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Printer"), "@", "x", 1), "at sign");
}

TEST_F(RegistryTest, DeletingValuesSectionsAndApplications)
{
    RegistryUtils reg;
    const Value gantro("Gantro");
    const Value printer("Printer");
    // Two values in Printer, one in another section and one in the application's own key, so the
    // steps can show what each deletion leaves behind.
    ASSERT_TRUE(reg.SetREGSetting(gantro, printer, "AdjustX", "3", 1));
    ASSERT_TRUE(reg.SetREGSetting(gantro, printer, "AdjustY", "4", 1));
    ASSERT_TRUE(reg.SetREGSetting(gantro, Value("Camera"), "Port", "COM1", 1));
    ASSERT_TRUE(reg.SetREGSetting(gantro, kNull, "DataFolder", "/srv/gantro", 1));

    struct Step {
        Value app, section, key;
        bool expected;
    };
    // The steps run in order and build on each other. Both Printer values are gone after the
    // third, yet the sixth still succeeds, because a section without values goes on existing until
    // it is deleted itself. The tenth removes the whole application, so repeating it as the
    // eleventh finds nothing.
    const Step steps[] = {
        {gantro, printer, Value("AdjustX"), true},
        {gantro, printer, Value("AdjustX"), false},      // already gone
        {gantro, printer, Value("adjusty"), true},       // names without regard to case
        {gantro, Value("Missing"), Value("A"), false},   // no such key
        {Value("NoApp"), printer, Value("A"), false},
        {gantro, printer, Value(""), true},              // no key: the whole section
        {gantro, printer, Value(), false},
        {gantro, Value(""), Value(), false},             // a subkey needs a name
        {Value("NoApp"), printer, Value(""), false},
        {kNull, Value("gantro"), kNull, true},           // a Null application: the application's key
        {kNull, Value("Gantro"), kNull, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.app.debugText().toStdString() + " " + s.section.debugText().toStdString() + " "
                     + s.key.debugText().toStdString());
        EXPECT_EQ(reg.DeleteREGSetting(s.app, s.section, s.key, 1), s.expected);
        // Picks out the one step that deletes the Printer section by passing empty text as key.
        // The neighbours are checked right then, since a later step removes them.
        if (s.app.isString() && s.app.stringValue() == "Gantro" && s.section.isString()
            && s.section.stringValue() == "Printer" && s.key.isString() && s.key.stringValue().isEmpty()) {
            // The section went; the other section and the application's own values stayed.
            EXPECT_EQ(reg.GetREGSetting(gantro, Value("Camera"), "Port", "x", 1), "COM1");
            EXPECT_EQ(reg.GetREGSetting(gantro, kNull, "DataFolder", "x", 1), "/srv/gantro");
            EXPECT_FALSE(readText(appFile(machine, "Gantro")).contains("[Printer]"));
        }
    }
    // Deleting the application's key removes its file, not just the content.
    EXPECT_FALSE(QFileInfo::exists(appFile(machine, "Gantro")));
    EXPECT_EQ(reg.GetREGSetting(gantro, Value("Camera"), "Port", "x", 1), "x");
}

TEST_F(RegistryTest, DeletingWithoutAKeyAndANullSectionRaisesInvalidUseOfNull)
{
    RegistryUtils reg;
    // The error does not depend on the application: a named, a Null and an empty one all raise 94.
    // Returning False instead would hide the missing section from the caller.
    for (const Value& app : {Value("Gantro"), kNull, Value("")}) {
        try {
            reg.DeleteREGSetting(app, kNull, Value(""), 1);
            // Reached only when the call returns normally, which would otherwise let the loop pass
            // without checking anything.
            ADD_FAILURE() << "no error";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number, 94);
        }
    }
    // With a key, a Null section is the application's own key.
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), kNull, "A", "1", 1));
    EXPECT_TRUE(reg.DeleteREGSetting(Value("Gantro"), kNull, Value("A"), 1));
}

TEST_F(RegistryTest, ListingAKeysValues)
{
    RegistryUtils reg;
    // No file exists yet, and the answer is Null, the same as further down for a section that has
    // lost its values. Callers cannot tell the two apart.
    EXPECT_TRUE(reg.GetREGSettingsAll(Value("Gantro"), Value("Printer"), 1).isNull());
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "BadgeFormat", "FormatA", 1));
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "AdjustX", "3", 1));
    const Value all = reg.GetREGSettingsAll(Value("Gantro"), Value("printer"), 1);
    ASSERT_TRUE(all.isArray());
    EXPECT_EQ(all.ubound(2), 2);
    // Entries come in the order they were written, not sorted by name.
    EXPECT_EQ(pairsOf(all), (Pairs{{"BadgeFormat", "FormatA"}, {"AdjustX", "3"}}));
    // A key that is there but has no values.
    ASSERT_TRUE(reg.DeleteREGSetting(Value("Gantro"), Value("Printer"), Value("BadgeFormat"), 1));
    ASSERT_TRUE(reg.DeleteREGSetting(Value("Gantro"), Value("Printer"), Value("AdjustX"), 1));
    EXPECT_TRUE(reg.GetREGSettingsAll(Value("Gantro"), Value("Printer"), 1).isNull());
    // A value is cut at its first NUL character.
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "Raw", QStringLiteral("ab") + QChar(0) + "cd", 1));
    EXPECT_EQ(pairsOf(reg.GetREGSettingsAll(Value("Gantro"), Value("Printer"), 1)), (Pairs{{"Raw", "ab"}}));
}

TEST_F(RegistryTest, NamesCompareWithoutRegardToCase)
{
    RegistryUtils reg;
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Printer"), "BadgeFormat", "A", 1));
    ASSERT_TRUE(reg.SetREGSetting(Value("GANTRO"), Value("PRINTER"), "BADGEFORMAT", "B", 1));
    EXPECT_EQ(reg.GetREGSetting(Value("gantro"), Value("printer"), "badgeformat", "x", 1), "B");
    const QString text = readText(appFile(machine, "Gantro"));
    // Leaves out the first letter and counts without regard to case, so "BadgeFormat" and
    // "BADGEFORMAT" both match. One hit means that the second write replaced the line instead of
    // adding another.
    EXPECT_EQ(text.count("adgeFormat", Qt::CaseInsensitive), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("BadgeFormat=B")); // the first spelling stays
    // File names on Linux differ by case, so the store has to find the existing Gantro.ini for
    // "GANTRO" and not start a second file.
    EXPECT_EQ(QDir(machine + "/Wyndle Software").entryList(QDir::Files).size(), 1);

    // A file named in another case on disk is the same application.
    writeText(machine + "/Wyndle Software/gantlite.ini", "[Scanner]\nPort=COM2\n");
    EXPECT_EQ(reg.GetREGSetting(Value("Gantlite"), Value("SCANNER"), "port", "x", 1), "COM2");
}

TEST_F(RegistryTest, ValuesAreTextsAndAHandEditedCommaValueIsOneText)
{
    // QSettings would split the unquoted commas into a list of texts. Here both spellings must
    // come back as the one text "9600,N,8,1", because people edit these files by hand.
    writeText(appFile(machine, "Gantro"), "[Camera]\nPort=9600,N,8,1\nQuoted=\"9600,N,8,1\"\n");
    RegistryUtils reg;
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Camera"), "Port", "x", 1), "9600,N,8,1");
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Camera"), "Quoted", "x", 1), "9600,N,8,1");

    // Each value holds something an INI reader could take for syntax or drop: quotes, outer
    // spaces, backslashes, line breaks, a semicolon, brackets, nothing at all, or letters beyond
    // ASCII. They must come back character for character, so a change to the escaping has to serve
    // writer and reader alike.
    const QString values[] = {
        "9600,N,8,1", "  leading and trailing  ", "\"quoted\"", "'single'", "C:\\new\\temp", "100%",
        "two\r\nlines", "tab\there", "a=b;c", "[not a section]", "", QString::fromUtf8("Café €"),
    };
    int n = 0;
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        const QString key = QStringLiteral("V%1").arg(++n);
        ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Camera"), key, v, 1));
        RegistryUtils fresh;
        EXPECT_EQ(fresh.GetREGSetting(Value("Gantro"), Value("Camera"), key, "x", 1), v);
    }
    // Names that would break the file's lines are kept apart from its structure.
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("[Odd] = section"), "a=b\nc", "v", 1));
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Camera"), " spaced ", "w", 1));
    // The odd names are matched without regard to case too, so the comparison must work on the
    // names themselves and not on their escaped form in the file.
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("[odd] = SECTION"), "A=B\nC", "x", 1), "v");
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Camera"), " spaced ", "x", 1), "w");
    // Spaces around a name are part of it: "spaced" is a different key from " spaced " and was
    // never written.
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Camera"), "spaced", "x", 1), "x");
    // The line edited by hand still reads the same after all the rewrites of its file above.
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Camera"), "Port", "x", 1), "9600,N,8,1");
}

TEST_F(RegistryTest, AnApplicationNameThatWouldLeaveTheFolderOpensNoKey)
{
    RegistryUtils reg;
    // The application name becomes a file name, so one with a slash or backslash in it is refused.
    // Each method then answers as it does for a key that cannot be opened: False, the default or
    // Null, without raising an error.
    for (const QString& app : {QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral("a\\b")}) {
        SCOPED_TRACE(app.toStdString());
        EXPECT_FALSE(reg.SetREGSetting(Value(app), Value("S"), "K", "V", 1));
        EXPECT_EQ(reg.GetREGSetting(Value(app), Value("S"), "K", "d", 1), "d");
        EXPECT_TRUE(reg.GetREGSettingsAll(Value(app), Value("S"), 1).isNull());
        EXPECT_FALSE(reg.DeleteREGSetting(Value(app), Value("S"), Value("K"), 1));
        // With a Null application the section names the application to delete, so the same rule
        // has to apply to it.
        EXPECT_FALSE(reg.DeleteREGSetting(kNull, Value(app), Value(""), 1));
    }
    // Looks where "../evil" could end up: in the machine root, one level above the vendor folder,
    // and in the folder above that.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("evil.ini")));
    EXPECT_FALSE(QFileInfo::exists(machine + "/evil.ini"));
}

TEST_F(RegistryTest, ConversionErrorsReachTheCaller)
{
    RegistryUtils reg;
    const Value array = Value::array(1, 2);
    // An array has no text form. The error must reach the caller and not be turned into the
    // default "d" or into False.
    EXPECT_THROW(reg.GetREGSetting(array, Value("S"), "K", "d", 1), vb::RuntimeError);
    EXPECT_THROW(reg.SetREGSetting(Value("Gantro"), array, "K", "v", 1), vb::RuntimeError);
}

TEST_F(RegistryTest, ANewObjectSeesAnotherObjectsWriteAtOnce)
{
    RegistryUtils first;
    RegistryUtils second;
    // Reading before the first write matters: an object that remembered this miss would answer
    // "none" again after the other one has written.
    EXPECT_EQ(second.GetREGSetting(Value("Gantro"), Value("Data"), "Folder", "none", 1), "none");
    ASSERT_TRUE(first.SetREGSetting(Value("Gantro"), Value("Data"), "Folder", "/srv/a", 1));
    EXPECT_EQ(second.GetREGSetting(Value("Gantro"), Value("Data"), "Folder", "none", 1), "/srv/a");
    ASSERT_TRUE(second.SetREGSetting(Value("Gantro"), Value("Data"), "Folder", "/srv/b", 1));
    // The other direction: the first object must not go on answering with the "/srv/a" it wrote
    // itself.
    EXPECT_EQ(first.GetREGSetting(Value("Gantro"), Value("Data"), "Folder", "none", 1), "/srv/b");
}

#ifdef WYUTILS_SETTINGS_CHILD
namespace {

// Runs the helper program and returns exactly what it prints. Without an exitCode pointer a
// nonzero exit fails the test and shows the error output; with one the caller judges the code. The
// arguments start with the two roots, because a new process does not share the static roots set by
// the fixture.
QString runChild(const QStringList& args, int* exitCode = nullptr)
{
    QProcess child;
    child.start(QStringLiteral(WYUTILS_SETTINGS_CHILD), args);
    // Waits at most 20 seconds, so a child stuck on a lock fails the test instead of hanging it.
    EXPECT_TRUE(child.waitForFinished(20000));
    if (exitCode)
        *exitCode = child.exitCode();
    else
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return QString::fromUtf8(child.readAllStandardOutput());
}

} // namespace

TEST_F(RegistryTest, SettingsRoundTripBetweenTwoProcesses)
{
    // The scanning station writes; the main program reads with a new object.
    EXPECT_EQ(runChild({machine, user, "set", "Gantro", "Scanner", "Port", "9600,N,8,1", "1"}), "True");
    RegistryUtils reg;
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Scanner"), "Port", "x", 1), "9600,N,8,1");
    // And the other way round, the child reading with other letter case.
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Scanner"), "Port", "COM3", 1));
    EXPECT_EQ(runChild({machine, user, "get", "GANTRO", "scanner", "PORT", "x", "1"}), "COM3");
    // Another process's user hive is its own root.
    EXPECT_EQ(runChild({machine, user, "get", "Gantro", "Scanner", "Port", "x", "0"}), "x");
}

TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNoOtherValue)
{
    // Each writer rewrites the whole file; the lock keeps a writer from
    // replacing the file with a copy read before another's write.
    std::vector<std::unique_ptr<QProcess>> children;
    // The children are started without waiting, so that their writes overlap with each other and
    // with this process's own writes below. Waiting inside this loop would run them one after
    // another and test nothing.
    for (int i = 0; i < 8; ++i) {
        auto child = std::make_unique<QProcess>();
        child->start(QStringLiteral(WYUTILS_SETTINGS_CHILD),
                     {machine, user, "set", "Gantro", "Desk", QStringLiteral("Key%1").arg(i), QString::number(i), "1"});
        // A QProcess can be neither copied nor moved, so the vector holds pointers.
        children.push_back(std::move(child));
    }
    RegistryUtils reg;
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Desk"), QStringLiteral("Mine%1").arg(i), "m", 1));
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(20000));
        EXPECT_EQ(child->readAllStandardOutput(), "True");
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Desk"), QStringLiteral("Key%1").arg(i), "lost", 1),
                  QString::number(i));
        EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Desk"), QStringLiteral("Mine%1").arg(i), "lost", 1), "m");
    }
    // Eight children and eight writes of our own make 16 entries. More would mean a name stored
    // twice, fewer a lost write.
    EXPECT_EQ(pairsOf(reg.GetREGSettingsAll(Value("Gantro"), Value("Desk"), 1)).size(), 16u);
}

TEST_F(RegistryTest, ASettingsFileThatMayOnlyBeReadIsStillRead)
{
    RegistryUtils reg;
    // The file has to be written before the permissions are taken away below.
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Data"), "Folder", "/srv/gantro", 1));
    const QString file = appFile(machine, "Gantro");
    const QString folder = machine + "/Wyndle Software";
    // Everyone may read and enter, nobody may write.
    for (const QString& d : {dir.path(), machine})
        QFile::setPermissions(d, QFile::Permissions(0x7555));
    // With 0x5555 on the folder no lock or temporary file can be created in it, so reading must
    // work without either.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x5555)));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::Permissions(0x4444)));

    // As an operator without write access (the child drops root's rights).
    int exitCode = -1;
    // A trial run that asks for a setting which does not exist. Only the exit code counts: it
    // tells whether the program can run under the other account at all, and if not the test is
    // skipped.
    runChild({machine, user, "--drop-privileges", "get", "Probe", "S", "K", "x", "1"}, &exitCode);
    if (exitCode != 0)
        GTEST_SKIP() << "the account without rights cannot run the test program here";
    EXPECT_EQ(runChild({machine, user, "--drop-privileges", "get", "Gantro", "Data", "Folder", "x", "1"}), "/srv/gantro");
    // The write must report False, and the read after it shows that the old value is untouched.
    EXPECT_EQ(runChild({machine, user, "--drop-privileges", "set", "Gantro", "Data", "Folder", "/tmp/x", "1"}), "False");
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Data"), "Folder", "x", 1), "/srv/gantro");

    // Removing entries needs write access to their folder, so it is given back before the
    // temporary folder is cleaned up.
    QFile::setPermissions(folder, QFile::Permissions(0x7755));
    QFile::setPermissions(file, QFile::Permissions(0x6644));
}
#endif

// ---- links planted below the machine root -------------------------------------------

// Every account of the machine may write below the machine root: a link
// planted there must not make a desk's settings save rewrite, or change the
// mode of, a file elsewhere.
TEST_F(RegistryTest, ASettingsWriteNeverFollowsALink)
{
    QTemporaryDir outsideDir; // another account's files
    ASSERT_TRUE(outsideDir.isValid());
    const QString outside = outsideDir.path();
    const QString victim = outside + "/Gantro.ini";
    const QString folder = machine + "/Wyndle Software";
    // SetRoot writes with a Null application and section, which goes to the file beside the vendor
    // folder. DeleteValue is here because a deletion rewrites the file too.
    enum class Op { Set, SetRoot, DeleteValue, IniValue };
    // Each row plants one link and names the operation that would write through it. A dangling
    // link points to a path that does not exist, which shows whether a write would create the
    // target; the others show whether it would change an existing file.
    const struct {
        const char* what;
        QString link;   // the link planted ...
        QString target; // ... pointing here
        Op op;
    } cases[] = {
        {"a link at the application's file", appFile(machine, "Gantro"), victim, Op::Set},
        {"a dangling link at the application's file", appFile(machine, "Gantro"), outside + "/new.ini", Op::Set},
        {"a link at the settings folder", folder, outside, Op::Set},
        {"a dangling link at the settings folder", folder, outside + "/gone", Op::Set},
        {"a link at the root key's file", machine + "/Wyndle Software.ini", victim, Op::SetRoot},
        {"a link at the application's file, deleting a value", appFile(machine, "Gantro"), victim, Op::DeleteValue},
        {"a link at an INI file", dir.filePath("client.ini"), victim, Op::IniValue},
        {"a dangling link at an INI file", dir.filePath("client.ini"), outside + "/new.ini", Op::IniValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing. The link at the INI file lies beside the machine root,
        // not below it, so it is removed separately.
        QDir(machine).removeRecursively();
        QDir(outside).removeRecursively();
        QFile::remove(dir.filePath("client.ini"));
        ASSERT_TRUE(QDir().mkpath(outside));
        // The target is readable by its owner only, unlike the shared mode given to new settings
        // files, so a changed mode would show.
        writeText(victim, "[Data]\nFolder=/srv/private\n");
        ::chmod(QFile::encodeName(victim).constData(), 0600);
        // When the link itself takes the place of the settings folder, only the machine root may
        // be made; creating the folder as well would leave no room for the link. In the other
        // cases the folder has to exist to hold the link.
        ASSERT_TRUE(QDir().mkpath(c.op == Op::Set && c.link == folder ? machine : folder));
        ASSERT_TRUE(QFile::link(c.target, c.link));
        // Taken after the link is planted, so that the link belongs to the expected state.
        const QStringList outsideBefore = folderState(outside);
        const QStringList machineBefore = folderState(machine);
        std::vector<QString> logged;
        // The sink keeps a reference to the local list. It is taken out again right after the
        // operation, before the list goes out of scope.
        mdlWylErrorReport::setEventLogSink([&](const QString&, const QString& text) { logged.push_back(text); });

        RegistryUtils reg;
        // Starts as true, so an operation added to the enum but forgotten in the switch fails the
        // check below.
        bool wrote = true;
        switch (c.op) {
        case Op::Set: wrote = reg.SetREGSetting(Value("Gantro"), Value("Data"), "Folder", "/srv/new", 1); break;
        case Op::SetRoot: wrote = reg.SetREGSetting(kNull, kNull, "Folder", "/srv/new", 1); break;
        case Op::DeleteValue: wrote = reg.DeleteREGSetting(Value("Gantro"), Value("Data"), Value("Folder"), 1); break;
        case Op::IniValue: wrote = reg.SetINIValue(Value("Data"), Value("Folder"), Value("/srv/new"), Value(c.link)); break;
        }
        mdlWylErrorReport::setEventLogSink({});

        EXPECT_FALSE(wrote);
        EXPECT_EQ(folderState(outside), outsideBefore) << "nothing written, made or given a mode outside";
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(readText(victim), "[Data]\nFolder=/srv/private\n");
        // Replacing the file by renaming a new one over it would leave the target alone but remove
        // the link, so this is checked separately.
        EXPECT_TRUE(QFileInfo(c.link).isSymLink()) << "the link stays for the keeper to see";
        // The INI file does not lie under the machine root, so the folder comparison and the log
        // check apply only to the settings store.
        if (c.op != Op::IniValue) {
            EXPECT_EQ(folderState(machine), machineBefore) << "no lock or temporary file left behind";
            ASSERT_EQ(logged.size(), 1u) << "the event log names the refused file";
            EXPECT_TRUE(logged.front().contains(QStringLiteral("symbolic link"))) << logged.front().toStdString();
        }
    }
    // With the links gone the same writes go through.
    QDir(machine).removeRecursively();
    QFile::remove(dir.filePath("client.ini"));
    RegistryUtils reg;
    EXPECT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Data"), "Folder", "/srv/new", 1));
    EXPECT_TRUE(reg.SetREGSetting(kNull, kNull, "Folder", "/srv/new", 1));
    EXPECT_TRUE(reg.DeleteREGSetting(Value("Gantro"), Value("Data"), Value("Folder"), 1));
    EXPECT_TRUE(reg.SetINIValue(Value("Data"), Value("Folder"), Value("/srv/new"), Value(dir.filePath("client.ini"))));
}

// ---- INI files --------------------------------------------------------------------

namespace {

// Holds the cases in which the readers differ: an entry without a name, a line without "=", an
// unclosed quote, single quotes, outer spaces, and a second section that differs from the first
// only in case. The line ends are CR LF, and writes must keep them.
const QByteArray kSampleIni = "; a comment line\r\n"
                              "[Main]\r\n"
                              "a = 1\r\n"
                              "b=\r\n"
                              "=x\r\n"
                              "no equals sign here\r\n"
                              "\r\n"
                              "[Quotes]\r\n"
                              "q1=\"hello world\"\r\n"
                              "q2=he said \"hi\r\n"
                              "q3=after\r\n"
                              "q4=last\r\n"
                              "[Values]\r\n"
                              "Port = \"9600,N,8,1\"\r\n"
                              "Single='x'\r\n"
                              "Plain=  some text  \r\n"
                              "NoValue\r\n"
                              "[main]\r\n"
                              "a=shadowed\r\n";

} // namespace

TEST_F(RegistryTest, NewSettingsFilesAndFoldersAreSharedByTheDesksOperatorsWhateverTheUmask)
{
    // The mask keeps the permission bits together with the set-user, set-group and sticky bits,
    // and drops the file type.
    auto modeOf = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return unsigned(st.st_mode & 07777);
    };
    // With this mask new files would normally get 0600 and new folders 0700. The results are kept
    // in variables and asserted only after the old mask is back: an ASSERT that fails in between
    // would leave the whole process, and the tests after it, with the strict mask.
    const mode_t before = ::umask(077);
    RegistryUtils reg;
    const bool wrote = reg.SetREGSetting(Value("Gantro"), Value("Station"), QStringLiteral("Port"), QStringLiteral("1"), 1);
    const QString ini = dir.filePath("fresh.ini");
    const bool iniWrote = reg.SetINIValue(Value("S"), Value("K"), Value("v"), Value(ini));
    // A file that exists keeps the mode it has.
    const QString kept = dir.filePath("kept.ini");
    writeText(kept, "[S]\r\nK=v\r\n");
    ::chmod(QFile::encodeName(kept).constData(), 0600);
    const bool keptWrote = reg.SetINIValue(Value("S"), Value("K"), Value("w"), Value(kept));
    ::umask(before);

    ASSERT_TRUE(wrote && iniWrote && keptWrote);
    // The leading 2 is the set-group-ID bit: on Linux whatever is created in the folder takes over
    // the folder's group, so files made by one operator stay open to the others.
    EXPECT_EQ(modeOf(machine), 02775u);
    EXPECT_EQ(modeOf(machine + "/Wyndle Software"), 02775u);
    EXPECT_EQ(modeOf(appFile(machine, "Gantro")), 0664u);
    EXPECT_EQ(modeOf(ini), 0664u);
    // The write succeeded, but the mode set by the file's owner counts for more than the shared
    // mode of new files.
    EXPECT_EQ(modeOf(kept), 0600u);
    EXPECT_EQ(modeOf(dir.path()), 0700u) << "a folder that existed keeps its mode";
}

TEST_F(RegistryTest, IniFilesWithEveryLineEndReadAndKeepTheirEnding)
{
    RegistryUtils reg;
    struct Case {
        const char* what;
        QByteArray eol;
    } const cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR alone", "\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds a different file name for each ending: CR LF gives 2 * 10 + 13 = 33, LF gives 1 *
        // 10 + 10 = 20 and CR gives 1 * 10 + 13 = 23.
        const QString file = dir.filePath(QStringLiteral("ends-%1.ini").arg(int(c.eol.size() * 10 + c.eol.at(0))));
        writeText(file, "[Main]" + c.eol + "Port=COM2" + c.eol + "Baud=9600" + c.eol + c.eol + "[Other]" + c.eol + "x=1" + c.eol);
        EXPECT_EQ(reg.GetINIValue(Value("Main"), Value("Baud"), Value("d"), Value(file)), Value("9600"));
        EXPECT_EQ(reg.GetINIValue(Value("Other"), Value("x"), Value("d"), Value(file)), Value("1"));
        // One write changes an existing line, the next adds a section, so both ways of writing a
        // line are tried with each ending.
        ASSERT_TRUE(reg.SetINIValue(Value("Main"), Value("Port"), Value("COM3"), Value(file)));
        ASSERT_TRUE(reg.SetINIValue(Value("Added"), Value("k"), Value("v"), Value(file)));
        QFile f(file);
        // Opened without text mode, so the bytes are compared as they lie on disk.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "[Main]" + c.eol + "Port=COM3" + c.eol + "Baud=9600" + c.eol + c.eol + "[Other]" + c.eol + "x=1"
                                   + c.eol + "[Added]" + c.eol + "k=v" + c.eol)
            << "the ending kept, and no blank line before a new section";
    }
}

TEST_F(RegistryTest, IniSectionsAreListedInFileOrder)
{
    const QString file = dir.filePath("sample.ini");
    writeText(file, kSampleIni);
    RegistryUtils reg;
    const Value sections = reg.GetINISectionsAll(Value(file));
    ASSERT_TRUE(sections.isArray());
    EXPECT_EQ(sections.lbound(), 1);
    std::vector<QString> names;
    for (qint32 i = 1; i <= sections.ubound(); ++i)
        names.push_back(sections.at(i).stringValue());
    // "Main" and "main" are both listed as spelled, though a lookup by name takes them for the
    // same section.
    EXPECT_EQ(names, (std::vector<QString>{"Main", "Quotes", "Values", "main"}));
    EXPECT_TRUE(reg.GetINISectionsAll(kNull).isNull());
    EXPECT_TRUE(reg.GetINISectionsAll(Value(dir.filePath("missing.ini"))).isNull());
}

TEST_F(RegistryTest, IniValuesAllFollowsTheSplittersRules)
{
    const QString file = dir.filePath("sample.ini");
    writeText(file, kSampleIni);
    RegistryUtils reg;
    // a = 1, b=, =x and a line without "=": two entries.
    EXPECT_EQ(pairsOf(reg.GetINIValuesAll(Value("MAIN"), Value(file))), (Pairs{{"a", "1"}, {"b", ""}}));
    // Quotes are removed; the odd quote swallows the entries after it.
    const QChar nul(u'\0');
    // The entries are joined with NUL characters before they are split. The quote opened in q2 is
    // never closed, so the NULs after it no longer separate anything, and q3 and q4 become part of
    // q2's setting.
    EXPECT_EQ(pairsOf(reg.GetINIValuesAll(Value("Quotes"), Value(file))),
              (Pairs{{"q1", "hello world"}, {"q2", QStringLiteral("he said hi") + nul + "q3=after" + nul + "q4=last"}}));
    // Single quotes stay here, although GetINIValue removes them. Spaces around names and settings
    // go, and NoValue is left out.
    EXPECT_EQ(pairsOf(reg.GetINIValuesAll(Value("Values"), Value(file))),
              (Pairs{{"Port", "9600,N,8,1"}, {"Single", "'x'"}, {"Plain", "some text"}}));
    EXPECT_TRUE(reg.GetINIValuesAll(Value("Missing"), Value(file)).isNull());
    EXPECT_TRUE(reg.GetINIValuesAll(kNull, Value(file)).isNull());
    EXPECT_TRUE(reg.GetINIValuesAll(Value("Main"), kNull).isNull());
}

TEST_F(RegistryTest, IniValuesAllIsCutAtItsBuffer)
{
    QByteArray text = "[Big]\n";
    const QByteArray setting(40, 'v');
    // Padding the number to four digits makes all entries the same length: 6 for "k0000=", 40 for
    // the setting and 1 for the NUL, 47 in all. The sums below depend on that.
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("k%1=").arg(i, 4, 10, QLatin1Char('0')).toLatin1() + setting + "\n";
    const QString file = dir.filePath("big.ini");
    writeText(file, text);
    RegistryUtils reg;
    // 47 characters an entry with its NUL: 680 whole ones fit in 31,998,
    // then the 681st is cut after 38 characters.
    const Pairs pairs = pairsOf(reg.GetINIValuesAll(Value("Big"), Value(file)));
    // 680 entries take 680 * 47 = 31,960 characters, which leaves 38 of the 31,998 for the next
    // one.
    ASSERT_EQ(pairs.size(), 681u);
    EXPECT_EQ(pairs[679], (std::pair<QString, QString>{"k0679", QString(setting)}));
    // "k0680=" uses 6 of the remaining 38 characters, so 32 of the 40 letters are left. A cut
    // entry is returned like a whole one, with nothing to mark it.
    EXPECT_EQ(pairs[680], (std::pair<QString, QString>{"k0680", QString(32, QLatin1Char('v'))}));
}

TEST_F(RegistryTest, IniValueReadsOneEntry)
{
    const QString file = dir.filePath("sample.ini");
    writeText(file, kSampleIni);
    RegistryUtils reg;
    struct Case {
        QString section, key, dflt;
        QString expected;
    };
    // Some rows differ from the listing of the whole section: single quotes are removed, NoValue
    // gives empty text instead of being left out, and the open quote in q2 stays where it is
    // because the entry is read alone. Trailing spaces of the default are dropped, so "dflt  "
    // comes back as "dflt".
    const Case cases[] = {
        {"Values", "Port", "d", "9600,N,8,1"},   // one pair of quotes removed
        {"values", "SINGLE", "d", "x"},
        {"Values", "Plain", "d", "some text"},
        {"Values", "NoValue", "d", ""},
        {"Values", "Missing", "d", "d"},
        {"Values", "Missing", "dflt  ", "dflt"},
        {"Main", "a", "d", "1"},                 // the first of two same-named sections
        {"Quotes", "q2", "d", "he said \"hi"},
        {"Nowhere", "a", "d", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.toStdString() + "/" + c.key.toStdString());
        EXPECT_EQ(reg.GetINIValue(Value(c.section), Value(c.key), Value(c.dflt), Value(file)), Value(c.expected));
    }
    EXPECT_EQ(reg.GetINIValue(Value("S"), Value("K"), Value("d"), Value(dir.filePath("none.ini"))), Value("d"));
    // Puts Null in each of the four places in turn. Reading then gives Null, not the default, and
    // writing gives False.
    for (int i = 0; i < 4; ++i) {
        Value args[4] = {Value("Values"), Value("Port"), Value("d"), Value(file)};
        args[i] = kNull;
        EXPECT_TRUE(reg.GetINIValue(args[0], args[1], args[2], args[3]).isNull()) << i;
        EXPECT_FALSE(reg.SetINIValue(args[0], args[1], args[2], args[3])) << i;
    }
    // Values longer than the buffer are cut to what fits.
    ASSERT_TRUE(reg.SetINIValue(Value("Long"), Value("v"), Value(QString(2000, QLatin1Char('z'))), Value(file)));
    // Of the 2,000 letters handed over, 1,023 come back.
    EXPECT_EQ(reg.GetINIValue(Value("Long"), Value("v"), Value(""), Value(file)), Value(QString(1023, QLatin1Char('z'))));
}

TEST_F(RegistryTest, IniWritesChangeOnlyTheirLine)
{
    const QString file = dir.filePath("sample.ini");
    writeText(file, kSampleIni);
    RegistryUtils reg;
    // The names are given in lower case, but the line keeps the file's own spelling "Plain". The
    // spaces around the old setting go with it.
    ASSERT_TRUE(reg.SetINIValue(Value("values"), Value("plain"), Value("changed"), Value(file)));
    ASSERT_TRUE(reg.SetINIValue(Value("Main"), Value("c"), Value("3"), Value(file)));
    ASSERT_TRUE(reg.SetINIValue(Value("New"), Value("k"), Value("v"), Value(file)));
    QByteArray expected = kSampleIni;
    expected.replace("Plain=  some text  \r\n", "Plain=changed\r\n");
    // A new key goes after the last line of its section that is not blank, so the empty line
    // before "[Quotes]" stays where it was. It goes into the first section of that name.
    expected.replace("no equals sign here\r\n", "no equals sign here\r\nc=3\r\n");
    expected += "[New]\r\nk=v\r\n"; // no blank line before a new section
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    f.close();

    // A line break would inject lines: refused, file untouched.
    EXPECT_FALSE(reg.SetINIValue(Value("Main"), Value("x"), Value("1\r\n[Evil]\r\ny=2"), Value(file)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);

    // A new file is created.
    const QString fresh = dir.filePath("fresh.ini");
    ASSERT_TRUE(reg.SetINIValue(Value("S"), Value("K"), Value("V"), Value(fresh)));
    // A new file has no line ending to keep and gets LF.
    EXPECT_EQ(readText(fresh), "[S]\nK=V\n");
    // INI paths are taken as given: missing folders are not created, unlike those of the settings
    // store.
    EXPECT_FALSE(reg.SetINIValue(Value("S"), Value("K"), Value("V"), Value(dir.filePath("no/such/folder/x.ini"))));
}

TEST_F(RegistryTest, IniFilesInWindows1252StayInIt)
{
    const QString file = dir.filePath("ansi.ini");
    // A lone E9 byte before "]" is not valid UTF-8, so the file can only be read as Windows-1252,
    // where it is é.
    writeText(file, "[Caf\xE9]\nName=Ren\xE9\n");
    RegistryUtils reg;
    // The section is asked for as "café" while the file has a capital C, so the match runs on
    // decoded text.
    EXPECT_EQ(reg.GetINIValue(Value(QString::fromUtf8("café")), Value("Name"), Value(""), Value(file)),
              Value(QString::fromUtf8("René")));
    ASSERT_TRUE(reg.SetINIValue(Value(QString::fromUtf8("Café")), Value("Other"), Value(QString::fromUtf8("Zoë")),
                                Value(file)));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The new line must use the file's own encoding: ë is the single byte EB here and would be two
    // bytes in UTF-8. Mixing the two would make the older lines unreadable. The key also lands in
    // the existing section, not in a second "Café".
    EXPECT_EQ(f.readAll(), QByteArray("[Caf\xE9]\nName=Ren\xE9\nOther=Zo\xEB\n"));
}

// ---- window positions ---------------------------------------------------------------

namespace {

// Fixes the resolution at 96 dots an inch, so a pixel is 1,440 / 96 = 15 twips on whatever screen
// the test runs. Passing 0 removes the override, which is shared by the process.
class DpiGuard {
public:
    DpiGuard() { ui::setLogicalDpiOverride(96); }
    ~DpiGuard() { ui::setLogicalDpiOverride(0); }
};

} // namespace

TEST_F(RegistryTest, WindowPositionsRoundTripInTwips)
{
    DpiGuard dpi;
    RegistryUtils reg;
    QWidget form;
    form.move(160, 80);    // 2,400 and 1,200 twips at 15 twips a pixel
    form.resize(300, 200); // 4,500 by 3,000
    ASSERT_TRUE(reg.SavePositions(Value("Gantro"), "frmGantroMain", &form));
    // The order is top, left, height, width, state: 80 * 15 = 1,200, then 160 * 15 = 2,400, 200 *
    // 15 = 3,000 and 300 * 15 = 4,500, with 0 for a normal window. Top comes before left, the
    // reverse of Qt's x and y.
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Forms"), "frmGantroMain", "", 0), "1200,2400,3000,4500,0;");
    EXPECT_FALSE(QFileInfo::exists(appFile(machine, "Gantro"))); // always the user's settings

    // A second window with other values, so a restore that did nothing would be noticed.
    QWidget other;
    other.move(0, 0);
    other.resize(10, 10);
    EXPECT_TRUE(reg.RestorePositions(Value("Gantro"), "frmGantroMain", &other));
    EXPECT_EQ(other.pos(), QPoint(160, 80));
    EXPECT_EQ(other.size(), QSize(300, 200));
    EXPECT_FALSE(other.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));

    // Nothing stored: nothing changes, and that is no failure.
    EXPECT_TRUE(reg.RestorePositions(Value("Gantro"), "frmNeverSaved", &other));
    EXPECT_EQ(other.pos(), QPoint(160, 80));
}

TEST_F(RegistryTest, AnObjectWithoutWindowStateKeepsAnAtSign)
{
    DpiGuard dpi;
    RegistryUtils reg;
    QWidget parent;
    // A child widget has no window state of its own, unlike a top-level form. The parent deletes
    // it.
    auto* control = new QWidget(&parent);
    control->setGeometry(30, 15, 60, 45);
    ASSERT_TRUE(reg.SavePositions(Value("Gantro"), "ctlBox", control));
    // 15, 30, 45 and 60 pixels times 15 give the four numbers, and "@" stands where no state could
    // be read.
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Forms"), "ctlBox", "", 0), "225,450,675,900,@;");
    control->setGeometry(0, 0, 1, 1);
    // The "@" is passed over on the way back and does not count as a failure.
    EXPECT_TRUE(reg.RestorePositions(Value("Gantro"), "ctlBox", control));
    EXPECT_EQ(control->geometry(), QRect(30, 15, 60, 45));

    // Nothing readable at all: five at signs.
    ASSERT_TRUE(reg.SavePositions(Value("Gantro"), "nothing", nullptr));
    EXPECT_EQ(reg.GetREGSetting(Value("Gantro"), Value("Forms"), "nothing", "", 0), "@,@,@,@,@;");
}

TEST_F(RegistryTest, RestoreSetsTheNumericPiecesByName)
{
    RegistryUtils reg;
    // A plain object with properties added at run time has no geometry, so the pieces can only
    // arrive by property name. They are set as the bare numbers, with no change of unit to expect.
    QObject object;
    for (const char* name : {"Top", "Left", "Height", "Width", "WindowState"})
        object.setProperty(name, 0.0);
    // "abc" is no number, so Height keeps its 0. The text ends at the semicolon: 99 is not taken
    // for the width, and Width and WindowState have no piece at all.
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Forms"), "frmObj", "10,20,abc;99", 0));
    EXPECT_TRUE(reg.RestorePositions(Value("Gantro"), "frmObj", &object));
    EXPECT_EQ(object.property("Top").toDouble(), 10.0);
    EXPECT_EQ(object.property("Left").toDouble(), 20.0);
    EXPECT_EQ(object.property("Height").toDouble(), 0.0);
    EXPECT_EQ(object.property("Width").toDouble(), 0.0);
    EXPECT_EQ(object.property("WindowState").toDouble(), 0.0);

    // "@" leaves Left at the 20 from the first restore. The empty third piece does not shift the
    // ones after it: 7 is still the width and 1 the state. No closing semicolon is needed.
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Forms"), "frmObj", "1.5,@,,7,1", 0));
    EXPECT_TRUE(reg.RestorePositions(Value("Gantro"), "frmObj", &object));
    EXPECT_EQ(object.property("Top").toDouble(), 1.5);
    EXPECT_EQ(object.property("Left").toDouble(), 20.0);
    EXPECT_EQ(object.property("Width").toDouble(), 7.0);
    EXPECT_EQ(object.property("WindowState").toDouble(), 1.0);
}

TEST_F(RegistryTest, AMaximisedWindowRefusesItsSizeButTakesItsState)
{
    DpiGuard dpi;
    RegistryUtils reg;
    ASSERT_TRUE(reg.SetREGSetting(Value("Gantro"), Value("Forms"), "frmMax", "1200,2400,3000,4500,0;", 0));
    QWidget form;
    form.setWindowState(Qt::WindowMaximized);
    // A maximised window does not take a position or size, so the result is False. The restore
    // still goes on to the last piece, and the state 0 takes the window out of its maximised form.
    EXPECT_FALSE(reg.RestorePositions(Value("Gantro"), "frmMax", &form));
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
}
