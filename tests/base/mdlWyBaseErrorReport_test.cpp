/*
 * Checks how a runtime error is reported: a message box for the user, a line in a monthly log
 * file, and a returned record of the error. ErrReportSetup sets the program title, the log switch
 * and the log folder, which stay in force for later calls until ErrReportResetForTesting. The
 * fixture therefore resets them around each test, and supplies a temporary folder, a fixed clock
 * and a recorder that takes the boxes. Most tests call ErrReport and then read back the recorded
 * box and the log lines; others call the formatting and writing helpers directly.
 */
#include "base/mdlWyBaseErrorReport.h"

#include "platform/os/Account.h"
#include "platform/vb/Conversions.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace mdlWyBaseErrorReport;
using vb::Value;

namespace {

const QString CRLF = QStringLiteral("\r\n");

class ErrReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setup belongs to the module, not to the fixture: without this reset a title or
        // folder left by an earlier test would carry over.
        ErrReportResetForTesting();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { ErrReportResetForTesting(); }

    QString folder() const { return dir.path(); }
    // The default 0211 is the year and month of the fixture's clock, November 2002. A test that
    // moves the clock must pass its own.
    QString logFile(const QString& yymm = QStringLiteral("0211")) const
    {
        return dir.path() + "/Err-" + yymm + ".log";
    }
    // A log that is absent or cannot be opened gives an empty list, just like an empty one, so a
    // size of 0 means that nothing was logged.
    QStringList logLines(const QString& yymm = QStringLiteral("0211")) const
    {
        QFile f(logFile(yymm));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString all = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(all.isEmpty() || all.endsWith(CRLF)) << "every line ends in CR LF";
        QStringList lines = all.split(CRLF);
        // The text ends in CR LF, so split leaves an empty piece after the last line: "a", "b" and
        // "" for two lines.
        lines.removeLast();
        return lines;
    }
    // What the log writes for this machine's names.
    static QString pcAndUser()
    {
        // Built with the module's own helpers so that the tests pass on any machine. The literal
        // format is checked separately, with fixed names.
        return "PC=" + ErrLogQuote(ErrComputerName()) + ";User=" + ErrLogQuote(ErrUserName()) + ";";
    }

    QTemporaryDir dir;
    // Fixes both the stamp in each line and the month in the log's file name.
    ui::ScopedFixedClock clock{QDateTime(QDate(2002, 11, 5), QTime(9, 14, 31))};
    ui::PromptRecorder prompts;
    vb::RuntimeError typeMismatch{13, "Type mismatch", "Gantro"};
};

} // namespace

TEST_F(ErrReportTest, TheBoxIsTitledWithTheLocationAndShowsNumberDescriptionAndSource)
{
    // No ErrReportSetup here, so only the box and the returned record are in play.
    const ErrInfo info = ErrReport(typeMismatch, "DATALoadSites");

    ASSERT_EQ(prompts.count(), 1u);
    const ui::PromptRecord& box = prompts.last();
    EXPECT_EQ(box.title, "DATALoadSites");
    // The box's Location shows the error's source; the location passed by the caller is the title.
    EXPECT_EQ(box.text, "Error Number=<13>" + CRLF + "Description=<Type mismatch>" + CRLF + "Location=<Gantro>");
    EXPECT_EQ(box.icon, ui::MsgBoxIcon::Exclamation);
    EXPECT_EQ(box.buttons, std::vector<int>{ui::vbOK});

    EXPECT_FALSE(info.NoError);
    EXPECT_EQ(info.Number, 13);
    EXPECT_EQ(info.Description, "Type mismatch");
    EXPECT_EQ(info.Source, "Gantro");
    EXPECT_EQ(info.Location, "DATALoadSites");
}

TEST_F(ErrReportTest, AnEmptyLocationGivesErrorNotificationAndNoTitlePart)
{
    ErrReportSetup("Gantro", true, folder());
    ErrReport(typeMismatch, "");
    EXPECT_EQ(prompts.last().title, "Error Notification");
    ErrReport(typeMismatch, "   ");
    EXPECT_EQ(prompts.last().title, "Error Notification");
    ErrReport(typeMismatch, "  frmGantroMain  ");
    EXPECT_EQ(prompts.last().title, "frmGantroMain");

    // The box trims its title, but the log keeps the location as given. Only a truly empty one
    // drops the Title part; three blanks are logged in quotes.
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[0].contains("Title="));
    EXPECT_TRUE(lines[1].endsWith("Title=\"   \";"));
    EXPECT_TRUE(lines[2].endsWith("Title=\"  frmGantroMain  \";"));
}

