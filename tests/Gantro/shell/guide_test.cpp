// The operator's guide against the program: the statements that can be
// checked by machine are. Every heading of the Markdown reaches the built
// PDF (a stray "<...>" would swallow the rest of the guide), each list's
// filter entries are named exactly as the list offers them, every message
// and station history line it quotes is a text of the program, and every
// picture it names exists and is embedded. Where the guide says a box
// appears (which button, which chapter), a table below ties the quoted text,
// in its exact letter case, to the procedure that shows it; the settings the
// guide puts on a page of the properties window are looked up on that page
// of the real window, and the visit dialog's quick search is used as the
// guide tells. The first pages go to build/test-output/shell/guide-page-N.png
// for review.

#include "Gantro/shell/GantroListStatements.h"
#include "Gantro/shell/frmGantroMain.h"
#include "tests/Gantro/shell/MainWindowFixture.h"
#include "tests/support/TestSupport.h"

#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"
#include "Gantro/visits/VisitPickLists.h"
#include "Gantro/visits/frmGantroVisitAE.h"
#include "platform/ui/Prompt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

const QString kSourceDir = QStringLiteral(GANTRO_SOURCE_DIR);

QString guideMarkdown()
{
    QFile f(kSourceDir + QStringLiteral("/docs/help/GantroHelp.md"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's text with the renderer's ligatures undone and blanks squeezed.
QString pdfText()
{
    QString text = run(QStringLiteral("pdftotext"), {frmGantroMain::HelpDocumentPath(), QStringLiteral("-")});
    text.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    return text.simplified();
}

// Markdown's inline marks taken off: bold, code, escapes.
QString plain(QString cell)
{
    cell.remove(QStringLiteral("**")).remove(QLatin1Char('`'));
    cell.replace(QRegularExpression(QStringLiteral(R"(\\(.))")), QStringLiteral("\\1"));
    return cell.trimmed();
}

// The first cells of the table whose header row begins with header.
QStringList firstColumn(const QString& markdown, const QString& header)
{
    QStringList cells;
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("| ") + header + QStringLiteral(" |")))
            continue;
        for (int j = i + 2; j < lines.size() && lines[j].startsWith(QLatin1Char('|')); ++j)
            cells << plain(lines[j].section(QLatin1Char('|'), 1, 1));
        break;
    }
    return cells;
}

// The text of every C++ source of the programs and their layers.
const QString& programSources()
{
    static const QString all = [] {
        QString text;
        for (const char* folder : {"Gantro", "GantroBC", "base", "entities", "platform", "UI", "DI", "BaseUI"}) {
            QDirIterator it(kSourceDir + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                if (f.open(QIODevice::ReadOnly))
                    text += QString::fromUtf8(f.readAll());
            }
        }
        return text;
    }();
    return all;
}

// A quoted text is the program's when each of its fixed parts is: the parts
// between "..." (a name, a number) and, for the station's lines, between the
// brackets the station adds. A part the program builds from two texts (one
// word group after the other) is found as two.
bool inProgram(const QString& quoted, bool splitBrackets)
{
    QString pattern = QStringLiteral("\\.\\.\\.");
    if (splitBrackets)
        pattern += QStringLiteral("|[()]");
    for (QString part : quoted.split(QRegularExpression(pattern), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty() || programSources().contains(part))
            continue;
        bool asTwo = false;
        for (qsizetype space = part.indexOf(QLatin1Char(' ')); space > 0 && !asTwo;
             space = part.indexOf(QLatin1Char(' '), space + 1))
            asTwo = programSources().contains(part.left(space)) && programSources().contains(part.mid(space + 1));
        if (!asTwo)
            return false;
    }
    return true;
}

