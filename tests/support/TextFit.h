#pragma once
// Whether every text of a window is shown whole: each label, button, check
// box, radio button, group box title, tab, list heading, list cell of the
// first rows, combo entry and date or time input that the operator can see
// is measured with its own font's metrics against the room its control
// gives the text (the style's contents rectangle), and a label or button
// must lie inside the widget that holds it. A window is measured as it
// stands; show it first so that its layout is final.

#include <QString>
#include <QStringList>

class QWidget;

// One line per text that does not fit: "<control path> <kind> \"<text>\"
// needs <n> px, has <m>". Empty when everything fits.
QStringList textFitProblems(QWidget& window);

// The control's path under the window: object names (or class names) from
// the window down, joined by "/".
QString widgetPath(const QWidget& window, const QWidget& control);
