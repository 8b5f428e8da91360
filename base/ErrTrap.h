#pragma once
// "Traps and goes on": a procedure that runs its statements one after another
// and, when one raises, remembers the error and carries on with the next
// (or, in StopAtFirst mode, skips the rest as a jump to the handler would).
//
//     ErrTrap trap;
//     trap.step([&] { rs.Update(); });
//     trap.step([&] { label->setText(...); });
//     if (trap.failed())
//         trap.report("DATALoadSites");   // the last error, through ErrReport
//
// Only run-time errors are trapped: a vb::RuntimeError as it is, and any other
// std::exception turned into one (currentError). Anything else propagates.

#include "base/mdlWyBaseErrorReport.h"
#include "platform/vb/RuntimeError.h"
#include "platform/vb/Value.h"

#include <QString>

#include <exception>
#include <utility>

class ErrTrap {
public:
    enum Mode {
        ResumeNext,  // every step runs; the last error is kept (as Err is)
        StopAtFirst, // after the first error the remaining steps are skipped
    };

    explicit ErrTrap(Mode mode = ResumeNext) : mode_(mode) {}

    // Runs one step; true when it completed without an error.
    template <class F>
    bool step(F&& f)
    {
        if (mode_ == StopAtFirst && failed())
            return false;
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::exception&) {
            remember(currentError());
            return false;
        }
    }

    // Runs a step that gives a value; fallback when it raised (or was skipped).
    template <class T, class F>
    T value(F&& f, T fallback)
    {
        T result = std::move(fallback);
        step([&] { result = std::forward<F>(f)(); });
        return result;
    }

    bool failed() const { return count_ > 0; }
    int errorCount() const { return count_; }
    // The last error trapped (number 0 when none): the current run-time error.
    const vb::RuntimeError& error() const { return last_; }
    const vb::RuntimeError& firstError() const { return first_; }
    // Err.Clear: forget the errors; the steps that follow run again.
    void clear();

    // Hands the last error to ErrReport; nothing happens when none was trapped.
    mdlWyBaseErrorReport::ErrInfo report(const QString& location,
                                         const vb::Value& doing = vb::Value::missing(),
                                         const vb::Value& noLog = vb::Value::missing(),
                                         bool silent = false) const;

    // The exception being handled (call inside a catch block) as the current
    // run-time error: a vb::RuntimeError as it is; std::bad_alloc as 7 "Out of
    // memory"; any other std::exception as 51 "Internal error" with its text.
    // An error without a source gets the program's name as its source, as the
    // platform's own errors carry the program's name.
    static vb::RuntimeError currentError();
    static vb::RuntimeError fromException(std::exception_ptr e);
    // One of the platform's own errors (standard description, the program's
    // name as its source), as the platform raises it.
    static vb::RuntimeError platformError(long number);

private:
    void remember(const vb::RuntimeError& e);

    Mode mode_;
    int count_ = 0;
    vb::RuntimeError first_;
    vb::RuntimeError last_;
};
