// GantroBC: the scanning station of a reception desk.

#include "GantroBC/mdlGantroBCMain.h"
#include "platform/ui/InterfaceFont.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::applyInterfaceFont();
    QApplication::setApplicationName(QStringLiteral("GantroBC"));
    return mdlGantroBCMain::Main();
}