// The guide's chapter whose heading begins "## number.", one entry a line:
// a paragraph, a list item or a table row.
QStringList chapterLines(const QString& markdown, const QString& number)
{
    QStringList lines;
    bool inside = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("## ")))
            inside = line.startsWith(QStringLiteral("## ") + number + QLatin1Char('.'));
        else if (inside && !line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

// A quoted text of the guide: in double quotes in a sentence, or a cell of
// the message table (its first column).
bool quotes(const QString& line, const QString& text)
{
    const QString cell = line.startsWith(QLatin1Char('|')) ? plain(line.section(QLatin1Char('|'), 1, 1)) : QString();
    return cell == text || line.contains(QLatin1Char('"') + text + QLatin1Char('"'));
}

QString sourceText(const QString& file)
{
    QFile f(kSourceDir + QLatin1Char('/') + file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The body of the procedure defined in `source` whose definition line (at
// the start of a line) names `procedure` followed by "(": up to the closing
// brace at the start of a line, or the line itself for a one-line body.
QString procedureBody(const QString& source, const QString& procedure)
{
    const QRegularExpression definition(QStringLiteral("^[A-Za-z][^;\\n]*\\b") + QRegularExpression::escape(procedure)
                                            + QStringLiteral("\\("),
                                        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = definition.match(source);
    if (!m.hasMatch())
        return QString();
    const qsizetype lineEnd = source.indexOf(QLatin1Char('\n'), m.capturedStart());
    if (source.mid(m.capturedStart(), lineEnd - m.capturedStart()).trimmed().endsWith(QLatin1Char('}')))
        return source.mid(m.capturedStart(), lineEnd - m.capturedStart());
    const qsizetype end = source.indexOf(QStringLiteral("\n}"), m.capturedStart());
    return end < 0 ? QString() : source.mid(m.capturedStart(), end - m.capturedStart());
}

// The procedure shows the text: each fixed part (between "...") is one of
// its string literals, or the literal ending the part with the rest of the
// part a literal of the same source file (a text built from a fixed opening
// and the procedure's own word: "Please select a " + "Visitor"). Letter case
// counts. The program's title in quotes ('Gantro') is filled in by the
// program and stands for "...".
bool procedureShows(const QString& source, const QString& body, QString text)
{
    text.replace(QStringLiteral("'Gantro'"), QStringLiteral("'...'"));
    for (QString part : text.split(QStringLiteral("..."), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty() || body.contains(part))
            continue;
        bool built = false;
        for (qsizetype space = part.indexOf(QLatin1Char(' ')); space > 0 && !built;
             space = part.indexOf(QLatin1Char(' '), space + 1))
            built = body.contains(QLatin1Char('"') + part.mid(space + 1) + QLatin1Char('"'))
                && source.contains(QLatin1Char('"') + part.left(space + 1) + QLatin1Char('"'));
        if (!built)
            return false;
    }
    return true;
}

// Where the guide says a box appears: the chapter, words of the line that
// quotes it (the button or action that brings it: "**OK**", "pencil"; empty
// for any line of the chapter), the text as the guide quotes it, the box's
// title ("" for the program's own; a box of the file named) and the
// procedure that shows it or decides its words.
struct BoxPlace {
    const char* chapter;
    const char* near;
    const char* text;
    const char* title;
    const char* file;
    const char* procedure;
};

const BoxPlace kBoxPlaces[] = {
    // The visit dialog's OK: the first missing entry, titled as a refused record.
    {"3", "**OK**", "Please select a Company", "Invalid Visit Record", "Gantro/visits/DialogEndOfWork.cpp", "RecordRefsValidate"},
    {"3", "**OK**", "Please select a Visitor", "Invalid Visit Record", "Gantro/visits/DialogEndOfWork.cpp", "RecordRefsValidate"},
    {"3", "**OK**", "Must set either a host or a function.", "Invalid Visit Record", "Gantro/visits/DialogEndOfWork.cpp", "RecordRefsValidate"},
    {"13", "OK was pressed", "Please select a Company", "Invalid Visit Record", "Gantro/visits/DialogEndOfWork.cpp", "RecordRefsValidate"},
    {"13", "OK was pressed", "Please select a Visitor", "Invalid Visit Record", "Gantro/visits/DialogEndOfWork.cpp", "RecordRefsValidate"},
    {"13", "host being visited", "Must set either a host or a function.", "Invalid Visit Record", "Gantro/visits/DialogEndOfWork.cpp", "RecordRefsValidate"},
    // The visitor's + and pencil beside Visitor Name, under the program's title.
    {"3", "**+**", "Please select a company.", "", "Gantro/visits/VisitPickLists.cpp", "VisitPickLists::VisitorAddEditControl"},
    {"3", "pencil", "Please select a visitor.", "", "Gantro/visits/VisitPickLists.cpp", "VisitPickLists::VisitorAddEditControl"},
    {"13", "**+** or pencil", "Please select a company.", "", "Gantro/visits/VisitPickLists.cpp", "VisitPickLists::VisitorAddEditControl"},
    {"13", "pencil", "Please select a visitor.", "", "Gantro/visits/VisitPickLists.cpp", "VisitPickLists::VisitorAddEditControl"},
    {"13", "function's pencil", "Please select a function.", "", "Gantro/common/GantroFunctions.cpp", "FunctionEDIT"},
    // Saving a visit.
    {"3", "already in the building", "Visitor is already logged as being in site '...'", "", "Gantro/visits/VisitAELogic.cpp", "alreadySignedInText"},
    {"3", "**OK**", "Print Badge?", "Print Badge", "Gantro/visits/VisitAELogic.cpp", "VisitAELogic::VisitFormClose"},
    {"6", "signed in", "Print Badge?", "Print Badge", "Gantro/visits/VisitAELogic.cpp", "VisitAELogic::VisitFormClose"},
    {"13", "barred", "Do you wish to continue with visit?", "", "Gantro/visits/DialogEndOfWork.cpp", "VisitorRecordCheck"},
    {"3", "expiry", "NEEDS TO BE ISSUED to the visitor", "", "Gantro/visits/VisitAELogic.cpp", "VisitAELogic::VisitDataSave"},
    {"13", "expired", "NEEDS TO BE ISSUED to the visitor", "", "Gantro/visits/VisitAELogic.cpp", "VisitAELogic::VisitDataSave"},
    // The lists' row commands and printing.
    {"2", "Cancel Future Booking", "Cancel future booking", "Cancel Future Booking", "Gantro/shell/frmGantroMainPopups.cpp", "frmGantroMain::PopupCommandRun"},
    {"13", "deletes the booking", "Cancel future booking", "Cancel Future Booking", "Gantro/shell/frmGantroMainPopups.cpp", "frmGantroMain::PopupCommandRun"},
    {"5", "signed out meanwhile", "Visit not found (maybe already booked out?)", "", "Gantro/shell/mdlGantroMain.cpp", "VisitBookout"},
    {"13", "signed out meanwhile", "Visit not found (maybe already booked out?)", "", "Gantro/shell/mdlGantroMain.cpp", "VisitBookout"},
    {"11", "empty list", "Nothing to print!", "", "Gantro/shell/frmGantroMainPrint.cpp", "frmGantroMain::ControlPrintGrid"},
    {"13", "list is empty", "Nothing to print!", "", "Gantro/shell/frmGantroMainPrint.cpp", "frmGantroMain::ControlPrintGrid"},
    // Starting, and the camera.
    {"1", "new data file", "There are no employees setup with login rights to 'Gantro'.", "", "Gantro/common/GantroOperator.cpp", "LoginWarningAText"},
    {"1", "no login", "Login ID '...' is not known to 'Gantro'", "", "Gantro/common/GantroOperator.cpp", "LoginRefusalCText"},
    {"1", "not a full path", "Illegal entry!", "", "Gantro/common/GantroFolderEntry.cpp", "FolderEntryPrompt"},
    {"13", "full path", "Illegal entry!", "", "Gantro/common/GantroFolderEntry.cpp", "FolderEntryPrompt"},
    {"6", "no camera connected", "There are no camera devices connected to configure.", "", "Gantro/badges/mdlWyGTAppsCamUtils.cpp", "NoCameraText"},
    {"13", "No camera is connected", "There are no camera devices connected to configure.", "", "Gantro/badges/mdlWyGTAppsCamUtils.cpp", "NoCameraText"},
};

// A setting of the properties window: the caption it has in the window and
// the words the guide names it by on the page it is on.
struct PageSetting {
    const char* caption;
    const char* words;
};

const PageSetting kPageSettings[] = {
    {"Badge Format", "badge format"},
    {"Printer when printing badges:", "printer for badges"},
    {"Printer when printing reports:", "printer for reports"},
    {"Internationalisation", "region"},
    {"Network Settings", "data folder"},
    {"Default Company Image", "company picture"},
    {"Default Visitor Image", "default visitor picture"},
};

} // namespace

TEST(GuideTest, EveryHeadingReachesThePdfAndTheFirstPagesAreRendered)
{
    const QString markdown = guideMarkdown();
    ASSERT_FALSE(markdown.isEmpty());
    const QString text = pdfText();
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing for " << frmGantroMain::HelpDocumentPath().toStdString();
    const QRegularExpression heading(QStringLiteral("^#+ (.+)$"), QRegularExpression::MultilineOption);
    int headings = 0;
    for (auto it = heading.globalMatch(markdown); it.hasNext(); ++headings) {
        const QString title = plain(it.next().captured(1));
        EXPECT_TRUE(text.contains(title)) << "heading missing from the PDF: " << title.toStdString();
    }
    EXPECT_GT(headings, 10);
    // The last words of the guide are there too: nothing swallowed the end.
    const QString last = markdown.trimmed().section(QLatin1Char('\n'), -1).simplified();
    EXPECT_TRUE(text.contains(plain(last).remove(QStringLiteral("**")))) << last.toStdString();

    const QString prefix = testOutputDir(QStringLiteral("shell")) + QStringLiteral("/guide-page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"), QStringLiteral("-f"),
                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("3"),
                                     frmGantroMain::HelpDocumentPath(), prefix});
    EXPECT_TRUE(QFileInfo::exists(prefix + QStringLiteral("-01.png")));
}

TEST(GuideTest, EachListsFilterEntriesAreNamedAsTheListOffersThem)
{
    const QString markdown = guideMarkdown();
    const char* const lists[] = {"Current", "Future", "History", "Active Badges"};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(lists[page]);
        const QStringList named = firstColumn(markdown, QLatin1String(lists[page]) + QStringLiteral(" filter entry"));
        QStringList offered;
        for (const GantroLists::FilterEntry& entry : GantroLists::ListDefinition(page).filters)
            offered << entry.text;
        EXPECT_EQ(named, offered) << "the guide's table names each entry, in the box's order";
    }
}

TEST(GuideTest, EveryMessageAndStationLineItQuotesIsTheProgramsOwn)
{
    const QString markdown = guideMarkdown();
    const QStringList messages = firstColumn(markdown, QStringLiteral("Message"));
    EXPECT_GE(messages.size(), 15);
    for (const QString& message : messages)
        EXPECT_TRUE(inProgram(message, false)) << "not a message of the program: " << message.toStdString();
    const QStringList lines = firstColumn(markdown, QStringLiteral("History line"));
    EXPECT_GE(lines.size(), 10);
    for (const QString& line : lines)
        EXPECT_TRUE(inProgram(line, true)) << "not a history line of the station: " << line.toStdString();
    // The check itself tells a made-up text from a real one.
    EXPECT_FALSE(inProgram(QStringLiteral("Your visitor has been teleported."), false));
}

TEST(GuideTest, EveryPictureItNamesExistsAndIsEmbedded)
{
    const QString markdown = guideMarkdown();
    const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\(([^)]+)\))"));
    int named = 0;
    for (auto it = picture.globalMatch(markdown); it.hasNext(); ++named) {
        const QString path = kSourceDir + QStringLiteral("/docs/help/") + it.next().captured(1);
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    }
    EXPECT_GE(named, 8);
    // pdfimages lists one line per image after its two header lines.
    const QString list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), frmGantroMain::HelpDocumentPath()});
    EXPECT_EQ(list.trimmed().count(QLatin1Char('\n')) - 1, named);
}

