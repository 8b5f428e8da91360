// The start-up in the test process: Main with a program folder and a machine
// settings root of the test's own, on both engines — where the data file is
// looked for, the questions and boxes on the way, what is stored, the schema
// upgrade on the way in, and whether the main window opens.

#include "tests/Gantro/common/ShellDbFixture.h"
#include "tests/Gantro/shell/OlderDataFile.h"
#include "tests/Gantro/shell/StrayDataFiles.h"
#include "tests/support/TestSupport.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroOperator.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/shell/frmGantroMain.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "DI/WYLUtils/WylSettingsStore.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/ado/Schema.h"
#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mdlGantroMain;
using namespace mdlGantroCommon;
using vb::Value;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Shared ground for the start-up tests. A test first sets the state that Main reads (operator
// rows, stored folder, queued answers), then calls Main itself, then compares the recorded boxes,
// the settings file and the window. Nothing is stored and no operator is added by default, so a
// test that leaves out those calls gets the default folder and an empty rights table.
class StartupFixture : public ShellDbFixture {
protected:
    void SetUp() override
    {
        ShellDbFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be tested here before anything uses the scratch folder.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(runtime_.isValid());
        // The XDG rules ask for a runtime folder that only its owner can enter, hence mode 0700
        // before the variable names it.
        ASSERT_EQ(chmod(QFile::encodeName(runtime_.path()).constData(), 0700), 0);
        runtimeEnv_.emplace("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        // A fixed 96 dpi keeps window sizes, and so the saved pictures, independent of the screen
        // the tests run on. TearDown passes 0 to end the override.
        ui::setLogicalDpiOverride(96);
        ui::setProgramTitle(ProgramTitle()); // as Main sets it, for the procedures called without it
        program_ = shell.scratch() + QStringLiteral("/program/");
        ASSERT_TRUE(QDir().mkpath(program_));
        ProgramFolderSet(program_);
        shell.usePasswordFile(password());
    }

    // Undoes SetUp in an order that matters: the main window goes first and pending events run
    // while the database and scratch folder still exist, and the base class takes those down last.
    void TearDown() override
    {
        MainWindowRelease();
        QCoreApplication::processEvents();
        mdlWyBaseErrorReport::ErrReportSetup(Value::missing(), Value(false), Value(QString()));
        ui::setLogicalDpiOverride(0);
        ShellDbFixture::TearDown();
    }

    QString programFolder() const { return program_; }
    // dataFolder() has no closing slash, while the program stores and shows folders with one, so
    // expected values are built from this form.
    QString dataFolderSlash() const { return dataFolder() + QLatin1Char('/'); }
    // Passes only the third argument, the data folder, and leaves the first two missing. The
    // ASSERT inside returns from this helper alone; the calling test carries on after a failure.
    void storeDataFolder(const QString& folder)
    {
        ASSERT_TRUE(SettingsSave(Value::missing(), Value::missing(), Value(folder)));
    }
    // Gives the operator running the tests a row of their own in the rights table. Without it the
    // start either warns about an empty table or, if others are listed, refuses the login.
    void operatorAt(int level) { addOperator(CurrentOperatorId(), level); }
    // A file that cannot be opened gives the same empty result as an empty file, so tests about
    // absence ask QFile::exists instead.
    QByteArray settingsBytes() const
    {
        QFile f(shell.settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool windowShown() const { return MainWindow() && MainWindow()->isVisible(); }
    bool visitsHas(const QString& field)
    {
        // The condition is false for every row, so the recordset comes back empty but still
        // carries the column list, which is all the field check needs.
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(conn, QStringLiteral("SELECT * FROM Visits WHERE 1 = 0"),
                                                           mdlWyADOUtils::WyADOCursorClientStatic, false);
        return mdlWyADOUtils::WyADORecordsetHasField(rs, field);
    }
    // "title: text" of every box, in order.
    std::vector<QString> boxes() const
    {
        std::vector<QString> out;
        // Folder prompts are records too, so they count here and in prompts.count() just like
        // message boxes.
        for (const auto& r : prompts.records())
            out.push_back(r.title + QStringLiteral(": ") + r.text);
        return out;
    }
    static QString titled(const QString& text) { return QStringLiteral("Gantro: ") + text; }

private:
    QString program_;
    QTemporaryDir runtime_;
    // Optional because the path is known only once SetUp has checked runtime_. Declared after
    // runtime_, it is destroyed first, so the variable is dropped before the folder it names is
    // deleted.
    std::optional<ScopedEnvVar> runtimeEnv_;
};

class Startup : public StartupFixture {};

// Same steps as Startup, but the data file is created in an older shape, so a start that gets as
// far as the schema check has an upgrade to do.
class StartupOnOlderFile : public StartupFixture {
protected:
    // Replaces the base fixture's schema step; the result and error text of createOlderShape go
    // back to the caller unchanged.
    bool makeSchema(ado::Connection& connection, QString* error) override
    {
        return olderfile::createOlderShape(connection, error);
    }
};

TEST_P(Startup, FirstStartFindsGantroDataInTheProgramFolderWithoutAQuestion)
{
    operatorAt(90);
    // With no folder stored, Main looks in GantroData under the program folder. A link to the
    // whole folder is followed there, unlike a link at the data file itself, which a later test
    // expects to be refused.
    ASSERT_TRUE(QFile::link(dataFolder(), programFolder() + QStringLiteral("GantroData")));
    ASSERT_TRUE(Main());
    EXPECT_TRUE(boxes().empty());
    ASSERT_TRUE(windowShown());
    EXPECT_EQ(MainWindow()->windowTitle(), QStringLiteral("Gantrel Brisko"));
    EXPECT_FALSE(QFile::exists(shell.settingsFile())) << "the stored (default) folder is not written again";
    EXPECT_EQ(CurrentSettings.DataPath, programFolder() + QStringLiteral("GantroData/"));
    EXPECT_EQ(PicCacheDir(), programFolder() + QStringLiteral("GantroData/Cache.PIC/"));
    EXPECT_EQ(HelpDocumentName, QStringLiteral("GantroHelp.pdf"));
    EXPECT_EQ(ui::programTitle(), QStringLiteral("Gantro"));
    // The picture has one file name for both engines, so only the embedded engine's run writes it.
    if (!isPg()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(MainWindow()->grab().save(testOutputDir(QStringLiteral("shell")) + QStringLiteral("/startup-first-start.png")));
    }
}

TEST_P(Startup, AFolderFoundWhereTheSettingsSayIsNotStoredAgain)
{
    operatorAt(90);
    storeDataFolder(dataFolder());
    // Taken after the folder is stored and before Main, so the comparison below catches a change
    // anywhere in the file, not just in the data folder value.
    const QByteArray before = settingsBytes();
    ASSERT_TRUE(Main());
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(windowShown());
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(PicCacheDir(), dataFolderSlash() + QStringLiteral("Cache.PIC/"));
}

TEST_P(Startup, AnsweringNoEndsWithOneCriticalBoxAndStoresNothing)
{
    operatorAt(90);
    // Answers are queued ahead because Main does not return until its boxes are answered. Here the
    // first box takes the No, and the critical box that follows needs no queued answer.
    prompts.thenPress(ui::vbNo);
    EXPECT_FALSE(Main());
    EXPECT_FALSE(windowShown());
    // Nothing is stored and no GantroData exists in the program folder, so the question must name
    // this default location, closing slash included.
    const QString missing = programFolder() + QStringLiteral("GantroData/");
    EXPECT_EQ(boxes(), (std::vector<QString>{titled(DATAConnectQuestionText(missing)), titled(DATAConnectFailedText())}));
    EXPECT_EQ(DATAConnectQuestionText(missing),
              QStringLiteral("Cannot connect to the GT data located at '") + missing + QStringLiteral("'.") + CRLF + CRLF
                  + QStringLiteral("Would you like to look for data (your system administrator may have given you the "
                                   "location)?"));
    const auto& question = prompts.records()[0];
    EXPECT_EQ(question.buttons, (std::vector<int>{ui::vbYes, ui::vbNo}));
    // No is the default button, so pressing Enter without reading ends the start rather than
    // opening the folder prompt.
    EXPECT_EQ(question.defaultButton, ui::vbNo);
    EXPECT_EQ(question.icon, ui::MsgBoxIcon::Question);
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Critical);
    EXPECT_EQ(DATAConnectFailedText(), QStringLiteral("Cannot connect to the data on the network.") + CRLF
                                           + QStringLiteral("The network may be down, or the location stored may be "
                                                            "incorrect.") + CRLF
                                           + QStringLiteral("If the problem persists, call your system administrator."));
    EXPECT_FALSE(QFile::exists(shell.settingsFile())) << "nothing stored";
    EXPECT_FALSE(mdlWyADOUtils::WyADOConnectionIsOpen(MainConnection));
}

TEST_P(Startup, NotInteractiveAMissingFileGivesOnlyTheCriticalBox)
{
    operatorAt(90);
    storeDataFolder(shell.scratch() + QStringLiteral("/nowhere"));
    // False turns the questions off: the missing file leads straight to the critical box.
    // DATAConnect is called without Main here, so the "Gantro" in the box title comes from SetUp.
    EXPECT_FALSE(DATAConnect(MainConnection, false));
    EXPECT_EQ(boxes(), std::vector<QString>{titled(DATAConnectFailedText())});

    // The file there: opened and checked, nothing asked.
    storeDataFolder(dataFolder());
    // Drops the record of the failed attempt; otherwise the empty check below would still see its
    // critical box.
    prompts.clear();
    EXPECT_TRUE(DATAConnect(MainConnection, false));
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(MainConnection));
}

TEST_P(Startup, AStoredLoneSeparatorAsksWithoutALocationAndAnEmptyFolder)
{
    // A lone "/" counts as no location at all: the question leaves out the "located at" part, and
    // the folder prompt starts empty instead of offering the root.
    storeDataFolder(QStringLiteral("/"));
    // Yes opens the folder prompt and Cancel gives up there, which ends in the same critical box
    // as answering No. That makes three records: question, prompt, critical box.
    prompts.thenPress(ui::vbYes).thenCancel();
    EXPECT_FALSE(Main());
    ASSERT_EQ(prompts.count(), 3u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Cannot connect to the GT data.") + CRLF + CRLF
                                             + QStringLiteral("Would you like to look for data (your system "
                                                              "administrator may have given you the location)?"));
    EXPECT_EQ(prompts.records()[1].kind, ui::PromptKind::InputBox);
    EXPECT_EQ(prompts.records()[1].title, QStringLiteral("Folder Entry"));
    EXPECT_EQ(prompts.records()[1].text, QStringLiteral("Select the folder which contains the 'Gantrel' data"));
    EXPECT_EQ(prompts.records()[1].defaultText, QString());
    EXPECT_EQ(prompts.records()[2].text, DATAConnectFailedText());
}

TEST_P(Startup, AFolderThatDiffersOnlyInCaseIsAnotherFolderAndIsStored)
{
    operatorAt(90);
    // Relies on file names being case-sensitive: for a data folder /tmp/x/data the stored value
    // becomes /TMP/X/DATA/, where no data file exists, so the question comes up.
    const QString otherCase = dataFolder().toUpper() + QLatin1Char('/');
    ASSERT_NE(otherCase, dataFolderSlash());
    storeDataFolder(otherCase);
    // The folder is entered without a closing slash, yet the settings are expected to hold it with
    // one. A comparison that ignored case would take the two folders for the same and skip the
    // storing.
    prompts.thenPress(ui::vbYes).thenEnter(dataFolder());
    ASSERT_TRUE(Main());
    EXPECT_EQ(prompts.records()[1].defaultText, otherCase) << "the folder prompt starts at the stored folder";
    EXPECT_EQ(SettingsDataPathGet(), dataFolderSlash());
    EXPECT_TRUE(windowShown());
}

TEST_P(Startup, AFileThatIsNoDatabaseShowsTheOpensBoxOnly)
{
    QTemporaryDir junk;
    // The name is the one the program looks for, so the file counts as found and no question is
    // asked; the failure comes only when its content is opened as a database.
    QFile f(junk.filePath(QStringLiteral("GantroDAT.MDB")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("This is a letter to the reception desk, not a database.\n");
    f.close();
    storeDataFolder(junk.path());
    EXPECT_FALSE(Main());
    EXPECT_FALSE(windowShown());
    ASSERT_EQ(prompts.count(), 1u) << "no further message after the open's own box";
    EXPECT_NE(prompts.last().text, DATAConnectFailedText());
    EXPECT_NE(prompts.last().text, DATACheckSchemaWarningText());
}

// "GantroDAT.MDB" stands in the data folder, where every operator may write:
// a link planted at its name, to another account's private data file or
// dangling, is refused by the open with one clear box, and nothing is
// written through it. The desk runs as root in CI, where no mode stops a
// write: what counts is that the file the link points to, and its folder,
// stay byte for byte as they were, with nothing made beside the file.
TEST_P(Startup, ALinkAtTheDataFileIsRefusedWithOneBoxAndNothingWritten)
{
    operatorAt(90);
    QTemporaryDir outsideDir; // another account's
    ASSERT_TRUE(outsideDir.isValid());
    // The helper is told whether the embedded engine is in use and gets a callback that builds a
    // full data folder, since what makes a private data file differs by engine.
    const QString privateFile =
        strayfiles::makePrivateDataFile(outsideDir.path(), !isPg(), [&](const QString& f) { makeOtherDataFolder(f); });
    ASSERT_FALSE(privateFile.isEmpty());
    const QString folder = shell.scratch() + QStringLiteral("/Planted/");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("Cache.PIC")));
    storeDataFolder(folder);
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to another account's data file");
        // Clears the link of the previous pass, because QFile::link fails if the name is taken. It
        // removes the link itself, not its target, and on the first pass there is nothing to
        // remove.
        QFile::remove(folder + DataFileName());
        ASSERT_TRUE(QFile::link(strayfiles::linkTarget(privateFile, dangling), folder + DataFileName()));
        // Taken anew in each pass, after the link is made and before Main, so it shows only what
        // the start itself does to the other folder.
        const QStringList before = folderState(outsideDir.path());
        prompts.clear();
        EXPECT_FALSE(Main());
        EXPECT_FALSE(windowShown());
        EXPECT_EQ(boxes(), std::vector<QString>{titled(DATAConnectRefusedText(folder))});
        EXPECT_EQ(DATAConnectRefusedText(folder), QStringLiteral("Cannot connect to the data in '") + folder + QStringLiteral("'."));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Critical);
        EXPECT_EQ(folderState(outsideDir.path()), before) << "nothing written there, nothing made beside the file";
        // isSymLink looks at the link itself and so holds for the dangling one too, where an
        // exists() check would follow it and give false.
        EXPECT_TRUE(QFileInfo(folder + DataFileName()).isSymLink()) << "the link stays for the keeper to see";
        EXPECT_TRUE(errorLogText(programFolder()).contains(QStringLiteral("is a symbolic link"))) << "the reason, in the log";
        EXPECT_FALSE(mdlWyADOUtils::WyADOConnectionIsOpen(MainConnection));
    }
}

