/*
 * Writes times of day as Jet or ODBC literals, optionally as a test on a field, and recognises
 * values that are a time alone. SQLTime resolves the dialect and picks SQLTimeODBC or SQLTimeJet;
 * both go through timeTerm, which handles Null, the field prefix and the digits and takes the
 * form's own wrapping as a callable.
 */
#include "UI/WyDialogs/mdlWyDialogsSQLUtils.h"

#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/Conversions.h"

namespace mdlWyBaseSQLUtils {

namespace {

// Null, a time, or the value's text, each after "field=" when a field is given.
template <class TimeLiteral>
QString timeTerm(const vb::Value& value, const vb::Value& field, TimeLiteral literal)
{
    const QString f = mdlWyBaseStringUtils::StrFromVar(field).trimmed();
    // Null needs "Is Null" rather than "="; without a field the result is " Is Null", leading
    // blank included.
    if (value.isNull())
        return f + QStringLiteral(" Is Null");
    const QString prefix = f.isEmpty() ? QString() : f + QLatin1Char('=');
    if (vb::IsDate(value)) {
        // Only the time parts are used, padded to two digits: five past nine gives 09:05:00
        // whatever day the value carries.
        const vb::DateParts p = vb::dateParts(vb::CDate(value));
        return prefix + literal(QStringLiteral("%1:%2:%3")
                                    .arg(p.hour, 2, 10, QLatin1Char('0'))
                                    .arg(p.minute, 2, 10, QLatin1Char('0'))
                                    .arg(p.second, 2, 10, QLatin1Char('0')));
    }
    // A value that is no date goes out as plain text; the wrapping callable is not applied to it.
    return prefix + mdlWyBaseStringUtils::StrFromVar(value);
}

} // namespace

bool SQLHasANSIWildcards(const QString& text)
{
    return text.contains(QLatin1Char('[')) || text.contains(QLatin1Char('_')) || text.contains(QLatin1Char('%'));
}

QString SQLTime(const vb::Value& value, bool hashes, const vb::Value& field, long dialect)
{
    const long resolved = SQLResolveDialect(dialect, false, false);
    if (resolved == SQLDialectODBC || resolved == SQLDialectSQLServer)
        return SQLTimeODBC(value, field);
    return SQLTimeJet(value, hashes, field);
}

QString SQLTimeJet(const vb::Value& value, bool hashes, const vb::Value& field)
{
    return timeTerm(value, field, [hashes](const QString& hms) {
        return hashes ? QLatin1Char('#') + hms + QLatin1Char('#') : hms;
    });
}

QString SQLTimeODBC(const vb::Value& value, const vb::Value& field)
{
    return timeTerm(value, field, [](const QString& hms) { return QStringLiteral("{t '") + hms + QStringLiteral("'}"); });
}

} // namespace mdlWyBaseSQLUtils

namespace mdlWyBaseDateUtils {

bool DateIsTimeOnly(const vb::Value& value)
{
    if (!vb::IsDate(value))
        return false;
    const vb::Value day = DateOnly(value);
    // Serial 0 is the zero date. 14:30 alone has a serial of about 0.604, whose date part is 0;
    // midnight of the zero date passes too.
    return day.isDate() && day.dateValue().serial == 0.0;
}

} // namespace mdlWyBaseDateUtils
