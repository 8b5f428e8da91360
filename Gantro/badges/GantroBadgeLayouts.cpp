/*
 * Builds the badge layouts and fills them with the data of one visitor record at a time. A
 * BadgeReport takes a built-in layout by kind, may swap it for a layout file, and is set up once
 * before the first record; each record then gets its own filled copy, so the set-up layout stays
 * as it was. The RPTSetup functions do the filling on controls handed to them by pointer, and
 * raise an error when the control is missing. How such an error ends depends on the caller: it
 * cancels the run during set-up, but costs only its own step while a record is filled. The region
 * and the margin adjustments come from the global CurrentSettings.
 */
#include "Gantro/badges/GantroBadgeLayouts.h"

#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroGlobals.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseRecords.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/EntityFrame.h"
#include "entities/HistoricEntity.h"
#include "platform/os/NoFollowFolder.h"
#include "platform/print/LayoutFile.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include "Gantro/badges/mdlGTAppsPictureUtils.h"

#include <QObject>

#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace mdlGantroBadges {

using mdlGantroCommon::CurrentSettings;
using mdlWyBaseNumberUtils::NumToBool;
using mdlWyBaseNumberUtils::NumToLong;
using mdlWyBaseStringUtils::StrFromVar;
using print::ReportControl;
using print::ReportControlKind;
using print::ReportLayout;

// What the picture store fills: any object that declares a "picture".
class BadgePictureHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage picture READ picture WRITE setPicture)
public:
    QImage picture() const { return picture_; }
    void setPicture(const QImage& image) { picture_ = image; }

private:
    // Stays a null image until the picture store sets it; Detail_Format copies it to the badge
    // either way.
    QImage picture_;
};

