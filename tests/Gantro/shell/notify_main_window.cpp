// The scanning station's side of the good-scan notice, as a child process of
// the tests: sends the notice to the main window of this user and exits 0
// when the window took it, 1 when not.

#include "Gantro/common/GantroGoodScanNotice.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return mdlGantroCommon::NotifyMainWindow(mdlGantroCommon::BarcodeScanMessageId()) ? 0 : 1;
}
