// The About box (version, contact texts by region, licence, system
// information program) and the operator's guide (the built PDF's chapters
// and shortcuts, opening it, the box when it cannot be opened). Pictures of
// the box and the guide's first page go to build/test-output/shell.

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/shell/frmGantroAbout.h"
#include "Gantro/shell/frmGantroMain.h"
#include "platform/os/DocumentOpener.h"
#include "platform/ui/Prompt.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;

namespace {

// The run-wide names and region as a test found them.
class AboutHelpTest : public ::testing::Test {
protected:
    // The region is read after GlobalsInit, so the value kept is the one that call leaves, not
    // whatever an earlier test had set.
    void SetUp() override
    {
        ui::setProgramTitle(QStringLiteral("Gantro"));
        GlobalsInit();
        savedRegion_ = CurrentSettings.Region;
    }
    // Runs after failed assertions too, so a test may change run-wide state and return early. The
    // region goes back first and GlobalsInit follows, so GlobalsInit has the last word on whatever
    // it sets. Tests that overwrite LicenceDocumentName or HelpDocumentName do not put the names
    // back themselves.
    void TearDown() override
    {
        CurrentSettings.Region = savedRegion_;
        GlobalsInit();
        SysInfoFoldersSet({});
        os::setDocumentOpenerProgram(QString());
    }
    // Both recorders are members, so each test starts with empty ones, in place before SetUp and
    // until after TearDown. A test can therefore click a button that gives a box without anybody
    // there to answer it.
    ui::PromptRecorder prompts;
    // Notes the documents a test opens in place of the desktop. With setAccept(false) it answers
    // as if no program took the document, but still counts the request.
    os::DocumentOpenRecorder opener;

private:
    qint32 savedRegion_ = 0;
};

// The guide's text as pdftotext writes it to standard output (the "-" argument). "-layout" keeps
// the cells of a table row on one line, which the search for shortcut rows needs. The result is
// empty when the tool cannot be started or takes longer than 30 seconds, so callers check for
// empty text before looking for anything in it.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    // The renderer's font joins "fi" and "fl"; table cells are padded.
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Without this a heading such as "The filter box" would not be found, because its "fi" arrives
    // as the single character U+FB01.
    text.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    // Only spaces are joined, not line ends: a padded row becomes "File > Exit Ctrl+F4" and still
    // ends with its own newline, which the row pattern looks for.
    text.replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" "));
    return text;
}

} // namespace

TEST_F(AboutHelpTest, VersionTextHasTwoDigitMinorAndFourDigitRevision)
{
    // The widths are minimums filled with zeros: minor 3 becomes "03" and revision 7 becomes
    // "0007", while 12 and 1234 already fill theirs and stay as they are.
    EXPECT_EQ(frmGantroAbout::VersionText(2, 3, 7), QStringLiteral("Version 2.03.0007"));
    EXPECT_EQ(frmGantroAbout::VersionText(1, 0, 14), QStringLiteral("Version 1.00.0014"));
    EXPECT_EQ(frmGantroAbout::VersionText(10, 12, 1234), QStringLiteral("Version 10.12.1234"));
    // Form_Load is not called here: the labels must already be filled once the box is constructed.
    frmGantroAbout about;
    EXPECT_EQ(about.lblVersion->text(), frmGantroAbout::ProgramVersionText());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Gantro"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Gantro"));
    EXPECT_TRUE(about.lblWarning->text().isEmpty());
}

