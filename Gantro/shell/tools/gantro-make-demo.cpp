// gantro-make-demo: a data folder to try the main program on.
//
//   gantro-make-demo FOLDER
//
// When FOLDER holds no data file yet, makes a new SQLite "GantroDAT.MDB" in it
// and fills it through the entity procedures with a desk's day: a few
// companies, visitors (one of them an employee), hosts, two sites, a visit
// signed in an hour ago (or at midnight, when made in the day's first hour)
// with its badge, one booked out earlier (each visit's badge use counted as a
// sign-in counts it), a booking for later today with the badge it carries,
// the employee's own badge, and an administrator's rights row (level 90) for
// the account running the command, so the program starts without the
// first-start warning. The rows are what the desk would have written: each
// badge expires as late as the desk's expiry checks let its visit type's
// badges expire (a visitor's badge at the end of its day, the employee's ten
// years on), a visit carries the alert and logout times the visit check gives
// it, and the booking-out expires a badge whose expiry has come. So the
// folder keeps working on any later day, as a desk's data does: yesterday's
// badges are expired by the next expiry check and a returning visitor gets a
// new one. The visitors get portraits drawn here, stored through the picture
// store as a snapshot is. An existing data file is kept as it is.
//
// Either way the folder then gets its picture folder "Cache.PIC" with the
// default and stock pictures, as gantro-create-data-file makes them (one
// that is there is kept), and the machine settings the program reads (the
// data folder, region 1) are stored in the machine settings root in force
// (WYNDLE_MACHINE_SETTINGS). Exit status 0 when the folder is ready, 1 when
// it is not (a new file that could not be filled is removed again), 2 for a
// wrong command line.

#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/common/GantroVisitLogouts.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "Gantro/visits/VisitTypeInfo.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "entities/mdlGantroEntities.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <stdexcept>

using namespace mdlGantroEntities;
using mdlWyADOUtils::ADOConnectionInfo;

namespace {

// Without a desktop the boxes of the data layer go to the error stream; the
// default answer is taken.
class StderrPrompts : public ui::PromptHandler {
public:
    int messageBox(const ui::MessageBoxRequest& request) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(QString(request.text).replace(QLatin1String("\r\n"), QLatin1String("\n"))));
        return ui::msgBoxDefaultResult(request.style);
    }
    std::optional<QString> inputBox(const ui::InputBoxRequest&) override { return std::nullopt; }
};

// A picture-bearing control without a window: what the picture store saves
// from, as it saves the snapshot of the visit dialog.
class PictureHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage picture READ picture WRITE setPicture)
public:
    explicit PictureHolder(QImage image) : picture_(std::move(image)) {}
    QImage picture() const { return picture_; }
    void setPicture(const QImage& image) { picture_ = image; }

private:
    QImage picture_;
};

// How one demo visitor looks.
struct Look {
    QColor backdrop, skin, hair, shirt;
    bool longHair = false;
    bool glasses = false;
};

// A portrait the size of a snapshot (160 x 120): head and shoulders against
// a plain backdrop.
QImage portrait(const Look& look)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(look.backdrop);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (look.longHair) {
        // Hair falling behind the shoulders.
        p.setBrush(look.hair);
        p.drawRoundedRect(QRectF(52, 22, 56, 74), 24, 24);
    }
    // Shoulders and neck.
    p.setBrush(look.shirt);
    QPainterPath shoulders;
    shoulders.moveTo(22, 120);
    shoulders.cubicTo(26, 92, 52, 86, 80, 86);
    shoulders.cubicTo(108, 86, 134, 92, 138, 120);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setBrush(look.skin.darker(110));
    p.drawRect(QRectF(72, 66, 16, 22));
    // Head.
    p.setBrush(look.skin);
    p.drawEllipse(QRectF(58, 24, 44, 52));
    // Hair on top.
    p.setBrush(look.hair);
    QPainterPath hair;
    hair.moveTo(57, 46);
    hair.cubicTo(54, 18, 106, 14, 103, 46);
    hair.cubicTo(96, 34, 70, 30, 57, 46);
    p.drawPath(hair);
    // Eyes and mouth.
    p.setBrush(QColor(40, 40, 48));
    p.drawEllipse(QRectF(69, 47, 5, 5));
    p.drawEllipse(QRectF(86, 47, 5, 5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 70, 70), 2));
    p.drawArc(QRectF(72, 54, 16, 10), 200 * 16, 140 * 16);
    if (look.glasses) {
        p.setPen(QPen(QColor(30, 30, 30), 1.6));
        p.drawEllipse(QRectF(65, 43, 13, 12));
        p.drawEllipse(QRectF(82, 43, 13, 12));
        p.drawLine(QPointF(78, 48), QPointF(82, 48));
    }
    return image;
}

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

