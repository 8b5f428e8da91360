/*
 * Raises two standard provider errors from one place, so that callers share the same number,
 * wording and source.
 */
#include "platform/ado/RowSource.h"

#include "platform/vb/RuntimeError.h"

namespace ado {

namespace {

const QString kSource = QStringLiteral("ADODB.Recordset");

} // namespace

// Always throws, as its noreturn declaration promises, so callers need no return after it.
void raiseArgumentsError()
{
    throw vb::RuntimeError(3001,
        QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                       "conflict with one another."),
        kSource);
}

void raiseItemNotFound()
{
    throw vb::RuntimeError(3265,
        QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                       "name or ordinal."),
        kSource);
}

} // namespace ado
