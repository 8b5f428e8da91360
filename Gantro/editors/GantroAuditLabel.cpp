/*
 * Turns an audit stamp into a label's caption and tooltip, both of which depend on the same test
 * for a usable date.
 */
#include "Gantro/editors/GantroAuditLabel.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"

#include <QLabel>

namespace mdlGantroEditors {

namespace {
bool stampHasDate(const mdlWyBaseRecords::AuditStamp& stamp)
{
    // A text that reads as a date counts too, while an absent value is ruled out before IsDate
    // sees it.
    return stamp.At.isDate() || (!stamp.At.isAbsent() && vb::IsDate(stamp.At));
}
} // namespace

QString AuditLabelCaption(const mdlWyBaseRecords::AuditStamp& stamp)
{
    QString caption = QStringLiteral("Updated:-");
    if (!stampHasDate(stamp))
        return caption + QStringLiteral("<Not Set>");
    caption += QStringLiteral("\r\n") + vb::Format(stamp.At, QStringLiteral("dd/mm/yy"));
    // A dated stamp without an operator shows the date alone.
    if (!stamp.By.isNull())
        caption += QStringLiteral(" by '") + vb::CStr(stamp.By).trimmed() + QStringLiteral("'");
    return caption;
}

QString AuditLabelToolTip(const mdlWyBaseRecords::AuditStamp& stamp)
{
    if (!stampHasDate(stamp))
        return QString();
    return QStringLiteral("Updated exactly at ") + vb::Format(stamp.At, QStringLiteral("hh:nn:ss d/mmm/yyyy"));
}

void AuditLabelSet(QLabel& label, const mdlWyBaseRecords::AuditStamp& stamp)
{
    const QString caption = AuditLabelCaption(stamp);
    // The property keeps the caption with its CR LF, while the label itself is given LF breaks.
    label.setProperty("Caption", caption);
    // Plain text makes an operator name containing markup characters appear literally.
    label.setTextFormat(Qt::PlainText);
    label.setText(QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    label.setToolTip(AuditLabelToolTip(stamp));
}

} // namespace mdlGantroEditors