TEST_F(ErrReportTest, TheLogLineHasTheExactFormat)
{
    // ErrLogLine works from these parts alone, without clock, setup or file, so the whole line can
    // be compared with a literal.
    ErrLogLineParts parts;
    parts.at = vb::makeDate(2002, 11, 5, 9, 14, 31);
    parts.programTitle = "Gantro";
    parts.computerName = "DESK1";
    parts.userName = "reception";
    parts.number = 13;
    parts.source = "Gantro";
    parts.location = "DATALoadSites";
    EXPECT_EQ(ErrLogLine(parts),
              "[2002-11-05 09:14:31] Gantro;PC=DESK1;User=reception;Error=13;Src=Gantro;Title=DATALoadSites;");
    {
        // A region whose time separator is a point writes the same stamp.
        vb::ScopedRegionalLocale finland(QLocale(QLocale::Finnish, QLocale::Finland));
        EXPECT_TRUE(ErrLogLine(parts).startsWith("[2002-11-05 09:14:31] "));
    }

    parts.programTitle = "Gantro Reception Desk";
    // A Null name keeps its key with nothing after it, as in "PC=;", whereas the empty location
    // below removes "Title=" altogether.
    parts.computerName = Value::null();
    parts.userName = Value::null();
    parts.number = -2147217900;
    // The source is trimmed before it is quoted, unlike the location, which keeps its blanks in
    // the log.
    parts.source = "  Microsoft JET Database Engine ";
    parts.location = "";
    parts.doing = "Loading sites";
    parts.userResponse = "Retry";
    EXPECT_EQ(ErrLogLine(parts), "[2002-11-05 09:14:31] \"Gantro Reception Desk\";PC=;User=;Error=-2147217900;"
                                 "Src=\"Microsoft JET Database Engine\";Doing=\"Loading sites\";UsrResp=Retry;");
}

TEST_F(ErrReportTest, AReportAppendsItsLineWithThisMachinesNamesAndTheSetClock)
{
    ErrReportSetup("Gantro", true, folder());
    ErrReport(typeMismatch, "DATALoadSites");
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    // The stamp is the fixed clock's time, which shows that the report takes its time from there
    // and not from the system.
    EXPECT_EQ(lines[0], "[2002-11-05 09:14:31] Gantro;" + pcAndUser() + "Error=13;Src=Gantro;Title=DATALoadSites;");
    // The user is the account of the effective uid, whatever $USER says.
    EXPECT_EQ(ErrUserName(), Value(os::userName()));
}

TEST_F(ErrReportTest, DoingTextsInTheBoxAndInTheLog)
{
    // A text holding "=" already names itself and goes out without the "Doing=" wrapper. Omitted
    // and Null leave no trace, while an empty text still logs "Doing=;" and blanks are logged but
    // not shown. The box trims and keeps line breaks; the log does neither, turning CR and LF into
    // a blank each so that the entry stays on one line.
    struct Case {
        const char* name;
        Value doing;
        QString boxLine; // before "Error Number=", with its CR LF
        QString logPart; // after "Title=DATALoadSites;"
    } cases[] = {
        {"omitted", Value::missing(), "", ""},
        {"Null", Value::null(), "", ""},
        {"two words", "Loading sites", "Doing=<Loading sites>" + CRLF, "Doing=\"Loading sites\";"},
        {"one word", "Loading", "Doing=<Loading>" + CRLF, "Doing=Loading;"},
        {"holds =", "Param=<C:\\Data>", "Param=<C:\\Data>" + CRLF, "Param=<C:\\Data>;"},
        {"holds = and a blank", "File=<my pic.jpg>", "File=<my pic.jpg>" + CRLF, "\"File=<my pic.jpg>\";"},
        {"blanks", "   ", "", "Doing=\"   \";"},
        {"empty", "", "", "Doing=;"},
        {"padded", "  Saving  ", "Doing=<Saving>" + CRLF, "Doing=\"  Saving  \";"},
        {"a number", 42, "Doing=<42>" + CRLF, "Doing=42;"},
        {"a line break", "Saving\r\nvisit", "Doing=<Saving\r\nvisit>" + CRLF, "Doing=\"Saving  visit\";"},
    };
    ErrReportSetup("Gantro", true, folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one line, so the line of the case before has to go.
        QFile::remove(logFile());
        ErrReport(typeMismatch, "DATALoadSites", c.doing);
        EXPECT_EQ(prompts.last().text,
                  c.boxLine + "Error Number=<13>" + CRLF + "Description=<Type mismatch>" + CRLF + "Location=<Gantro>");
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0], "[2002-11-05 09:14:31] Gantro;" + pcAndUser()
                                + "Error=13;Src=Gantro;Title=DATALoadSites;" + c.logPart);
    }
}

