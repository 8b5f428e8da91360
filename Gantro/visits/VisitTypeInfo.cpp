/*
 * Turns a visit type's duration in days into a latest badge expiry, and holds a badge to that
 * limit and to a ten-year ceiling. VisitTypeInfoInit gives the defaults, VisitTypeInfoGet lays the
 * matching row over them and works out the expiry, and expiryLimits adds the ceiling.
 * BadgeExpiryCheck and BadgeExpiryLatest both start from expiryLimits, so a change to either limit
 * reaches the refusal and the proposed date together.
 */
#include "Gantro/visits/VisitTypeInfo.h"

#include "Gantro/common/mdlGantroCommon.h"
#include "base/mdlWyBaseDateUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ui/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QDateTime>

#include <algorithm>

namespace GantroVisits {

using mdlWyBaseDateUtils::DateEndOfDay;
using mdlWyBaseNumberUtils::NumToBool;
using mdlWyBaseNumberUtils::NumToLong;

VisitTypeInfo VisitTypeInfoInit()
{
    VisitTypeInfo info;
    info.ValidFrom = ui::Today();
    info.ExpiresAt = mdlWyBaseDateUtils::DateEndOfToday();
    return info;
}

vb::Date DateAddTenYears(vb::Date date)
{
    // Calendar years rather than a fixed count of days, because the number of leap days in ten
    // years varies.
    const QDateTime dt = vb::toQDateTime(date);
    return vb::fromQDateTime(QDateTime(dt.date().addYears(10), dt.time()));
}

VisitTypeInfo VisitTypeInfoGet(const mdlWyADOUtils::RecordsetPtr& visitTypeRows, const vb::Value& vtid,
                               const vb::Value& validFrom)
{
    VisitTypeInfo info = VisitTypeInfoInit();
    // Without a positive key or an open list the defaults stand: Found stays false and the
    // duration of 0 is raised to 1 further down.
    if (NumToLong(vtid) > 0 && mdlWyADOUtils::WyADORecordsetIsOpen(visitTypeRows, false)) {
        const mdlWyADOUtils::RecordsetPtr copy = visitTypeRows->clone();
        copy->setFilter(vb::Value(mdlWyBaseSQLUtils::SQLNumber(vb::Value(NumToLong(vtid)), vb::Value("VTID"))));
        if (!copy->eof()) {
            info.Found = true;
            info.VTID = NumToLong(copy->value(QStringLiteral("VTID")));
            info.VTIndicator = mdlWyBaseStringUtils::StrFromVar(copy->value(QStringLiteral("VTIndicator")));
            info.VTName = mdlWyBaseStringUtils::StrFromVar(copy->value(QStringLiteral("VTName")));
            info.IsEmployee = NumToBool(copy->value(QStringLiteral("IsEmployee")));
            // Clamped before narrowing to 16 bits: 65535 would otherwise wrap to -1 and pass for a
            // ten-year type, while now it becomes 32767.
            info.MaxBadgeDuration =
                qint16(std::clamp<qint32>(NumToLong(copy->value(QStringLiteral("MaxBadgeDuration"))), -32768, 32767));
        }
        mdlWyADOUtils::WyADOObjectClose(copy);
    }
    if (!validFrom.isAbsent() && vb::IsDate(validFrom))
        info.ValidFrom = vb::CDate(validFrom);
    // Tested before the raise to 1 below, which would turn -1 into a one-day type.
    if (info.MaxBadgeDuration == -1) {
        info.ExpiresAt = DateEndOfDay(DateAddTenYears(info.ValidFrom).serial);
    } else {
        if (info.MaxBadgeDuration <= 0)
            info.MaxBadgeDuration = 1;
        // The first day counts as one of the days, hence the minus 1: three days from 10 March end
        // with 12 March.
        const QDate last = vb::toQDate(info.ValidFrom).addDays(info.MaxBadgeDuration - 1);
        info.ExpiresAt = DateEndOfDay(vb::fromQDate(last).serial);
    }
    return info;
}

namespace {

// The two limits a badge's expiry is held to: its visit type's and the top
// limit of ValidFrom plus ten years (same time of day).
struct ExpiryLimits {
    VisitTypeInfo type;
    vb::Date top;
};

ExpiryLimits expiryLimits(const mdlWyADOUtils::RecordsetPtr& visitTypeRows, const mdlGantroEntities::BadgeEntity& badge)
{
    return {VisitTypeInfoGet(visitTypeRows, badge.VisitType.ID, vb::Value(badge.ValidFrom)), DateAddTenYears(badge.ValidFrom)};
}

} // namespace

QString BadgeExpiryCheck(const mdlWyADOUtils::RecordsetPtr& visitTypeRows, const mdlGantroEntities::BadgeEntity& badge)
{
    const ExpiryLimits limits = expiryLimits(visitTypeRows, badge);
    if (badge.ExpiresAt.isAbsent() || !vb::IsDate(badge.ExpiresAt))
        return QString();
    const double expires = vb::CDate(badge.ExpiresAt).serial;
    const QString crlf = QStringLiteral("\r\n");
    // The type's limit goes first and returns, so at most one reason is given. The second test
    // matters where the type allows more than the ceiling: a ten-year badge valid from 1 May 2025
    // 09:00 may run to the end of 1 May 2035 by type, but noon that day is past the 09:00 ceiling.
    if (expires > limits.type.ExpiresAt.serial)
        return QStringLiteral("Badge expiry date invalid - ") + crlf + QString(10, QLatin1Char(' '))
            + QStringLiteral("Visit type says badge must expire on (or before) ") + QLatin1Char('\'')
            + vb::Format(vb::Value(limits.type.ExpiresAt), mdlGantroCommon::SystemDateFormat(true)) + QLatin1Char('\'')
            + crlf;
    if (expires > limits.top.serial)
        return QStringLiteral("Badge expiry date (too high)") + crlf;
    return QString();
}

vb::Date BadgeExpiryLatest(const mdlWyADOUtils::RecordsetPtr& visitTypeRows, const mdlGantroEntities::BadgeEntity& badge)
{
    const ExpiryLimits limits = expiryLimits(visitTypeRows, badge);
    if (limits.type.ExpiresAt.serial <= limits.top.serial)
        return limits.type.ExpiresAt;
    const vb::Date topDay = vb::datePart(limits.top);
    const vb::Date endOfTopDay = DateEndOfDay(topDay.serial);
    // Serials count days, so 1.0 less is the day before. With the ceiling at 09:00 on 1 May 2035
    // that day ends too late, and the end of 30 April is returned.
    return endOfTopDay.serial <= limits.top.serial ? endOfTopDay : DateEndOfDay(topDay.serial - 1.0);
}

} // namespace GantroVisits
