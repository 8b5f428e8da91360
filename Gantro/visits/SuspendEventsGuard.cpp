#include "Gantro/visits/SuspendEventsGuard.h"

#include "base/mdlWyBaseNumberUtils.h"

SuspendEventsGuard::SuspendEventsGuard(StackUtils& stack, bool& flag)
    : stack_(stack), flag_(flag), before_(flag), pushed_(stack.Push(vb::Value(flag)))
{
    flag_ = true;
}

SuspendEventsGuard::~SuspendEventsGuard()
{
    // A full stack refused the push: popping would take another guard's
    // value, so the value from before is put back directly.
    if (!pushed_) {
        flag_ = before_;
        return;
    }
    try {
        const vb::Value v = stack_.Pop();
        flag_ = v.isBoolean() ? v.boolValue() : mdlWyBaseNumberUtils::NumToBool(v);
    } catch (...) {
        flag_ = before_;
    }
}
