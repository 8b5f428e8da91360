#pragma once
// Sets a flag for the length of a scope and gives it back its earlier value,
// so that a nested use keeps the flag until the outermost one ends and an
// exception cannot leave it stuck.

namespace WySolvaneUIGizmos10 {

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag)
        : flag_(flag), previous_(flag)
    {
        flag_ = true;
    }
    ~ScopedFlag() { flag_ = previous_; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace WySolvaneUIGizmos10