vb::Value dayOf(const QDateTime& t)
{
    return vb::Value(vb::makeDate(t.date().year(), t.date().month(), t.date().day()));
}
vb::Value timeOf(const QDateTime& t)
{
    return vb::Value(vb::makeDate(1899, 12, 30, t.time().hour(), t.time().minute(), 0));
}

// The visit types every new data file has: a visitor's badge lasts a day, an
// employee's ten years.
constexpr qint32 kVisitorVisitType = 1;
constexpr qint32 kEmployeeVisitType = 3;

class DemoFiller {
public:
    explicit DemoFiller(ADOConnectionInfo& c) : c_(c) {}

    void fill()
    {
        const QDateTime now = ui::currentDateTime();
        const qint32 acme = company(QStringLiteral("Acme Fasteners Ltd"));
        const qint32 brightwater = company(QStringLiteral("Brightwater Logistics"));
        const qint32 corvel = company(QStringLiteral("Corvel Engineering"));
        const qint32 northGate = site(QStringLiteral("North Gate"));

        const qint32 helen = employee(QStringLiteral("Helen Hart"), 1, QStringLiteral("Purchasing"));
        const qint32 tom = employee(QStringLiteral("Tom Reid"), northGate, QStringLiteral("Engineering"));
        const qint32 helenHost = host(helen);
        const qint32 tomHost = host(tom);
        const qint32 desk = employee(QStringLiteral("Reception Desk (%1)").arg(login()), 1, QStringLiteral("Reception"));
        rights(desk);

        const qint32 alice = visitor(QStringLiteral("Alice Archer"), acme);
        const qint32 bruno = visitor(QStringLiteral("Bruno Baker"), brightwater);
        const qint32 chloe = visitor(QStringLiteral("Chloe Carter"), corvel);
        const qint32 tomVisitor = visitor(QStringLiteral("Tom Reid"), 1, tom);
        picture(alice, {QColor(206, 222, 236), QColor(241, 204, 178), QColor(120, 72, 40), QColor(44, 96, 160), true, false});
        picture(bruno, {QColor(226, 232, 214), QColor(198, 148, 112), QColor(34, 30, 28), QColor(70, 110, 70), false, true});
        picture(chloe, {QColor(236, 222, 222), QColor(250, 220, 196), QColor(214, 170, 90), QColor(150, 50, 70), true, true});
        picture(tomVisitor, {QColor(220, 220, 230), QColor(156, 108, 80), QColor(60, 60, 64), QColor(90, 90, 100), false, false});

        // In the building since an hour ago (at the earliest since midnight:
        // a visit still open from yesterday is one the day's end books out).
        QDateTime signedIn = now.addSecs(-3600);
        if (signedIn.date() != now.date())
            signedIn = QDateTime(now.date(), QTime(0, 0));
        const qint32 aliceBadge = badge(alice, signedIn, signedIn);
        visit(aliceBadge, signedIn, helenHost);

        // Came this morning, went again.
        const QDateTime cameIn = now.addSecs(-3 * 3600);
        const qint32 chloeBadge = badge(chloe, cameIn, cameIn);
        const qint32 chloeVisit = visit(chloeBadge, cameIn, helenHost);
        // Each sign-in counted its badge's use.
        require(mdlGantroCommon::GantroBadgeIncrementUsage(c_, aliceBadge)
                    && mdlGantroCommon::GantroBadgeIncrementUsage(c_, chloeBadge),
                "a badge's use could not be counted");
        BookoutInfo out;
        out.BookoutMode = BookoutModeNormal;
        const HistoricEntity h = VisitEntityBookout(c_, VisitEntityGet(c_, chloeVisit, false),
                                                    BadgeEntityGet(c_, chloeBadge, false), out,
                                                    stamp(now.addSecs(-2 * 3600)));
        require(!h.Failed && h.HistoricID > 0, "the finished visit could not be booked out");

        // Booked yesterday for later today (at the latest a minute before
        // midnight), with the badge the booking carries.
        QDateTime later = now.addSecs(2 * 3600);
        if (later.date() != now.date())
            later = QDateTime(now.date(), QTime(23, 59));
        const QDateTime booked = now.addSecs(-86400);
        BookingEntity b = BookingEntityInit();
        b.Valid = true;
        b.BadgeID = badge(bruno, later, booked);
        b.Visitor.ID = vb::Value(bruno);
        b.VisitType.ID = vb::Value(kVisitorVisitType);
        b.BookedSite.ID = vb::Value(1);
        b.Host.ID = vb::Value(tomHost);
        b.BookedDate = dayOf(later);
        b.BookedTime = timeOf(later);
        b.Created = stamp(booked);
        require(BookingEntityCreate(c_, b).BookingID > 0, "the booking could not be written");

        // The employee's own badge, issued a week ago: an employee's visit
        // type keeps it valid for ten years.
        const QDateTime issued = now.addDays(-7);
        badge(tomVisitor, issued, issued, kEmployeeVisitType);
    }

private:
    // The visitor's portrait, stored as the visit dialog stores a snapshot.
    static void picture(qint32 visitorId, const Look& look)
    {
        const PictureHolder holder(portrait(look));
        require(mdlGTAppsPictureUtils::GantliteVisitorPictureSave(visitorId, &holder), "a visitor's picture could not be stored");
    }

