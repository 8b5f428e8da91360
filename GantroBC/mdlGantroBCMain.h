#pragma once
// The scanning station's start: the run-wide state, the error log, the
// picture folder, then the window, which runs until it is closed. SIGTERM,
// SIGHUP and the end of the desktop session close it at once, scanning or
// not, with the port closed.

namespace mdlGantroBCMain {

// Runs the station inside an existing QApplication; the program's exit status.
// With the argument --echo-history every history line is also written to
// standard output, where a service manager's journal keeps it beyond the
// window's cap and the end of the run.
int Main();

} // namespace mdlGantroBCMain
