#include "platform/ui/InterfaceFont.h"

#include <QApplication>

namespace ui {

QFont interfaceFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(kInterfaceFontPoints);
    return font;
}

void applyInterfaceFont()
{
    QApplication::setFont(interfaceFont());
}

} // namespace ui