TEST_F(ErrReportTest, TheLogRule)
{
    // A given noLog decides alone: false forces a line even when logging is not set up, true
    // prevents it. Only when noLog is missing does the setup's switch count. The text "1" reads as
    // true, but "True" is no number and counts as false, so a line is written. Silent hides the
    // box except in the development environment.
    struct Case {
        const char* name;
        bool setUp;
        Value noLog;
        bool silent;
        bool inIDE;
        bool line;
        bool box;
    } cases[] = {
        {"not set up: box only", false, Value::missing(), false, false, false, true},
        {"not set up, noLog False: a line", false, Value(false), false, false, true, true},
        {"not set up, noLog 0: a line", false, Value(0), true, false, true, false},
        {"not set up, noLog True: nothing logged", false, Value(true), false, false, false, true},
        {"set up: box and line", true, Value::missing(), false, false, true, true},
        {"set up, silent: line only", true, Value::missing(), true, false, true, false},
        {"set up, noLog True: no line", true, Value(true), false, false, false, true},
        {"set up, noLog True, silent: record only", true, Value(true), true, false, false, false},
        {"set up, noLog text 1: no line", true, Value("1"), true, false, false, false},
        {"set up, noLog text True is no number: a line", true, Value("True"), true, false, true, false},
        {"silent in the development environment: shown", true, Value(true), true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a bare setup; otherwise the switch turned on by one case would
        // still be on for a later case that is not set up.
        ErrReportResetForTesting();
        QFile::remove(logFile());
        prompts.clear();
        // Not set up, the log goes to the program's folder: point it here instead
        // by setting the folder alone, which leaves the switch off.
        ErrReportSetup(Value::missing(), Value::missing(), folder());
        if (c.setUp)
            ErrReportSetup("Gantro", true, folder());
        // Lives for one turn of the loop, so the next case starts without it.
        ScopedInIDE ide(c.inIDE);
        const ErrInfo info = ErrReport(typeMismatch, "Loc", Value::missing(), c.noLog, c.silent);
        EXPECT_EQ(logLines().size(), c.line ? 1 : 0);
        EXPECT_EQ(prompts.count(), c.box ? 1u : 0u);
        // The record is filled in whatever was logged or shown, even when there is neither line
        // nor box.
        EXPECT_FALSE(info.NoError);
        EXPECT_EQ(info.Number, 13);
    }
}

TEST_F(ErrReportTest, TheLineIsOnDiskBeforeTheBoxWaits)
{
    ErrReportSetup("Gantro", true, folder());
    // -1 tells a responder that never ran from one that ran and found no line.
    qsizetype linesWhileBoxShown = -1;
    // Called while the box waits for its answer, so the count is what the file held at that
    // moment. A line written only after the answer would give 0.
    prompts.setResponder([&](const ui::PromptRecord&) -> std::optional<ui::Answer> {
        linesWhileBoxShown = logLines().size();
        return ui::Answer::press(ui::vbOK);
    });
    ErrReport(typeMismatch, "DATALoadSites");
    EXPECT_EQ(linesWhileBoxShown, 1);
}

TEST_F(ErrReportTest, TheProgramTitleIsCutTo32AndDefaultsToTheExecutableName)
{
    ErrReportSetup(Value::missing(), true, folder());
    ErrReport(typeMismatch, "A", Value::missing(), Value::missing(), true);
    // Changes the title alone. Missing arguments keep the earlier switch and folder, which is why
    // the second report lands in the same file.
    ErrReportSetup("Gantrel Brisko Reception Desk Visitor System", Value::missing(), Value::missing());
    ErrReport(typeMismatch, "B");
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    // The executable's name may hold a blank, so the expected text goes through the same quoting
    // as the logged one.
    EXPECT_TRUE(lines[0].startsWith("[2002-11-05 09:14:31] " + ErrLogQuote(Value(ErrProgramName())) + ";PC="))
        << lines[0].toStdString();
    EXPECT_EQ(ErrProgramName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // The cut is by characters, not words: the 32nd is the "i" of "Visitor".
    EXPECT_TRUE(lines[1].startsWith("[2002-11-05 09:14:31] \"Gantrel Brisko Reception Desk Vi\";PC="))
        << lines[1].toStdString();
    // The program title belongs to the log; the box text does not carry it.
    EXPECT_FALSE(prompts.last().text.contains("Gantrel"));
}

TEST_F(ErrReportTest, QuotingOfLoggedValues)
{
    // A blank or a comma puts the value in quotes, unless it already holds a quote. Line breaks
    // are replaced first, so "cr\ronly" gains a blank and is then quoted, while a text with both a
    // line break and quotes only loses the break.
    struct Case {
        Value value;
        QString logged;
    } cases[] = {
        {"Gantro", "Gantro"},
        {"Gantro Main", "\"Gantro Main\""},
        {"a,b", "\"a,b\""},
        {"say \"hi\" now", "say \"hi\" now"},   // a blank and a quote: left alone
        {"a;b", "a;b"},                         // nothing inside is escaped
        {"", ""},
        {Value::null(), ""},
        {Value(), ""},
        {"two\r\nlines", "\"two  lines\""},     // CR LF to blanks, then quoted
        {"cr\ronly", "\"cr only\""},
        {"lf\n\"quoted\"", "lf \"quoted\""},
        {7, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.debugText().toStdString());
        EXPECT_EQ(ErrLogQuote(c.value), c.logged);
    }

    ErrReportSetup("Gantro", true, folder());
    // The same quoting rule seen through a full report, here on the error's source.
    ErrReport(vb::RuntimeError(5, "x", "My \"App\" Src"), "L");
    ErrReport(vb::RuntimeError(5, "x", "My App"), "L");
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(";Src=My \"App\" Src;"));
    EXPECT_TRUE(lines[1].contains(";Src=\"My App\";"));
}

TEST_F(ErrReportTest, AMissingLogFolderWritesNothingAndTheBoxStillShows)
{
    const QString missing = folder() + "/not-yet";
    // The setup accepts a folder that does not exist. Writing fails quietly and does not create
    // it.
    ErrReportSetup("Gantro", true, missing);
    ErrReport(typeMismatch, "DATALoadSites");
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(ErrLogWrite(typeMismatch, "DATALoadSites", Value::missing(), Value::null()));

    // A Windows folder names nothing here: no stray file in the current folder.
    const QString current = QDir::currentPath();
    // If the backslash path were taken as a plain file name, the file would land in the current
    // folder. Making the temporary folder current lets the listing below catch it.
    ASSERT_TRUE(QDir::setCurrent(folder()));
    ErrReportSetup(Value::missing(), Value::missing(), "C:\\Program Files\\Gantro");
    EXPECT_FALSE(ErrLogWrite(typeMismatch, "DATALoadSites", Value::missing(), Value::null()));
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
    // The current folder is shared by the whole process, so later tests need it put back.
    QDir::setCurrent(current);

    ErrReportSetup(Value::missing(), Value::missing(), missing);
    // Created after the setup call: the folder is looked for at each write, so logging starts
    // working without another setup.
    ASSERT_TRUE(QDir().mkpath(missing));
    ErrReport(typeMismatch, "DATALoadSites");
    EXPECT_TRUE(QFileInfo::exists(missing + "/Err-0211.log"));
    // Two boxes for the two ErrReport calls; the direct ErrLogWrite calls show none.
    EXPECT_EQ(prompts.count(), 2u);
}

TEST_F(ErrReportTest, ALogFolderThatIsAFileWritesNothing)
{
    // The path exists but is a plain file, so a check for mere existence would not be enough. Its
    // size must still be 0 at the end.
    const QString notAFolder = folder() + "/plain-file";
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ErrReportSetup("Gantro", true, notAFolder);
    EXPECT_FALSE(ErrLogWrite(typeMismatch, "L", Value::missing(), Value::null()));
    ErrReport(typeMismatch, "L");
    EXPECT_EQ(prompts.count(), 1u);
    EXPECT_EQ(QFileInfo(notAFolder).size(), 0);
}

TEST_F(ErrReportTest, ALogThatIsASymbolicLinkIsNotWrittenThrough)
{
    // In a folder several desks share, a link named as this month's log must
    // not make the program append to a file the link points at.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString victim = elsewhere.path() + "/victim.txt";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious\n");
    }
    const QString dangling = elsewhere.path() + "/not-yet-there.txt";
    // Two kinds of link: one to an existing file, whose content must not change, and one to a path
    // with nothing behind it, which must not come into being.
    for (const QString& target : {victim, dangling}) {
        // Removes the link from the round before, not the file it points at.
        QFile::remove(logFile());
        ASSERT_TRUE(QFile::link(target, logFile()));
        ErrReportSetup("Gantro", true, folder());
        EXPECT_FALSE(ErrLogWrite(typeMismatch, "L", Value::missing(), Value::null())) << target.toStdString();
        // The refusal also holds for the plain append, without ErrLogWrite in front of it.
        EXPECT_FALSE(ErrLogAppend(logFile(), QStringLiteral("x")));
    }
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious\n"));
    EXPECT_FALSE(QFileInfo::exists(dangling)) << "a dangling link creates no file either";
}

