// The main program: the start-up, then the main window's event loop.

#include "Gantro/common/GantroGlobals.h"
#include "Gantro/shell/mdlGantroMain.h"
#include "platform/ui/InterfaceFont.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    mdlGantroCommon::EndRunOnLostDisplay();
    ui::applyInterfaceFont();
    if (!mdlGantroMain::Main()) {
        mdlGantroMain::MainEnd();
        return 1;
    }
    const int status = app.exec();
    mdlGantroMain::MainEnd();
    return status;
}
