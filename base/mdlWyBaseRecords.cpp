/*
 * Builds small record values from loosely typed input, writes an audit stamp into a row and lays
 * out an address as text. Dates go through asDate both when a stamp is made and when it is
 * written, so a stamp filled by hand is checked as well.
 */
#include "base/mdlWyBaseRecords.h"

#include "base/mdlWyBaseStringUtils.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QStringList>

#include <exception>

namespace mdlWyBaseRecords {

using mdlWyBaseStringUtils::StrFromVar;

namespace {

// The value as a date when it is one (a date, or a text that reads as one).
bool asDate(const vb::Value& value, vb::Value& out)
{
    if (value.isDate()) {
        out = value;
        return true;
    }
    if (!value.isString() || !vb::IsDate(value))
        return false;
    try {
        out = vb::Value(vb::CDate(value));
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

// One column assignment that may fail on its own without stopping the rest.
template <typename Step>
void passOver(Step step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

GenericREF GenericREFMake(const vb::Value& id, const vb::Value& name, const vb::Value& second)
{
    GenericREF ref;
    ref.ID = id;
    ref.Name = StrFromVar(name);
    // Only a missing second text repeats the name; a Null one is converted on its own.
    ref.Text2 = second.isMissing() ? ref.Name : StrFromVar(second);
    return ref;
}

GenericREF GenericREFInit()
{
    return GenericREF{};
}

AuditStamp AuditStampMake(const vb::Value& at, const vb::Value& by)
{
    AuditStamp stamp;
    vb::Value date;
    if (asDate(at, date))
        stamp.At = date;
    if (!by.isMissing())
        stamp.By = by;
    return stamp;
}

AuditStamp AuditStampInit()
{
    return AuditStamp{};
}

void AuditStampToRS(ado::RowFields* row, const AuditStamp& stamp, const QString& prefix, bool todayWhenNoDate)
{
    const QString p = prefix.trimmed();
    if (!row || p.isEmpty())
        return;
    vb::Value at;
    // A stamp without a usable date is written as today or as Null, so an older date in the row
    // does not stay behind.
    if (!asDate(stamp.At, at))
        at = todayWhenNoDate ? vb::Value(ui::Today()) : vb::Value::null();
    // Each column is written in its own step, so a row that refuses the first still gets the
    // second.
    passOver([&] { row->setFieldValue(p + QStringLiteral("At"), at); });
    passOver([&] { row->setFieldValue(p + QStringLiteral("By"), mdlWyBaseStringUtils::VarBlankToNull(stamp.By)); });
}

AddressLines AddressLinesInit()
{
    return AddressLines{};
}

QString AddressLinesFormat(const AddressLines& address, bool showCounty, bool showCountry, const QString& linePrefix)
{
    // The list order is the print order, with the postcode ahead of county and country.
    QStringList parts{address.Addr1, address.Addr2, address.Addr3, address.PostCode};
    if (showCounty)
        parts << address.County;
    if (showCountry)
        parts << address.Country;
    QStringList lines;
    // Blank parts leave no empty line. The parts "1 High St", "" and "Leeds" with prefix "> " give
    // "> 1 High St" and "> Leeds", with a line break between them and none at the end.
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty())
            lines << linePrefix + part;
    }
    return lines.join(QStringLiteral("\r\n"));
}

ContactLines ContactLinesInit()
{
    return ContactLines{};
}

} // namespace mdlWyBaseRecords
