// GantroBC: the scanning station of a reception desk.

#include "GantroBC/mdlGantroBCMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("GantroBC"));
    return mdlGantroBCMain::Main();
}
