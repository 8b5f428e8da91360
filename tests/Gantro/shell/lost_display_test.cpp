// The built main program on a display of the test's own that goes away under
// it (the desktop session ends, the X server dies): with the main window
// alone, and with a modal window open over it (the properties window, which
// reads the data file, the About box, a dialog on the stack of its modal
// loop, and a message box). Each time the program ends with status 1 and no crash signal, and
// writes the loss to its error log. The program runs on a demo folder made by
// the demo maker, from a folder of the test's own holding a link to the built
// program, so that its error log is written there.

#include "tests/support/PrivateDisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Every line of the error logs in the folder.
QStringList errorLogLines(const QString& folder)
{
    QStringList lines;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("Err-*.log")}, QDir::Files)) {
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}

class LostDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("bin"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("runtime"))));
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The program's folder is where it logs: a link of the test's own.
        ASSERT_EQ(::link(GANTRO_PROGRAM, QFile::encodeName(program()).constData()), 0) << program().toStdString();
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WYNDLE_MACHINE_SETTINGS"), path(QStringLiteral("settings")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess demo;
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.start(QStringLiteral(GANTRO_MAKE_DEMO), {path(QStringLiteral("demo"))});
        ASSERT_TRUE(demo.waitForFinished(60000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAll().toStdString();
    }

    QString path(const QString& name) const { return work.filePath(name); }
    QString program() const { return path(QStringLiteral("bin/Gantro")); }

    QTemporaryDir work;
    QProcessEnvironment env;
};

TEST_F(LostDisplayTest, TheMainProgramEndsWithoutACrashWhenItsDisplayGoesAway)
{
    struct Case {
        const char* name;
        const char* key;    // pressed in the main window; "" for none
        const char* window; // the modal window the key opens
    };
    const Case cases[] = {
        {"the main window alone", "", ""},
        {"the properties window open", "F2", "Gantrel Properties"},
        {"the About box open", "shift+F1", "About Gantro"},
        // The guide is not beside the test's link of the program: F1 says so.
        {"a message box open", "F1", "Gantro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateDisplay display;
        if (display.name().isEmpty())
            GTEST_SKIP() << "no Xvfb or xdotool here";
        const qsizetype logged = errorLogLines(path(QStringLiteral("bin"))).size();
        QProcessEnvironment onDisplay = env;
        onDisplay.insert(QStringLiteral("DISPLAY"), display.name());
        QProcess desk;
        desk.setProcessEnvironment(onDisplay);
        desk.setProcessChannelMode(QProcess::MergedChannels);
        desk.start(program(), {});
        ASSERT_TRUE(desk.waitForStarted(10000));
        const QString main = display.waitForWindow(QStringLiteral("Gantrel Brisko"), 30000);
        ASSERT_FALSE(main.isEmpty()) << desk.readAll().toStdString();
        if (*c.key) {
            display.press(main, QString::fromLatin1(c.key));
            ASSERT_FALSE(display.waitForWindow(QString::fromLatin1(c.window), 20000).isEmpty())
                << "no window \"" << c.window << "\"";
        }

        display.stop();
        ASSERT_TRUE(desk.waitForFinished(15000)) << "the program runs on without its display";
        const std::string output = desk.readAll().toStdString();
        EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << output;
        EXPECT_EQ(desk.exitCode(), 1) << output;
        const QStringList log = errorLogLines(path(QStringLiteral("bin"))).mid(logged);
        ASSERT_EQ(log.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.first().contains(QLatin1String("] Gantro;"))) << log.first().toStdString();
        EXPECT_TRUE(log.first().contains(QLatin1String("The display went away"))) << log.first().toStdString();
    }
}

} // namespace
