#include "Gantro/badges/GantroBadgePrinting.h"

#include "Gantro/common/GantroBadgeHousekeeping.h"
#include "Gantro/common/GantroDataFailure.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroPrintFailure.h"
#include "Gantro/common/mdlGantroCommon.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseFileUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/BadgeEntity.h"
#include "entities/BookingEntity.h"
#include "entities/EntityFrame.h"
#include "platform/ado/Connection.h"
#include "platform/print/Printer.h"
#include "platform/print/ReportLayout.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace mdlGantroBadges {

using mdlGantroCommon::CurrentSettings;
using mdlGantroEntities::CRLF;
using mdlGantroEntities::GenericREFWhereTerm;
using mdlWyADOUtils::RecordsetPtr;
using mdlWyBaseNumberUtils::NumToLong;
using mdlWyBaseStringUtils::StrFromVar;

namespace {

void warn(const QString& text)
{
    ui::MsgBox(text, ui::vbExclamation);
}

// The file's name without folder and extension, as the messages name it.
QString bareNameOf(const QString& path)
{
    QString name;
    mdlWyBaseFileUtils::SplitFileName(vb::Value(path), nullptr, nullptr, &name, nullptr);
    return name;
}

struct ModeInfo {
    const char* view;
    const char* key;
    const char* text;
    const char* suffix;
};

const ModeInfo* modeInfo(qint32 mode)
{
    static const ModeInfo modes[] = {
        {"vwBadge", "VisitID", "VISIT", " - Visit Badge Preview"},
        {"vwBadgeByBooking", "BookingID", "BOOKING", " - Pre-booked Visit Badge Preview"},
        {"vwBadge", "BadgeID", "BADGE", " - Badge Preview"},
    };
    return mode >= 1 && mode <= 3 ? &modes[mode - 1] : nullptr;
}

// The steps every launcher runs; location names the launcher in reports.
bool runBadgeReport(BadgeLayoutKind kind, ADOConnectionInfo& connection, const QString& query, const QString& caption,
                    const QString& layoutFilePath, bool preview, const QString& location)
{
    bool result = true;
    auto trapped = [&](const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, location);
        result = false;
    };
    try {
        BadgeReport report(kind);
        if (kind == BadgeLayoutCustom) {
            try {
                if (layoutFilePath.trimmed().isEmpty())
                    throw vb::RuntimeError(53, QStringLiteral("No custom badge layout file was found"),
                                           ErrTrap::platformError(53).source);
                report.LoadLayout(layoutFilePath);
            } catch (const std::exception&) {
                // Reported; the built-in layout prints instead, and that
                // badge counts as printed.
                mdlWyBaseErrorReport::ErrReport(ErrTrap::currentError(), location);
            }
        }
        PrnDevSetForAR(report, CurrentSettings.BadgesDeviceName);

        RecordsetPtr rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(connection, query,
                                                                   mdlWyADOUtils::WyADOCursorClientStatic, true);
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false))
            return false; // the provider's errors were shown

        std::vector<print::ReportLayout> badges;
        std::vector<qint32> badgeIds;
        if (!report.ActiveReport_ReportStart()) {
            mdlWyADOUtils::WyADOObjectClose(rs);
            return false;
        }
        // Every badge is laid out before anything is printed or marked.
        for (; !rs->eof(); rs->moveNext()) {
            qint32 badgeId = 0;
            print::ReportLayout badge = report.Detail_Format(connection, *rs, &badgeId);
            if (badgeId > 0) {
                badges.push_back(std::move(badge));
                badgeIds.push_back(badgeId);
            }
        }
        mdlWyADOUtils::WyADOObjectClose(rs);
        if (badges.empty()) {
            warn(QStringLiteral("Cannot find the badge to print."));
            return false;
        }

        print::PageSettings page = report.pageSettings();
        page.previewCaption = caption;
        page.previewZoom = 0;
        print::ReportDocument document(std::move(badges));
        bool out = false;
        if (preview) {
            out = print::printHandler().preview(document, page, nullptr);
        } else {
            for (int i = 0; i < 3; ++i)
                ui::DoEvents();
            out = print::printHandler().print(document, page);
        }
        if (!out) {
            // A barcode that cannot be painted stopped the print before any
            // page came out: the operator is told which one; nothing is marked.
            if (!document.unpaintable().empty()) {
                const print::UnpaintableControl& u = document.unpaintable().front();
                warn(QStringLiteral("The badge cannot be printed: the barcode '") + u.name + QStringLiteral("' ")
                     + u.reason + QStringLiteral(".") + CRLF() + CRLF()
                     + QStringLiteral("Correct the badge layout, and try again."));
                return false;
            }
            // A print that could not start is told once, with the printer
            // and the reason; the badge stays unprinted. A preview closed
            // without printing is no failure.
            const print::PrintFailure& failure = print::printHandler().lastFailure();
            if (!preview || failure.failed())
                mdlGantroCommon::PrintFailureReport(failure, QStringLiteral("the badge"), location);
            return false;
        }
        for (qint32 id : badgeIds)
            mdlGantroCommon::GantroBadgeSetPrinted(connection, id);
    } catch (const std::exception&) {
        trapped(ErrTrap::currentError());
    }
    return result;
}

} // namespace