// A data file whose rights cannot be read (another program's SQLite file, or
// a data file a disk error damaged) gives the login rule's refusal alone,
// naming the folder, with the engine's own words in the error log: no raw
// box of the data layer before it, and no schema upgrade after it.
TEST_P(Startup, AForeignOrDamagedFileGivesTheRefusalAlone)
{
    if (isPg())
        GTEST_SKIP() << "files of the embedded engine";
    operatorAt(90);
    for (const auto& c : strayfiles::kStrayCases) {
        SCOPED_TRACE(c.what);
        const QString folder = shell.scratch() + QLatin1String(c.folder);
        ASSERT_TRUE(strayfiles::makeStrayFolder(c, folder, [&](const QString& f) { makeOtherDataFolder(f); }));
        // A fatal failure inside the callback returns only from the callback, so the test has to
        // stop here itself.
        ASSERT_FALSE(HasFatalFailure());
        storeDataFolder(folder);
        prompts.clear();
        EXPECT_FALSE(Main());
        EXPECT_FALSE(windowShown());
        EXPECT_EQ(boxes(), std::vector<QString>{titled(LoginReadFailedText(folder))});
        EXPECT_EQ(LoginReadFailedText(folder),
                  QStringLiteral("Unable to read the login rights of the data in '") + folder + QStringLiteral("'."));
        EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
        EXPECT_TRUE(errorLogText(programFolder()).contains(QLatin1String(c.engineSays))) << "the engine's words, in the log";
        // MainConnection is shared by the whole process; resetting it lets the next case start
        // without this case's file.
        MainDBConnectionReset(MainConnection);
    }
}

