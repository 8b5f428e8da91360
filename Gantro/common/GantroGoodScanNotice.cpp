/*
 * Numbers the good-scan notice once per process and sends notices to the main window; only the
 * name behind a number is passed on, so the number itself means nothing outside this process.
 */
#include "Gantro/common/GantroGoodScanNotice.h"

#include "platform/os/NoticeChannel.h"

namespace mdlGantroCommon {

namespace {
qint32 gBarcodeScanMessageId = 0;
}

QString AppTitle()
{
    return QStringLiteral("Gantrel Brisko");
}

QString BarcodeScanMessageName()
{
    return QStringLiteral("WY_GTO_BCSCAN_GOOD");
}

qint32 BarcodeScanMessageId()
{
    // Zero marks "not registered yet", so a registration that gave 0 is tried again at the next
    // call.
    if (gBarcodeScanMessageId == 0)
        gBarcodeScanMessageId = os::registerNotice(BarcodeScanMessageName());
    return gBarcodeScanMessageId;
}

bool NotifyMainWindow(qint32 messageNumber)
{
    const QString name = os::registeredNoticeName(messageNumber);
    if (name.isEmpty())
        return false;
    return os::sendNotice(AppTitle(), name, os::kNoticeAnswerTimeoutMs);
}

} // namespace mdlGantroCommon
