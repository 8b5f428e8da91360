// The schema upgrade of older data files: two columns of Visits, three views
// that must expose newer columns, one view that must exist, the index that
// holds one open visit per badge, the index of the finished visits by badge
// and key, and (PostgreSQL) the data layer's table of transaction marks.

#include "Gantro/shell/mdlGantroMain.h"

#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ado/Schema.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QRegularExpression>

#include <exception>

namespace mdlGantroMain {

using namespace mdlWyADOUtils;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The probe of a step: opens the object without a row (no key is 0), which
// tells whether it can be read and which fields it has. No box.
RecordsetPtr probe(ADOConnectionInfo& connection, const QString& object, const QString& keyField)
{
    const QString statement = QStringLiteral("SELECT *") + CRLF + QStringLiteral("FROM ") + object + CRLF
        + QStringLiteral("WHERE (") + keyField + QStringLiteral(" = 0)");
    return WyADORecordsetGetReadOnly(connection, statement, WyADOCursorServerForwardOnly, false);
}

// The open connection object of the record; raises 3704 when there is none.
ado::Connection& catalogConnection(ADOConnectionInfo& connection)
{
    if (!connection.Connection)
        throw vb::RuntimeError(ado::adErrObjectClosed,
                               QStringLiteral("Operation is not allowed when the object is closed."),
                               QStringLiteral("ADOX.Catalog"));
    return *connection.Connection;
}

// The text up to (not including) position, without the line breaks and
// blanks it ends in.
QString selectPart(const QString& text, qsizetype position)
{
    QString part = text.left(position);
    qsizetype end = part.size();
    while (end > 0 && (part.at(end - 1) == QLatin1Char('\r') || part.at(end - 1) == QLatin1Char('\n')
                       || part.at(end - 1) == QLatin1Char(' ') || part.at(end - 1) == QLatin1Char('\t')))
        --end;
    part.truncate(end);
    return part;
}

QString withAdded(QString select, const QStringList& added)
{
    for (const QString& field : added)
        select += QStringLiteral(", ") + field;
    return select;
}

// Runs one step's body; a run-time error is reported under the step's name
// and fails the step.
template <class F>
bool runStep(const char* name, F&& body)
{
    try {
        return body();
    } catch (const std::exception&) {
        mdlWyBaseErrorReport::ErrReport(ErrTrap::currentError(), QString::fromLatin1(name));
        return false;
    }
}

// The view steps that add fields: probe, then the rewrite when a field is
// missing, saved when the text changed.
bool addViewFields(ADOConnectionInfo& connection, const QString& view, const QString& keyField,
                   const QList<std::pair<QString, QString>>& fields, bool atLineFrom)
{
    const RecordsetPtr rs = probe(connection, view, keyField);
    if (!WyADORecordsetIsOpen(rs, false))
        return false;
    QStringList added;
    for (const auto& [field, qualified] : fields)
        if (!WyADORecordsetHasField(rs, field))
            added << qualified;
    WyADOObjectClose(rs);
    if (added.isEmpty())
        return true;
    ado::Connection& catalog = catalogConnection(connection);
    const std::optional<QString> text = ado::viewText(catalog, view);
    if (!text)
        return false;
    const std::optional<QString> newText =
        atLineFrom ? ViewTextAddAtLineFrom(*text, added) : ViewTextAddAtFirstFrom(*text, added);
    if (!newText)
        return false;
    if (newText->compare(*text, Qt::CaseInsensitive) != 0)
        ado::replaceView(catalog, view, *newText);
    return true;
}

} // namespace

// ---- the text rewrites ----------------------------------------------------------------

