#pragma once
// The end of a program whose display goes away.
//
// When the X server under a running program goes away (the desktop session
// ends, the server dies), Qt's X11 platform warns "The X11 connection broke"
// and calls exit(1) from inside the event loop. The stack is not unwound: the
// application object, the windows and any dialog on the stack stay, while
// exit() runs the destructors of the statics. Those reach what is already
// gone: the run-wide data connection closes through the SQL module's own
// statics, destroyed a moment before, and the main window held by a static
// deletes a dialog that lives on the stack of its modal loop. The process
// then dies of a segmentation fault or a double free instead of ending.
//
// EndOnLostDisplay puts a handler in front of Qt's messages, once per
// process, in a program's main right after the application object is made.
// It hands every message on as before; at the first one written after the
// display connection failed (Qt's own report of the loss, the line before
// its exit(1)) it calls atLoss (the program's line in its error log) while
// everything is still alive, then ends the process at once with Qt's status
// 1, so that none of exit()'s destructors run. Whatever a data connection
// had open is rolled back by the database engine as the connection drops
// with the process. On a display that stays, the handler only passes the
// messages on.

namespace ui {

// True when the program runs on an X display whose connection has failed.
bool DisplayConnectionLost();

// Arms the end on a lost display (see above). atLoss may be null; a second
// call only replaces it.
void EndOnLostDisplay(void (*atLoss)());

} // namespace ui