TEST_P(Startup, AnEmptyRightsTableWarnsAndOpensTheWindowAsAdministrator)
{
    // No operatorAt call here: the rights table stays empty, which is the case under test.
    storeDataFolder(dataFolder());
    QString picturesDuringConnect;
    // Runs while a box is up, the one moment a test can look at state in the middle of Main.
    // Returning nullopt gives no answer of its own and leaves the box to the usual handling.
    prompts.setResponder([&](const ui::PromptRecord&) -> std::optional<ui::Answer> {
        picturesDuringConnect = PicCacheDir();
        return std::nullopt;
    });
    ASSERT_TRUE(Main());
    EXPECT_EQ(boxes(), std::vector<QString>{titled(LoginWarningAText())});
    EXPECT_EQ(picturesDuringConnect, programFolder() + QStringLiteral("Cache.PIC/"))
        << "under the program folder while connecting";
    EXPECT_EQ(PicCacheDir(), dataFolderSlash() + QStringLiteral("Cache.PIC/")) << "under the data folder after";
    EXPECT_TRUE(CurrentUserSecurity.Valid);
    // The same level the other tests give their operator, here reached without a row in the table.
    EXPECT_EQ(CurrentUserSecurity.SecLevel, 90);
    EXPECT_TRUE(windowShown());
}