TEST(GuideTest, EachBoxItQuotesIsShownWhereTheGuideSaysByTheProcedureNamed)
{
    const QString markdown = guideMarkdown();
    QSet<QString> tabled;
    for (const BoxPlace& place : kBoxPlaces) {
        const QString text = QString::fromUtf8(place.text), near = QString::fromUtf8(place.near);
        SCOPED_TRACE(std::string("chapter ") + place.chapter + ": " + place.text);
        tabled << text;
        bool quoted = false;
        for (const QString& line : chapterLines(markdown, QString::fromUtf8(place.chapter)))
            quoted = quoted || (quotes(line, text) && line.contains(near));
        EXPECT_TRUE(quoted) << "the chapter quotes it on no line naming \"" << place.near << "\"";

        const QString source = sourceText(QString::fromUtf8(place.file));
        const QString body = procedureBody(source, QString::fromUtf8(place.procedure));
        ASSERT_FALSE(body.isEmpty()) << place.procedure << " is not defined in " << place.file;
        EXPECT_TRUE(procedureShows(source, body, text)) << place.procedure << " does not show it";
        if (*place.title) {
            EXPECT_TRUE(source.contains(QLatin1Char('"') + QString::fromUtf8(place.title) + QLatin1Char('"')))
                << place.file << " has no box titled \"" << place.title << "\"";
        }
    }

    // Wherever the guide quotes a text of the table, the table has that
    // place: a box quoted under the wrong button or chapter fails.
    QString chapter;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("## ")))
            chapter = line.mid(3).section(QLatin1Char('.'), 0, 0);
        for (const QString& text : tabled) {
            if (!quotes(line, text))
                continue;
            bool placed = false;
            for (const BoxPlace& place : kBoxPlaces)
                placed = placed
                    || (text == QString::fromUtf8(place.text) && chapter == QString::fromUtf8(place.chapter)
                        && line.contains(QString::fromUtf8(place.near)));
            EXPECT_TRUE(placed) << "chapter " << chapter.toStdString() << " quotes \"" << text.toStdString()
                                << "\" where the program does not show it: " << line.toStdString();
        }
    }
}

