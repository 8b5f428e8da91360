#pragma once
// CStack: the entries behind StackUtils, a last-in first-out stack of values.
// Slot 0 of its array is never used; entries live in slots 1 to the count.
// The array grows one slot per push and shrinks only when ten or more slots
// stand unused above a pop.

#include "platform/vb/Value.h"

#include <QObject>

#include <vector>

class CStack : public QObject {
    Q_OBJECT

public:
    explicit CStack(QObject* parent = nullptr);
    ~CStack() override;

    static constexpr qint16 kMaxCount = 32767;

    bool Push(const vb::Value& inNewValue);
    vb::Value Pop();
    void Clear();
    qint16 Count() const { return count_; }

    // The array's highest index.
    qint32 upperBound() const { return qint32(entries_.size()) - 1; }

signals:
    void Pushed(const vb::Value& outPushedValue, qint16 outNewCount);
    void Popped(const vb::Value& outPoppedValue, qint16 outNewCount);

private:
    qint16 count_ = 0;
    std::vector<vb::Value> entries_;
};