TEST_F(AboutHelpTest, ContactTextsFollowTheRegion)
{
    // Only region 2 has texts of its own. Regions 0 and 3 are expected to give the same contacts
    // as region 1.
    const struct {
        int region;
        const char* supportTel;
        const char* developerMail;
    } cases[] = {{0, "01632 960", "info@example.com"}, {1, "01632 960", "info@example.com"},
                 {2, "555-01", "info-us@example.com"}, {3, "01632 960", "info@example.com"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        // Set before the box is built, since the texts are chosen while it is being constructed.
        CurrentSettings.Region = c.region;
        frmGantroAbout about;
        EXPECT_TRUE(about.lblDescription->text().contains(QLatin1String(c.supportTel)));
        EXPECT_TRUE(about.lblDisclaimer->text().contains(QLatin1String(c.developerMail)));
        EXPECT_TRUE(about.lblDisclaimer->text().contains(QStringLiteral("Wyndle Software")));
        EXPECT_FALSE(about.Label1->text().isEmpty());
        EXPECT_TRUE(about.Label1->font().underline());
    }
    CurrentSettings.Region = 2;
    frmGantroAbout about;
    about.show();
    // Lets the window just shown handle its waiting events before its picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(about.grab().save(testOutputDir(QStringLiteral("shell")) + QStringLiteral("/about-box-us.png")));
    CurrentSettings.Region = 1;
    // The same box is loaded again after the change of region, so the second picture comes from a
    // window already on the screen.
    about.Form_Load();
    EXPECT_TRUE(about.grab().save(testOutputDir(QStringLiteral("shell")) + QStringLiteral("/about-box.png")));
}

TEST_F(AboutHelpTest, LicenceOpensBesideTheProgramOrGivesItsBoxAndTheBoxStays)
{
    frmGantroAbout about;
    about.show();
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("licence.txt"));
    // The clicks below expect this very path, so a build without the file stops here with its
    // reason and not at a later comparison.
    ASSERT_TRUE(QFileInfo(beside).isFile()) << "the build copies the licence beside the program";

    about.cmdLicence->click();
    EXPECT_EQ(opener.opened(), QStringList{beside});
    EXPECT_TRUE(prompts.records().empty());

    // There, but no program opened it: the box names the file.
    opener.setAccept(false);
    about.cmdLicence->click();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Unable to open the licence document '") + beside
                                             + QStringLiteral("'.\r\nNo program to show text documents is installed."));
    EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Exclamation);

    opener.setAccept(true);
    // The box is still open from before: the name is read at the click, not when the box was
    // built.
    LicenceDocumentName = QStringLiteral("no-such-licence.txt");
    about.cmdLicence->click();
    // The two are the first click and the refused one. The third click adds none, because the
    // missing file is noticed before the opener is asked.
    EXPECT_EQ(opener.opened().size(), 2) << "a missing file is never handed to the desktop";
    ASSERT_EQ(prompts.count(), 2u);
    EXPECT_EQ(prompts.records()[1].text, QStringLiteral("Unable to load licence document\r\n"));
    EXPECT_TRUE(about.isVisible());
}

TEST_F(AboutHelpTest, SystemInformationStartsTheFirstProgramFoundOrGivesTheBox)
{
    QTemporaryDir empty, tools;
    ASSERT_TRUE(empty.isValid() && tools.isValid());
    // Replaces the folders searched, so that a system information program installed on the machine
    // running the tests cannot be started by the click.
    SysInfoFoldersSet({empty.path()});
    frmGantroAbout about;
    about.cmdSysInfo->click();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("Gantro"));
    EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::None);
    EXPECT_EQ(prompts.records()[0].buttons, std::vector<int>{ui::vbOK});

    // A file of that name that is not executable is not started either.
    QFile plain(tools.filePath(QStringLiteral("kinfocenter")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // Were this script ever run, it would leave a mark beside itself. The file is created without
    // an execute permission, so the search has to pass over it.
    plain.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/kinfocenter-ran\"\n");
    plain.close();
    QFile second(tools.filePath(QStringLiteral("hardinfo")));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    // The mark is made only when the argument count is zero, so its presence proves both that the
    // program started and that it was given no arguments.
    second.write("#!/bin/sh\n[ $# -eq 0 ] && touch \"$(dirname \"$0\")/hardinfo-ran\"\n");
    second.close();
    second.setPermissions(second.permissions() | QFileDevice::ExeOwner);
    // The empty folder comes first: finding nothing there must not end the search.
    SysInfoFoldersSet({empty.path(), tools.path()});
    about.cmdSysInfo->click();
    // Still the one box from the first click: starting a program adds none.
    EXPECT_EQ(prompts.count(), 1u);
    const QString mark = tools.filePath(QStringLiteral("hardinfo-ran"));
    QElapsedTimer waited;
    waited.start();
    // The program runs as a process of its own and the click does not report its end, so its mark
    // is polled for, up to ten seconds.
    while (!QFileInfo::exists(mark) && waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(mark)) << "started without arguments";
    EXPECT_FALSE(QFileInfo::exists(tools.filePath(QStringLiteral("kinfocenter-ran"))));
}