namespace {

constexpr const char* kCaptionFamily = "Liberation Sans";

ReportControl make(const char* name, ReportControlKind kind, int left, int top, int width, int height,
                   double points = 8, bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
{
    // Positions and sizes are in twips, about 567 to the centimetre: a width of 4762 is roughly
    // 8.4 cm.
    ReportControl c;
    c.name = QString::fromLatin1(name);
    c.kind = kind;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.font.pointSize = points;
    c.font.bold = bold;
    c.alignment = align;
    return c;
}

ReportControl bound(ReportControl c, const char* column)
{
    // The control is taken and returned by value, so the call can wrap make() inside the controls
    // list. Detail_Format later looks the column up by this name.
    c.dataField = QString::fromLatin1(column);
    return c;
}

ReportControl captioned(ReportControl c, const char* text)
{
    c.text = QString::fromLatin1(text);
    return c;
}

[[noreturn]] void raise(long number)
{
    throw ErrTrap::platformError(number);
}

ReportControl* need(ReportControl* c)
{
    // Called before a control is written through, so that a missing one becomes an error the
    // surrounding trap step can catch instead of a null dereference.
    if (!c)
        raise(424); // Object required
    return c;
}

vb::Value field(const ado::RowFields& fields, const char* name)
{
    return fields.fieldValue(QString::fromLatin1(name)); // raises 3265 for a column the query lacks
}

// A record's value as a day (its date part); today when it is no date.
double dayOf(const vb::Value& v)
{
    vb::Date d = ui::Today();
    if (vb::IsDate(v))
        d = vb::CDate(v);
    // Dropping the time makes differences count whole days: a badge that starts at 45000.375 and
    // expires at 45000.99 has 45000 for both.
    return std::floor(d.serial);
}

} // namespace

ReportLayout arGantroBadgeA()
{
    using K = ReportControlKind;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    ReportLayout l;
    l.name = QStringLiteral("arGantroBadgeA");
    l.sectionWidth = 4762;
    l.sectionHeight = 3855;
    // The type's name sits directly under its indicator: txtVT starts at 1814 and is 907 high, so
    // txtVTName starts at 2721. Moving or resizing one means adjusting the other.
    l.controls = {
        make("shpBadgeBorder", K::Shape, 0, 0, 4762, 3855),
        make("imgCompany", K::Image, 113, 567, 2608, 794),
        make("dcBadge", K::DataControl, 113, 113, 2722, 794),
        make("bcBadge", K::Barcode, 113, 3175, 3005, 567, 7),
        captioned(make("lblHostedBy", K::Label, 113, 2608, 2722, 340, 7), "Hosted By"),
        make("txtVisitorName", K::Field, 113, 1361, 3062, 907, 15, true, Qt::AlignLeft | Qt::AlignVCenter),
        make("txtCompanyName", K::Field, 113, 2381, 3062, 227, 8, true),
        make("txtHostName", K::Field, 113, 2835, 4536, 340, 10, true),
        bound(make("txtVT", K::Field, 3175, 1814, 1587, 907, 30, true, centre), "VTIndicator"),
        bound(make("txtVTName", K::Field, 3175, 2721, 1587, 227, 7, false, Qt::AlignHCenter | Qt::AlignTop), "VTName"),
        make("txtValidForDate", K::Field, 698, 305, 1134, 349, 10, true),
        captioned(make("lblValidFor", K::Label, 698, 87, 1046, 349, 7), "Valid Until"),
        make("imgVisitor", K::Image, 2948, 340, 1701, 1417),
        captioned(make("lblExpiryDate", K::Label, 2922, 3184, 1701, 305, 7), "Expiry Date"),
        make("txtExpiryDate", K::Field, 2922, 3402, 1831, 348, 9, true),
    };
    // Wrapping is settled here by exact name for the whole list, so another control that should
    // wrap has to be added to this test.
    for (ReportControl& c : l.controls)
        c.wordWrap = c.name == u"txtVisitorName";
    return l;
}

ReportLayout arGantroBadgeEMP()
{
    using K = ReportControlKind;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    ReportLayout l;
    l.name = QStringLiteral("arGantroBadgeEMP");
    l.sectionWidth = 4753;
    l.sectionHeight = 3009;
    // There are no host, validity or expiry controls here, which is why Detail_Format leaves out
    // those steps for this kind.
    l.controls = {
        make("shpBadgeBorder", K::Shape, 0, 0, 4753, 3009),
        make("dcBadge", K::DataControl, 131, 44, 2704, 785),
        make("bcBadge", K::Barcode, 131, 2268, 2965, 567, 7),
        make("txtVisitorName", K::Field, 131, 1265, 3053, 741, 15, true, Qt::AlignLeft | Qt::AlignVCenter),
        make("txtCompanyName", K::Field, 131, 2006, 3053, 218, 8, true),
        bound(make("txtVT", K::Field, 3184, 1744, 1569, 916, 30, true, centre), "VTIndicator"),
        bound(make("txtVTName", K::Field, 3184, 2660, 1569, 218, 7, false, Qt::AlignHCenter | Qt::AlignTop), "VTName"),
        make("imgCompany", K::Image, 131, 480, 2573, 828),
        make("imgVisitor", K::Image, 2965, 262, 1701, 1439),
    };
    for (ReportControl& c : l.controls)
        c.wordWrap = c.name == u"txtVisitorName";
    return l;
}

ReportLayout arGantroBadgeCustom()
{
    ReportLayout l = arGantroBadgeA();
    l.name = QStringLiteral("arGantroBadgeCustom");
    return l;
}

// ---- the report instance ------------------------------------------------------------

BadgeReport::BadgeReport(BadgeLayoutKind kind) : kind_(kind)
{
    switch (kind) {
    case BadgeLayoutEMP: layout_ = arGantroBadgeEMP(); break;
    case BadgeLayoutCustom: layout_ = arGantroBadgeCustom(); break;
    // An unknown number, such as 7, becomes layout A. kind_ is corrected along with it, because
    // Detail_Format chooses its steps by kind_ and must match the layout in use.
    default: kind_ = BadgeLayoutA; layout_ = arGantroBadgeA(); break;
    }
    page_.documentName = layout_.name;
    // A badge prints on the paper the badge printer is set up with.
    page_.paperSize = print::kPrinterPaper;
}

void BadgeReport::LoadLayout(const QString& path)
{
    // The file is read into a separate layout that replaces layout_ only after complete success. A
    // read that fails halfway therefore leaves the built-in controls whole for the caller to print
    // with.
    ReportLayout loaded;
    loaded.name = layout_.name;
    QString error;
    // The layout files lie in a folder of the data folder, where any
    // operator may write: neither that folder nor the file is taken through
    // a symbolic link planted at its name, before or during the read.
    const QFileInfo file(path);
    // The path is taken apart into three pieces: for "/data/RPXFiles/x.rpx" the parent "/data" is
    // opened, "RPXFiles" is entered from there, and "x.rpx" is read inside it.
    const QFileInfo folder(file.path());
    os::NoFollowFolder layouts;
    // Holds the path to blame in the message: the folder until it has been entered, the file from
    // then on.
    QString refused = folder.filePath();
    bool read = layouts.open(folder.path()) && layouts.descend({folder.fileName()});
    if (read) {
        refused = path;
        read = layouts.read(file.fileName(), [&](QIODevice& in) { return print::readLayoutDevice(in, loaded, &error); });
    }
    if (!read) {
        // The layout reader's own reason wins; an empty one means the failure came from opening,
        // and the folder's error code supplies the text.
        if (error.isEmpty())
            error = LayoutPathRefusedText(refused, layouts.error());
        throw vb::RuntimeError(75, error, ErrTrap::platformError(75).source);
    }
    layout_ = std::move(loaded);
}

QString LayoutPathRefusedText(const QString& path, int error)
{
    switch (error) {
    case ELOOP:
        return QStringLiteral("'%1' is a symbolic link; it is not followed").arg(path);
    case EINVAL:
        return QStringLiteral("'%1' is not a plain file").arg(path);
    default:
        // Both values go in with one arg call, so a "%2" that happens to be part of the path is
        // not taken for the place of the reason.
        return QStringLiteral("'%1' cannot be opened: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    }
}

bool BadgeReport::ActiveReport_ReportStart()
{
    // The border shape's and the page's component settings have no
    // counterpart in this renderer: the set-up begins with the margins.
    ErrTrap trap(ErrTrap::StopAtFirst);
    // The order matters because the first failure skips the rest: a custom layout without
    // imgCompany raises 424 in the second step, and the barcode is not set up.
    trap.step([&] { RPTSetupMargins(page_); });
    trap.step([&] { RPTSetupPicture(layout_.control(QStringLiteral("imgCompany"))); });
    trap.step([&] { RPTSetupBarcode(layout_.control(QStringLiteral("bcBadge"))); });
    if (trap.failed()) {
        trap.report(QStringLiteral("ActiveReport_ReportStart"));
        return false;
    }
    return true;
}

ReportLayout BadgeReport::Detail_Format(ADOConnectionInfo& connection, const ado::RowFields& fields,
                                        qint32* badgeIdOut) const
{
    // Filling a copy keeps one record's texts and pictures from showing up on the next badge.
    ReportLayout badge = layout_;
    ErrTrap trap; // each step on its own; a failure is neither shown nor logged
    // The bound fields take their columns' values.
    for (ReportControl& c : badge.controls) {
        // Each bound field is a step of its own, so a column the query lacks leaves that control's
        // text alone and the others still get theirs. This runs before the named steps, which
        // overwrite a bound value where both address the same control.
        if (!c.dataField.isEmpty())
            trap.step([&] { c.text = StrFromVar(fields.fieldValue(c.dataField)); });
    }
    // Both stay 0 when their column cannot be read. The print run drops a badge whose number is
    // not above 0.
    qint32 badgeId = 0, visitorId = 0;
    trap.step([&] { badgeId = NumToLong(field(fields, "BadgeID")); });
    trap.step([&] { visitorId = NumToLong(field(fields, "VisitorID")); });
    // Looks in the copy, not in layout_. The pointers lead into the copy's control list, so that
    // list must not grow or shrink while they are in use.
    auto control = [&](const char* name) { return badge.control(QString::fromLatin1(name)); };
    trap.step([&] { RPTSetupNameLabels(fields, control("txtVisitorName"), control("txtCompanyName")); });
    // A custom layout takes these steps too; where its file has no such control, the step fails
    // quietly and the rest of the badge is still filled.
    if (kind_ != BadgeLayoutEMP) {
        trap.step([&] { RPTSetupHostLabels(connection, fields, control("lblHostedBy"), control("txtHostName")); });
        trap.step([&] { RPTSetupValidLabels(fields, control("lblValidFor"), control("txtValidForDate")); });
        trap.step([&] { RPTSetupExpiryLabel(fields, control("txtExpiryDate")); });
    }
    trap.step([&] { need(control("bcBadge"))->text = mdlGantroCommon::RPTBadgeBarcodeText(vb::Value(badgeId)); });
    trap.step([&] {
        // The control is checked first, so a layout without a visitor picture does not load one
        // for nothing.
        ReportControl* image = need(control("imgVisitor"));
        // The visitor's stored picture, or the default visitor picture.
        BadgePictureHolder holder;
        mdlGTAppsPictureUtils::GantliteVisitorPictureLoad(visitorId, &holder, false);
        image->picture = holder.picture();
    });
    if (badgeIdOut)
        *badgeIdOut = badgeId;
    return badge;
}

// ---- the texts ------------------------------------------------------------------

QString RPTDateFormat()
{
    // 1 March 2024 comes out as "Mar 01,24" for region 2 and as "01Mar24" otherwise.
    return CurrentSettings.Region == 2 ? QStringLiteral("MMM dd,yy") : QStringLiteral("ddMMMyy");
}

QString RPTDateText(const vb::Value& date)
{
    vb::FormatOptions english;
    english.english = true;
    return vb::Format(date, RPTDateFormat(), english);
}

void RPTSetupMargins(print::PageSettings& page)
{
    using mdlWyBaseNumberUtils::NumMMToTwips;
    // The margins are assigned, not added to, so a repeated set-up does not shift the badge. An
    // AdjustX of 2 gives 12 mm, about 680 twips.
    page.marginLeft = NumMMToTwips(CurrentSettings.AdjustX) + NumMMToTwips(10);
    page.marginTop = NumMMToTwips(CurrentSettings.AdjustY) + NumMMToTwips(22);
    page.marginRight = 0;
    page.marginBottom = 0;
}

void RPTSetupPicture(ReportControl* image)
{
    need(image)->picture = mdlGTAppsPictureUtils::PicCompanyDefaultGet();
}

void RPTSetupBarcode(ReportControl* barcode)
{
    // Both checks come before the first change, so a control of the wrong kind is left untouched.
    // The font size is not set here and stays as the layout gives it.
    need(barcode);
    if (barcode->kind != ReportControlKind::Barcode)
        raise(438); // Object doesn't support this property or method
    barcode->barcodeCaption = true;
    barcode->font.family = QString::fromLatin1(kCaptionFamily);
    barcode->alignment = Qt::AlignHCenter | Qt::AlignBottom;
}

void RPTSetupNameLabels(const ado::RowFields& fields, ReportControl* name, ReportControl* company)
{
    // Both texts are read before either control is written: a missing column changes neither. For
    // an employee the CompanyName column is not even looked at.
    const QString visitor = StrFromVar(field(fields, "VisitorName"));
    const QString firm = NumToBool(field(fields, "IsEmployee")) ? QString() : StrFromVar(field(fields, "CompanyName"));
    // The name is written before the company control is checked, so a layout with only the name
    // control still gets the name.
    need(name)->text = visitor;
    need(company)->text = firm;
}

void RPTSetupHostLabels(ADOConnectionInfo& connection, const ado::RowFields& fields, ReportControl* label,
                        ReportControl* fieldControl)
{
    using mdlWyBaseRecords::GenericREFMake;
    const bool employee = NumToBool(field(fields, "IsEmployee"));
    const QString mode = StrFromVar(field(fields, "Mode"));
    mdlWyBaseRecords::GenericREF host = GenericREFMake(field(fields, "HostID"), field(fields, "HostName"));
    mdlWyBaseRecords::GenericREF function = GenericREFMake(field(fields, "FuncID"), field(fields, "FunctionName"));
    // An ID of 0 or less counts as none. Only when both are missing is the history read, which
    // spares the other badges that query.
    if (mode.compare(QStringLiteral("BADGE"), Qt::CaseInsensitive) == 0 && NumToLong(host.ID) <= 0
        && NumToLong(function.ID) <= 0) {
        const auto visits = mdlGantroEntities::HistoricEntityGetAllByBadge(
            connection, NumToLong(field(fields, "BadgeID")), false);
        // Host and function are replaced together, so the badge does not mix the record with the
        // visit. Without a loaded visit both stay empty, and so do the texts below.
        if (!visits.empty() && visits.back().Loaded) {
            host = mdlGantroEntities::HostREFGet(connection, visits.back().Host.ID);
            function = mdlGantroEntities::FunctionREFGet(connection, visits.back().Function.ID);
        }
    }
    QString labelText, fieldText;
    // With host 4 and function 7, a visitor gets "Hosted By" and the host's name, while an
    // employee gets no label and the function's name. With host 0 and function 0 both texts stay
    // empty.
    if (NumToLong(host.ID) <= 0 || employee) {
        if (NumToLong(function.ID) > 0)
            fieldText = function.Name;
    } else {
        labelText = QStringLiteral("Hosted By");
        fieldText = host.Name;
    }
    // Empty texts are written as well: the built-in layout A carries "Hosted By" as a fixed
    // caption, which has to be cleared when no host is shown.
    need(label)->text = labelText;
    need(fieldControl)->text = fieldText;
}

void RPTSetupValidLabels(const ado::RowFields& fields, ReportControl* label, ReportControl* fieldControl)
{
    const vb::Value from = field(fields, "ValidFrom");
    const double start = dayOf(from);
    const double end = dayOf(field(fields, "ExpiresAt"));
    QString text;
    // Days 45000 to 45000 differ by 0 and make a one-day badge; 45000 to 45001 differ by 1 and
    // give "Valid FROM". An expiry before the start counts as one day, and so do two missing
    // dates, since both become today.
    if (end - start <= 0)
        text = CurrentSettings.Region == 2 ? QStringLiteral("Valid THRU") : QStringLiteral("Valid FOR");
    else
        text = QStringLiteral("Valid FROM");
    // Replaces the caption "Valid Until" that layout A starts with.
    need(label)->text = text;
    // Prints the day worked out above rather than the raw column, so a missing ValidFrom shows
    // today's date.
    need(fieldControl)->text = RPTDateText(vb::Value(vb::Date{start}));
}

void RPTSetupExpiryLabel(const ado::RowFields& fields, ReportControl* fieldControl)
{
    // Only the date is written; the caption beside it, lblExpiryDate, keeps the fixed text of the
    // layout.
    need(fieldControl)->text = RPTDateText(vb::Value(vb::Date{dayOf(field(fields, "ExpiresAt"))}));
}

} // namespace mdlGantroBadges

#include "GantroBadgeLayouts.moc"
