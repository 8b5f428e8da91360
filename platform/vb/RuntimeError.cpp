/*
 * Carries a numbered VB runtime error as a C++ exception object. The description comes either from
 * a fixed table keyed by number or from the caller, and what() joins number and description into
 * one text when asked.
 */
#include "platform/vb/RuntimeError.h"

#include <utility>

namespace vb {

// Reads the parameter n, not the member number, so the result doesn't depend on the order the
// members are declared in.
RuntimeError::RuntimeError(long n)
    : number(n), description(standardDescription(n)) {}

// The description is taken as given: an empty one stays empty, with no fallback to the standard
// text.
RuntimeError::RuntimeError(long n, QString d, QString s, QString hf, long hc, long dll)
    : number(n), description(std::move(d)), source(std::move(s)), helpFile(std::move(hf)),
      helpContext(hc), lastDllError(dll) {}

const char* RuntimeError::what() const noexcept
{
    // Built afresh on each call, so 13 gives "13: Type mismatch". The description goes in last, so
    // a "%1" inside it is not replaced.
    whatText_ = QStringLiteral("%1: %2").arg(number).arg(description).toStdString();
    // The pointer is into whatText_, so it holds only until the next what() call or the object's
    // end.
    return whatText_.c_str();
}

QString RuntimeError::standardDescription(long n)
{
    switch (n) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 68: return QStringLiteral("Device unavailable");
    case 70: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 94: return QStringLiteral("Invalid use of Null");
    case 424: return QStringLiteral("Object required");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 481: return QStringLiteral("Invalid picture");
    // Numbers without a case, 0 and negatives included, share this text.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

} // namespace vb
