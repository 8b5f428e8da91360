// The operator's guide against the program: the statements that can be
// checked by machine are. Every heading of the Markdown reaches the built
// PDF (a stray "<...>" would swallow the rest of the guide), each list's
// filter entries are named exactly as the list offers them, every message
// and station history line it quotes is a text of the program, and every
// picture it names exists and is embedded. Every box text and title the
// guide quotes, in its chapters and in its table of messages, is read from
// it and must be quoted where the program shows that box (which chapter,
// which button), with the title the program gives it, in its exact letter
// case, by the procedures that show it; a quotation the tables below do not
// know fails. The settings the guide puts on a page of the properties window
// are looked up on that page of the real window, the visit dialog's quick
// search is used as the guide tells, and what the guide says of the panic
// list, Multiple Entry, Expire on next book out, a booking moved to another
// day, the new badge a visit gets in place of an ended one and the levels
// that may use the editors is tried on the program. The first pages go to
// build/test-output/shell/guide-page-N.png for review.

#include "Gantro/shell/GantroListStatements.h"
#include "GantroBC/mdlGantroBCScan.h"
#include "platform/print/Printer.h"
#include "tests/Gantro/visits/BookingAEFixture.h"
#include "tests/Gantro/visits/VisitWindowFixture.h"
#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/visits/VisitTypeInfo.h"
#include "Gantro/visits/frmGantroBookingAE.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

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

// The string literals of a piece of C++ source, in order, with their
// escapes undone (comments and character literals skipped).
QStringList literalsOf(const QString& code)
{
    QStringList literals;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('/') && code.mid(i, 2) == QLatin1String("//")) {
            i = code.indexOf(QLatin1Char('\n'), i);
            if (i < 0)
                break;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            qsizetype j = i + 1;
            for (; j < code.size() && code[j] != c; ++j) {
                if (code[j] == QLatin1Char('\\') && j + 1 < code.size()) {
                    const QChar e = code[++j];
                    text += e == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : e == QLatin1Char('r') ? QChar(QLatin1Char('\r')) : e;
                } else {
                    text += code[j];
                }
            }
            if (c == QLatin1Char('"'))
                literals << text;
            i = j;
        }
    }
    return literals;
}

// The part is what the literals give when joined as code joins them: inside
// one literal, or the end of one, whole literals, and the start of another.
bool joinedFrom(const QString& part, const QStringList& literals)
{
    if (part.isEmpty())
        return true;
    for (const QString& l : literals)
        if (l.contains(part))
            return true;
    const qsizetype n = part.size();
    std::vector<bool> reached(size_t(n) + 1, false);
    for (const QString& l : literals)
        for (qsizetype k = 1; k <= std::min(n, l.size()); ++k)
            if (l.endsWith(part.left(k)))
                reached[size_t(k)] = true;
    for (qsizetype i = 1; i < n; ++i) {
        if (!reached[size_t(i)])
            continue;
        const QString rest = part.mid(i);
        for (const QString& l : literals) {
            if (l.isEmpty())
                continue;
            if (l.startsWith(rest))
                return true;
            if (rest.startsWith(l))
                reached[size_t(i + l.size())] = true;
        }
    }
    return reached[size_t(n)];
}

