#pragma once
// A record's last-update stamp in an editor's label ("lblUpdated").

#include "base/mdlWyBaseRecords.h"

#include <QString>

class QLabel;

namespace mdlGantroEditors {

// The label's caption and tip for a stamp:
//   with a date in At: "Updated:-" CR LF + At as "dd/mm/yy" (the "/" is the
//   regional date separator), then " by '" + By trimmed + "'" when By is not
//   Null; tip "Updated exactly at " + At as "hh:nn:ss d/mmm/yyyy";
//   without one: "Updated:-<Not Set>" and no tip.
QString AuditLabelCaption(const mdlWyBaseRecords::AuditStamp& stamp);
QString AuditLabelToolTip(const mdlWyBaseRecords::AuditStamp& stamp);

// Sets the label: its "Caption" property holds the caption exactly (CR LF
// included), its text shows it as two lines, its tool tip the tip.
void AuditLabelSet(QLabel& label, const mdlWyBaseRecords::AuditStamp& stamp);

} // namespace mdlGantroEditors
