// The demo maker of the run command: a new folder gets a data file with a
// desk's day of rows, the picture folder with the stock pictures a new
// installation gets (the same files gantro-create-data-file writes) and a
// portrait for each visitor, and the machine settings the program reads; a
// second run keeps the file as it is and gives an older demo folder its
// pictures; a folder that cannot be made fails. The demo's visit badge is
// drawn with its photo and logo (build/test-output/badges/demo-badge.png).

#include "tests/support/TestSupport.h"

#include "Gantro/badges/GantroBadgeLayouts.h"
#include "Gantro/badges/GantroBadgePrinting.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroSchema.h"
#include "platform/print/ReportLayout.h"
#include "tests/support/ShellTestSupport.h"
#include "platform/ado/Connection.h"
#include "platform/vb/Conversions.h"
#include "tests/support/DbFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlQuery>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

struct DemoRun {
    int status;
    QByteArray output;
};

DemoRun makeDemo(const QString& folder, const QString& settingsRoot, const QString& timeZone = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WYNDLE_MACHINE_SETTINGS"), settingsRoot);
    if (!timeZone.isEmpty())
        env.insert(QStringLiteral("TZ"), timeZone);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(GANTRO_MAKE_DEMO), {folder});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAll()};
}

QByteArray digest(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(DemoMaker, MakesADesksDayOnceAndStoresTheSettingsEveryRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("demo"));
    const QString settings = dir.filePath(QStringLiteral("settings"));
    const DemoRun first = makeDemo(folder, settings);
    ASSERT_EQ(first.status, 0) << first.output.toStdString();
    const QString file = folder + QStringLiteral("/GantroDAT.MDB");
    ASSERT_TRUE(QFile::exists(file));

    {
        ado::Connection c;
        c.open(DbFixture::jetConnectionString(file));
        auto one = [&](const QString& sql) {
            QSqlQuery q(c.database());
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            const QVariant v = q.next() ? q.value(0) : QVariant();
            q.finish();
            return v;
        };
        EXPECT_GE(one(QStringLiteral("SELECT COUNT(*) FROM Companies")).toInt(), 3);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM Sites")).toInt(), 2);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM Visitors WHERE EmployeeID > 0")).toInt(), 1);
        EXPECT_GE(one(QStringLiteral("SELECT COUNT(*) FROM Hosts")).toInt(), 1);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM vwVisitsCurrent")).toInt(), 1);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM vwVisitsFuture")).toInt(), 1);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM vwVisitsHistory")).toInt(), 1);
        // Each badge expires as late as its visit type lets the desk's
        // badges expire: the visitors' three (two visits' and the booking's)
        // at the end of the day they are valid from, the employee's ten
        // years on: at the end of the day before the tenth anniversary of
        // the day it is valid from (the anniversary's end is past the desk's
        // top limit of ten years).
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM Badges")).toInt(), 4);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM Badges WHERE VTID = 1 "
                                     "AND ExpiresAt = substr(ValidFrom, 1, 10) || ' 23:59:59'")).toInt(), 3);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM Badges WHERE VTID = 3")).toInt(), 1);
        const QDate employeeFrom =
            QDate::fromString(one(QStringLiteral("SELECT substr(ValidFrom, 1, 10) FROM Badges WHERE VTID = 3")).toString(),
                              Qt::ISODate);
        ASSERT_TRUE(employeeFrom.isValid());
        EXPECT_EQ(one(QStringLiteral("SELECT ExpiresAt FROM Badges WHERE VTID = 3")).toString(),
                  employeeFrom.addYears(10).addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 23:59:59"));
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM Bookings B INNER JOIN Badges G ON G.BadgeID = B.BadgeID")).toInt(), 1)
            << "the booking carries its badge, as the desk's booking does";
        EXPECT_EQ(one(QStringLiteral("SELECT SecLevel FROM EmployeeSecurity WHERE NTLogin = '%1'")
                          .arg(vb::CStr(mdlGantroCommon::CurrentOperatorId(true))))
                      .toInt(),
                  90)
            << "the account running it is an administrator";
    }
    QFile ini(settings + QStringLiteral("/Wyndle Software/Gantro.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    EXPECT_TRUE(stored.contains(QStringLiteral("DataPath=%1/").arg(folder).toUtf8())) << stored.toStdString();
    EXPECT_TRUE(stored.contains("Region=1")) << stored.toStdString();
    ini.close();

    // A second run reuses the file; the settings are written again.
    const QByteArray before = digest(file);
    QFile::remove(ini.fileName());
    const DemoRun second = makeDemo(folder, settings);
    ASSERT_EQ(second.status, 0) << second.output.toStdString();
    EXPECT_EQ(digest(file), before);
    EXPECT_TRUE(QFile::exists(ini.fileName()));
}

// Made in the day's first hour, the visit signed in "an hour ago" is signed
// in at midnight: one open since yesterday would be past its book-out time
// the moment the program starts. The visit that came and went earlier did
// so yesterday: its badge's day is over, and its booking-out expired it. The
// demo maker's local time is set to 00:20 by a time zone of its own.
TEST(DemoMaker, MadeJustAfterMidnightItsVisitBeganToday)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    // local = UTC + offset, in whole minutes, within half a day either way.
    int offset = (20 - utc.time().msecsSinceStartOfDay() / 60000) % (24 * 60);
    if (offset > 12 * 60)
        offset -= 24 * 60;
    else if (offset <= -12 * 60)
        offset += 24 * 60;
    // POSIX names the offset the other way round: what local time adds to reach UTC.
    const QString zone = QStringLiteral("DMO%1%2:%3")
                             .arg(offset >= 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    const QDateTime local = utc.addSecs(offset * 60);
    const QString folder = dir.filePath(QStringLiteral("demo"));
    const DemoRun made = makeDemo(folder, dir.filePath(QStringLiteral("settings")), zone);
    ASSERT_EQ(made.status, 0) << made.output.toStdString();

    ado::Connection c;
    c.open(DbFixture::jetConnectionString(folder + QStringLiteral("/GantroDAT.MDB")));
    QSqlQuery q(c.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DateIn, TimeIn, LogoutAt FROM Visits")));
    ASSERT_TRUE(q.next());
    const QString today = local.date().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(q.value(0).toString(), today + QStringLiteral(" 00:00:00")) << qPrintable(zone);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("1899-12-30 00:00:00"));
    const QString logoutAt = q.value(2).toString();
    EXPECT_TRUE(logoutAt.isEmpty() || logoutAt > local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        << "past its book-out time: " << qPrintable(logoutAt);
    EXPECT_FALSE(q.next());
    q.finish();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT B.ValidFrom, B.IsExpired FROM VisitsHistory H INNER JOIN Badges B ON B.BadgeID = H.BadgeID")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), local.date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    EXPECT_EQ(q.value(1).toInt(), -1) << "yesterday's badge, booked out after its day, is expired";
    q.finish();
}

// The picture files of a folder and their contents, by path under it.
std::map<QString, QByteArray> pictureFiles(const QString& cache)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(cache, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files[QDir(cache).relativeFilePath(path)] = f.readAll();
    }
    return files;
}

// Whether a picture holds a colour (within a few steps, for JPEG) in a patch
// of at least 20 dots.
bool holdsColour(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 12 && std::abs(c.green() - colour.green()) < 12
                && std::abs(c.blue() - colour.blue()) < 12)
                ++n;
        }
    return n >= 20;
}