TEST_F(ErrReportTest, UserResponseIsLoggedOnlyWhenGiven)
{
    ErrReportSetup("Gantro", true, folder());
    // The last argument is the user's response: Null leaves out "UsrResp=" entirely, and a text
    // follows the usual quoting rule. The Null before it leaves out the doing part.
    EXPECT_TRUE(ErrLogWrite(typeMismatch, "L", Value::null(), "Retry later"));
    EXPECT_TRUE(ErrLogWrite(typeMismatch, "L", Value::null(), Value::null()));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(";Title=L;UsrResp=\"Retry later\";"));
    EXPECT_TRUE(lines[1].endsWith(";Title=L;"));
}

TEST_F(ErrReportTest, EachMonthHasItsOwnFile)
{
    ErrReportSetup("Gantro", true, folder());
    clock.set(QDateTime(QDate(2002, 11, 30), QTime(23, 59, 59)));
    ErrReport(typeMismatch, "L");
    // One second on from 23:59:59 on 30 November is midnight on 1 December, so the next line
    // belongs to file 0212.
    clock.advance(1);
    ErrReport(typeMismatch, "L");
    clock.set(QDateTime(QDate(2010, 1, 2), QTime(8, 0, 0)));
    ErrReport(typeMismatch, "L");
    EXPECT_EQ(logLines("0211").size(), 1);
    ASSERT_EQ(logLines("0212").size(), 1);
    EXPECT_TRUE(logLines("0212")[0].startsWith("[2002-12-01 00:00:00]"));
    // Year and month keep two digits each: January 2010 is 1001.
    EXPECT_EQ(logLines("1001").size(), 1);
    EXPECT_EQ(ErrLogFileName("/var/log/gantro", vb::makeDate(2002, 11, 5)), "/var/log/gantro/Err-0211.log");
}

