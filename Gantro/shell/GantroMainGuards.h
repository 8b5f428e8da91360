#pragma once
// Scope guards for the main window's flags, so that an early return or an
// error never leaves a flag set.

// The busy flag: set for a scope; at the end cleared only when it was clear
// before (an outer holder keeps it set).
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag), wasSet_(flag) { flag_ = true; }
    ~BusyScope()
    {
        if (!wasSet_)
            flag_ = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
    bool wasSet_;
};

// A handler's re-entry flag: entered() is false when the handler is already
// running further up the stack (entered again through the message loop),
// and the handler then returns at once. Cleared on every exit of the
// handler that set it.
class ReentryGuard {
public:
    explicit ReentryGuard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
    ~ReentryGuard()
    {
        if (entered_)
            flag_ = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;
    bool entered() const { return entered_; }

private:
    bool& flag_;
    bool entered_;
};
