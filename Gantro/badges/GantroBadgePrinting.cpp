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
#include "platform/os/NoFollowFolder.h"
#include "platform/print/Printer.h"
#include "platform/print/ReportLayout.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"

#include <QFileInfo>

#include <cerrno>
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

// A layout refused at its name: the box, and a line in the error log that
// names the link (or what else stands there).
void tellLayoutRefused(const QString& name, const vb::RuntimeError& cause, const QString& location)
{
    mdlGantroCommon::DataFailureLog(cause, location,
                                    QStringLiteral("Custom badge format '") + bareNameOf(name)
                                        + QStringLiteral("' cannot be used"));
    warn(BadgeLayoutRefusedText(name, cause));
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

namespace {

const QString kLayoutFolderName = QStringLiteral("RPXFiles");

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Why the layout folder or a layout file at path cannot be used.
vb::RuntimeError layoutRefusal(const QString& path, int error)
{
    vb::RuntimeError cause = ErrTrap::platformError(vb::errPathFileAccess);
    cause.description = LayoutPathRefusedText(path, error);
    return cause;
}

enum class LayoutFolder { None, Open, Refused };

// Opens the data folder's layout folder: the data folder as given, then
// "RPXFiles" in any letter case, the exact name first, where it is a folder;
// where no variant is, whatever stands at the name, so that a link there is
// found and refused. *path: the folder's path as found; *cause: why it was
// refused.
LayoutFolder openLayoutFolder(os::NoFollowFolder& folder, QString* path, vb::RuntimeError* cause)
{
    const QString data = CurrentSettings.DataPath;
    if (data.trimmed().isEmpty() || !folder.open(data))
        return LayoutFolder::None;
    const QString name = folder.folderName(kLayoutFolderName);
    *path = withSlash(data) + name;
    if (folder.descend({name}))
        return LayoutFolder::Open;
    // None there, a file of that name (no layout folder), or one gone
    // meanwhile.
    if (folder.error() == ENOTDIR || folder.error() == ENOENT)
        return LayoutFolder::None;
    *cause = layoutRefusal(*path, folder.error());
    return LayoutFolder::Refused;
}

} // namespace

QString BadgeLayoutFolder()
{
    os::NoFollowFolder folder;
    QString path;
    vb::RuntimeError cause;
    return openLayoutFolder(folder, &path, &cause) == LayoutFolder::Open ? path : QString();
}

BadgeLayoutLookup BadgeLayoutFileLookup(const QString& rawName)
{
    BadgeLayoutLookup lookup;
    const QString name = rawName.trimmed();
    if (!BadgeLayoutNameIsBare(name))
        return lookup;
    os::NoFollowFolder folder;
    QString path;
    switch (openLayoutFolder(folder, &path, &lookup.cause)) {
    case LayoutFolder::None:
        return lookup;
    case LayoutFolder::Refused:
        lookup.outcome = BadgeLayoutLookup::Refused;
        return lookup;
    case LayoutFolder::Open:
        break;
    }
    // The plain file in any letter case, the exact name first; where there
    // is none, a link at the name is refused rather than taken for "none".
    QString link;
    for (const QString& entry : folder.caseVariants(name)) {
        const os::NoFollowFolder::Entry kind = folder.entry(entry);
        if (kind == os::NoFollowFolder::Entry::File) {
            lookup.outcome = BadgeLayoutLookup::Found;
            lookup.path = withSlash(path) + entry;
            return lookup;
        }
        if (kind == os::NoFollowFolder::Entry::Link && link.isEmpty())
            link = entry;
    }
    if (!link.isEmpty()) {
        lookup.outcome = BadgeLayoutLookup::Refused;
        lookup.cause = layoutRefusal(withSlash(path) + link, ELOOP);
    }
    return lookup;
}

QString BadgeLayoutFileFind(const QString& name)
{
    const BadgeLayoutLookup lookup = BadgeLayoutFileLookup(name);
    return lookup.outcome == BadgeLayoutLookup::Found ? lookup.path : QString();
}

QStringList BadgeLayoutFileNames()
{
    QStringList names;
    os::NoFollowFolder folder;
    QString path;
    vb::RuntimeError cause;
    if (openLayoutFolder(folder, &path, &cause) != LayoutFolder::Open)
        return names;
    for (const QString& entry : folder.entries())
        if (entry.endsWith(QStringLiteral(".rpx"), Qt::CaseInsensitive)
            && folder.entry(entry) == os::NoFollowFolder::Entry::File
            && QFileInfo(withSlash(path) + entry).isReadable())
            names << entry;
    names.sort(Qt::CaseSensitive);
    return names;
}

QString BadgeLayoutRefusedText(const QString& name, const vb::RuntimeError& cause)
{
    return QStringLiteral("Custom badge format '") + bareNameOf(name) + QStringLiteral("' cannot be used: ")
        + cause.description + QStringLiteral(".") + CRLF() + CRLF() + QStringLiteral("The badge is not printed.");
}

QString BadgeUnreadText()
{
    return QStringLiteral("The badge could not be read, so it cannot be printed.");
}

QString BadgeLayoutUnreadText()
{
    return QStringLiteral("The badge layout of the visit type could not be read, so the badge cannot be printed.");
}

// ---- printing -------------------------------------------------------------------

bool PrintBadge(ADOConnectionInfo& connection, qint32 id, qint32 mode, bool& preview)
{
    bool ok = true;
    if (mode == BadgeModeBooking) {
        ok = CheckBookingHasBadge(connection, id);
    } else if (CurrentSettings.BadgeFormat == BadgeLayoutCustom) {
        const BadgeLayoutLookup lookup = BadgeLayoutFileLookup(CurrentSettings.BadgeRPXFile);
        if (lookup.outcome == BadgeLayoutLookup::Refused) {
            tellLayoutRefused(CurrentSettings.BadgeRPXFile, lookup.cause, QStringLiteral("PrintBadge"));
            ok = false;
        } else if (lookup.outcome != BadgeLayoutLookup::Found) {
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
    const QString location = QStringLiteral("LaunchBadgeReport");
    bool result = true;
    ErrTrap trap;
    auto step = [&](auto&& f) {
        if (trap.step(f))
            return true;
        trap.report(location);
        result = false;
        return false;
    };
    const QString caption = ui::programTitle() + QString::fromLatin1(m->suffix);
    const QString query = BadgeReportQuery(id, mode);

    qint32 layout = CurrentSettings.BadgeFormat;
    const BadgeLayoutLookup machine = BadgeLayoutFileLookup(CurrentSettings.BadgeRPXFile);
    QString layoutFile = machine.path;

    // The layout is the visit type's when it names one: a read that fails
    // is told, and the badge does not come out on another layout instead.
    const quint64 mark = mdlGantroCommon::DataFailureMark(connection);
    qint32 vtid = 0;
    bool read = false;
    if (!step([&] {
            RecordsetPtr rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
                connection, query, mdlWyADOUtils::WyADOCursorServerForwardOnly, false);
            read = mdlWyADOUtils::WyADORecordsetIsOpen(rs, false);
            if (mdlWyADOUtils::WyADORecordsetIsOpen(rs, true))
                vtid = NumToLong(mdlWyBaseStringUtils::VarBlankToNull(rs->value(QStringLiteral("VTID"))));
            mdlWyADOUtils::WyADOObjectClose(rs);
        }))
        return false;
    if (!read) {
        mdlGantroCommon::DataFailureBox(connection, mark, location, BadgeUnreadText());
        return false;
    }
    if (vtid > 0) {
        QString fmt;
        bool found = false;
        if (!step([&] {
                const QString sql = QStringLiteral("SELECT VTID, DefBadgeFormat") + CRLF() + QStringLiteral("FROM VisitType")
                    + CRLF() + QStringLiteral("WHERE (") + GenericREFWhereTerm(vb::Value(vtid), QStringLiteral("VTID"))
                    + QStringLiteral(")");
                RecordsetPtr rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(
                    connection, sql, mdlWyADOUtils::WyADOCursorServerForwardOnly, false);
                read = mdlWyADOUtils::WyADORecordsetIsOpen(rs, false);
                found = mdlWyADOUtils::WyADORecordsetIsOpen(rs, true);
                if (found)
                    fmt = StrFromVar(rs->value(QStringLiteral("DefBadgeFormat"))).trimmed();
                mdlWyADOUtils::WyADOObjectClose(rs);
            }))
            return false;
        if (!read) {
            mdlGantroCommon::DataFailureBox(connection, mark, location, BadgeLayoutUnreadText());
            return false;
        }
        if (!found) {
            // No such visit type: the machine's layout.
        } else if (fmt.toUpper() == u"EMP") {
            layout = BadgeLayoutEMP;
        } else if (fmt.toUpper() == u"A") {
            layout = BadgeLayoutA;
        } else if (fmt.right(4).compare(QStringLiteral(".rpx"), Qt::CaseInsensitive) == 0) {
            const BadgeLayoutLookup typed = BadgeLayoutFileLookup(fmt);
            if (typed.outcome == BadgeLayoutLookup::Found) {
                layout = BadgeLayoutCustom;
                layoutFile = typed.path;
            } else if (typed.outcome == BadgeLayoutLookup::Refused) {
                tellLayoutRefused(fmt, typed.cause, location);
                return false;
            } else {
                ui::MsgBox(QStringLiteral("Custom badge format '") + bareNameOf(fmt) + QStringLiteral("' not found!")
                               + CRLF() + CRLF() + QStringLiteral("Reverting to system default."),
                           ui::vbInformation);
            }
        }
    }
    // The machine's own layout file refused (a booking's badge, which the
    // print does not check beforehand): nothing is printed on another one.
    if (layout == BadgeLayoutCustom && layoutFile.isEmpty() && machine.outcome == BadgeLayoutLookup::Refused) {
        tellLayoutRefused(CurrentSettings.BadgeRPXFile, machine.cause, location);
        return false;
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