TEST(DemoMaker, PicturesOfTheDemoComeAsANewInstallationsAndEachVisitorHasOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("demo"));
    const DemoRun made = makeDemo(folder, dir.filePath(QStringLiteral("settings")));
    ASSERT_EQ(made.status, 0) << made.output.toStdString();
    const QString cache = folder + QStringLiteral("/Cache.PIC");

    // The stock pictures: byte for byte those of a new installation's folder.
    const QString installed = dir.filePath(QStringLiteral("installed"));
    QProcess create;
    create.start(QStringLiteral(GANTRO_CREATE_DATA_FILE), {installed});
    ASSERT_TRUE(create.waitForFinished(60000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
    const auto stock = pictureFiles(installed + QStringLiteral("/Cache.PIC"));
    EXPECT_EQ(stock.size(), 4u);
    auto pictures = pictureFiles(cache);
    for (const auto& [name, bytes] : stock) {
        ASSERT_TRUE(pictures.count(name)) << name.toStdString();
        EXPECT_EQ(pictures[name], bytes) << name.toStdString();
    }

    // One portrait for each visitor, each its own, none the default one.
    ado::Connection c;
    c.open(DbFixture::jetConnectionString(folder + QStringLiteral("/GantroDAT.MDB")));
    QSqlQuery q(c.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT VisitorID FROM Visitors")));
    QSet<QByteArray> seen;
    int visitors = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        const QString name = QStringLiteral("0/0/0/0/%1.jpg").arg(id, 6, 10, QLatin1Char('0'));
        ASSERT_TRUE(pictures.count(name)) << name.toStdString();
        EXPECT_FALSE(QImage::fromData(pictures[name]).isNull());
        EXPECT_NE(pictures[name], pictures[QStringLiteral("DEF001.jpg")]);
        seen.insert(pictures[name]);
        ++visitors;
    }
    q.finish();
    EXPECT_GE(visitors, 4);
    EXPECT_EQ(seen.size(), visitors) << "a portrait of each visitor's own";
    // Each sign-in counted its badge's use: the open visit's badge and the
    // finished one's; the badges nobody has signed in with yet (the
    // booking's, the employee's) have none.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT B.UsageCount FROM Visits V INNER JOIN Badges B ON B.BadgeID = V.BadgeID")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    q.finish();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT MIN(UsageCount), MAX(UsageCount), COUNT(*) FROM Badges WHERE BadgeID IN "
                                      "(SELECT BadgeID FROM Visits UNION SELECT BadgeID FROM VisitsHistory)")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), 2);
    q.finish();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT MAX(UsageCount) FROM Badges WHERE BadgeID NOT IN "
                                      "(SELECT BadgeID FROM Visits UNION SELECT BadgeID FROM VisitsHistory)")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    q.finish();
    c.close();

    // A demo folder made before it had pictures gets them at the next run;
    // its data file stays as it is.
    ASSERT_TRUE(QDir(cache).removeRecursively());
    const QByteArray data = digest(folder + QStringLiteral("/GantroDAT.MDB"));
    const DemoRun again = makeDemo(folder, dir.filePath(QStringLiteral("settings")));
    ASSERT_EQ(again.status, 0) << again.output.toStdString();
    EXPECT_EQ(digest(folder + QStringLiteral("/GantroDAT.MDB")), data);
    pictures = pictureFiles(cache);
    for (const auto& [name, bytes] : stock)
        EXPECT_EQ(pictures[name], bytes) << name.toStdString();
}

