#pragma once
// Our stand-in for the platform's run-time error (the Err object): what a
// procedure raises to its caller, with the platform's standard numbers.

#include <QString>
#include <exception>
#include <string>

namespace vb {

// The platform's standard run-time error numbers used across the system.
enum ErrNumber : long {
    errInvalidProcedureCall = 5,
    errOverflow = 6,
    errOutOfMemory = 7,
    errSubscriptOutOfRange = 9,
    errDivisionByZero = 11,
    errTypeMismatch = 13,
    errBadFileNameOrNumber = 52,
    errFileNotFound = 53,
    errFileAlreadyExists = 58,
    errDiskFull = 61,
    errPermissionDenied = 70,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errObjectNotSet = 91,
    errInvalidUseOfNull = 94,
    errObjectRequired = 424,
    errNoSuchMember = 438,
    errInvalidPicture = 481,
};

class RuntimeError : public std::exception {
public:
    RuntimeError() = default;
    // An error with the platform's standard description for its number.
    explicit RuntimeError(long number);
    RuntimeError(long number, QString description, QString source = QString(),
                 QString helpFile = QString(), long helpContext = 0, long lastDllError = 0);

    long number = 0;
    QString description;
    QString source;
    QString helpFile;
    long helpContext = 0;
    long lastDllError = 0;

    const char* what() const noexcept override;

    // The platform's description of a standard error number ("Overflow",
    // "Type mismatch", ...); "Application-defined or object-defined error"
    // for numbers it does not know.
    static QString standardDescription(long number);

private:
    mutable std::string whatText_;
};

} // namespace vb