TEST_P(Startup, SettingsThatCannotBeWrittenAreToldAndNoWindowOpens)
{
    operatorAt(90);
    // An ordinary file stands where the settings root should be, so no folder or file can be
    // created beneath it. Unlike taking away write permission, this also stops root.
    const QString blocked = shell.scratch() + QStringLiteral("/blocked");
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The settings cannot be read from here either, so Main starts from the default folder and
    // asks. The three boxes are the question, the folder prompt and the warning that storing
    // failed.
    WylSettingsStore::setRootFolder(1, blocked);
    prompts.thenPress(ui::vbYes).thenEnter(dataFolder());
    EXPECT_FALSE(Main());
    // Finding the data is not enough: the start ends if the folder just chosen cannot be stored.
    EXPECT_FALSE(windowShown());
    ASSERT_EQ(prompts.count(), 3u);
    EXPECT_EQ(prompts.last().text,
              QStringLiteral("Unable to store the data folder '") + dataFolderSlash() + QStringLiteral("' in the machine settings."));
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Exclamation);
    EXPECT_EQ(prompts.last().title, QStringLiteral("Gantro"));
}

TEST_P(StartupOnOlderFile, YesAndTwoFoldersFindTheFileUpgradeItAndStoreTheFolder)
{
    operatorAt(90);
    QTemporaryDir empty;
    const QString emptyFolder = empty.path() + QLatin1Char('/');
    // Two rounds of question and folder prompt. The first folder exists but holds no data file, so
    // the question returns; the second holds the older file.
    prompts.thenPress(ui::vbYes).thenEnter(empty.path()).thenPress(ui::vbYes).thenEnter(dataFolder());
    ASSERT_TRUE(Main());
    ASSERT_EQ(prompts.count(), 4u);
    // Each folder prompt starts from the folder that has just failed: the program's default in the
    // first round, the empty folder in the second.
    EXPECT_EQ(prompts.records()[1].defaultText, programFolder() + QStringLiteral("GantroData/"));
    EXPECT_EQ(prompts.records()[2].text, DATAConnectQuestionText(emptyFolder)) << "asked again naming the folder with \"/\"";
    EXPECT_EQ(prompts.records()[3].defaultText, emptyFolder);
    EXPECT_TRUE(windowShown());
    EXPECT_EQ(SettingsDataPathGet(), dataFolderSlash());
    EXPECT_TRUE(visitsHas(QStringLiteral("AlertAt")));
    EXPECT_TRUE(visitsHas(QStringLiteral("LogoutAt")));
}