namespace {

class GuideWindowsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        signIn(90);
        loadWindow();
        prompts.clear();
    }

    // Opens the window through `launch` and hands it to `inspect` while open.
    void whileOpen(const std::function<void()>& launch, const std::function<void(QDialog&)>& inspect)
    {
        prompts.setResponder([inspect](const ui::PromptRecord& r) -> std::optional<ui::Answer> {
            if (r.kind != ui::PromptKind::ModalDialog)
                return std::nullopt;
            return ui::Answer::fillDialog([inspect](QDialog& d) { inspect(d); });
        });
        launch();
    }
};

QString captionOf(const QWidget* w)
{
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    return QString();
}

} // namespace

// Each setting is named on the bullet of the page the window shows it on,
// and on no other page's bullet.
TEST_P(GuideWindowsTest, EachPropertiesSettingIsOnThePageTheGuideNames)
{
    std::map<QString, QString> pageOf; // caption -> the tab's caption
    whileOpen([this] { window->LaunchProperties(mdlGantroCommon::MainConnection); },
              [&pageOf](QDialog& d) {
                  auto* tabs = d.findChild<QTabBar*>(QStringLiteral("tabProps"));
                  ASSERT_NE(tabs, nullptr);
                  for (QWidget* w : d.findChildren<QWidget*>()) {
                      const QString caption = captionOf(w);
                      QWidget* page = w->parentWidget();
                      while (page && !page->objectName().startsWith(QStringLiteral("fraProp(")))
                          page = page->parentWidget();
                      if (caption.isEmpty() || !page)
                          continue;
                      const QString key = QStringLiteral("Page-") + page->objectName().section(QLatin1Char('('), 1).chopped(1);
                      for (int t = 0; t < tabs->count(); ++t)
                          if (tabs->tabData(t).toString() == key)
                              pageOf[caption] = tabs->tabText(t).remove(QLatin1Char('&'));
                  }
              });
    std::map<QString, QString> bullets; // the page's caption -> its bullet in the guide
    for (const QString& line : chapterLines(guideMarkdown(), QStringLiteral("8")))
        if (line.startsWith(QStringLiteral("- **")))
            bullets[line.mid(4).section(QStringLiteral("**"), 0, 0)] = line;
    ASSERT_GE(bullets.size(), 4U);
    for (const PageSetting& setting : kPageSettings) {
        SCOPED_TRACE(setting.caption);
        ASSERT_TRUE(pageOf.count(QString::fromUtf8(setting.caption))) << "the window has no such setting";
        const QString page = pageOf[QString::fromUtf8(setting.caption)];
        for (const auto& [caption, bullet] : bullets)
            EXPECT_EQ(bullet.contains(QString::fromUtf8(setting.words)), caption == page)
                << "the guide's " << caption.toStdString() << " page: " << bullet.toStdString() << "\nthe window's page: "
                << page.toStdString();
    }
}

