/*
 * Holds a stack in a vector whose used slots begin at 1. Push and Pop report runtime errors and
 * exhausted memory through mdlWylErrorReport instead of throwing them on. Their signals go out
 * after the count has changed, so a receiver already sees the new state.
 */
#include "DI/WYLUtils/CStack.h"

#include "DI/WYLUtils/mdlWylErrorReport.h"
#include "platform/vb/RuntimeError.h"

#include <new>

CStack::CStack(QObject* parent)
    : QObject(parent)
    , entries_(1)
{
}

CStack::~CStack()
{
    // The entries go without events.
    entries_.clear();
    count_ = 0;
}

bool CStack::Push(const vb::Value& inNewValue)
{
    bool result = true;
    try {
        // Checked before the addition, because 32768 does not fit a qint16.
        if (count_ >= kMaxCount)
            throw vb::RuntimeError(vb::errOverflow);
        const qint16 newCount = qint16(count_ + 1);
        if (qint32(newCount) > upperBound())
            entries_.resize(size_t(newCount) + 1);
        entries_[size_t(newCount)] = inNewValue;
        // Raised last, so a failed resize or copy leaves the old count standing.
        count_ = newCount;
    } catch (const vb::RuntimeError& e) {
        // A refused push leaves the stack as it was, top entry included.
        mdlWylErrorReport::ErrReport(e, QStringLiteral("Push"), vb::Value::null());
        result = false;
    } catch (const std::bad_alloc&) {
        mdlWylErrorReport::ErrReport(vb::RuntimeError(vb::errOutOfMemory), QStringLiteral("Push"), vb::Value::null());
        result = false;
    }
    if (result)
        emit Pushed(inNewValue, count_);
    return result;
}

vb::Value CStack::Pop()
{
    if (count_ < 1)
        return vb::Value();
    const qint16 n = count_;
    count_ = qint16(n - 1);
    vb::Value value;
    try {
        value = entries_[size_t(n)];
        entries_[size_t(n)] = vb::Value();
        // Example: with highest index 15, the pops of 15 down to 6 keep the array; popping 5 cuts
        // it to index 4.
        if (upperBound() - n >= 10)
            entries_.resize(size_t(n)); // highest index n - 1
    } catch (const std::bad_alloc&) {
        mdlWylErrorReport::ErrReport(vb::RuntimeError(vb::errOutOfMemory), QStringLiteral("Pop"), vb::Value::null());
    }
    emit Popped(value, count_);
    return value;
}

void CStack::Clear()
{
    // No signal is sent for the dropped entries.
    count_ = 0;
    entries_.assign(1, vb::Value());
}
