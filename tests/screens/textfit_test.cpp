// Every text of both programs shown whole. One walker goes over each window
// and dialog as the operator opens it (the main window on each page, the
// visit and booking dialogs in their modes and widened, the editors
// collapsed and expanded and on each page, the properties window on each
// page, the About box, the camera windows, the scanning station stopped and
// scanning) and measures every label, button, check box, frame title, tab,
// list heading, combo entry and date or time input with its font against
// the room its control gives it. The pictures go to
// build/test-output/screens, with a table of the windows and what did not
// fit (textfit.txt).
//
// Also: the lists' last column keeps its own width (it is not stretched
// over the rest of the row), and a list's caption row is still shown after
// the window is maximised, restored or resized.

#include "tests/Gantro/shell/MainWindowFixture.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TextFit.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/badges/frmCameraCapture.h"
#include "Gantro/badges/mdlWyGTAppsCamUtils.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/editors/GantroLaunchers.h"
#include "Gantro/editors/frmGantroVisitorAE.h"
#include "GantroBC/frmGantroBC.h"
#include "platform/devices/CameraTestPattern.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTextStream>

#include <functional>
#include <map>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;

namespace {

class TextFitTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(mdlGTAppsPictureUtils::PicStockPicturesCreate(shell.scratch(), nullptr, &error))
            << error.toStdString();
        ASSERT_TRUE(QDir(shell.scratch()).mkpath(QStringLiteral("RPXFiles")));
        prompts.setResponder([this](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            if (r.kind != ui::PromptKind::ModalDialog)
                return std::nullopt;
            return ui::Answer::fillDialog([this](QDialog& d) { walkDialog(d); });
        });
    }

    void TearDown() override
    {
        prompts.setResponder({});
        station.reset();
        MainWindowFixture::TearDown();
    }

    static QString outputDir() { return testOutputDir(QStringLiteral("screens")); }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Measures a window as it is shown now and saves its picture.
    void inspect(const QString& name, QWidget& w)
    {
        w.show();
        settle();
        EXPECT_TRUE(w.grab().save(QDir(outputDir()).filePath(name + QStringLiteral(".png")))) << name.toStdString();
        results[name] = textFitProblems(w);
    }

    static QString slug(QString text)
    {
        text.remove(QLatin1Char('&'));
        return text.simplified().replace(QLatin1Char(' '), QLatin1Char('-')).toLower();
    }

    // A window on each of its pages (each tab of each tab strip), or as it
    // is when it has none.
    void inspectPages(const QString& name, QWidget& w)
    {
        w.show();
        settle();
        QList<QTabBar*> strips;
        for (QTabBar* t : w.findChildren<QTabBar*>())
            if (t->isVisibleTo(&w) && t->count() > 1)
                strips << t;
        if (strips.isEmpty()) {
            inspect(name, w);
            return;
        }
        for (QTabBar* t : strips) {
            const int was = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i) || !t->isTabEnabled(i))
                    continue;
                t->setCurrentIndex(i);
                emit t->tabBarClicked(i);
                inspect(name + QLatin1Char('-') + slug(t->tabText(i)), w);
            }
            t->setCurrentIndex(was);
        }
    }

    // A dialog shown through the modal seam: on each page, then widened or
    // expanded by its ">>" button when it has one.
    void walkDialog(QDialog& d)
    {
        const QString name = d.objectName() + (mode.isEmpty() ? QString() : QLatin1Char('-') + mode);
        inspectPages(name, d);
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            const QString text = b->text().remove(QLatin1Char('&'));
            if (b->isVisibleTo(&d) && b->isEnabled() && (text == QLatin1String(">>") || text == QLatin1String("<<"))) {
                b->click();
                settle();
                inspectPages(name + (text == QLatin1String(">>") ? QStringLiteral("-wide") : QStringLiteral("-collapsed")), d);
                break;
            }
        }
    }

    // The station of the scanning program on this data file; its reader on
    // a pseudo-terminal.
    mdlGantroBCMain::frmGantroBC& openStation()
    {
        RegistryUtils r;
        const vb::Value app(QStringLiteral("Gantro")), section(QStringLiteral("Barcode"));
        r.SetREGSetting(app, section, QStringLiteral("COMPort"), QStringLiteral("2"), 1);
        r.SetREGSetting(app, section, QStringLiteral("COM2"), pty.slavePath(), 1);
        EXPECT_TRUE(SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(dataFolder())));
        station = std::make_unique<mdlGantroBCMain::frmGantroBC>();
        station->Form_Activate();
        return *station;
    }

    // The table of the windows, for review beside the pictures.
    void writeTable()
    {
        QFile f(QDir(outputDir()).filePath(QStringLiteral("textfit.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        QTextStream out(&f);
        for (const auto& [name, problems] : results) {
            out << name << ": " << (problems.isEmpty() ? QStringLiteral("every text whole") : QString()) << '\n';
            for (const QString& p : problems)
                out << "    " << p << '\n';
        }
    }

    ui::PromptRecorder prompts;
    PtyPair pty;
    QString mode;
    std::map<QString, QStringList> results;
    std::unique_ptr<mdlGantroBCMain::frmGantroBC> station;
};

TEST_P(TextFitTest, EveryTextOfEveryWindowIsShownWhole)
{
    signIn(90, true);
    sql(QStringLiteral("INSERT INTO Sites (SiteName) VALUES ('North Gate')"));
    const DeskDay day = addDeskDay();
    const qint32 employee = addEmployee(QStringLiteral("Erin Employee"));
    // A visitor whose name is written in Chinese.
    addVisit(addBadge(addVisitor(QString::fromUtf8("\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e"))), vb::makeDate(2026, 12, 17), 10, 5);
    frmGantroMain& main = loadWindow();
    main.show();
    settle();
    main.Form_Activate();

    // Each row opens its windows; the names are those of the pictures.
    const struct {
        const char* mode;
        std::function<void()> open;
        std::vector<const char*> windows;
    } cases[] = {
        {"", [&] { inspectPages(QStringLiteral("frmGantroMain"), main); },
         {"frmGantroMain-current", "frmGantroMain-future", "frmGantroMain-history", "frmGantroMain-active-badges"}},
        {"new", [&] { main.LaunchVisitForm(0, 1); }, {"frmGantroVisitAE-new", "frmGantroVisitAE-new-wide"}},
        {"edit", [&] { main.LaunchVisitForm(day.inBuilding, 1); }, {"frmGantroVisitAE-edit"}},
        {"view", [&] { main.LaunchVisitForm(day.finished, 6); }, {"frmGantroVisitAE-view"}},
        {"new", [&] { main.LaunchBookingForm(vb::Value::null()); },
         {"frmGantroBookingAE-new", "frmGantroBookingAE-new-wide"}},
        {"edit", [&] { main.LaunchBookingForm(vb::Value(day.booking)); }, {"frmGantroBookingAE-edit"}},
        {"view",
         [&] {
             const int level = CurrentUserSecurity.SecLevel;
             CurrentUserSecurity.SecLevel = 50;
             main.LaunchBookingForm(vb::Value(day.booking));
             CurrentUserSecurity.SecLevel = level;
         },
         {"frmGantroBookingAE-view"}},
        {"", [&] { mdlGantroEditors::LaunchCompanyEdit(vb::Value(1), &main); },
         {"frmGantroCompAE", "frmGantroCompAE-collapsed"}},
        {"", [&] {
             qint32 chosen = 0;
             mdlGantroEditors::LaunchSiteChanger(vb::Value(1), &main, chosen);
         },
         {"frmGantroSiteChange"}},
        {"", [&] { mdlGantroEditors::LaunchSiteEdit(vb::Value(1), &main); }, {"frmGantroSiteE"}},
        {"", [&] { mdlGantroEditors::LaunchHostEdit(vb::Value(employee), &main); }, {"frmGantroHostAE"}},
        {"", [&] { mdlGantroEditors::LaunchEmployeeAE(vb::Value(employee), false, &main); },
         {"frmGantroEmployeeAE-details", "frmGantroEmployeeAE-security"}},
        {"", [&] {
             mdlGantroEditors::frmGantroVisitorAE editor(&main);
             editor.setCompanyID(vb::Value(1));
             editor.setVisitorID(vb::Value(qint32(1)));
             walkDialog(editor);
         },
         {"frmGantroVisitorAE"}},
        {"", [&] { main.LaunchProperties(MainConnection); }, {}},
        {"", [&] { main.AboutShow(); }, {"frmGantroAbout"}},
        {"", [&] {
             devices::TestPatternCamera camera(1);
             mdlWyGTAppsCamUtils::LaunchCameraConfig(&main);
         },
         {"frmCameraConfig"}},
        {"", [&] {
             devices::TestPatternCamera camera(1);
             ui::PictureBox target;
             mdlWyGTAppsCamUtils::LaunchImageCapture(&main, &target);
         },
         {"frmCameraCapture"}},
        {"", [&] { inspect(QStringLiteral("frmGantroBC-stopped"), openStation()); }, {"frmGantroBC-stopped"}},
        {"", [&] {
             ASSERT_TRUE(station);
             ASSERT_TRUE(station->StartScanning());
             inspect(QStringLiteral("frmGantroBC-scanning"), *station);
         },
         {"frmGantroBC-scanning"}},
    };
    for (const auto& c : cases) {
        mode = QString::fromLatin1(c.mode);
        c.open();
        for (const char* w : c.windows)
            EXPECT_TRUE(results.count(QString::fromLatin1(w))) << w << " was not opened";
    }
    EXPECT_GE(std::count_if(results.begin(), results.end(),
                            [](const auto& r) { return r.first.startsWith(QLatin1String("frmGantroProperties")); }),
              2)
        << "the properties window on each page";
    writeTable();
    for (const auto& [name, problems] : results)
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
}

// Names in Chinese, Japanese and Korean have their letters in the interface
// font or a fall-back face of the desktop (no empty boxes).
TEST(InterfaceFont, NamesInOtherScriptsHaveTheirLetters)
{
    for (const char* name : {"\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e", "\xe7\x94\xb0\xe4\xb8\xad\xe3\x81\x95\xe3\x81\x8f\xe3\x82\x89",
                             "\xea\xb9\x80\xeb\xaf\xbc\xec\xa4\x80", "Zo\xc3\xab M\xc3\xbcller"}) {
        QTextLayout layout(QString::fromUtf8(name), ui::interfaceFont());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns())
            for (quint32 glyph : run.glyphIndexes()) {
                ++glyphs;
                EXPECT_NE(glyph, 0u) << name << " in " << run.rawFont().familyName().toStdString();
            }
        EXPECT_GT(glyphs, 0) << name;
    }
    EXPECT_EQ(QFontInfo(ui::interfaceFont()).family(), QStringLiteral("Liberation Sans"));
}

// The measurements above are made in the interface font, which the test
// main sets; they hold for the operator only when each program sets it too.
// Each program is started (offscreen, on a settings root of its own, where
// the main program waits on its data-folder question) until it says the face
// it draws in.
TEST(InterfaceFont, BothProgramsDrawInIt)
{
    for (const char* program : {GANTRO_PROGRAM, GANTROBC_PROGRAM}) {
        SCOPED_TRACE(program);
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(QDir(scratch.path()).mkpath(QStringLiteral("runtime")));
        QFile::setPermissions(scratch.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                              | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("gantro.font.info=true"));
        env.insert(QStringLiteral("WYNDLE_MACHINE_SETTINGS"), scratch.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.filePath(QStringLiteral("runtime")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(scratch.path());
        p.start(QString::fromUtf8(program), {});
        ASSERT_TRUE(p.waitForStarted(10000));
        // The font's line, once the program has written it whole.
        auto fontLine = [&p, err = QString()]() mutable {
            err += QString::fromUtf8(p.readAllStandardError());
            const qsizetype at = err.indexOf(QStringLiteral("gantro.font:"));
            const qsizetype end = at < 0 ? -1 : err.indexOf(QLatin1Char('\n'), at);
            return end < 0 ? QString() : err.mid(at, end - at).trimmed();
        };
        QString said;
        QElapsedTimer t;
        t.start();
        while (said.isEmpty() && t.elapsed() < 30000 && p.state() == QProcess::Running) {
            p.waitForReadyRead(500);
            said = fontLine();
        }
        if (said.isEmpty())
            said = fontLine();
        p.kill();
        p.waitForFinished(10000);
        EXPECT_EQ(said, QStringLiteral("gantro.font: interface font Liberation Sans 8 pt"));
    }
}

// The caption row of a list (the filter entry it shows) is on screen, and the
// list's last column has the width its set-up gave it.
TEST_P(TextFitTest, ListsKeepTheirCaptionRowAndLastColumnThroughResizes)
{
    signIn(90);
    addDeskDay();
    frmGantroMain& main = loadWindow();
    main.show();
    settle();
    main.Form_Activate();
    settle();
    // The current list's columns narrowed so that its row is shorter than
    // the list (as on a wide screen): a stretched last column would take the
    // rest of the row.
    for (int page = 0; page < frmGantroMain::PageCount; ++page) {
        ui::DataGrid& grid = *main.tdbVIS[page];
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.column(c).visible() && grid.column(c).dataField() != QLatin1String("IsEmployee"))
                grid.column(c).setWidth(300);
    }

    const struct {
        const char* step;
        std::function<void()> act;
    } steps[] = {
        {"shown", [] {}},
        {"maximised", [&] { main.showMaximized(); }},
        {"restored", [&] { main.showNormal(); }},
        {"resized by the desktop", [&] { main.resize(main.width() + 120, main.height() + 80); }},
        {"maximised again", [&] { main.showMaximized(); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        settle();
        for (int page = 0; page < frmGantroMain::PageCount; ++page) {
            if (!main.fmeVISPages[page]->isVisible())
                continue;
            ui::DataGrid& grid = *main.tdbVIS[page];
            EXPECT_FALSE(grid.caption().isEmpty()) << "page " << page;
            bool shown = false;
            for (QLabel* l : grid.findChildren<QLabel*>())
                shown = shown || (l->isVisible() && !l->text().isEmpty() && l->text() == grid.caption() && l->height() > 0);
            EXPECT_TRUE(shown) << "page " << page << ": the caption row \"" << grid.caption().toStdString()
                               << "\" is not on screen";
            const ui::DataGridColumn& last = grid.column(QStringLiteral("IsEmployee"));
            EXPECT_EQ(grid.view()->horizontalHeader()->sectionSize(last.index()), ui::twipsToPixelsX(last.width()))
                << "page " << page << ": the last column is stretched over the row";
        }
    }
}

} // namespace

GANTRO_DB_TEST_ENGINES(TextFitTest);
