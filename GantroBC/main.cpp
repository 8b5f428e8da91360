// GantroBC: the scanning station of a reception desk.

#include "Gantro/common/GantroGlobals.h"
#include "GantroBC/mdlGantroBCMain.h"
#include "platform/ui/InterfaceFont.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    mdlGantroCommon::EndRunOnLostDisplay();
    ui::applyInterfaceFont();
    QApplication::setApplicationName(QStringLiteral("GantroBC"));
    return mdlGantroBCMain::Main();
}