    // The account running the command: the program's operator.
    static QString login() { return vb::CStr(mdlGantroCommon::CurrentOperatorId(true)); }

    mdlWyBaseRecords::AuditStamp stamp(const QDateTime& at)
    {
        return mdlWyBaseRecords::AuditStampMake(
            vb::Value(vb::makeDate(at.date().year(), at.date().month(), at.date().day(), at.time().hour(),
                                   at.time().minute(), at.time().second())),
            vb::Value(QStringLiteral("Reception")));
    }
    mdlWyBaseRecords::AuditStamp created() { return stamp(ui::currentDateTime().addDays(-7)); }

    qint32 company(const QString& name)
    {
        CompanyEntity e = CompanyEntityInit();
        e.Valid = true;
        e.CompanyName = name;
        e.Created = created();
        const qint32 id = CompanyEntityCreate(c_, e).CompanyID;
        require(id > 0, "a company could not be written");
        return id;
    }

    // Sites have no entity of their own: a row appended as the site list does.
    qint32 site(const QString& name)
    {
        auto rs = mdlWyADOUtils::WyADORecordsetGetAppendOnly(c_, QStringLiteral("Sites"), true, false, 3);
        require(mdlWyADOUtils::WyADORecordsetIsOpen(rs, false), "the sites could not be opened");
        rs->addNew();
        rs->setValue(QStringLiteral("SiteName"), vb::Value(name));
        mdlWyBaseRecords::AuditStampToRS(rs.get(), created(), QStringLiteral("Created"), false);
        mdlWyBaseRecords::AuditStampToRS(rs.get(), created(), QStringLiteral("Updated"), false);
        rs->update();
        const qint32 id = vb::CLng(rs->value(QStringLiteral("SiteID")));
        require(id > 0, "a site could not be written");
        return id;
    }

    qint32 employee(const QString& name, qint32 homeSite, const QString& dept)
    {
        EmployeeEntity e = EmployeeEntityInit();
        e.Valid = true;
        e.EmpName = name;
        e.HomeSite.ID = vb::Value(homeSite);
        e.Dept = dept;
        e.EmpClass = 1;
        e.Created = created();
        const qint32 id = EmployeeEntityCreate(c_, e).EmployeeID;
        require(id > 0, "an employee could not be written");
        return id;
    }

    void rights(qint32 employeeId)
    {
        EmpSecurityEntity s = EmpSecurityEntityInit();
        s.Valid = true;
        s.EmployeeID = employeeId;
        s.NTLogin = login();
        s.SecLevel = 90;
        s.CanChangeSite = true;
        s.Created = created();
        require(!EmpSecurityEntityCreate(c_, s).Failed, "the operator's rights could not be written");
    }

    qint32 host(qint32 employeeId)
    {
        HostEntity h = HostEntityInit();
        h.Valid = true;
        h.Employee.ID = vb::Value(employeeId);
        h.Created = created();
        const qint32 id = HostEntityCreate(c_, h).HostID;
        require(id > 0, "a host could not be written");
        return id;
    }

    qint32 visitor(const QString& name, qint32 companyId, qint32 employeeId = 0)
    {
        VisitorEntity v = VisitorEntityInit();
        v.Valid = true;
        v.VisitorName = name;
        v.Company.ID = vb::Value(companyId);
        v.EmployeeID = employeeId;
        v.Created = created();
        const qint32 id = VisitorEntityCreate(c_, v).VisitorID;
        require(id > 0, "a visitor could not be written");
        return id;
    }

    // A badge made at `madeAt`, valid from the day of `from` and expiring as
    // late as the desk's own expiry checks let a badge of its visit type
    // expire (a visitor's at the end of that day, an employee's ten years
    // on), so that the desk signs its holder in as it would one it made.
    qint32 badge(qint32 visitorId, const QDateTime& from, const QDateTime& madeAt, qint32 visitType = kVisitorVisitType)
    {
        BadgeEntity b = BadgeEntityInit();
        b.Valid = true;
        b.Visitor.ID = vb::Value(visitorId);
        b.VisitType.ID = vb::Value(visitType);
        b.BadgeSite.ID = vb::Value(1);
        b.ValidFrom = vb::makeDate(from.date().year(), from.date().month(), from.date().day());
        b.ExpiresAt = vb::Value(GantroVisits::BadgeExpiryLatest(visitTypes(), b));
        b.Created = stamp(madeAt);
        const BadgeEntity made = BadgeEntityCreate(c_, b);
        require(!made.Failed && made.BadgeID > 0, "a badge could not be written");
        return made.BadgeID;
    }

