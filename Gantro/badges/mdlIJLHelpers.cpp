/*
 * Words the JPEG writer's error box and computes bitmap row padding.
 */
#include "Gantro/badges/mdlIJLHelpers.h"

#include "platform/ui/Prompt.h"

namespace mdlIJLHelpers {

void IJLErrorShow(const QString& message, qint32 code)
{
    ui::MsgBox(QStringLiteral("IJL ERROR: [") + QString::number(code) + QStringLiteral("] - ") + message,
               ui::vbExclamation, QStringLiteral("Intel(R) JPEG Library"));
}

qint32 IJLDIBPadBytes(qint32 width, qint32 channels)
{
    // 64 bits keep the product from overflowing: 5 pixels of 3 channels make 15, rounded to 16, so
    // 1.
    const qint64 n = static_cast<qint64>(width) * channels;
    return static_cast<qint32>(((n + 3) & ~qint64(3)) - n);
}

} // namespace mdlIJLHelpers