TEST_P(StartupOnOlderFile, ARefusedOperatorGetsTheRefusalAndNoWindowAfterTheUpgrade)
{
    // One row for somebody else is enough to rule out the administrator fallback of an empty
    // table, and its level of 95 does nothing for the current operator.
    addOperator(Value(QStringLiteral("someone-else")), 95);
    storeDataFolder(dataFolder());
    EXPECT_FALSE(Main());
    EXPECT_FALSE(windowShown());
    EXPECT_EQ(boxes(), std::vector<QString>{titled(LoginRefusalCText(vb::CStr(CurrentOperatorId())))});
    // The schema step comes before the login check, so the file is upgraded even though the
    // operator is then turned away.
    EXPECT_TRUE(visitsHas(QStringLiteral("AlertAt"))) << "the upgrade ran on the file";
    // The refusal comes back as Main's False; the start does not end the run by itself.
    EXPECT_EQ(shell.endRunCalls, 0);
}

TEST_P(StartupOnOlderFile, ABadgeViewWithoutALineBreakEndsTheStartWithTheWarning)
{
    if (isPg())
        GTEST_SKIP() << "the server lays out every view with FROM on a line of its own";
    operatorAt(90);
    // Joins the two halves of the view with a space instead of a line break, so FROM does not
    // begin a line, which is the layout this test expects the upgrade to give up on.
    const QString oneLine = olderfile::badgeSelect() + QStringLiteral(" ") + olderfile::badgeFrom();
    sql(QStringLiteral("DROP VIEW vwBadge"));
    sql(QStringLiteral("CREATE VIEW vwBadge AS ") + oneLine);
    storeDataFolder(dataFolder());
    EXPECT_FALSE(Main());
    EXPECT_FALSE(windowShown());
    EXPECT_EQ(boxes(), std::vector<QString>{titled(DATACheckSchemaWarningText())});
    EXPECT_EQ(prompts.last().icon, ui::MsgBoxIcon::Critical);
    // The view must still read exactly as created: the upgrade may not leave it dropped or half
    // rewritten when it stops.
    EXPECT_EQ(ado::viewText(*conn.Connection, QStringLiteral("vwBadge")), oneLine);
}

