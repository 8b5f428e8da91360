// The operator's guide against the program: the statements that can be
// checked by machine are. Every heading of the Markdown reaches the built
// PDF (a stray "<...>" would swallow the rest of the guide), each list's
// filter entries are named exactly as the list offers them, every message
// and station history line it quotes is a text of the program, and every
// picture it names exists and is embedded. The first pages go to
// build/test-output/shell/guide-page-N.png for review.

#include "Gantro/shell/GantroListStatements.h"
#include "Gantro/shell/frmGantroMain.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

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
