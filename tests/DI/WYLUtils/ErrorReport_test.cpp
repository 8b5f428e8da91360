// The utility library's own reporter: box text to the event log, never a
// window; the older rules for the doing line; a log line only on request.

#include "DI/WYLUtils/mdlWylErrorReport.h"
#include "platform/ui/Clock.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mdlWylErrorReport;
using vb::Value;

namespace {

struct Box {
    QString title;
    QString text;
};

// Catches what the reporter sends to the event log for the test's scope.
class EventLogRecorder {
public:
    // The sink holds a pointer to this recorder, so the recorder has to stay where it was built
    // while the sink is set.
    EventLogRecorder()
    {
        setEventLogSink([this](const QString& title, const QString& text) { boxes.push_back({title, text}); });
    }
    // Clearing the sink here keeps a later report from writing into a recorder that no longer
    // exists.
    ~EventLogRecorder() { setEventLogSink({}); }
    std::vector<Box> boxes;
};

// Gives every test the same error, so the number, description and source in the expected texts can
// be traced to this one line.
vb::RuntimeError sampleError()
{
    return vb::RuntimeError(13, QStringLiteral("Type mismatch"), QStringLiteral("WYLUtilities"));
}

} // namespace

TEST(WylErrorReport, BoxTextGoesToTheEventLogWithTheLocationAsTitle)
{
    EventLogRecorder log;
    // The blanks around the location are there on purpose: the title must come out trimmed.
    const ErrInfo info = ErrReport(sampleError(), QStringLiteral("  Push "), Value::null());
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].title, "Push");
    EXPECT_EQ(log.boxes[0].text, "Error Number=<13>\r\nDescription=<Type mismatch>\r\nLocation=<WYLUtilities>");
    EXPECT_FALSE(info.NoError);
    EXPECT_EQ(info.Number, 13);
    EXPECT_EQ(info.Description, "Type mismatch");
    EXPECT_EQ(info.Source, "WYLUtilities");

    // An empty location gives the general title, and the doing argument may be left out
    // altogether.
    ErrReport(sampleError(), QString());
    ASSERT_EQ(log.boxes.size(), 2u);
    EXPECT_EQ(log.boxes[1].title, "Error Notification");
}