TEST(DemoMaker, TheDemoVisitorsBadgeShowsTheirPhotoAndTheLogo)
{
    ScopedShellState shell;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("demo"));
    const DemoRun made = makeDemo(folder, dir.filePath(QStringLiteral("settings")));
    ASSERT_EQ(made.status, 0) << made.output.toStdString();

    using namespace mdlGantroCommon;
    mdlGantroSchema::RegisterWithRecordsets();
    mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine);
    mdlWyADOUtils::ADOConnectionInfo demo = mdlWyADOUtils::WyADOConnectionOpenJet(folder + QStringLiteral("/GantroDAT.MDB"));
    ASSERT_TRUE(mdlWyADOUtils::WyADOConnectionIsOpen(demo));
    CurrentUserSecurity.Valid = true;
    CurrentSettings = SettingsLoad(demo);
    CurrentSettings.DataPath = folder + QLatin1Char('/');
    PicCacheDirSet(folder);
    qint32 visit = 0;
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(demo, QStringLiteral("SELECT VisitID FROM Visits"),
                                                           mdlWyADOUtils::WyADOCursorClientStatic, false);
        ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, true));
        visit = vb::CLng(rs->value(0));
    }
    mdlGantroBadges::BadgeReport report(mdlGantroBadges::BadgeLayoutA);
    ASSERT_TRUE(report.ActiveReport_ReportStart());
    auto rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(demo, mdlGantroBadges::BadgeReportQuery(visit, mdlGantroBadges::BadgeModeVisit),
                                                       mdlWyADOUtils::WyADOCursorClientStatic, true);
    ASSERT_TRUE(mdlWyADOUtils::WyADORecordsetIsOpen(rs, true));
    const QImage badge = print::renderLayoutImage(report.Detail_Format(demo, *rs), 300);
    rs.reset();
    mdlWyADOUtils::WyADOConnectionClose(demo, false);
    const QString png = QDir(testOutputDir(QStringLiteral("badges"))).filePath(QStringLiteral("demo-badge.png"));
    ASSERT_TRUE(badge.save(png));
    // Alice's portrait (its backdrop) and the logo's blue mark are on it.
    EXPECT_TRUE(holdsColour(badge, QColor(206, 222, 236))) << "the visitor's photo";
    EXPECT_TRUE(holdsColour(badge, QColor(32, 84, 150))) << "the company logo";
}

TEST(DemoMaker, AFolderThatCannotBeMadeFailsAndAWrongCommandLineIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const DemoRun blocked = makeDemo(blocker + QStringLiteral("/demo"), dir.filePath(QStringLiteral("settings")));
    EXPECT_EQ(blocked.status, 1) << blocked.output.toStdString();

    QProcess p;
    p.start(QStringLiteral(GANTRO_MAKE_DEMO), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace
