/*
 * Holds the bookkeeping of a trap that lets a procedure carry on after errors, and the conversion
 * of exceptions into run-time errors. A failing step passes through currentError and fromException
 * to remember, and report later hands the last error on.
 */
#include "base/ErrTrap.h"

#include <new>

void ErrTrap::clear()
{
    // The mode stays as it was; only the count and the two errors are reset.
    count_ = 0;
    first_ = vb::RuntimeError();
    last_ = vb::RuntimeError();
}

mdlWyBaseErrorReport::ErrInfo ErrTrap::report(const QString& location, const vb::Value& doing,
                                              const vb::Value& noLog, bool silent) const
{
    if (!failed())
        return mdlWyBaseErrorReport::ErrInfo{};
    return mdlWyBaseErrorReport::ErrReport(last_, location, doing, noLog, silent);
}

vb::RuntimeError ErrTrap::currentError()
{
    // Outside a catch block the exception pointer is null, and fromException then returns an error
    // as default-constructed, without a source.
    return fromException(std::current_exception());
}

vb::RuntimeError ErrTrap::fromException(std::exception_ptr e)
{
    vb::RuntimeError error;
    // Rethrowing lets the handlers sort the exception by type. The specific ones must stay ahead
    // of std::exception, or their error numbers would be lost to 51.
    try {
        if (e)
            std::rethrow_exception(e);
        return error;
    } catch (const vb::RuntimeError& r) {
        error = r;
    } catch (const std::bad_alloc&) {
        error = vb::RuntimeError(vb::errOutOfMemory);
    } catch (const std::exception& other) {
        error = vb::RuntimeError(51, QStringLiteral("Internal error: ") + QString::fromLocal8Bit(other.what()));
    } catch (...) {
        error = vb::RuntimeError(51, QStringLiteral("Internal error"));
    }
    if (error.source.isEmpty())
        error.source = mdlWyBaseErrorReport::ErrProgramName();
    return error;
}

vb::RuntimeError ErrTrap::platformError(long number)
{
    vb::RuntimeError error(number);
    error.source = mdlWyBaseErrorReport::ErrProgramName();
    return error;
}

void ErrTrap::remember(const vb::RuntimeError& e)
{
    // The count must still be 0 here for the first error to be kept, so it is raised last.
    if (count_ == 0)
        first_ = e;
    last_ = e;
    ++count_;
}
