#pragma once
// A failure of the data path that a desk tells in a box of its own ("Failed
// to bookout visit", "Save failed - ...", a list that could not be read):
// the box says what could not be done, and its line in the error log says
// why, with the engine's cause (its error number, the engine as source, its
// message after the box's text), so the keeper need not match the line to
// the ones the failing steps wrote under their own names.
//
//     const quint64 mark = DataFailureMark(connection);
//     ... the operation ...
//     if (failed)
//         DataFailureBox(connection, mark, QStringLiteral("VisitBookout"), text);

#include "base/mdlWyADOUtils.h"
#include "platform/vb/RuntimeError.h"

#include <QString>

namespace mdlGantroCommon {

// The start of an operation whose failure a box may tell: the connection
// forgets the errors of earlier failures, and the error reporter's count is
// taken (ErrReportMark).
quint64 DataFailureMark(mdlWyADOUtils::ADOConnectionInfo& connection);

// The cause of a failure that happened after mark: the first error with a
// number that the steps below reported; else the connection's own
// (WyADOFailureCause: a step's provider error, the loss, or the failed
// open); else number 0: the engine failed nowhere (another desk was first,
// the row was gone).
vb::RuntimeError DataFailureCause(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark);

// The log line of a box: the cause's number and source, location as its
// title, then "Doing=" + the box's text + " - " + the cause's message.
void DataFailureLog(const vb::RuntimeError& cause, const QString& location, const QString& text);
// The same for the cause of what failed after mark, written only when the
// engine gave one (a lost race is no failure of the data path). Returns the
// cause.
vb::RuntimeError DataFailureLog(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark,
                                const QString& location, const QString& text);

// That line, then the exclamation box with text (and title; empty: the
// program title).
void DataFailureBox(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark, const QString& location,
                    const QString& text, const QString& title = QString());

} // namespace mdlGantroCommon