    qint32 visit(qint32 badgeId, const QDateTime& in, qint32 hostId)
    {
        VisitEntity v = VisitEntityInit();
        v.Valid = true;
        v.BadgeID = badgeId;
        v.VisitSite.ID = vb::Value(1);
        v.Host.ID = vb::Value(hostId);
        v.DateIn = dayOf(in);
        v.TimeIn = timeOf(in);
        v.Created = stamp(in);
        const VisitEntity made = VisitEntityCreate(c_, v);
        require(!made.Failed && made.VisitID > 0, "a visit could not be written");
        // Its alert and logout times, as the desk's check gives a new visit.
        require(mdlGantroCommon::GantroVisitLogoutsCheck(c_, made.VisitID, mdlGantroCommon::LogoutScopeVisit, false),
                "a visit's logout time could not be written");
        return made.VisitID;
    }

    // The visit types as the dialogs' pick list holds them.
    const mdlWyADOUtils::RecordsetPtr& visitTypes()
    {
        if (!visitTypes_) {
            visitTypes_ = mdlWyADOUtils::WyADORecordsetGetReadOnly(
                c_, QStringLiteral("SELECT VTID, VTIndicator, VTName, IsEmployee, MaxBadgeDuration\r\nFROM vwVisitTypes"),
                mdlWyADOUtils::WyADOCursorClientStatic, true);
            require(mdlWyADOUtils::WyADORecordsetIsOpen(visitTypes_, false), "the visit types could not be read");
            visitTypes_->disconnect();
        }
        return visitTypes_;
    }

    ADOConnectionInfo& c_;
    mdlWyADOUtils::RecordsetPtr visitTypes_;
};

// The picture folder with its stock pictures, made by the same procedure as
// for a new installation's data folder; the picture store then points there.
bool makePictureFolder(const QString& folder)
{
    QString error;
    if (!mdlGTAppsPictureUtils::PicStockPicturesCreate(folder, nullptr, &error)) {
        std::fprintf(stderr, "The demo's pictures could not be made: %s\n", qPrintable(error));
        return false;
    }
    mdlGantroCommon::PicCacheDirSet(folder);
    return true;
}

bool makeDataFile(const QString& folder)
{
    mdlGantroSchema::DataFileTarget target;
    QString error;
    if (!mdlGantroSchema::CreateDataFile(folder, target, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    const QString file = QDir(folder).filePath(mdlGantroSchema::DataFileName());
    bool ok = false;
    {
        ADOConnectionInfo c = mdlWyADOUtils::WyADOConnectionOpenJet(file);
        try {
            require(mdlWyADOUtils::WyADOConnectionIsOpen(c), "the new data file did not open");
            DemoFiller(c).fill();
            ok = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "The demo data could not be written: %s\n", e.what());
        }
        mdlWyADOUtils::WyADOConnectionClose(c, false);
    }
    if (!ok) {
        // Half a demo would start with missing rows: nothing is left behind.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gantro-make-demo"));
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: gantro-make-demo FOLDER\n");
        return 2;
    }
    StderrPrompts prompts;
    ui::installPromptHandler(&prompts);
    ui::setProgramTitle(QStringLiteral("Gantro"));
    mdlGantroSchema::RegisterWithRecordsets();
    mdlWyBaseSQLUtils::SQLSetDefaultDialect(mdlWyBaseSQLUtils::SQLDialectEngine, 0);

    const QString folder = QDir(args.first()).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "The demo folder \"%s\" cannot be made.\n", qPrintable(folder));
        return 1;
    }
    if (!makePictureFolder(folder))
        return 1;
    const QString file = QDir(folder).filePath(mdlGantroSchema::DataFileName());
    if (QFileInfo(file).isFile()) {
        std::printf("Using the demo data in %s\n", qPrintable(file));
    } else {
        if (!makeDataFile(folder))
            return 1;
        std::printf("Made the demo data %s\n", qPrintable(file));
    }
    if (!mdlGantroCommon::SettingsSave(vb::Value::missing(), vb::Value::missing(), vb::Value(folder), vb::Value(1))) {
        std::fprintf(stderr, "The machine settings of the demo cannot be written (WYNDLE_MACHINE_SETTINGS=%s).\n",
                     qPrintable(qEnvironmentVariable("WYNDLE_MACHINE_SETTINGS")));
        ui::installPromptHandler(nullptr);
        return 1;
    }
    ui::installPromptHandler(nullptr);
    return 0;
}

#include "gantro-make-demo.moc"