// The quick search as the guide tells it: its button is greyed in the visit
// dialog, so the guide must not send the operator to it; Enter in the box
// runs the search.
TEST_P(GuideWindowsTest, TheVisitDialogsQuickSearchIsUsedAsTheGuideTells)
{
    bool buttonEnabled = true;
    whileOpen([this] { window->LaunchVisitForm(0, 1); },
              [&buttonEnabled](QDialog& d) {
                  auto& visit = static_cast<GantroVisits::frmGantroVisitAE&>(d);
                  auto* button = visit.pickLists().qscCompany()->findChild<QPushButton*>();
                  ASSERT_NE(button, nullptr);
                  buttonEnabled = button->isEnabled();
                  // Enter in the box runs the search.
                  auto* box = visit.pickLists().qscCompany()->findChild<QComboBox*>();
                  ASSERT_NE(box, nullptr);
                  ASSERT_NE(box->lineEdit(), nullptr);
                  QSignalSpy searched(visit.pickLists().qscCompany(), &WySolvaneUIGizmos10::QuickSearchUI::CriteriaChanged);
                  box->lineEdit()->setText(QStringLiteral("ac*"));
                  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
                  EXPECT_EQ(searched.count(), 1) << "Enter in the quick search ran no search";
              });
    QString line;
    for (const QString& l : chapterLines(guideMarkdown(), QStringLiteral("3")))
        if (l.contains(QStringLiteral("\"Quick Search \\<Company Name\\>\"")))
            line = l;
    ASSERT_FALSE(line.isEmpty()) << "chapter 3 does not name the quick search";
    const QRegularExpression pressButton(QStringLiteral("press the [^.;()]*button"));
    if (!buttonEnabled) {
        EXPECT_FALSE(line.contains(pressButton)) << "the guide sends the operator to a greyed button: " << line.toStdString();
    }
    EXPECT_TRUE(line.contains(QStringLiteral("press **Enter**"))) << line.toStdString();
}

GANTRO_DB_TEST_ENGINES(GuideWindowsTest);
