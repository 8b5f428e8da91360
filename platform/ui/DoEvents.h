#pragma once
// DoEvents: lets pending window messages (events, queued signals, repaints)
// be processed, as the forms do between setting a control and reading it
// back. Every such point goes through here, so it can be found and counted.

namespace ui {

void DoEvents();

} // namespace ui