TEST_F(AboutHelpTest, HelpOpensTheGuideOrSaysWhetherTheFileOrAProgramForItIsMissing)
{
    frmGantroMain window;
    window.HelpDocumentShow();
    const QString guide = frmGantroMain::HelpDocumentPath();
    EXPECT_EQ(opener.opened(), QStringList{guide});
    EXPECT_TRUE(guide.endsWith(QStringLiteral("/GantroHelp.pdf")));
    EXPECT_TRUE(prompts.records().empty());

    // The guide is there but no program opened it: the box names the file
    // and the missing program, and points at the desktop's viewer.
    opener.setAccept(false);
    window.HelpDocumentShow();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Unable to open the help document '") + guide
                                             + QStringLiteral("'.\r\nNo program to show PDF documents is installed.\r\n"
                                                              "The desktop's document viewer may be downloaded from\r\n"
                                                              "https://pdfreaders.org/"));
    EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Exclamation);

    // The guide is missing: told as the missing file it is, named, with no
    // word of a document viewer, which would not help.
    opener.setAccept(true);
    HelpDocumentName = QStringLiteral("NoSuchHelp.pdf");
    // Asked for again after the name has changed, because the path is made from HelpDocumentName
    // at each call.
    const QString missing = frmGantroMain::HelpDocumentPath();
    window.HelpDocumentShow();
    // The accepted and the refused request of the existing guide make two; the missing one is
    // stopped before the opener.
    EXPECT_EQ(opener.opened().size(), 2) << "a missing guide is never handed to the desktop";
    ASSERT_EQ(prompts.count(), 2u);
    EXPECT_EQ(prompts.records()[1].text, QStringLiteral("Unable to load help document\r\nThe file '") + missing
                                             + QStringLiteral("' is missing.\r\nAsk your administrator to install it again."));
    EXPECT_EQ(prompts.records()[1].icon, ui::MsgBoxIcon::Exclamation);
}

namespace {

// A stand-in for the desktop's opener: a script that writes its arguments
// beside itself, then runs body.
QString standInOpener(const QTemporaryDir& dir, const QString& body)
{
    // The path is the same for every call with one folder, so a new script replaces the last, and
    // an earlier opener should have ended first. The args file holds the argument count and the
    // first argument, as in "1:/some/folder/licence.txt". The body comes last, so its exit status
    // is the script's, and it may use $d for the script's folder.
    const QString path = dir.filePath(QStringLiteral("opener"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho \"$#:$1\" > \"$d/args\"\n" + body.toUtf8() + "\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Runs the event loop until every opener started has ended and its answer
// has been delivered (ten seconds at most).
void settleOpeners()
{
    // Works by looking for QProcess objects below the application object, so it sees only openers
    // that are children of it. On running out of time it simply returns, leaving the caller's own
    // checks to fail.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // processEvents alone does not carry out deleteLater outside a running event loop. Without
        // this line a finished process would still be found as a child and each wait would last
        // the full ten seconds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QCoreApplication::instance()->findChildren<QProcess*>().isEmpty())
            break;
    }
    QCoreApplication::processEvents();
}

} // namespace

// The desktop's opener, not a recorder: its exit status says whether a
// program took the document (xdg-open ends with 3 when no method was found,
// 4 when the program it chose failed).
TEST_F(AboutHelpTest, TheOpenersExitStatusDecidesWhetherTheBoxIsShown)
{
    // Takes the fixture's document recorder out of the way so that a real process is started. The
    // prompt recorder stays in use.
    os::setDocumentOpener({});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString guide = frmGantroMain::HelpDocumentPath();
    const QString licence = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("licence.txt"));
    const QString helpBox = QStringLiteral("Unable to open the help document '") + guide
        + QStringLiteral("'.\r\nNo program to show PDF documents is installed.\r\n"
                         "The desktop's document viewer may be downloaded from\r\nhttps://pdfreaders.org/");
    const QString licenceBox = QStringLiteral("Unable to open the licence document '") + licence
        + QStringLiteral("'.\r\nNo program to show text documents is installed.");
    // Only a normal end with status 0 counts as opened. The script that kills itself has no exit
    // status at all, and the last case never starts; both must lead to the same boxes as a status
    // of 3 or 4.
    const struct {
        const char* what;
        const char* body; // nullptr: no opener at that path
        bool opened;
    } cases[] = {
        {"a program took it", "exit 0", true},
        {"no method to open it", "echo 'xdg-open: no method available' >&2; exit 3", false},
        {"the program chosen failed", "exit 4", false},
        {"the opener crashed", "kill -KILL $$", false},
        {"no opener installed", nullptr, false},
    };
    frmGantroMain window;
    frmGantroAbout about;
    about.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed so that arguments left by the case before cannot pass for this one's.
        QFile::remove(dir.filePath(QStringLiteral("args")));
        os::setDocumentOpenerProgram(c.body ? standInOpener(dir, QString::fromLatin1(c.body))
                                            : dir.filePath(QStringLiteral("no-such-opener")));
        prompts.clear();
        window.HelpDocumentShow();
        // The guide's answer is awaited before the licence is clicked, which fixes the order of
        // the records: the help box first, the licence box second.
        settleOpeners();
        about.cmdLicence->click();
        settleOpeners();
        if (c.body) {
            QFile args(dir.filePath(QStringLiteral("args")));
            ASSERT_TRUE(args.open(QIODevice::ReadOnly));
            // The licence was opened last and its script overwrote the guide's entry, so only the
            // licence path is left to compare. A second argument would make the line begin with
            // "2:".
            EXPECT_EQ(QString::fromUtf8(args.readAll()).trimmed(), QStringLiteral("1:") + licence)
                << "the document is the opener's one argument";
        }
        if (c.opened) {
            EXPECT_EQ(prompts.count(), 0u);
            continue;
        }
        ASSERT_EQ(prompts.count(), 2u);
        EXPECT_EQ(prompts.records()[0].text, helpBox);
        EXPECT_EQ(prompts.records()[0].icon, ui::MsgBoxIcon::Exclamation);
        EXPECT_EQ(prompts.records()[1].text, licenceBox);
    }