TEST_F(ErrReportTest, TheLogFolderTakesTheSeparatorOfItsForm)
{
    // A drive letter or a leading double backslash selects the backslash; everything else gets a
    // slash, even the empty text. Outer blanks are trimmed, and a separator already there is not
    // doubled.
    struct Case {
        QString folder;
        QString closed;
    } cases[] = {
        {"/var/log/gantro", "/var/log/gantro/"},
        {"/var/log/gantro/", "/var/log/gantro/"},
        {"  /var/log/gantro  ", "/var/log/gantro/"},
        {"/", "/"},
        {"Logs", "Logs/"},
        {"", "/"},
        {"C:\\Program Files\\Gantro", "C:\\Program Files\\Gantro\\"},
        {"C:\\Program Files\\Gantro\\", "C:\\Program Files\\Gantro\\"},
        {"C:", "C:\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(ErrPathAddSlash(c.folder), c.closed);
    }

    // Set up with a folder given without a closing separator, the log still
    // lands inside it.
    ErrReportSetup("Gantro", true, "  " + folder() + "  ");
    ErrReport(typeMismatch, "L");
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(ErrReportTest, SmallHelpers)
{
    // True means a number other than zero, or a text that reads as one. The word "True" does not,
    // and Empty, Null and missing are false without an error.
    struct TrueCase {
        Value value;
        bool isTrue;
    } trueCases[] = {
        {Value(true), true}, {Value(false), false}, {Value(-1), true}, {Value(0.5), true},
        {Value(0), false},   {Value("1"), true},    {Value("0"), false}, {Value("True"), false},
        {Value("abc"), false}, {Value(), false},   {Value::null(), false}, {Value::missing(), false},
    };
    for (const TrueCase& c : trueCases) {
        SCOPED_TRACE(c.value.debugText().toStdString());
        EXPECT_EQ(ErrVarIsTrue(c.value), c.isTrue);
    }
    EXPECT_EQ(ErrVarToText(Value::null()), "");
    EXPECT_EQ(ErrVarToText(Value::missing()), "");
    EXPECT_EQ(ErrVarToText(Value()), "");
    EXPECT_EQ(ErrVarToText(Value(12)), "12");
    // The NUL is added as a QChar because a C string literal would end at it and lose the "junk"
    // that the helper has to cut off.
    EXPECT_EQ(ErrTextBeforeNul(Value(QString("DESK1") + QChar(0) + "junk")), Value("DESK1"));
    EXPECT_EQ(ErrTextBeforeNul(Value("DESK1")), Value("DESK1"));
    EXPECT_TRUE(ErrTextBeforeNul(Value::null()).isNull());
    EXPECT_EQ(ErrTitleOrDefault(""), "Error Notification");
    EXPECT_EQ(ErrDoingText("Saving", false), "Doing=<Saving>");
    // The flag asks for a closing CR LF, which lets the text stand in front of further box lines.
    // The "=" in this one also keeps it free of the "Doing=" wrapper.
    EXPECT_EQ(ErrDoingText("SAVING=1", true), "SAVING=1" + CRLF);
    // Holds only while no ScopedInIDE is alive.
    EXPECT_FALSE(ErrIsInIDE());
    EXPECT_TRUE(ErrIsCompiled());
    // The last three constructor values have to reach their own fields; each is different, so a
    // mix-up would show.
    EXPECT_EQ(ErrInfoFromErr(vb::RuntimeError(53, "File not found", "Gantro", "help.chm", 1001, 2), "Loc").HelpContext,
              1001);
    EXPECT_EQ(ErrInfoFromErr(vb::RuntimeError(53, "File not found", "Gantro", "help.chm", 1001, 2), "Loc").LastDllError,
              2);
    EXPECT_EQ(ErrInfoFromErr(vb::RuntimeError(53, "File not found", "Gantro", "help.chm", 1001, 2), "Loc").HelpFile,
              "help.chm");
}

// The main program and the scanning station append to the same month's file
// at once: every line must come out whole.
TEST_F(ErrReportTest, TwoProcessesAppendingAtOnceNeverSplitALine)
{
    ErrReportSetup("Gantro", true, folder());
    constexpr int kLines = 400;
    // Long lines of different lengths and letters, so that a piece of one inside the other fails
    // the comparison below.
    const QString doingA = QString(3000, QLatin1Char('A'));
    const QString doingB = QString(5000, QLatin1Char('B'));

    // Serves as a starting gate: the children block reading it until the parent has forked both.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            char go;
            // Both start together once the parent releases them.
            if (read(ready[0], &go, 1) != 1)
                _exit(3);
            const QString& doing = i == 0 ? doingA : doingB;
            // noLog false asks for a line and silent true suppresses the box, so the child only
            // writes.
            for (int n = 0; n < kLines; ++n)
                ErrReport(typeMismatch, i == 0 ? "Gantro" : "GantroBC", doing, false, true);
            // Leaves without running destructors. A normal exit from the test could let the
            // child's copy of the fixture delete the temporary folder while the other child and
            // the parent still use it.
            _exit(0);
        }
    }
    close(ready[0]);
    // One byte for each child, as each reads exactly one.
    ASSERT_EQ(write(ready[1], "gg", 2), 2);
    close(ready[1]);
    // Both must have ended well before the log is read; otherwise a low count could just mean an
    // unfinished writer.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // The children inherited the fixed clock through fork, so all stamps are equal and whole lines
    // can be compared.
    const QString head = "[2002-11-05 09:14:31] Gantro;" + pcAndUser() + "Error=13;Src=Gantro;";
    const QString lineA = head + "Title=Gantro;Doing=" + doingA + ";";
    const QString lineB = head + "Title=GantroBC;Doing=" + doingB + ";";
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2 * kLines);
    int a = 0;
    int b = 0;
    // The order in which the two writers' lines alternate is open; only whole lines and 400 of
    // each kind are required.
    for (const QString& line : lines) {
        if (line == lineA)
            ++a;
        else if (line == lineB)
            ++b;
        else
            FAIL() << "a broken line: " << line.left(120).toStdString();
    }
    EXPECT_EQ(a, kLines);
    EXPECT_EQ(b, kLines);
}