TEST(WylErrorReport, DoingLineIsBuiltUntrimmedWheneverDoingIsNotNull)
{
    struct Case {
        Value doing;
        QString firstLine; // empty: no doing line
    };
    // Null and a missing argument give no doing line, while empty text still gives one with
    // nothing between its brackets. Blanks are kept as they are. A text with an equals sign
    // already reads as name and value, so it stands without the "Doing=" wrapper.
    const Case cases[] = {
        {Value::null(), QString()},
        {Value::missing(), QString()},
        {Value("saving badge"), "Doing=<saving badge>"},
        {Value("  padded  "), "Doing=<  padded  >"},
        {Value("   "), "Doing=<   >"},
        {Value(""), "Doing=<>"},
        {Value("Badge=12"), "Badge=12"},
        {Value(42), "Doing=<42>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doing.debugText().toStdString());
        const QString text = ErrBoxText(sampleError(), c.doing);
        // With no doing line the text must open with the error number, so an empty line in its
        // place would fail as well.
        if (c.firstLine.isEmpty())
            EXPECT_TRUE(text.startsWith("Error Number=<13>"));
        else
            EXPECT_EQ(text.section(QStringLiteral("\r\n"), 0, 0), c.firstLine);
    }
}

TEST(WylErrorReport, WritesALogLineOnlyWhenTheCallerAsksForOne)
{
    EventLogRecorder log;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The fixed time decides both the file name, where 0211 is year 02 and month 11, and the stamp
    // at the head of the line.
    ui::ScopedFixedClock clock(QDateTime(QDate(2002, 11, 5), QTime(9, 14, 31)));
    // Only the folder is given here; the first two settings are passed as missing. This way the
    // absence of a file below is not caused by the lack of a folder.
    ErrReportSetup(Value::missing(), Value::missing(), Value(dir.path()));
    const QString file = dir.filePath(QStringLiteral("Err-0211.log"));

    // Never set up to log: the stack's own calls (no noLog) write nothing.
    ErrReport(sampleError(), QStringLiteral("Push"), Value::null());
    EXPECT_FALSE(QFile::exists(file));
    ErrReport(sampleError(), QStringLiteral("Push"), Value::null(), Value(true));
    EXPECT_FALSE(QFile::exists(file));

    // Only the title is passed, and the line still lands in the folder set earlier, so a setting
    // that is left out keeps its value.
    ErrReportSetup(QStringLiteral("WyUtils20"));
    // An explicit false for the last argument is what asks for the log line; leaving it out or
    // passing true wrote nothing above.
    ErrReport(sampleError(), QStringLiteral("Push"), Value("two words"), Value(false));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(f.readAll());
    // The comparison stops at "PC=", since the text after it depends on the machine.
    EXPECT_TRUE(line.startsWith("[2002-11-05 09:14:31] WyUtils20;PC="));
    EXPECT_TRUE(line.endsWith(";Error=13;Src=WYLUtilities;Title=Push;Doing=\"two words\";\r\n")) << line.toStdString();
    // All three reports reached the event log, whether or not a line was written to the file.
    EXPECT_EQ(log.boxes.size(), 3u);
    // The settings outlive the test because they belong to the module and not to an object, so
    // they are put back for the tests that follow.
    ErrReportSetup(QString(), false, QString());
}

TEST(WylErrorReport, LogLineParts)
{
    ui::ScopedFixedClock clock(QDateTime(QDate(2002, 11, 5), QTime(9, 14, 31)));
    // The title is cut to 32 characters, which ends it at "muc", and is put in quotes because it
    // contains blanks.
    ErrReportSetup(QStringLiteral("A title of forty characters, much longer"));
    const QString withEquals = ErrLogLine(sampleError(), QString(), Value("Badge=12"), Value::null());
    EXPECT_TRUE(withEquals.startsWith("[2002-11-05 09:14:31] \"A title of forty characters, muc\";"));
    // An empty location leaves the whole title part out of the line.
    EXPECT_FALSE(withEquals.contains("Title="));
    EXPECT_TRUE(withEquals.endsWith(";Src=WYLUtilities;Badge=12;"));
    // Empty doing text keeps its name with nothing after it, and text made of blanks is quoted so
    // that the blanks can be seen. Null leaves the part out, as the last check shows.
    EXPECT_TRUE(ErrLogLine(sampleError(), "X", Value(""), Value::null()).endsWith(";Title=X;Doing=;"));
    EXPECT_TRUE(ErrLogLine(sampleError(), "X", Value("  "), Value::null()).endsWith(";Doing=\"  \";"));
    EXPECT_TRUE(ErrLogLine(sampleError(), "X", Value::null(), Value("OK")).endsWith(";Title=X;UsrResp=OK;"));
    ErrReportSetup(QString());
}

TEST(WylErrorReport, UnwritableLogFolderLosesTheLineButNotTheReport)
{
    EventLogRecorder log;
    ErrReportSetup(Value::missing(), Value::missing(), Value(QStringLiteral("/nonexistent/folder/for/logs")));
    // The failed write is reported by the return value alone and raises nothing.
    EXPECT_FALSE(ErrLogWrite(sampleError(), "Push", Value::null(), Value::null()));
    ErrReport(sampleError(), QStringLiteral("Push"), Value::null(), Value(false));
    // The one entry comes from ErrReport; the direct ErrLogWrite call before it sends nothing to
    // the event log.
    EXPECT_EQ(log.boxes.size(), 1u);
    ErrReportSetup(Value::missing(), Value::missing(), Value(QString()));
}

TEST(WylErrorReport, ALogLineStaysOneLineWhateverItsParts)
{
    // A line break inside a part would start a second, forged line in the
    // month's log; the library's log line is written in the programs' form.
    ui::ScopedFixedClock clock(QDateTime(QDate(2002, 11, 5), QTime(9, 14, 31)));
    ErrReportSetup(QStringLiteral("WyUtils20"));
    // Breaks are placed in the source, the location, the doing text and the response, in the forms
    // CR LF, lone LF and lone CR.
    const vb::RuntimeError broken(13, QStringLiteral("Type mismatch"), QStringLiteral("WYL\r\nUtilities"));
    const QString line = ErrLogLine(broken, QStringLiteral("Pu\nsh"), Value("Saving\r\nvisit"), Value("O\rK"));
    EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) << line.toStdString();
    // Each CR and each LF becomes one blank, so a CR LF pair leaves two. The parts then contain
    // blanks and are quoted for that reason.
    EXPECT_TRUE(line.endsWith(";Error=13;Src=\"WYL  Utilities\";Title=\"Pu sh\";Doing=\"Saving  visit\";UsrResp=\"O K\";"))
        << line.toStdString();
    ErrReportSetup(QString());
}

TEST(WylErrorReport, AWindowsFormLogFolderWritesNoStrayFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ErrReportSetup(Value::missing(), Value::missing(), Value(QStringLiteral("C:\\Program Files\\Wyndle")));
    EXPECT_FALSE(ErrLogWrite(sampleError(), "Push", Value::null(), Value::null()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // The old working folder is restored before the temporary one is removed at the end of the
    // test.
    QDir::setCurrent(current);
    ErrReportSetup(Value::missing(), Value::missing(), Value(QString()));
}
