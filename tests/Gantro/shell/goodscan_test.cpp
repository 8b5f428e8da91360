// The good-scan notice between the scanning station's sender (a child
// process here, as the station is another program) and the main window.

#include "tests/Gantro/shell/MainWindowFixture.h"

#include "Gantro/common/GantroGoodScanNotice.h"
#include "platform/os/NoticeChannel.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mdlGantroCommon;

namespace {

// Runs the station's sender while this thread's event loop serves the window.
int notifyFromStation()
{
    QProcess station;
    QEventLoop loop;
    QObject::connect(&station, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot start emits errorOccurred and never finished, so without this
    // connection the loop would sit until the timer fires.
    QObject::connect(&station, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    station.start(QStringLiteral(NOTIFY_MAIN_WINDOW), {});
    loop.exec();
    // Still running here means the 20 second timer ended the loop. The sender is killed and waited
    // for, so that no live process is left when station is destroyed.
    if (station.state() != QProcess::NotRunning) {
        station.kill();
        station.waitForFinished();
        ADD_FAILURE() << "the sender did not finish";
        return -1;
    }
    // A crash gives -1, which keeps it apart from the sender's own exit codes 0 and 1 that the
    // tests compare with.
    return station.exitStatus() == QProcess::NormalExit ? station.exitCode() : -1;
}

class GoodScanTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked before the window is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        signIn(75);
        loadWindow();
        QObject::connect(window->scanReceiver(), &os::NoticeReceiver::received, [this] { ++notices; });
    }
    int notices = 0;
};

} // namespace

TEST(GoodScanNotice, TitleNameAndNumber)
{
    EXPECT_EQ(AppTitle(), QStringLiteral("Gantrel Brisko"));
    EXPECT_EQ(BarcodeScanMessageName(), QStringLiteral("WY_GTO_BCSCAN_GOOD"));
    const qint32 id = BarcodeScanMessageId();
    EXPECT_GE(id, 0xC000);
    EXPECT_EQ(BarcodeScanMessageId(), id); // registered once for the run
    EXPECT_EQ(os::registeredNoticeName(id), QStringLiteral("WY_GTO_BCSCAN_GOOD"));
    // A number that names no notice sends nothing.
    EXPECT_FALSE(NotifyMainWindow(42));
}

TEST_P(GoodScanTest, EachNoticeMarksTheListsStaleAndIsAnswered)
{
    ASSERT_TRUE(window->scanReceiver()->isListening()) << window->scanReceiver()->errorText().toStdString();
    window->PageVISShow(window->SelectedTabKey(), true, true);
    // Cleared after the page is shown, so that the four true flags expected below can only come
    // from the notice.
    window->mListStale.fill(false);
    EXPECT_EQ(notifyFromStation(), 0);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(window->mScanRefreshPending);
    EXPECT_EQ(window->mListStale, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(window->StatusPanel(QStringLiteral("Messages"))->text(),
              QStringLiteral("Received 'good scan' from barcode control, refresh pending..."));
    // A second notice while the refresh is still pending is answered and counted like the first.
    EXPECT_EQ(notifyFromStation(), 0);
    EXPECT_EQ(notices, 2);
    // The notice only schedules: nothing was read yet.
    EXPECT_EQ(loads, std::vector<int>{0});
}

TEST_P(GoodScanTest, NoWindowNoNotice)
{
    window->close();
    EXPECT_EQ(notifyFromStation(), 1);
    EXPECT_EQ(notices, 0);
}

TEST_P(GoodScanTest, UnloadRemovesTheSocket)
{
    // Read while the receiver is listening, because the path is needed after the window has
    // closed.
    const QString path = window->scanReceiver()->socketPath();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(path.startsWith(runtimeFolder()));
    window->close();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(os::noticeSocketPath(AppTitle(), BarcodeScanMessageName())));
}

TEST_P(GoodScanTest, ACaptionOneCharacterOffGetsNoNotice)
{
    // Only the last letter differs ("Brisko" to "Briskp") and the length is the same, so a match
    // on length or on the beginning would be caught.
    window->setWindowTitle(QStringLiteral("Gantrel Briskp"));
    EXPECT_EQ(notifyFromStation(), 1);
    EXPECT_EQ(notices, 0);
    EXPECT_FALSE(window->mScanRefreshPending);
    // With the caption restored the same receiver gets the notice, which shows that the caption
    // alone caused the refusal.
    window->setWindowTitle(AppTitle());
    EXPECT_EQ(notifyFromStation(), 0);
    EXPECT_EQ(notices, 1);
}

TEST_P(GoodScanTest, ANoticeArrivesWhileABoxIsOpen)
{
    // A real modal dialog over the window: its loop serves the notice.
    QDialog box(window.get());
    box.setWindowTitle(QStringLiteral("Gantro"));
    bool servedUnderTheBox = false;
    QObject::connect(window->scanReceiver(), &os::NoticeReceiver::received, &box, [&] {
        servedUnderTheBox = box.isVisible();
        // Accepting from a zero timer lets the handling of the notice return before the box
        // closes.
        QTimer::singleShot(0, &box, &QDialog::accept);
    });
    QProcess station;
    // Queued so that the sender starts inside the box's own loop. notifyFromStation would run a
    // loop of its own and serve the notice there.
    QTimer::singleShot(0, [&] { station.start(QStringLiteral(NOTIFY_MAIN_WINDOW), {}); });
    QTimer::singleShot(15000, &box, &QDialog::reject);
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    // The box can close before the sender has exited. The state is tested first because
    // waitForFinished returns false for a process that has already ended.
    ASSERT_TRUE(station.state() == QProcess::NotRunning || station.waitForFinished(15000));
    EXPECT_EQ(station.exitCode(), 0);
    EXPECT_TRUE(servedUnderTheBox);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(window->mScanRefreshPending);
}

TEST_P(GoodScanTest, ASecondWindowLeavesTheFirstItsNotices)
{
    const QString path = window->scanReceiver()->socketPath();
    {
        frmGantroMain second;
        second.Form_Load();
        EXPECT_EQ(second.scanReceiver()->state(), os::NoticeReceiver::State::AlreadyServed);
        second.close();
    }
    // The second window never took over the socket, so closing and destroying it must leave the
    // first window's file in place.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(notifyFromStation(), 0);
    EXPECT_EQ(notices, 1);
}

GANTRO_DB_TEST_ENGINES(GoodScanTest);
