#pragma once
// An X server of the test's own (Xvfb), on which a built program's windows
// are seen, closed as their close box would close them, and from under which
// the display can be taken away. No name when Xvfb or xdotool is missing or
// the server did not start.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

class PrivateDisplay {
public:
    PrivateDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        // -displayfd: the server takes a free display and writes its number.
        // -noreset: the test's probes (xdotool) come and go; a server that
        // resets when its last client leaves drops the program connecting
        // in that moment.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!server_.waitForStarted(10000))
            return;
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains('\n') && waited.elapsed() < 20000) {
            server_.waitForReadyRead(200);
            out += server_.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (ok)
            name_ = QStringLiteral(":%1").arg(number);
    }
    ~PrivateDisplay() { stop(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    QString name() const { return name_; }

    // The server ends (as when a desktop session ends): every program on it
    // loses its display.
    void stop()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished(5000);
    }

    // The visible windows captioned exactly title.
    QStringList windows(const QString& title) const
    {
        const QString out = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--name"),
                                                            QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits up to ms for a visible window captioned exactly title; its id, or
    // empty when none came.
    QString waitForWindow(const QString& title, int ms) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            const QStringList found = windows(title);
            if (!found.isEmpty())
                return found.first();
            QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.2")});
        } while (waited.elapsed() < ms);
        return QString();
    }
    // Gives the window the keyboard focus, as a click on it would, and
    // presses the key ("shift+F1") into it.
    void press(const QString& window, const QString& key) const
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    }
    // Takes the keyboard focus away from every window (to the desktop) and
    // gives it to the window, as a click on the desktop and then on the
    // window would: the window becomes the active one again, each time.
    void activateAgain(const QString& window) const
    {
        if (root_.isEmpty()) {
            const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-fA-F]+)")).match(info);
            root_ = m.hasMatch() ? m.captured(1) : QString();
        }
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), root_});
        // Qt waits a moment before it takes a window's activation back, in
        // case the focus returns: a focus that returns at once is no new
        // activation.
        QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.25")});
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    }
    // Asks the window to close as its close box does (scripts/x11-close-window).
    void close(const QString& window) const
    {
        run(QStringLiteral("python3"), {sourceRoot() + QStringLiteral("/scripts/x11-close-window"), window});
    }

private:
    QString run(const QString& program, const QStringList& arguments) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        p.waitForFinished(20000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    // The source tree of this build, from the build's cache (the tests lie
    // in the build's bin folder).
    static QString sourceRoot()
    {
        QFile cache(QCoreApplication::applicationDirPath() + QStringLiteral("/../CMakeCache.txt"));
        if (cache.open(QIODevice::ReadOnly))
            for (const QByteArray& line : cache.readAll().split('\n'))
                if (line.startsWith("CMAKE_HOME_DIRECTORY:"))
                    return QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1)).trimmed();
        return QString();
    }

    QProcess server_;
    QString name_;
    mutable QString root_;
};
