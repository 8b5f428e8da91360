#pragma once
// The number of the run-time error a call raises, 0 when it raises none.

#include "platform/vb/RuntimeError.h"

#include <functional>

inline long errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::RuntimeError& e) {
        return e.number;
    }
    return 0;
}
