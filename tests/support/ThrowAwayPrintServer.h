#pragma once
// A CUPS print server of a test's own: cupsd with its configuration, spool
// and logs in a temporary folder, listening on its own socket there only (no
// port, so tests running side by side never meet), queues that print to
// /dev/null. This process's libcups (and Qt's, which uses it) is pointed at
// it while a ServerInUse lives.
//
//     ThrowAwayPrintServer cups;
//     if (!cups.start())
//         GTEST_SKIP() << cups.error();           // (FAIL in CI)
//     ASSERT_TRUE(cups.addQueue("Badge", 203));   // a driver naming 203 dpi
//     ThrowAwayPrintServer::ServerInUse use(cups);
//     ASSERT_TRUE(cups.tool("cupsreject", {"Badge"}));

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QPrintDialog>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QThread>
#include <QTimer>

#include <cups/cups.h>
#include <algorithm>
#include <functional>
#include <signal.h>
#include <sys/prctl.h>

class ThrowAwayPrintServer {
public:
    ThrowAwayPrintServer() : dir_(QDir::tempPath() + QStringLiteral("/gtcups-XXXXXX")) {}
    ~ThrowAwayPrintServer()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000)) {
                daemon_.kill();
                daemon_.waitForFinished(2000);
            }
        }
    }
    ThrowAwayPrintServer(const ThrowAwayPrintServer&) = delete;
    ThrowAwayPrintServer& operator=(const ThrowAwayPrintServer&) = delete;

    // Starts the server and waits (at most ten seconds) until it answers;
    // false with the reason in error() when this machine cannot run one.
    bool start()
    {
        const QString cupsd = program(QStringLiteral("cupsd"));
        if (cupsd.isEmpty() || program(QStringLiteral("lpadmin")).isEmpty()) {
            error_ = QStringLiteral("no CUPS server programs (cupsd, lpadmin: packages cups-daemon, cups-client)");
            return false;
        }
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
            return false;
        }
        const QString d = dir_.path();
        for (const char* sub : {"state", "cache", "spool", "tmp", "log"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        // The spool must be reachable by the server's own user when it runs as root.
        QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        write(QStringLiteral("cups-files.conf"),
              QStringLiteral("ServerRoot %1\nStateDir %1/state\nCacheDir %1/cache\nRequestRoot %1/spool\n"
                             "TempDir %1/tmp\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                             "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                             "FileDevice Yes\nSandboxing Relaxed\n")
                  .arg(d));
        write(QStringLiteral("cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nErrorPolicy abort-job\nDefaultAuthType None\n"
                             "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                             "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                  .arg(socket()));
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        // The server ends with the test, also when the test is killed.
        daemon_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                              QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        if (!daemon_.waitForStarted(5000)) {
            error_ = QStringLiteral("cupsd did not start: %1").arg(daemon_.errorString());
            return false;
        }
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (daemon_.state() == QProcess::NotRunning) {
                error_ = QStringLiteral("cupsd stopped: %1").arg(QString::fromLocal8Bit(daemon_.readAll()));
                return false;
            }
            if (QFile::exists(socket()) && tool(QStringLiteral("lpstat"), {QStringLiteral("-r")}))
                return true;
            QThread::msleep(100);
        }
        error_ = QStringLiteral("cupsd did not answer within ten seconds");
        return false;
    }

    QString socket() const { return dir_.filePath(QStringLiteral("cups.sock")); }
    QString error() const { return error_; }
    QString toolOutput() const { return output_; }

    // A queue printing to /dev/null. dpi > 0: its driver names that
    // resolution (and takes PDF as it is, on A4); 0: a raw queue, which names
    // none.
    bool addQueue(const QString& name, int dpi)
    {
        QStringList args{QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file:/dev/null"),
                         QStringLiteral("-E")};
        if (dpi > 0) {
            const QString ppd = dir_.filePath(name + QStringLiteral(".ppd"));
            write(name + QStringLiteral(".ppd"), driver(dpi, {{QStringLiteral("A4"), 595, 842}}, QStringLiteral("A4"),
                                                        QStringLiteral("*cupsFilter: \"application/pdf 0 -\"")));
            args << QStringLiteral("-P") << ppd;
        }
        return tool(QStringLiteral("lpadmin"), args);
    }

    // A paper a queue offers: the driver's name for it, its size in points
    // and the margin all round that the printer cannot print on (points).
    struct Paper {
        QString name;
        int width, height;
        int margin = 0;
    };

    // A queue that prints as a PDF printer does: the print server's own PDF
    // filter (pdftopdf, from cups-filters) fits each page to the queue's
    // paper, as the filters of a real queue do, and the page that comes out
    // is written to output (each job over the last). It offers the papers in
    // the order given, defaultPaper being its default, at dpi.
    bool addPdfQueue(const QString& name, int dpi, const QList<Paper>& papers, const QString& defaultPaper,
                     const QString& output)
    {
        const QString ppd = dir_.filePath(name + QStringLiteral(".ppd"));
        write(name + QStringLiteral(".ppd"),
              driver(dpi, papers, defaultPaper,
                     QStringLiteral("*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"")));
        return tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"),
                                                QStringLiteral("file:") + output, QStringLiteral("-E"),
                                                QStringLiteral("-P"), ppd});
    }

    // Whether this machine has the print server's PDF filter that
    // addPdfQueue's queues need.
    static bool hasPdfFilter()
    {
        return QFileInfo(QStringLiteral("/usr/lib/cups/filter/pdftopdf")).isExecutable();
    }

    // Waits (at most twenty seconds) until the queue has no unfinished job.
    bool waitUntilDone(const QString& queue)
    {
        QDeadlineTimer deadline(20000);
        while (activeJobs(queue) > 0) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    // The document of the queue's latest job as it was handed to the server
    // (the server keeps it in its spool); empty when there is none.
    QString lastJobDocument(const QString& queue)
    {
        cups_job_t* jobs = nullptr;
        const QByteArray q = queue.toUtf8();
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.constData(), 0, CUPS_WHICHJOBS_ALL);
        int last = 0;
        for (int i = 0; i < n; ++i)
            last = std::max(last, jobs[i].id);
        cupsFreeJobs(n, jobs);
        if (last == 0)
            return QString();
        const QString file = dir_.filePath(QStringLiteral("spool/d%1-001").arg(last, 5, 10, QLatin1Char('0')));
        return QFileInfo::exists(file) ? file : QString();
    }

    // Runs a CUPS tool (lpadmin, cupsreject, cupsdisable, lpstat, ...) on this server.
    bool tool(const QString& name, const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program(name), args);
        const bool done = p.waitForFinished(15000);
        output_ = QString::fromLocal8Bit(p.readAll());
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The jobs of the queue that are not finished (pending, held, printing).
    int activeJobs(const QString& queue)
    {
        cups_job_t* jobs = nullptr;
        const QByteArray q = queue.toUtf8();
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, jobs);
        return n;
    }

    // Points this process's libcups at the server for its lifetime; the
    // tools and QPrinterInfo follow.
    class ServerInUse {
    public:
        explicit ServerInUse(const ThrowAwayPrintServer& server)
            : was_(qgetenv("CUPS_SERVER")), had_(qEnvironmentVariableIsSet("CUPS_SERVER"))
        {
            qputenv("CUPS_SERVER", server.socket().toLocal8Bit());
            cupsSetServer(server.socket().toLocal8Bit().constData());
        }
        ~ServerInUse()
        {
            if (had_)
                qputenv("CUPS_SERVER", was_);
            else
                qunsetenv("CUPS_SERVER");
            cupsSetServer(nullptr);
        }
        ServerInUse(const ServerInUse&) = delete;
        ServerInUse& operator=(const ServerInUse&) = delete;

    private:
        QByteArray was_;
        bool had_;
    };

private:
    static QString program(const QString& name)
    {
        QString found = QStandardPaths::findExecutable(name);
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        return found;
    }

    void write(const QString& name, const QString& text)
    {
        QFile f(dir_.filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }

    // A driver for a printer at dpi with the papers given, taking PDF as the
    // filter line says.
    static QString driver(int dpi, const QList<Paper>& papers, const QString& defaultPaper, const QString& filter)
    {
        QString text = QStringLiteral(
                           "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEST.PPD\"\n*Manufacturer: \"Test\"\n"
                           "*Product: \"(Test)\"\n*ModelName: \"Test %1 dpi\"\n*ShortNickName: \"Test %1 dpi\"\n"
                           "*NickName: \"Test %1 dpi\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
                           "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*cupsVersion: 2.4\n")
                           .arg(dpi)
            + filter + QLatin1Char('\n');
        // Each paper is named by the page-size keywords a driver carries.
        const struct {
            const char* keyword;
            std::function<QString(const Paper&)> value;
        } parts[] = {
            {"PageSize", [](const Paper& p) { return QStringLiteral("\"<</PageSize[%1 %2]>>setpagedevice\"").arg(p.width).arg(p.height); }},
            {"PageRegion", [](const Paper& p) { return QStringLiteral("\"<</PageSize[%1 %2]>>setpagedevice\"").arg(p.width).arg(p.height); }},
            {"ImageableArea", [](const Paper& p) {
                 return QStringLiteral("\"%1 %1 %2 %3\"").arg(p.margin).arg(p.width - p.margin).arg(p.height - p.margin);
             }},
            {"PaperDimension", [](const Paper& p) { return QStringLiteral("\"%1 %2\"").arg(p.width).arg(p.height); }},
        };
        for (const auto& part : parts) {
            const QString keyword = QString::fromLatin1(part.keyword);
            const bool ui = keyword == u"PageSize" || keyword == u"PageRegion";
            if (ui)
                text += QStringLiteral("*OpenUI *%1: PickOne\n").arg(keyword);
            text += QStringLiteral("*Default%1: %2\n").arg(keyword, defaultPaper);
            for (const Paper& p : papers)
                text += QStringLiteral("*%1 %2/%2: %3\n").arg(keyword, p.name, part.value(p));
            if (ui)
                text += QStringLiteral("*CloseUI: *%1\n").arg(keyword);
        }
        return text
            + QStringLiteral("*OpenUI *Resolution: PickOne\n*DefaultResolution: %1dpi\n"
                             "*Resolution %1dpi/%1 dpi: \"<</HWResolution[%1 %1]>>setpagedevice\"\n*CloseUI: *Resolution\n")
                  .arg(dpi);
    }

    QTemporaryDir dir_;
    QProcess daemon_;
    QString error_;
    QString output_;
};

// While it lives, an operator who prints from Qt's print preview: the
// preview's print action is triggered as the preview comes up, and the print
// dialog accepted as it is (its printer, one copy). asked() tells that it was;
// shown() is the preview's page view as the operator saw it before printing.
class PrintFromPreview {
public:
    // toFile: the operator chooses the print dialog's print to a PDF file
    // instead, named so.
    explicit PrintFromPreview(QString toFile = QString()) : toFile_(std::move(toFile))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start(50);
    }
    bool asked() const { return asked_; }
    void again() { asked_ = false; }
    QImage shown() const { return shown_; }

private:
    void step()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QPrintDialog*>(w); d && d->isVisible()) {
                if (!toFile_.isEmpty()) {
                    for (QComboBox* printers : d->findChildren<QComboBox*>()) {
                        const int file = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
                        if (file >= 0)
                            printers->setCurrentIndex(file);
                    }
                    for (QLineEdit* name : d->findChildren<QLineEdit*>(QStringLiteral("filename")))
                        name->setText(toFile_);
                }
                d->accept();
                return;
            }
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
            if (!preview || !preview->isVisible() || asked_)
                continue;
            for (QAction* a : preview->findChildren<QAction*>()) {
                if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Print")) {
                    asked_ = true;
                    if (auto* view = preview->findChild<QPrintPreviewWidget*>())
                        shown_ = view->grab().toImage();
                    // From the event loop: the print dialog's own loop must
                    // see this timer again.
                    QTimer::singleShot(0, a, &QAction::trigger);
                    return;
                }
            }
        }
    }

    QString toFile_;
    QTimer timer_;
    bool asked_ = false;
    QImage shown_;
};

// Starts the server or ends the test: skipped with the reason where this
// machine cannot run one, failed in CI, where scripts/install-deps puts it.
#define START_PRINT_SERVER_OR_SKIP(server)                                                             \
    do {                                                                                              \
        if (!(server).start()) {                                                                      \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                  \
                FAIL() << "no print server of the test's own: " << (server).error().toStdString();   \
            GTEST_SKIP() << "no print server of the test's own: " << (server).error().toStdString(); \
        }                                                                                             \
    } while (false)

// The same for the print server's PDF filter that addPdfQueue's queues need.
#define PDF_FILTER_OR_SKIP()                                                                          \
    do {                                                                                             \
        if (!ThrowAwayPrintServer::hasPdfFilter()) {                                                 \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                 \
                FAIL() << "no PDF filter for the print server (package cups-filters)";               \
            GTEST_SKIP() << "no PDF filter for the print server (package cups-filters)";             \
        }                                                                                            \
    } while (false)
