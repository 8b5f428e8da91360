/*
 * Wraps a child CStack for the library's class factory: calls go straight to it, and its two
 * signals are re-emitted as this object's own.
 */
#include "DI/WYLUtils/StackUtils.h"

#include "DI/WYLUtils/CStack.h"

WYL_REGISTER_CLASS(StackUtils, WYLUtilities::CLSID_StackUtils, WYLUtilities::IID__StackUtils,
                   WYLUtilities::DIID___StackUtils)

StackUtils::StackUtils(QObject* parent)
    : QObject(parent)
    , mclsStack(new CStack(this))
{
    connect(mclsStack, &CStack::Pushed, this, &StackUtils::Pushed);
    connect(mclsStack, &CStack::Popped, this, &StackUtils::Popped);
}

// The CStack is still alive after this body; as a child object it is deleted later, by QObject's
// destructor.
StackUtils::~StackUtils()
{
    // No events while the stack goes.
    mclsStack->disconnect(this);
}

void StackUtils::Clear()
{
    mclsStack->Clear();
}

qint16 StackUtils::Count() const
{
    return mclsStack->Count();
}

vb::Value StackUtils::Pop()
{
    return mclsStack->Pop();
}

bool StackUtils::Push(vb::Value inNewValue)
{
    return mclsStack->Push(inNewValue);
}

qint32 StackUtils::arrayUpperBound() const
{
    return mclsStack->upperBound();
}
