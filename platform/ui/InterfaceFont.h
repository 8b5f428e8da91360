#pragma once
// The interface font. Every window keeps its places and sizes in twips, laid
// out for the desktop's 8-point interface font; the widths of that font's
// letters decide whether a caption fits its button, a heading its column.
// Liberation Sans has Arial's letter widths (it is the badge font too) and
// is close to the width the layouts were made for; the desktop's own default
// is a wider face at 9 points, which cuts texts.
//
// Each program sets it once, right after its QApplication is made, before
// any window: both programs and the test main (so that offscreen pictures
// and measurements see what the operator sees). Letters the face lacks
// (Chinese, Japanese and Korean names) come from the desktop's fall-back
// faces (the install adds one that covers them).

#include <QFont>

namespace ui {

constexpr double kInterfaceFontPoints = 8.0;

// Liberation Sans 8 points (any sans-serif of the desktop when it is missing).
QFont interfaceFont();

// Makes the interface font the application's font. Needs a QApplication.
void applyInterfaceFont();

} // namespace ui
