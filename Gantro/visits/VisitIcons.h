#pragma once
// The pictures of the dialogs' small Add and Edit buttons and the visit
// dialog's window icon, drawn by the program itself.

#include <QIcon>

namespace GantroVisits::VisitIcons {

QIcon add();     // a green plus
QIcon edit();    // a pencil
QIcon window();  // a badge on a lanyard

} // namespace GantroVisits::VisitIcons