// The words are the procedures' (their string literals): each fixed part
// between "..." is joined from them. Letter case counts. The program's
// title in quotes ('Gantro') is filled in by the program and stands for
// "...".
bool literalsShow(const QStringList& literals, QString words)
{
    words.replace(QStringLiteral("'Gantro'"), QStringLiteral("'...'"));
    for (QString part : words.split(QStringLiteral("..."), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (!joinedFrom(part, literals))
            return false;
    }
    return true;
}

// A box of the program that the guide quotes: its text as the guide quotes
// it; the program's fixed words when the guide fills in an example ("..."
// for what the program fills in; "" when the quote itself is that); the
// source file and its procedures (", " between) that decide the words; the
// box's title ("" for the program's own) and the procedure that gives it
// ("" for the first of the words' procedures), in titleFile ("" for file).
struct Box {
    const char* text;
    const char* words;
    const char* file;
    const char* procedures;
    const char* title;
    const char* titleFile;
    const char* titleProcedure;
};

constexpr const char* kOperator = "Gantro/common/GantroOperator.cpp";
constexpr const char* kDataConnect = "Gantro/shell/GantroDataConnect.cpp";
constexpr const char* kEndOfWork = "Gantro/visits/DialogEndOfWork.cpp";
constexpr const char* kVisitLogic = "Gantro/visits/VisitAELogic.cpp";
constexpr const char* kListPrint = "Gantro/shell/frmGantroMainPrint.cpp";
constexpr const char* kPrintFailure = "Gantro/common/GantroPrintFailure.cpp";
constexpr const char* kRefused = "RecordRefsValidate, InvalidRecordMessage::text";

const Box kBoxes[] = {
    // Starting.
    {"Login ID '...' is not known to 'Gantro'", "", kOperator, "LoginRefusalCText", "", "", ""},
    {"is not known to '", "", kOperator, "LoginRefusalCText", "", "", ""},
    {"This program will now close!", "", kOperator, "LoginRefusalCText", "", "", ""},
    {"There are no employees setup with login rights to 'Gantro'.", "", kOperator, "LoginWarningAText", "", "", ""},
    {"There are no employees setup with login rights to '", "", kOperator, "LoginWarningAText", "", "", ""},
    {"Cannot connect to the GT data located at '...'", "", kDataConnect, "DATAConnectQuestionText", "", "", ""},
    {"Cannot connect to the GT data", "", kDataConnect, "DATAConnectQuestionText", "", "", ""},
    {"Select the folder which contains the 'Gantrel' data", "", kDataConnect, "DATAConnectFolderPromptText",
     "Folder Entry", "Gantro/common/GantroFolderEntry.cpp", "FolderEntryPrompt"},
    {"Illegal entry!", "", "Gantro/common/GantroFolderEntry.cpp", "FolderEntryPrompt", "", "", ""},
    // The visit dialog: its OK, its + and pencils, its save.
    {"Please select a Company", "", kEndOfWork, kRefused, "Invalid Visit Record", "", "InvalidRecordMessage::show"},
    {"Please select a Visitor", "", kEndOfWork, kRefused, "Invalid Visit Record", "", "InvalidRecordMessage::show"},
    {"Must set either a host or a function.", "", kEndOfWork, kRefused, "Invalid Visit Record", "",
     "InvalidRecordMessage::show"},
    {"Visitor is already logged as being in site '...'", "", kVisitLogic, "alreadySignedInText",
     "Invalid Visit Record", kEndOfWork, "InvalidRecordMessage::show"},
    {"Visitor is already logged as being in site", "", kVisitLogic, "alreadySignedInText", "Invalid Visit Record",
     kEndOfWork, "InvalidRecordMessage::show"},
    {"Please select a company.", "", "Gantro/visits/VisitPickLists.cpp", "VisitPickLists::VisitorAddEditControl", "",
     "", ""},
    {"Please select a visitor.", "", "Gantro/visits/VisitPickLists.cpp", "VisitPickLists::VisitorAddEditControl", "",
     "", ""},
    {"Please select a function.", "", "Gantro/common/GantroFunctions.cpp", "FunctionEDIT", "", "", ""},
    {"Do you wish to continue with visit?", "", kEndOfWork, "VisitorRecordCheck", "", "", ""},
    {"Print Badge?", "", kVisitLogic, "VisitAELogic::VisitFormClose", "Print Badge", "", ""},
    {"NEEDS TO BE ISSUED to the visitor", "", kVisitLogic, "VisitAELogic::VisitDataSave", "", "", ""},
    {"Data changed, do you wish to save?", "", kEndOfWork, "DataChangedText", "Data Changed", "", "DataChangedAsk"},
    {"Save failed - please try again or contact system adminstrator of the problem persists", "", kEndOfWork,
     "SaveFailedText", "", "", ""},
    // A booking's badge against its visit type, at the booking dialog's OK.
    {"Badge expiry date invalid", "", "Gantro/visits/VisitTypeInfo.cpp", "BadgeExpiryCheck", "Invalid Visit Record",
     kEndOfWork, "InvalidRecordMessage::show"},
    // The lists' row commands and printing.
    {"Cancel future booking", "", "Gantro/shell/frmGantroMainPopups.cpp", "frmGantroMain::PopupCommandRun",
     "Cancel Future Booking", "", ""},
    {"Visit not found (maybe already booked out?)", "", "Gantro/shell/mdlGantroMain.cpp", "VisitBookout", "", "", ""},
    {"Nothing to print!", "", kListPrint, "frmGantroMain::ControlPrintGrid", "", "", ""},
    {"WARNING: Unable to use printer called '...'", "", kListPrint, "frmGantroMain::ControlPrintGrid", "", "", ""},
    {"WARNING: Unable to use printer called '", "", kListPrint, "frmGantroMain::ControlPrintGrid", "", "", ""},
    {"Continuing, using the default printer!", "", kListPrint, "frmGantroMain::ControlPrintGrid", "", "", ""},
    {"Unable to print the badge on the printer '...'.", "Unable to print ... on the printer '...'.", kPrintFailure,
     "PrintFailureText", "", "", ""},
    {"Unable to print ... on the printer '", "", kPrintFailure, "PrintFailureText", "", "", ""},
    {"The badge cannot be printed: the barcode 'bcBadge' is too narrow for its text.",
     "The badge cannot be printed: the barcode '...' ....", "Gantro/badges/GantroBadgePrinting.cpp", "runBadgeReport",
     "", "", ""},
    {"The badge cannot be printed: the barcode '", "", "Gantro/badges/GantroBadgePrinting.cpp", "runBadgeReport", "",
     "", ""},
    // Pictures, the camera, the editors, the properties window.
    {"There are no camera devices connected to configure.", "", "Gantro/badges/mdlWyGTAppsCamUtils.cpp", "NoCameraText",
     "", "", ""},
    {"Failed to save the Picture!", "", "Gantro/badges/mdlGTAppsPictureUtils.cpp", "GantliteVisitorPictureSave", "",
     "", ""},
    {"Are you sure you wish to change your own NT login?", "", "Gantro/editors/frmGantroEmployeeSecurity.cpp",
     "frmGantroEmployeeAE::SecurityDataValidate", "", "", ""},
    {"Required files not found, unable to use selected folder!", "", "Gantro/properties/frmGantroProperties.cpp",
     "FolderRefusedText", "", "", ""},
    {"Login ID '...' is not known to the data in '...'.", "", kDataConnect, "DATAFolderNotTakenText", "", "", ""},
    {"is not known to the data in '", "", kDataConnect, "DATAFolderNotTakenText", "", "", ""},
    {"The desk stays on the data folder '...'.", "", kDataConnect, "DATAFolderStaysText", "", "", ""},
    {"The desk stays on the data folder '", "", kDataConnect, "DATAFolderStaysText", "", "", ""},
    // Help and About.
    {"Unable to load help document", "", "Gantro/shell/frmGantroMainHelp.cpp", "frmGantroMain::HelpDocumentShow", "", "",
     ""},
    {"No program to show ... is installed", "", "Gantro/shell/mdlGantroMain.cpp", "DocumentNoProgramText", "", "", ""},
    {"System Information Is Unavailable At This Time", "", "Gantro/shell/frmGantroAbout.cpp", "StartSysInfo", "", "", ""},
};

// Where the guide says a box appears: the chapter, words of the line that
// quotes it (the button or action that brings it: "**OK**", "pencil"; in
// the table of messages words of the row's explanation), and the box's text
// as quoted there.
struct BoxPlace {
    const char* chapter;
    const char* near;
    const char* text;
};

const BoxPlace kBoxPlaces[] = {
    {"1", "no login", "Login ID '...' is not known to 'Gantro'"},
    {"1", "no login", "This program will now close!"},
    {"1", "new data file", "There are no employees setup with login rights to 'Gantro'."},
    {"1", "first start", "Cannot connect to the GT data located at '...'"},
    {"1", "**Yes**", "Select the folder which contains the 'Gantrel' data"},
    {"1", "not a full path", "Illegal entry!"},
    {"2", "Cancel Future Booking", "Cancel future booking"},
    {"3", "**OK**", "Please select a Company"},
    {"3", "**OK**", "Please select a Visitor"},
    {"3", "**OK**", "Must set either a host or a function."},
    {"3", "**OK**", "Print Badge?"},
    {"3", "**+**", "Please select a company."},
    {"3", "pencil", "Please select a visitor."},
    {"3", "already in the building", "Visitor is already logged as being in site '...'"},
    {"3", "expiry", "NEEDS TO BE ISSUED to the visitor"},
    {"4", "**OK** refuses the booking", "Badge expiry date invalid"},
    {"5", "signed out meanwhile", "Visit not found (maybe already booked out?)"},
    {"6", "signed in", "Print Badge?"},
    {"6", "no printer can be used", "Unable to print the badge on the printer '...'."},
    {"6", "too narrow for the badge printer", "The badge cannot be printed: the barcode 'bcBadge' is too narrow for its text."},
    {"6", "no camera connected", "There are no camera devices connected to configure."},
    {"7", "your own login", "Are you sure you wish to change your own NT login?"},
    {"8", "Network Data Location", "Required files not found, unable to use selected folder!"},
    {"8", "does not know your login", "Login ID '...' is not known to the data in '...'."},
    {"8", "stays where it was", "The desk stays on the data folder '...'."},
    {"11", "not known on this computer", "WARNING: Unable to use printer called '...'"},
    {"11", "not known on this computer", "Continuing, using the default printer!"},
    {"11", "empty list", "Nothing to print!"},
    // The table of messages.
    {"13", "OK was pressed", "Please select a Company"},
    {"13", "OK was pressed", "Please select a Visitor"},
    {"13", "**+** or pencil", "Please select a company."},
    {"13", "pencil was pressed with no visitor", "Please select a visitor."},
    {"13", "function's pencil", "Please select a function."},
    {"13", "host being visited", "Must set either a host or a function."},
    {"13", "signed in already", "Visitor is already logged as being in site"},
    {"13", "barred", "Do you wish to continue with visit?"},
    {"13", "closed a dialog with changes", "Data changed, do you wish to save?"},
    {"13", "Nothing was saved", "Save failed - please try again or contact system adminstrator of the problem persists"},
    {"13", "expired", "NEEDS TO BE ISSUED to the visitor"},
    {"13", "signed out meanwhile", "Visit not found (maybe already booked out?)"},
    {"13", "deletes the booking", "Cancel future booking"},
    {"13", "list is empty", "Nothing to print!"},
    {"13", "not known on this computer", "WARNING: Unable to use printer called '"},
    {"13", "No camera is connected", "There are no camera devices connected to configure."},
    {"13", "could not be stored", "Failed to save the Picture!"},
    {"13", "properties window holds no data file", "Required files not found, unable to use selected folder!"},
    {"13", "full path", "Illegal entry!"},
    {"13", "cannot be reached", "Cannot connect to the GT data"},
    {"13", "A new data file", "There are no employees setup with login rights to '"},
    {"13", "no login in this data file", "is not known to '"},
    {"13", "does not know your account", "is not known to the data in '"},
    {"13", "was not taken", "The desk stays on the data folder '"},
    {"13", "was not printed", "Unable to print ... on the printer '"},
    {"13", "too narrow", "The badge cannot be printed: the barcode '"},
    {"13", "This guide is missing", "Unable to load help document"},
    {"13", "no program on this computer opened it", "No program to show ... is installed"},
    {"13", "No system information program", "System Information Is Unavailable At This Time"},
};

// What else the guide quotes: captions, marks and file names of the program
// (checked as its texts, as the quotes of the table are), a station's
// history line, and what is not the program's words (what the operator
// types, the print server's reason).
struct OtherQuote {
    const char* text;
    bool programs;
};

const OtherQuote kOtherQuotes[] = {
    {"GantroDAT.MDB", true}, {"Cache.PIC", true}, {"GantroBC", true}, {"GTOB", true}, {"…", true},
    {"All Sites", true}, {"Filtered", true}, {"Sorted", true}, {"N", true}, {"A", true}, {"Auto-Logout", true},
    {"No Host Set", true}, {"<Not Set>", true}, {"Not an employee!", true}, {"Not yet printed", true},
    {"To Be Expired", true}, {"<Problem reading data!>", true}, {"Quick Search <Company Name>", true},
    {"Date/Time Booked:", true}, {"View Booking", true}, {"View Hosts", true}, {"View Sites", true}, {"New Badge", true},
    {"NT Login", true}, {"Auth. Level", true}, {"Can Change Site", true}, {"Network Data Location", true},
    {"<Default>", true}, {"Vehicle Reg", true}, {"Auto Lic. No", true},
    {"Cannot close, still scanning", true}, {"Not yet valid", true}, {"Reason given:", true},
    {"/", false}, {"ac", false}, {"Destination ... is not accepting jobs.", false},
};

// One quotation of the guide: a text in double quotes in a sentence (a
// title when "titled" comes before it), or a cell of the table of messages
// (its first column). sentence counts the sentences of the line before it
// (-1 for a cell).
struct Quotation {
    QString chapter;
    QString line;
    QString text;
    bool title = false;
    int sentence = -1;
};

// The number of sentences of the line that end before position: a full
// stop, question or exclamation mark outside double quotes, followed by a
// blank.
int sentencesBefore(const QString& line, qsizetype position)
{
    int ended = 0;
    bool inQuote = false;
    for (qsizetype i = 0; i < position && i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"'))
            inQuote = !inQuote;
        else if (!inQuote && (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?'))
                 && i + 1 < line.size() && line[i + 1] == QLatin1Char(' '))
            ++ended;
    }
    return ended;
}

QList<Quotation> guideQuotations(const QString& markdown)
{
    QList<Quotation> found;
    QString chapter;
    bool messageTable = false;
    const QRegularExpression quoted(QStringLiteral(R"re((titled )?"([^"]+)")re"));
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("## "))) {
            chapter = line.mid(3).section(QLatin1Char('.'), 0, 0);
            continue;
        }
        if (line.startsWith(QStringLiteral("| Message |")))
            messageTable = true;
        else if (!line.startsWith(QLatin1Char('|')))
            messageTable = false;
        else if (messageTable && !line.startsWith(QStringLiteral("|---")))
            found << Quotation{chapter, line, plain(line.section(QLatin1Char('|'), 1, 1)), false};
        for (auto it = quoted.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            found << Quotation{chapter, line, plain(m.captured(2)), !m.captured(1).isEmpty(),
                               sentencesBefore(line, m.capturedStart())};
        }
    }
    return found;
}

const Box* boxQuoted(const QString& text)
{
    for (const Box& box : kBoxes)
        if (text == QString::fromUtf8(box.text))
            return &box;
    return nullptr;
}

const OtherQuote* otherQuoted(const QString& text)
{
    for (const OtherQuote& other : kOtherQuotes)
        if (text == QString::fromUtf8(other.text))
            return &other;
    return nullptr;
}

// The literals of the named procedures of a file (", " between); empty when
// one of them is not defined there.
QStringList procedureLiterals(const QString& file, const QString& procedures)
{
    const QString source = sourceText(file);
    QStringList literals;
    for (const QString& procedure : procedures.split(QStringLiteral(", "))) {
        const QString body = procedureBody(source, procedure);
        if (body.isEmpty())
            return {};
        literals += literalsOf(body);
    }
    return literals;
}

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

// Every box text and title the guide quotes, in a sentence or in the table
// of messages, is read from the guide: a box's text must be quoted where the
// program shows it (a place of the table above: the chapter and the words of
// the line), a title must be the one the program gives the boxes quoted in
// its sentence, and each box's words and title are those of the procedures that
// show it. Whatever else it quotes is known as no box (and, when it says so,
// is a text of the program): a quotation the test does not know fails.
TEST(GuideTest, EveryBoxTextAndTitleItQuotesIsShownWhereTheGuideSays)
{
    for (const Box& box : kBoxes) {
        SCOPED_TRACE(box.text);
        const QString file = QString::fromUtf8(box.file);
        const QStringList literals = procedureLiterals(file, QString::fromUtf8(box.procedures));
        ASSERT_FALSE(literals.isEmpty()) << box.procedures << " are not all defined in " << box.file;
        EXPECT_TRUE(literalsShow(literals, QString::fromUtf8(*box.words ? box.words : box.text)))
            << box.procedures << " do not show it";
        if (*box.title) {
            const QString titleFile = *box.titleFile ? QString::fromUtf8(box.titleFile) : file;
            const QString titleProcedure = *box.titleProcedure ? QString::fromUtf8(box.titleProcedure)
                                                               : QString::fromUtf8(box.procedures).section(QStringLiteral(", "), 0, 0);
            EXPECT_TRUE(procedureLiterals(titleFile, titleProcedure).contains(QString::fromUtf8(box.title)))
                << titleProcedure.toStdString() << " gives no box the title \"" << box.title << "\"";
        }
    }
    for (const BoxPlace& place : kBoxPlaces)
        EXPECT_NE(boxQuoted(QString::fromUtf8(place.text)), nullptr) << "a place of no box: " << place.text;

    const QList<Quotation> quotations = guideQuotations(guideMarkdown());
    int boxes = 0, titles = 0;
    for (const Quotation& q : quotations) {
        SCOPED_TRACE("chapter " + q.chapter.toStdString() + ": " + q.line.toStdString());
        if (q.title) {
            // The boxes quoted in the same sentence carry that title.
            ++titles;
            int titled = 0;
            for (const Quotation& other : quotations) {
                const bool sameSentence = other.line == q.line && other.sentence == q.sentence;
                const Box* box = sameSentence && !other.title ? boxQuoted(other.text) : nullptr;
                if (!box)
                    continue;
                ++titled;
                const QString title = *box->title ? QString::fromUtf8(box->title) : QStringLiteral("Gantro");
                EXPECT_EQ(q.text, title) << "the box \"" << box->text << "\" is titled \"" << title.toStdString() << "\"";
            }
            EXPECT_GT(titled, 0) << "the title \"" << q.text.toStdString() << "\" names no box of its sentence";
        } else if (const Box* box = boxQuoted(q.text)) {
            ++boxes;
            bool placed = false;
            for (const BoxPlace& place : kBoxPlaces)
                placed = placed
                    || (q.text == QString::fromUtf8(place.text) && q.chapter == QString::fromUtf8(place.chapter)
                        && q.line.contains(QString::fromUtf8(place.near)));
            EXPECT_TRUE(placed) << "quotes \"" << box->text << "\" where the program does not show it";
        } else if (const OtherQuote* other = otherQuoted(q.text)) {
            if (other->programs) {
                EXPECT_TRUE(inProgram(q.text, false)) << "not a text of the program: " << q.text.toStdString();
            }
        } else {
            ADD_FAILURE() << "quotes \"" << q.text.toStdString()
                          << "\", which the test knows neither as a box of the program nor as another text";
        }
    }
    EXPECT_GE(boxes, 50);
    EXPECT_GE(titles, 1);

    // Each place of the table is one the guide quotes: one the guide dropped
    // is found.
    for (const BoxPlace& place : kBoxPlaces) {
        bool quoted = false;
        for (const Quotation& q : quotations)
            quoted = quoted
                || (!q.title && q.text == QString::fromUtf8(place.text) && q.chapter == QString::fromUtf8(place.chapter)
                    && q.line.contains(QString::fromUtf8(place.near)));
        EXPECT_TRUE(quoted) << "chapter " << place.chapter << " quotes \"" << place.text << "\" on no line naming \""
                            << place.near << "\"";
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

// ---- the guide's claims about what the program does ------------------------------------------
// Each claim is a sentence of the guide, read from it, and what the program
// does when used as that sentence says.

namespace {

// Whether a line of the chapter holds the words.
bool chapterSays(const QString& chapter, const QString& words)
{
    for (const QString& line : chapterLines(guideMarkdown(), chapter))
        if (line.contains(words))
            return true;
    return false;
}

} // namespace

// The panic list: the side bar's button prints it at every level; the
// Reports menu and its Ctrl+P are there from level 75, and below Ctrl+P
// prints nothing.
TEST_P(GuideWindowsTest, ThePanicListIsPrintedAsTheGuideTells)
{
    EXPECT_TRUE(chapterSays(QStringLiteral("9"), QStringLiteral("from level 75 **Reports > Print Panic List...** (Ctrl+P) prints it too")));
    EXPECT_TRUE(chapterSays(QStringLiteral("9"), QStringLiteral("below level 75 there is no Reports menu, and Ctrl+P does nothing")));
    EXPECT_TRUE(chapterSays(QStringLiteral("14"), QStringLiteral("The Reports menu, and with it Ctrl+P, is there from level 75")));
    addDeskDay();
    for (const int level : {50, 75}) {
        SCOPED_TRACE(level);
        window.reset();
        mdlGantroCommon::CurrentUserSecurity.SecLevel = level;
        loadWindow();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        print::PrintRecorder printer;
        QTest::keyClick(window->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(printer.records().size(), level >= 75 ? 1U : 0U) << "Ctrl+P";
        EXPECT_EQ(window->mnuHeader[2]->menuAction()->isVisible(), level >= 75) << "the Reports menu";
        const size_t before = printer.records().size();
        window->cmdAction[2]->click();
        EXPECT_EQ(printer.records().size(), before + 1) << "the side bar's " << window->cmdAction[2]->text().toStdString();
    }
}

// The Future list's row menu: an item the guide's table gives "(level 75
// and above)" is not in the menu below that level, and every other item is.
TEST_P(GuideWindowsTest, TheFutureRowMenuOffersItsItemsToTheLevelsTheGuideNames)
{
    // The rows of the table of row menus.
    QStringList rows;
    bool inTable = false;
    for (const QString& line : chapterLines(guideMarkdown(), QStringLiteral("2"))) {
        if (line.startsWith(QStringLiteral("| List | Row menu item |")))
            inTable = true;
        else if (!line.startsWith(QLatin1Char('|')))
            inTable = false;
        else if (inTable && line.startsWith(QStringLiteral("| Future |")))
            rows << line;
    }
    ASSERT_GE(rows.size(), 4);
    // A menu item's words, without its access key and its Shift note.
    auto itemText = [](const QAction* a) {
        return a->isSeparator() ? QString() : a->text().remove(QLatin1Char('&')).section(QStringLiteral(" (+"), 0, 0);
    };
    for (const QString& row : rows) {
        const QString item = plain(row.section(QLatin1Char('|'), 2, 2));
        SCOPED_TRACE(item.toStdString());
        std::optional<int> index;
        for (int i = 0; i < window->mnuPopupFuture.size(); ++i)
            if (!itemText(window->mnuPopupFuture[i]).isEmpty() && item.startsWith(itemText(window->mnuPopupFuture[i])))
                index = i;
        ASSERT_TRUE(index.has_value()) << "the menu has no such item";
        window.reset();
        mdlGantroCommon::CurrentUserSecurity.SecLevel = 50;
        loadWindow();
        EXPECT_EQ(window->mnuPopupFuture[*index]->isVisible(), !row.contains(QStringLiteral("(level 75 and above)")))
            << row.toStdString();
        window.reset();
        mdlGantroCommon::CurrentUserSecurity.SecLevel = 90;
        loadWindow();
    }
}

namespace {

using namespace mdlGantroEntities;
using GantroVisits::BookingAELogic;

// The visit and booking dialogs' logic and the station on a data file of the
// test's own.
class GuideDialogsTest : public visits_test::BookingAEFixture {};

} // namespace

// Multiple Entry: ticking it on a new visit adds Apply, which saves and
// clears the visitor, keeping the rest of the party's entries; OK still
// saves and closes.
TEST_P(GuideDialogsTest, MultipleEntryWorksAsTheGuideTells)
{
    EXPECT_TRUE(chapterSays(QStringLiteral("3"), QStringLiteral(
        "tick **Multiple Entry** (a new visit only): the dialog gets an **Apply** button, which saves the visit in the "
        "same way and clears the visitor for the next one, keeping the company, host, function, visit type and site. "
        "**OK** still saves and closes.")));
    const qint32 first = addVisitor(QStringLiteral("Ann Party"), acme);
    const qint32 second = addVisitor(QStringLiteral("Bob Party"), acme);
    GantroVisits::VisitAELogic& d = dialog();
    d.setVisitID(vb::Value::null());
    visits_test::RecordingView& v = VisitAEFixture::viewOf(d);
    EXPECT_TRUE(v.multiEntryVisible) << "a new visit offers Multiple Entry";
    v.multiEntryChecked = true;
    VisitAEFixture::choose(d, first);
    prompts.thenPress(ui::vbNo);
    d.VisitFormClose(false, true); // Apply
    EXPECT_EQ(rows("Visits"), 1);
    EXPECT_EQ(v.hidden, 0) << "Apply keeps the dialog open";
    EXPECT_EQ(NumToLongOf(d.WorkVisit.Visitor.ID), 0) << "Apply clears the visitor";
    EXPECT_EQ(NumToLongOf(d.WorkVisit.Company.ID), acme);
    EXPECT_EQ(NumToLongOf(d.WorkVisit.Host.ID), host);
    VisitAEFixture::choose(d, second);
    prompts.thenPress(ui::vbNo);
    d.VisitFormClose(true, true); // OK
    EXPECT_EQ(rows("Visits"), 2);
    EXPECT_EQ(v.hidden, 1) << "OK closes the dialog";
}

// Expire on next book out: the badge of an open visit, marked, is expired
// by the next expiry check (here the visit dialog opening on its holder)
// while the visit is still open; the station still signs the holder out on
// it.
TEST_P(GuideDialogsTest, ExpireOnNextBookOutWorksAsTheGuideTells)
{
    EXPECT_TRUE(chapterSays(QStringLiteral("2"), QStringLiteral(
        "| Expire on next book out | Marks the badge to be expired (its row turns blue). The next expiry check expires "
        "it, also while its visit is still open: any desk runs one, for example when the Active Badges list is read "
        "again or the visit dialog opens on the holder. The scanning station still signs the holder out on it. |")));
    EXPECT_TRUE(chapterSays(QStringLiteral("6"), QStringLiteral(
        "**Expire on next book out** marks it, and the next expiry check ends it, which any desk runs, also while the "
        "badge's visit is still open (the scanning station still signs the holder out on it)")));
    const qint32 visitor = addVisitor(QStringLiteral("Tina Marked"), acme);
    const qint32 badge = addBadge(visitor, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 visit = addVisit(badge);
    ASSERT_TRUE(BadgeEntitySetToBeExpired(conn, badge, operatorNow()));
    EXPECT_FALSE(BadgeEntityGet(conn, badge, false).IsExpired) << "marked only";

    GantroVisits::VisitAELogic& d = dialog();
    d.setVisitID(vb::Value(visit));
    EXPECT_TRUE(BadgeEntityGet(conn, badge, false).IsExpired) << "the check as the visit dialog opened";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Visits WHERE VisitID = %1").arg(visit)), 1) << "the visit is still open";

    clock.advance(3600);
    QString outcome;
    EXPECT_EQ(mdlGantroBCMain::BadgeScanLogInOut(conn, BadgeEntityGet(conn, badge, false), outcome), QString());
    EXPECT_EQ(outcome, QStringLiteral("Logged OUT"));
}

// A booking moved to another day keeps its stored badge's day: moved to an
// earlier day it saves, and the station refuses its badge there as not yet
// valid; moved past the badge's last day, OK refuses it.
TEST_P(GuideDialogsTest, ABookingMovedToAnotherDayWorksAsTheGuideTells)
{
    EXPECT_TRUE(chapterSays(QStringLiteral("4"), QStringLiteral(
        "Moved to an earlier day, the booking saves, but on the new day its badge is not valid yet: the scanning "
        "station answers \"Not yet valid\" and signs nobody in. Moved past the last day its visit type lets the badge "
        "last (a visitor's badge lasts one day), **OK** refuses the booking with \"Badge expiry date invalid\".")));
    const vb::Value tomorrow(at(2026, 12, 18)), dayAfter(at(2026, 12, 19));
    qint32 booking[2] = {};
    const QString names[2] = {QStringLiteral("Earl Earlier"), QStringLiteral("Len Later")};
    for (int i = 0; i < 2; ++i) {
        newBookingFor(addVisitor(names[i], acme), tomorrow).BookedDataClose(true, true);
        booking[i] = count(QStringLiteral("SELECT MAX(BookingID) FROM Bookings"));
        ASSERT_GT(booking[i], i == 0 ? 0 : booking[0]) << boxes().join(QLatin1Char('\n')).toStdString();
    }

    // To today, a day earlier: saved; its badge is refused at the station today.
    BookingAELogic& earlier = openBooking(vb::Value(booking[0]));
    typeBookedDate(earlier, vb::Value(at(2026, 12, 17)));
    prompts.clear();
    earlier.BookedDataClose(true, true);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BookedDate FROM Bookings WHERE BookingID = %1").arg(booking[0])),
              vb::Value(at(2026, 12, 17)));
    const qint32 badge = count(QStringLiteral("SELECT BadgeID FROM Bookings WHERE BookingID = %1").arg(booking[0]));
    QString outcome;
    EXPECT_EQ(mdlGantroBCMain::BadgeScanLogInOut(conn, BadgeEntityGet(conn, badge, false), outcome),
              QStringLiteral("Not yet valid;"));

    // A day later: refused at OK, under the visit dialogs' title.
    BookingAELogic& later = openBooking(vb::Value(booking[1]));
    typeBookedDate(later, dayAfter);
    prompts.clear();
    later.BookedDataClose(true, true);
    ASSERT_FALSE(prompts.records().empty());
    EXPECT_EQ(prompts.records().front().givenTitle, QStringLiteral("Invalid Visit Record"));
    EXPECT_TRUE(prompts.records().front().text.startsWith(QStringLiteral("Badge expiry date invalid")))
        << prompts.records().front().text.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BookedDate FROM Bookings WHERE BookingID = %1").arg(booking[1])), tomorrow);
}

GANTRO_DB_TEST_ENGINES(GuideDialogsTest);

namespace {

using visits_test::VisitPickLists;

// The visit and booking dialogs' windows, and the editors they open, on a
// data file of the test's own.
class GuideWindowDialogsTest : public visits_test::VisitWindowFixture {
protected:
    void TearDown() override
    {
        bookingWindows.clear();
        VisitWindowFixture::TearDown();
    }

    // A booking window set up as its launcher sets it up (not shown).
    GantroVisits::frmGantroBookingAE& bookingWindow(const vb::Value& id)
    {
        bookingWindows.push_back(std::make_unique<GantroVisits::frmGantroBookingAE>());
        GantroVisits::frmGantroBookingAE& w = *bookingWindows.back();
        w.setBookingID(id);
        w.setDataChanged(false);
        w.setReadOnly(false);
        w.setBadgePrinted(false);
        return w;
    }
    // A booking of the visitor for tomorrow, made under the operator's login.
    qint32 ownBooking(qint32 visitorId)
    {
        BookingEntity b = BookingEntityInit();
        b.Valid = true;
        b.Visitor.ID = vb::Value(visitorId);
        b.Company.ID = vb::Value(acme);
        b.BookedDate = vb::Value(at(2026, 12, 18));
        b.BookedSite.ID = vb::Value(1);
        b.Host.ID = vb::Value(host);
        b.VisitType.ID = vb::Value(1);
        b.Created = mdlWyBaseRecords::AuditStampMake(vb::Value(at(2026, 12, 17, 9)), operatorName());
        const BookingEntity made = BookingEntityCreate(conn, b);
        EXPECT_FALSE(made.Failed);
        return made.BookingID;
    }

    std::vector<std::unique_ptr<GantroVisits::frmGantroBookingAE>> bookingWindows;
};

// The cell of a row of a table of chapter 7: the row whose first cell is
// `first`, the cell numbered `column` (1 the first).
QString chapter7Cell(const QString& first, int column)
{
    for (const QString& line : chapterLines(guideMarkdown(), QStringLiteral("7")))
        if (line.startsWith(QStringLiteral("| ") + first + QStringLiteral(" |")))
            return plain(line.section(QLatin1Char('|'), column, column));
    return QString();
}

} // namespace

// Who may use the editors: a Restricted operator (level 50) on an own
// booking is tried on the booking dialog's pencils as the guide's table of
// editors and its table of levels describe them, and each thing the program
// lets or does not let that operator do must be what those tables say.
TEST_P(GuideWindowDialogsTest, TheEditorsAreOpenToTheLevelsTheGuideNames)
{
    const qint32 ann = addVisitor(QStringLiteral("Ann Smith"), acme);
    operatorLevel(50);
    GantroVisits::frmGantroBookingAE& w = bookingWindow(vb::Value(ownBooking(ann)));
    ASSERT_EQ(w.windowTitle(), QStringLiteral("Edit Booking"));
    VisitPickLists& lists = w.pickLists();

    // The company's pencil: the company editor, for viewing only.
    QString companyTitle;
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) { companyTitle = d.windowTitle(); }));
    ASSERT_TRUE(lists.cmdEdit(0)->isEnabled());
    lists.cmdEdit(0)->click();
    const bool companyChangedAt50 = !companyTitle.startsWith(QStringLiteral("View Company"));

    // The visitor's pencil: the visitor editor, with an address typed and OK.
    QString visitorTitle;
    bool barringAt50 = true;
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        visitorTitle = d.windowTitle();
        if (auto* barred = d.findChild<QCheckBox*>(QStringLiteral("chkBarred(13)")))
            barringAt50 = barred->isEnabled();
        if (auto* address = d.findChild<ui::TextBox*>(QStringLiteral("txtDetails(0)")))
            address->setText(QStringLiteral("1 High Street"));
        if (auto* strip = d.findChild<WySolvaneUIGizmos10::ActionStrip*>())
            emit strip->OKClicked();
    }));
    ASSERT_TRUE(lists.cmdEdit(1)->isEnabled());
    lists.cmdEdit(1)->click();
    EXPECT_TRUE(visitorTitle.startsWith(QStringLiteral("Edit Visitor"))) << visitorTitle.toStdString();
    const bool visitorChangedAt50 =
        vb::CStr(scalar(QStringLiteral("SELECT VisAddr1 FROM Visitors WHERE VisitorID = %1").arg(ann)))
        == QStringLiteral("1 High Street");
    EXPECT_TRUE(w.DataChanged()) << "the editor's change reaches the booking dialog";
    const bool hostListAt50 = lists.cmdEdit(2)->isEnabled();

    // What the guide says of each, in its table of editors ("Who may change
    // it") and its row for level 50.
    const QString company = chapter7Cell(QStringLiteral("Company"), 3);
    const QString visitor = chapter7Cell(QStringLiteral("Visitor"), 3);
    const QString hosts = chapter7Cell(QStringLiteral("Host list"), 3);
    const QString restricted = chapter7Cell(QStringLiteral("50"), 3);
    ASSERT_FALSE(company.isEmpty() || visitor.isEmpty() || hosts.isEmpty() || restricted.isEmpty());
    struct Claim {
        const char* what;
        bool guideSays;
        bool programDoes;
    };
    const Claim claims[] = {
        {"a level-50 operator changes a company", company.contains(QStringLiteral("below 75")), companyChangedAt50},
        {"a level-50 operator changes a visitor from a booking",
         visitor.contains(QStringLiteral("below 75 from a booking")), visitorChangedAt50},
        {"level 50 may add and change visitors", restricted.contains(QStringLiteral("add and change visitors")),
         visitorChangedAt50},
        {"barring a visitor needs level 75",
         visitor.contains(QRegularExpression(QStringLiteral("barring[^;]* needs 75"))), !barringAt50},
        {"level 50's row keeps barring from its visitors",
         !restricted.contains(QStringLiteral("change visitors")) || restricted.contains(QStringLiteral("not bar")),
         !barringAt50},
        {"a level-50 operator opens the host list", !hosts.contains(QStringLiteral("greyed")), hostListAt50},
    };
    for (const Claim& c : claims)
        EXPECT_EQ(c.guideSays, c.programDoes) << c.what << "\n" << visitor.toStdString() << "\n" << restricted.toStdString();
}

