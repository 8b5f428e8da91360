/*
 * Paints three small icons with QPainter at run time, each on its own transparent 32 by 32 pixmap,
 * so no image file is needed. A call starts from a fresh canvas, lays its shapes down back to
 * front and returns the result as a QIcon; nothing is cached or shared between calls.
 */
#include "Gantro/visits/VisitIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace GantroVisits::VisitIcons {

namespace {

QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QIcon add()
{
    QPixmap pm = canvas(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 100, 0), 2));
    p.setBrush(QColor(40, 170, 60));
    p.drawRect(13, 4, 6, 24);
    p.drawRect(4, 13, 24, 6);
    p.setPen(Qt::NoPen);
    p.drawRect(14, 5, 4, 22);
    return QIcon(pm);
}

QIcon edit()
{
    QPixmap pm = canvas(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the middle of the canvas before the turn, so the shapes below are drawn
    // upright around (0, 0), from y -16 to 14, and come out slanting.
    p.translate(16, 16);
    p.rotate(45);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(240, 190, 40));
    p.drawRect(QRectF(-4, -14, 8, 20));
    p.setBrush(QColor(230, 120, 140));
    p.drawRect(QRectF(-4, -16, 8, 4));
    QPainterPath tip;
    tip.moveTo(-4, 6);
    tip.lineTo(4, 6);
    tip.lineTo(0, 14);
    tip.closeSubpath();
    p.setBrush(QColor(235, 215, 170));
    p.drawPath(tip);
    return QIcon(pm);
}

QIcon window()
{
    QPixmap pm = canvas(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 150), 2));
    p.drawLine(10, 1, 16, 9);
    p.drawLine(22, 1, 16, 9);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 9, 20, 21), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 60, 150));
    p.drawEllipse(QRectF(12, 12, 8, 8));
    p.drawRect(10, 23, 12, 2);
    p.drawRect(10, 26, 12, 2);
    return QIcon(pm);
}

} // namespace GantroVisits::VisitIcons