std::optional<QString> ViewTextAddAtFirstFrom(const QString& text, const QStringList& added)
{
    const qsizetype p = text.indexOf(QLatin1String("From"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return std::nullopt;
    return withAdded(selectPart(text, p), added) + CRLF + text.mid(p);
}

std::optional<QString> ViewTextAddAtLineFrom(const QString& text, const QStringList& added)
{
    // A line break of either engine (CR LF as the file was made, LF as
    // PostgreSQL gives its views back), the blanks that indent the line, then
    // the FROM keyword.
    static const QRegularExpression lineFrom(QStringLiteral("\\r?\\n[ \\t]*(From)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = lineFrom.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString from = text.mid(m.capturedStart(1));
    qsizetype end = from.size();
    while (end > 0 && (from.at(end - 1) == QLatin1Char('\r') || from.at(end - 1) == QLatin1Char('\n')))
        --end;
    from.truncate(end);
    return withAdded(selectPart(text, m.capturedStart()), added) + CRLF + from;
}

// ---- the steps -------------------------------------------------------------------------

bool DATACheckTableVisits(ADOConnectionInfo& connection)
{
    return runStep("DATACheckTableVisits", [&] {
        const RecordsetPtr rs = probe(connection, QStringLiteral("Visits"), QStringLiteral("VisitID"));
        if (!WyADORecordsetIsOpen(rs, false))
            return false;
        const bool alertMissing = !WyADORecordsetHasField(rs, QStringLiteral("AlertAt"));
        const bool logoutMissing = !WyADORecordsetHasField(rs, QStringLiteral("LogoutAt"));
        WyADOObjectClose(rs);
        if (!alertMissing && !logoutMissing)
            return true;
        ado::Connection& catalog = catalogConnection(connection);
        if (alertMissing)
            ado::addDateTimeColumn(catalog, QStringLiteral("Visits"), QStringLiteral("AlertAt"));
        if (logoutMissing)
            ado::addDateTimeColumn(catalog, QStringLiteral("Visits"), QStringLiteral("LogoutAt"));
        return true;
    });
}

bool DATACheckViewVisitsEntity(ADOConnectionInfo& connection)
{
    return runStep("DATACheckViewVisitsEntity", [&] {
        return addViewFields(connection, QStringLiteral("vwVisitsEntity"), QStringLiteral("VisitID"),
                             {{QStringLiteral("AlertAt"), QStringLiteral("Visits.AlertAt")},
                              {QStringLiteral("LogoutAt"), QStringLiteral("Visits.LogoutAt")}},
                             false);
    });
}

bool DATACheckViewVisitsCurrent(ADOConnectionInfo& connection)
{
    return runStep("DATACheckViewVisitsCurrent", [&] {
        return addViewFields(connection, QStringLiteral("vwVisitsCurrent"), QStringLiteral("VisitID"),
                             {{QStringLiteral("AlertAt"), QStringLiteral("Visits.AlertAt")},
                              {QStringLiteral("LogoutAt"), QStringLiteral("Visits.LogoutAt")}},
                             false);
    });
}

bool DATACheckViewVisitsLogoutCheck(ADOConnectionInfo& connection)
{
    return runStep("DATACheckViewVisitsLogoutCheck", [&] {
        if (!WyADOConnectionIsOpen(connection))
            return false;
        const RecordsetPtr rs = probe(connection, QStringLiteral("vwVisitsLogoutCheck"), QStringLiteral("VisitID"));
        if (WyADORecordsetIsOpen(rs, false)) {
            WyADOObjectClose(rs);
            return true;
        }
        QString select = mdlGantroSchema::VisitsLogoutCheckSelect();
        ado::createView(catalogConnection(connection), QStringLiteral("vwVisitsLogoutCheck"), select);
        return true;
    });
}

bool DATACheckViewBadge(ADOConnectionInfo& connection)
{
    return runStep("DATACheckViewBadge", [&] {
        return addViewFields(connection, QStringLiteral("vwBadge"), QStringLiteral("BadgeID"),
                             {{QStringLiteral("VTID"), QStringLiteral("Badges.VTID")}}, true);
    });
}

bool DATACheckViewVisitsFuture(ADOConnectionInfo& connection)
{
    return runStep("DATACheckViewVisitsFuture", [&] {
        return addViewFields(connection, QStringLiteral("vwVisitsFuture"), QStringLiteral("BookingID"),
                             {{QStringLiteral("CreatedBy"), QStringLiteral("BK.CreatedBy")}}, false);
    });
}

bool DATACheckIndexVisitsBadge(ADOConnectionInfo& connection)
{
    return runStep("DATACheckIndexVisitsBadge", [&] {
        // A file that has the index is left alone, without a write, so that a
        // data folder that may only be read still starts.
        const QString name = mdlGantroSchema::OpenVisitPerBadgeIndexName();
        const QString present = catalogConnection(connection).engine() == ado::Engine::PostgreSQL
            ? QStringLiteral("SELECT COUNT(*) FROM (SELECT to_regclass('") + name.toLower()
                + QStringLiteral("') AS found) AS x WHERE found IS NOT NULL")
            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '") + name
                + QStringLiteral("'");
        RecordsetPtr found = WyADORecordsetGetReadOnly(connection, present, WyADOCursorClientStatic, true);
        if (!WyADORecordsetIsOpen(found, false))
            return false;
        const bool has = !found->eof() && vb::CLng(found->value(0)) > 0;
        WyADOObjectClose(found);
        if (has)
            return true;

        // A badge with two open visits stops the index: the file is left as
        // it is (booking those visits out is the operators' decision) and the
        // upgrade tries again at the next start.
        const QString twice = QStringLiteral("SELECT BadgeID, COUNT(*) AS OpenVisits") + CRLF
            + QStringLiteral("FROM Visits") + CRLF + QStringLiteral("WHERE (BadgeID > 0)") + CRLF
            + QStringLiteral("GROUP BY BadgeID") + CRLF + QStringLiteral("HAVING (COUNT(*) > 1)") + CRLF
            + QStringLiteral("ORDER BY BadgeID");
        RecordsetPtr rs = WyADORecordsetGetReadOnly(connection, twice, WyADOCursorClientStatic, true);
        if (!WyADORecordsetIsOpen(rs, false))
            return false;
        QStringList badges;
        for (; !rs->eof(); rs->moveNext())
            badges << vb::CStr(rs->value(0));
        WyADOObjectClose(rs);
        if (!badges.isEmpty()) {
            mdlWyBaseErrorReport::ErrLogWrite(
                vb::RuntimeError(3022,
                                 QStringLiteral("One open visit per badge is not enforced: badge(s) ")
                                     + badges.join(QStringLiteral(", "))
                                     + QStringLiteral(" hold more than one open visit; book the extra visits out"),
                                 QStringLiteral("Gantro")),
                QStringLiteral("DATACheckIndexVisitsBadge"), vb::Value::missing(), vb::Value::missing());
            return true;
        }
        return WyADOExecuteSQL(connection, mdlGantroSchema::OpenVisitPerBadgeIndexStatement(), true);
    });
}

bool DATACheckIndexHistoryBadge(ADOConnectionInfo& connection)
{
    return runStep("DATACheckIndexHistoryBadge", [&] {
        const bool pg = catalogConnection(connection).engine() == ado::Engine::PostgreSQL;
        auto present = [&](const QString& name, bool& has) {
            const QString sql = pg ? QStringLiteral("SELECT COUNT(*) FROM (SELECT to_regclass('") + name.toLower()
                    + QStringLiteral("') AS found) AS x WHERE found IS NOT NULL")
                                   : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '")
                    + name + QStringLiteral("'");
            RecordsetPtr rs = WyADORecordsetGetReadOnly(connection, sql, WyADOCursorClientStatic, true);
            if (!WyADORecordsetIsOpen(rs, false))
                return false;
            has = !rs->eof() && vb::CLng(rs->value(0)) > 0;
            WyADOObjectClose(rs);
            return true;
        };
        bool hasNew = false, hasOld = false;
        if (!present(mdlGantroSchema::HistoryBadgeIndexName(), hasNew)
            || !present(mdlGantroSchema::OlderHistoryBadgeIndexName(), hasOld))
            return false;
        // A file that is up to date is left without a write (a data folder
        // that may only be read still starts).
        if (hasNew && !hasOld)
            return true;
        // The new index first: the badge's history is never without one.
        if (!hasNew && !WyADOExecuteSQL(connection, mdlGantroSchema::HistoryBadgeIndexStatement(), true))
            return false;
        return !hasOld
            || WyADOExecuteSQL(connection,
                               QStringLiteral("DROP INDEX IF EXISTS ") + mdlGantroSchema::OlderHistoryBadgeIndexName(),
                               true);
    });
}

bool DATACheckTransactionMarks(ADOConnectionInfo& connection)
{
    return runStep("DATACheckTransactionMarks", [&] {
        if (!WyADOConnectionIsOpen(connection))
            return false;
        catalogConnection(connection).prepareTransactionMarks();
        return true;
    });
}

QString DATACheckSchemaWarningText()
{
    return QStringLiteral("WARNING::") + CRLF
        + QStringLiteral("During an essential database schema upgrade, an error occured.") + CRLF
        + QStringLiteral("Please try again, or contact the system administrator if the problem persists");
}

bool DATACheckSchema(ADOConnectionInfo& connection)
{
    const bool ok = DATACheckTableVisits(connection) && DATACheckViewVisitsEntity(connection)
        && DATACheckViewVisitsCurrent(connection) && DATACheckViewVisitsLogoutCheck(connection)
        && DATACheckViewBadge(connection) && DATACheckViewVisitsFuture(connection)
        && DATACheckIndexVisitsBadge(connection) && DATACheckIndexHistoryBadge(connection)
        && DATACheckTransactionMarks(connection);
    if (ok)
        return true;
    ui::MsgBox(DATACheckSchemaWarningText(), ui::vbCritical);
    return false;
}

} // namespace mdlGantroMain