    // The opener is not waited for: F1 returns while it still runs, and the
    // box comes when it ends.
    const QString go = dir.filePath(QStringLiteral("go"));
    // The script waits for the file "go" but gives up after 200 turns of 0.05 seconds, about ten
    // seconds, so it ends even if the test stops before making the file.
    os::setDocumentOpenerProgram(standInOpener(
        dir, QStringLiteral("i=0; while [ ! -e \"$d/go\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; exit 3")));
    prompts.clear();
    window.HelpDocumentShow();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.count(), 0u) << "answered before the opener ended";
    // Opening the temporary QFile for writing creates the empty file, which is all the script
    // looks for; it is closed again at the end of the statement.
    QFile(go).open(QIODevice::WriteOnly);
    settleOpeners();
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.records()[0].text, helpBox);
}

TEST_F(AboutHelpTest, TheBuiltGuideHoldsItsChaptersAndTheShortcutTable)
{
    const QString pdf = frmGantroMain::HelpDocumentPath();
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString();
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    // The headings are looked for anywhere in the text, not in order. "Page 1 of" is no chapter
    // but shows that the pages are numbered.
    for (const char* chapter :
         {"Starting Gantro", "The data folder question", "The four lists", "The filter box",
          "Right-click: the row menu and the filter menu", "Colours and tips", "Signing a visitor in", "Bookings",
          "Signing visitors out", "Badges, pictures and the camera", "The editors, and who may use them", "Properties",
          "The panic list", "The scanning station", "Printing lists", "Sites", "Messages you may meet", "Shortcut keys",
          "Not Set", "About Gantro", "Page 1 of"})
        EXPECT_TRUE(text.contains(QLatin1String(chapter))) << chapter;
    const struct {
        const char* item;
        const char* key;
    } shortcuts[] = {{"File > Exit", "Ctrl+F4"},           {"Tools > Properties...", "F2"},
                     {"Change Site...", "F6"},              {"View All Sites", "Ctrl+F6"},
                     {"Tools > Refresh Data", "F5"},        {"Tools > Reset filters\\sort", "Shift+F5"},
                     {"Reports > Print Panic List...", "Ctrl+P"}, {"Help > Contents", "F1"},
                     {"Help > About", "Shift+F1"}};
    for (const auto& s : shortcuts) {
        // Escaping matters: the "+" in the keys, the dots and the "\s" inside "filters\sort" would
        // otherwise be read as pattern signs. The key must directly follow the item and end its
        // line, so "F1" is not satisfied by "F12", nor "F5" by "Shift+F5".
        const QRegularExpression row(QRegularExpression::escape(QLatin1String(s.item)) + QStringLiteral("\\s+")
                                     + QRegularExpression::escape(QLatin1String(s.key)) + QStringLiteral("\\s*\\n"));
        EXPECT_TRUE(text.contains(row)) << s.item;
    }

    QProcess p;
    // The path is given without an ending: pdftoppm adds ".png" itself, and "-singlefile" keeps it
    // from adding a page number, which would make the name checked below wrong.
    const QString prefix = testOutputDir(QStringLiteral("shell")) + QStringLiteral("/help-page1");
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral(".png")));
}
