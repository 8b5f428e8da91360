#pragma once
// The good-scan notice: after each good scan the scanning station tells the
// main program of the same user on the same machine to refresh its lists.
// The main window listens under its caption, which is therefore part of this
// interface: it must be exactly AppTitle(). The notice is the registered
// notice "WY_GTO_BCSCAN_GOOD" and carries no data (platform/os/NoticeChannel
// for how it travels and who may send it).

#include <QString>

namespace mdlGantroCommon {

// "Gantrel Brisko": the main window's caption, by which the station finds it.
QString AppTitle();

// The name of the good-scan notice: "WY_GTO_BCSCAN_GOOD".
QString BarcodeScanMessageName();

// The number of the good-scan notice in this process: registered at the
// first call and kept for the rest of the run.
qint32 BarcodeScanMessageId();

// Sends the notice numbered messageNumber to the main window captioned
// AppTitle() of this user. True when the window took it; False when no such
// window listens (at once, no box, no retry), when it does not answer within
// two seconds, or when the number names no registered notice.
bool NotifyMainWindow(qint32 messageNumber);

} // namespace mdlGantroCommon