// A badge past its expiry, or marked to be expired, is not worn again: a new
// visit of its holder gets a new badge without a box, shown only in the
// widened dialog as a red "New Badge"; the box that a new badge "NEEDS TO BE
// ISSUED" comes for an open visit whose badge is ended while it is shown,
// when the visitor is chosen again.
TEST_P(GuideWindowDialogsTest, ANewBadgeInPlaceOfAnEndedOneIsToldAsTheGuideTells)
{
    EXPECT_TRUE(chapterSays(QStringLiteral("3"), QStringLiteral(
        "A badge marked to be expired or past its expiry is not used again: when the visitor is chosen, Gantro makes a "
        "new badge in its place without a word. No box says so; only the extra details (**>>**) show it, with \"New "
        "Badge\" in red where the badge's reference would stand.")));
    EXPECT_TRUE(chapterSays(QStringLiteral("3"), QStringLiteral(
        "A box comes only for a visit already open: when its badge is ended while the visit is shown in the dialog and "
        "the visitor is then chosen again, **OK** gives the visit a new badge and Gantro says it \"NEEDS TO BE ISSUED "
        "to the visitor\".")));
    const QString issued = QStringLiteral("NEEDS TO BE ISSUED to the visitor");
    auto issuedBoxes = [&] {
        int n = 0;
        for (const auto& r : prompts.records())
            n += r.text.contains(issued) ? 1 : 0;
        return n;
    };

    // A new visit of a returning visitor.
    struct Case {
        const char* name;
        vb::Date validFrom, expiresOn;
        bool marked;
    };
    const Case cases[] = {
        {"past its expiry", at(2026, 12, 16), at(2026, 12, 16), false},
        {"marked to be expired", at(2026, 12, 17), at(2026, 12, 17), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 visitor = addVisitor(QStringLiteral("Returning %1").arg(++n), acme);
        const qint32 old = addBadge(visitor, c.validFrom, c.expiresOn);
        if (c.marked) {
            ASSERT_TRUE(BadgeEntitySetToBeExpired(conn, old, operatorNow()));
        }
        prompts.clear();
        GantroVisits::frmGantroVisitAE& v = window();
        v.show();
        quickSearch(v, QStringLiteral("ac*"));
        doubleClickCompany(v, QStringLiteral("Acme Ltd"));
        list(v, VisitPickLists::Visitors)->setBoundText(QString::number(visitor));
        list(v, VisitPickLists::Hosts)->setBoundText(QString::number(host));
        list(v, VisitPickLists::VisitTypes)->setBoundText(QStringLiteral("1"));
        QLabel* label = v.lblBadgeMessage();
        EXPECT_EQ(label->text(), QStringLiteral("  New Badge  "));
        EXPECT_FALSE(label->isVisibleTo(&v)) << "the dialog shows nothing of it before it is widened";
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        v.NewClicked(); // ">>"
        EXPECT_TRUE(label->isVisibleTo(&v));
        prompts.thenPress(ui::vbNo); // "Print Badge?"
        v.OKClicked();
        EXPECT_EQ(boxes(), QStringList{QStringLiteral("Print Badge|Print Badge?")});
        EXPECT_FALSE(v.isVisible());
        const qint32 worn = count(QStringLiteral("SELECT V.BadgeID FROM Visits V INNER JOIN Badges B ON B.BadgeID = V.BadgeID "
                                                 "WHERE B.VisitorID = %1").arg(visitor));
        EXPECT_GT(worn, old) << "a new badge";
        const BadgeEntity made = BadgeEntityGet(conn, worn, false);
        EXPECT_EQ(made.ValidFrom, at(2026, 12, 17)) << "valid for the day of the visit";
        EXPECT_EQ(made.ExpiresAt, vb::Value(at(2026, 12, 17, 23, 59, 59)));
        EXPECT_TRUE(BadgeEntityGet(conn, old, false).IsExpired);
    }

    // How far the expiry may be moved on: for the employees' visit type (3,
    // ten years) up to the end of the day before the tenth anniversary.
    EXPECT_TRUE(chapterSays(QStringLiteral("3"), QStringLiteral(
        "a new badge is valid for the day of the visit, and its expiry (under **>>**) can be moved on as far as the "
        "visit type allows, for an employee's visit type up to the day before the tenth anniversary of the day the "
        "badge became valid")));
    {
        BadgeEntity employees = BadgeEntityInit();
        employees.VisitType.ID = vb::Value(3);
        employees.ValidFrom = at(2026, 12, 17);
        EXPECT_EQ(GantroVisits::BadgeExpiryLatest(visitTypeRows(conn), employees), at(2036, 12, 16, 23, 59, 59));
    }

    // An open visit whose badge another desk ends while it is shown; the
    // visitor is chosen again (after another one by mistake).
    const qint32 held = addVisitor(QStringLiteral("Held Open"), acme);
    const qint32 other = addVisitor(QStringLiteral("Other One"), acme);
    const qint32 badge = addBadge(held, at(2026, 12, 17), at(2026, 12, 17));
    const qint32 visit = addVisit(badge);
    prompts.clear();
    GantroVisits::frmGantroVisitAE& open = window(vb::Value(visit));
    open.show();
    EXPECT_EQ(open.lblBadgeMessage()->text(), mdlGantroCommon::RPTBadgeBarcodeText(vb::Value(badge)));
    ASSERT_TRUE(BadgeEntitySetToBeExpired(conn, badge, operatorNow()));
    list(open, VisitPickLists::Visitors)->setBoundText(QString::number(other));
    list(open, VisitPickLists::Visitors)->setBoundText(QString::number(held));
    EXPECT_EQ(open.lblBadgeMessage()->text(), QStringLiteral("  New Badge  "));
    prompts.thenPress(ui::vbNo); // "Print Badge?"
    open.OKClicked();
    EXPECT_EQ(issuedBoxes(), 1) << boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(count(QStringLiteral("SELECT BadgeID FROM Visits WHERE VisitID = %1").arg(visit)), badge);
}

GANTRO_DB_TEST_ENGINES(GuideWindowDialogsTest);