// ---- layout files ---------------------------------------------------------------

bool BadgeLayoutNameIsBare(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral("..")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString BadgeLayoutFolder()
{
    const QDir data(CurrentSettings.DataPath);
    if (CurrentSettings.DataPath.trimmed().isEmpty() || !data.exists())
        return QString();
    if (QFileInfo(data.filePath(QStringLiteral("RPXFiles"))).isDir())
        return data.filePath(QStringLiteral("RPXFiles"));
    // A folder copied from another system may spell it otherwise.
    const QStringList dirs = data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& d : dirs)
        if (d.compare(QStringLiteral("RPXFiles"), Qt::CaseInsensitive) == 0)
            return data.filePath(d);
    return QString();
}

QString BadgeLayoutFileFind(const QString& rawName)
{
    const QString name = rawName.trimmed();
    if (!BadgeLayoutNameIsBare(name))
        return QString();
    const QString folder = BadgeLayoutFolder();
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    QString found;
    if (QFileInfo(dir.filePath(name)).isFile()) {
        found = dir.filePath(name);
    } else {
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        for (const QString& f : files) {
            if (f.compare(name, Qt::CaseInsensitive) == 0) {
                found = dir.filePath(f);
                break;
            }
        }
    }
    if (found.isEmpty())
        return QString();
    // A link that leads out of the folder is not followed.
    const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    const QString target = QFileInfo(found).canonicalFilePath();
    if (target.isEmpty() || !target.startsWith(inside))
        return QString();
    return found;
}

// ---- printing -------------------------------------------------------------------

bool PrintBadge(ADOConnectionInfo& connection, qint32 id, qint32 mode, bool& preview)
{
    bool ok = true;
    if (mode == BadgeModeBooking) {
        ok = CheckBookingHasBadge(connection, id);
    } else if (CurrentSettings.BadgeFormat == BadgeLayoutCustom) {
        if (BadgeLayoutFileFind(CurrentSettings.BadgeRPXFile).isEmpty()) {
            warn(QStringLiteral("Custom badge format '") + bareNameOf(CurrentSettings.BadgeRPXFile)
                 + QStringLiteral("' not found!") + CRLF() + CRLF()
                 + QStringLiteral("Use 'Properties' to select a format, and try again."));
            ok = false;
        }
    }
    return ok && LaunchBadgeReport(connection, id, mode, preview);
}