#ifndef GANTRO_TEST_POSTGRESQL
// The boxes of the start-up as the program shows them, for review.
TEST(StartupBoxes, RenderForReview)
{
    // This is a plain TEST without the fixture, so the title that SetUp would set has to be set
    // here for the window title check to hold.
    ui::setProgramTitle(ProgramTitle());
    const struct {
        const char* file;
        QString text;
        int style;
    } boxes[] = {
        {"startup-question.png", DATAConnectQuestionText(QStringLiteral("/srv/gantro/data/")),
         ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2},
        {"startup-no-data.png", DATAConnectFailedText(), ui::vbCritical},
        {"startup-not-stored.png", DATAConnectNotStoredText(QStringLiteral("/srv/gantro/data/")), ui::vbExclamation},
        {"startup-schema-warning.png", DATACheckSchemaWarningText(), ui::vbCritical},
        {"startup-illegal-entry.png", QStringLiteral("Illegal entry!\r\nPlease try again!"), ui::vbExclamation},
    };
    for (const auto& b : boxes) {
        ui::MessageBoxRequest request;
        request.text = b.text;
        request.style = b.style;
        // Built without a parent, so no other object deletes the box and the unique_ptr has to own
        // it.
        std::unique_ptr<QMessageBox> box(ui::QtPromptHandler::buildMessageBox(request, nullptr));
        // show() returns at once, where exec() would wait for a click that does not come. The
        // event round after it lets the box lay itself out before it is grabbed.
        box->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Gantro"));
        EXPECT_TRUE(box->grab().save(testOutputDir(QStringLiteral("shell")) + QLatin1Char('/') + QLatin1String(b.file)));
    }
}
#endif

// TEST_P cases run only once their suite is instantiated, and suites go by fixture class, so the
// two classes each need a line.
GANTRO_DB_TEST_ENGINES(Startup);
GANTRO_DB_TEST_ENGINES(StartupOnOlderFile);

} // namespace
