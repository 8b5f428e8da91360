/*
 * Turns a message box into one line of the error log, leaving out, on request, the boxes
 * recognised by their text as logged already.
 */
#include "Gantro/common/GantroLoggedBoxes.h"

#include "base/mdlWyBaseErrorReport.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"

#include <QRegularExpression>

namespace mdlGantroCommon {

bool BoxHasItsLogLine(const ui::MessageBoxRequest& box)
{
    // Anchored at the start: "Error '-5' ..." matches, "An Error '5'" does not.
    static const QRegularExpression numbered(QStringLiteral("^Error '(-?\\d+)'"));
    return box.text.contains(QLatin1String("Error Number=<")) || numbered.match(box.text).hasMatch();
}

void BoxToErrorLog(const ui::MessageBoxRequest& box, const QString& source)
{
    if (!BoxHasItsLogLine(box))
        BoxTextToErrorLog(box, source);
}

void BoxTextToErrorLog(const ui::MessageBoxRequest& box, const QString& source)
{
    // A text "a", CR, LF, CR, LF, "b" becomes "a b", which keeps the entry on one line.
    const QString text = QString(box.text).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
    mdlWyBaseErrorReport::ErrLogWrite(vb::RuntimeError(0, text, source), box.title,
                                      vb::Value(QStringLiteral("Doing=") + text), vb::Value::null());
}

} // namespace mdlGantroCommon