bool CheckBookingHasBadge(ADOConnectionInfo& connection, qint32 bookingId)
{
    using namespace mdlGantroEntities;
    // A write: every statement has its bound, the booking's read before the
    // transaction included.
    const ado::BoundedStatements bound;
    const quint64 mark = mdlGantroCommon::DataFailureMark(connection);
    ErrTrap trap;
    auto step = [&](auto&& f) {
        if (!trap.step(f))
            trap.report(QStringLiteral("CheckBookingHasBadge"));
    };
    bool ok = true;
    AuditStamp stamp;
    step([&] { stamp = mdlGantroCommon::AuditStampNow(); });
    BookingEntity booking;
    step([&] { booking = BookingEntityGet(connection, bookingId, false); });
    if (booking.Failed) {
        // Not read is not "not there": told with its cause, nothing printed.
        mdlGantroCommon::DataFailureBox(connection, mark, QStringLiteral("CheckBookingHasBadge"),
                                        QStringLiteral("WARNING:\r\nUnable to read the booking!"));
        return false;
    }
    if (!booking.Loaded) {
        warn(QStringLiteral("Cannot find booking details"));
        return false;
    }
    // A transaction that did not begin (the begin reported its failure, or
    // the connection was not open, which it answers True without a level)
    // would leave the badge and the booking written apart, or a booking
    // without badge printed as badge 0: nothing is done and nothing printed.
    // However it is left, the transaction ends with this procedure.
    mdlWyADOUtils::WyADOTransaction transaction(connection);
    if (!transaction.begun())
        return false;

    bool changed = false, countUse = false;
    step([&] { mdlGantroCommon::GantroBadgesExpiredCheck(connection, vb::Value(NumToLong(booking.Visitor.ID))); });
    if (booking.BadgeID > 0) {
        BadgeEntity badge;
        step([&] { badge = BadgeEntityGet(connection, booking.BadgeID, false); });
        if (!badge.Loaded) {
            warn(QStringLiteral("Cannot find badge information for booking!"));
            ok = false;
        } else if (badge.IsExpired) {
            booking.BadgeID = 0;
        }
    }
    if (booking.BadgeID <= 0) {
        // The visitor's unexpired badge that begins on the booked day, as the
        // booking dialog prepares one.
        qint32 reuse = 0;
        step([&] {
            const QString sql = QStringLiteral("SELECT BadgeID") + CRLF() + QStringLiteral("FROM Badges") + CRLF()
                + QStringLiteral("WHERE (") + GenericREFWhereTerm(booking.Visitor.ID, QStringLiteral("VisitorID"))
                + QStringLiteral(" AND ") + mdlWyBaseSQLUtils::SQLBool(vb::Value(false), vb::Value("IsExpired"))
                + QStringLiteral(" AND ")
                + mdlWyBaseSQLUtils::SQLDate(booking.BookedDate, false, true, vb::Value("ValidFrom"))
                + QStringLiteral(")") + CRLF() + QStringLiteral("ORDER BY BadgeID");
            RecordsetPtr rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
                connection, sql, mdlWyADOUtils::WyADOCursorServerForwardOnly, true);
            if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
                reuse = GenericREFSetFromRS(rs, QStringLiteral("BadgeID"));
            mdlWyADOUtils::WyADOObjectClose(rs);
        });
        if (reuse > 0) {
            BadgeEntity badge;
            step([&] { badge = BadgeEntityGet(connection, reuse, false); });
            if (badge.Valid) {
                booking.BadgeID = badge.BadgeID;
                changed = countUse = true;
            } else {
                warn(QStringLiteral("Cannot find badge information for booking!"));
                ok = false;
            }
        } else {
            BadgeEntity badge = BadgeEntityInit();
            BadgeEntity made;
            step([&] {
                const double day = std::floor(vb::DateValue(booking.BookedDate).serial);
                badge.Valid = true;
                badge.Visitor = booking.Visitor;
                badge.VisitType = booking.VisitType;
                badge.BadgeSite = booking.BookedSite;
                badge.AlertOnOverStay = badge.IsExpired = badge.ToBeExpired = false;
                badge.ValidFrom = vb::Date{day};
                badge.ExpiresAt = vb::Value(vb::Date{day + 86399.0 / 86400.0});
                badge.Messages.clear();
                badge.Created = badge.Updated = stamp;
                made = BadgeEntityCreate(connection, badge);
            });
            if (!made.Valid || made.Failed || made.BadgeID <= 0) {
                warn(QStringLiteral("Failed to create new badge details"));
                ok = false;
            } else {
                booking.BadgeID = made.BadgeID;
                changed = countUse = true;
            }
        }
    }
    if (ok && changed) {
        BookingEntity written;
        written.Failed = true;
        step([&] { written = BookingEntitySet(connection, booking, stamp); });
        if (!written.Valid || written.Failed) {
            warn(QStringLiteral("Failed to add badge details to the booking."));
            ok = false;
        }
    }
    if (trap.failed() || !ok) {
        transaction.rollback();
        return false;
    }
    // A commit that fails wrote nothing (one whose answer was lost fails only
    // when it is not found stored): the booking still has no badge, and the
    // transaction has ended all the same.
    if (!transaction.commit())
        return false;
    if (countUse)
        mdlGantroCommon::GantroBadgeIncrementUsage(connection, booking.BadgeID);
    return true;
}

QString BadgeReportQuery(qint32 id, qint32 mode)
{
    const ModeInfo* m = modeInfo(mode);
    if (!m)
        return QString();
    const QString modeText = QString::fromLatin1(m->text);
    QString query = CurrentSettings.BadgeFormat == BadgeLayoutCustom
        ? QStringLiteral("SELECT *, '") + modeText + QStringLiteral("' AS Mode")
        : QStringLiteral("SELECT BadgeID, VisitorID, VisitorName, CompanyName, DateIn, HostID, HostName")
            + QStringLiteral(", FuncID, FunctionName, VTID, VTIndicator, VTName, IsEmployee, ValidFrom, ExpiresAt")
            + QStringLiteral(", '") + modeText + QStringLiteral("' AS Mode");
    query += CRLF() + QStringLiteral("FROM ") + QString::fromLatin1(m->view) + CRLF() + QStringLiteral("WHERE (")
        + GenericREFWhereTerm(vb::Value(id), QString::fromLatin1(m->key)) + QStringLiteral(")");
    return query;
}

