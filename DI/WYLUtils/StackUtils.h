#pragma once
// StackUtils: a last-in first-out stack of values that raises Pushed after
// every push and Popped after every pop that changes it, synchronously, before
// the member returns. The dialogs keep their event-suspension flag on it.

#include "DI/WYLUtils/WYLUtilities.h"
#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/Value.h"

#include <QObject>

class CStack;

class WYUTILS_EXPORT StackUtils : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "Count")
    Q_PROPERTY(qint16 Count READ Count)

public:
    explicit StackUtils(QObject* parent = nullptr);
    ~StackUtils() override;

    // Drops every entry, without events.
    Q_INVOKABLE void Clear();
    Q_INVOKABLE qint16 Count() const;
    // The top entry, removed; Empty (and no event) when the stack is empty.
    Q_INVOKABLE vb::Value Pop();
    // Adds a copy of the value (an object is shared, not copied); false, with
    // no event, when the stack already holds 32,767 entries.
    Q_INVOKABLE bool Push(vb::Value inNewValue);

    // The highest index of the entry array (slot 0 unused); for tests of the
    // growth and shrink rule.
    qint32 arrayUpperBound() const;

signals:
    void Pushed(const vb::Value& outPushedValue, qint16 outNewCount);
    void Popped(const vb::Value& outPoppedValue, qint16 outNewCount);

private:
    CStack* mclsStack;
};
