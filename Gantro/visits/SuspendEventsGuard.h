#pragma once
// The suspend-events guard of the visit and booking dialogs: while the
// dialog's own code fills or reloads its lists, their change handlers must do
// nothing. The guard pushes the flag's value on the dialog's StackUtils, sets
// the flag, and on leaving its scope takes back the value Pop gives, so
// guards nest and an error thrown through the work cannot leave the flag set.
//
//     {
//         SuspendEventsGuard guard(EventStack, SuspendEvents);
//         ... fill the lists ...
//     }   // SuspendEvents is what it was before

#include "DI/WYLUtils/StackUtils.h"

class SuspendEventsGuard {
public:
    SuspendEventsGuard(StackUtils& stack, bool& flag);
    ~SuspendEventsGuard();

    SuspendEventsGuard(const SuspendEventsGuard&) = delete;
    SuspendEventsGuard& operator=(const SuspendEventsGuard&) = delete;

private:
    StackUtils& stack_;
    bool& flag_;
    bool before_;
    bool pushed_;
};