bool LaunchBadgeReport(ADOConnectionInfo& connection, qint32 id, qint32 mode, bool& preview)
{
    const ModeInfo* m = modeInfo(mode);
    if (!m)
        return false;
    bool result = true;
    ErrTrap trap;
    auto step = [&](auto&& f) {
        if (!trap.step(f)) {
            trap.report(QStringLiteral("LaunchBadgeReport"));
            result = false;
        }
    };
    const QString caption = ui::programTitle() + QString::fromLatin1(m->suffix);
    const QString query = BadgeReportQuery(id, mode);

    qint32 layout = CurrentSettings.BadgeFormat;
    QString layoutFile = BadgeLayoutFileFind(CurrentSettings.BadgeRPXFile);

    qint32 vtid = 0;
    step([&] {
        RecordsetPtr rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(connection, query,
                                                                   mdlWyADOUtils::WyADOCursorServerForwardOnly, false);
        if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
            vtid = NumToLong(mdlWyBaseStringUtils::VarBlankToNull(rs->value(QStringLiteral("VTID"))));
        mdlWyADOUtils::WyADOObjectClose(rs);
    });
    if (vtid > 0) {
        step([&] {
            const QString sql = QStringLiteral("SELECT VTID, DefBadgeFormat") + CRLF() + QStringLiteral("FROM VisitType")
                + CRLF() + QStringLiteral("WHERE (") + GenericREFWhereTerm(vb::Value(vtid), QStringLiteral("VTID"))
                + QStringLiteral(")");
            RecordsetPtr rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
                connection, sql, mdlWyADOUtils::WyADOCursorServerForwardOnly, false);
            QString fmt;
            const bool found = mdlWyADOUtils::WyADORecordsetIsOpen(rs, true);
            if (found)
                fmt = StrFromVar(rs->value(QStringLiteral("DefBadgeFormat"))).trimmed();
            mdlWyADOUtils::WyADOObjectClose(rs);
            if (!found)
                return;
            if (fmt.toUpper() == u"EMP") {
                layout = BadgeLayoutEMP;
            } else if (fmt.toUpper() == u"A") {
                layout = BadgeLayoutA;
            } else if (fmt.right(4).compare(QStringLiteral(".rpx"), Qt::CaseInsensitive) == 0) {
                const QString path = BadgeLayoutFileFind(fmt);
                if (!path.isEmpty()) {
                    layout = BadgeLayoutCustom;
                    layoutFile = path;
                } else {
                    ui::MsgBox(QStringLiteral("Custom badge format '") + bareNameOf(fmt) + QStringLiteral("' not found!")
                                   + CRLF() + CRLF() + QStringLiteral("Reverting to system default."),
                               ui::vbInformation);
                }
            }
        });
    }

    bool launched = false;
    if (layout == BadgeLayoutEMP)
        launched = LaunchBadgeReportFormatEMP(connection, query, caption, preview);
    else if (layout == BadgeLayoutCustom)
        launched = LaunchBadgeReportFormatCustom(connection, query, caption, layoutFile, preview);
    else
        launched = LaunchBadgeReportFormatA(connection, query, caption, preview);
    return launched && result;
}

bool LaunchBadgeReportFormatA(ADOConnectionInfo& connection, const QString& query, const QString& caption, bool preview)
{
    return runBadgeReport(BadgeLayoutA, connection, query, caption, QString(), preview,
                          QStringLiteral("LaunchBadgeReportFormatA"));
}

bool LaunchBadgeReportFormatEMP(ADOConnectionInfo& connection, const QString& query, const QString& caption,
                                bool preview)
{
    return runBadgeReport(BadgeLayoutEMP, connection, query, caption, QString(), preview,
                          QStringLiteral("LaunchBadgeReportFormatEMP"));
}

bool LaunchBadgeReportFormatCustom(ADOConnectionInfo& connection, const QString& query, const QString& caption,
                                   const QString& layoutFilePath, bool preview)
{
    return runBadgeReport(BadgeLayoutCustom, connection, query, caption, layoutFilePath, preview,
                          QStringLiteral("LaunchBadgeReportFormatCustom"));
}

void PrnDevSetForAR(BadgeReport& report, const QString& printerName)
{
    // A blank setting (never stored) means the default printer too.
    if (printerName.trimmed().isEmpty()
        || printerName.compare(QStringLiteral("<Default>"), Qt::CaseInsensitive) == 0)
        return;
    const QString chosen = print::selectPrinter(report.pageSettings(), printerName);
    if (chosen.compare(printerName, Qt::CaseInsensitive) == 0)
        return;
    // With no default printer to go on with either, the print names the
    // printer asked for and why it failed, once; a warning that promises the
    // default printer would be followed by a failure naming none.
    if (chosen.isEmpty()) {
        report.pageSettings().printerName = printerName;
        return;
    }
    warn(QStringLiteral("WARNING: Unable to use printer called '") + printerName + QStringLiteral("'.") + CRLF()
         + QStringLiteral("Continuing, using the default printer!"));
}

} // namespace mdlGantroBadges
