#include "platform/ui/InterfaceFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QLoggingCategory>

namespace ui {

namespace {
// The face a program really draws in (the desktop may lack Liberation Sans
// and give another): off unless QT_LOGGING_RULES="gantro.font.info=true".
Q_LOGGING_CATEGORY(lcFont, "gantro.font", QtWarningMsg)
} // namespace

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
    const QFontInfo drawn(QApplication::font());
    qCInfo(lcFont).noquote() << QStringLiteral("interface font %1 %2 pt").arg(drawn.family()).arg(QApplication::font().pointSizeF());
}

} // namespace ui
