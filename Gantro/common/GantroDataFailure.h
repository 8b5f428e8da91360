#pragma once
// A failure of the data path that a desk tells in a box of its own ("Failed
// to bookout visit", "Save failed - ...", a list that could not be read):
// the box says what could not be done, and its line in the error log says
// why, with the engine's cause (its error number, the engine as source, its
// message after the box's text), so the keeper need not match the line to
// the ones the failing steps wrote under their own names.
//
//     const quint64 mark = mdlWyBaseErrorReport::ErrReportMark();
//     ... the operation ...
//     if (failed)
//         DataFailureBox(connection, mark, QStringLiteral("VisitBookout"), text);

#include "base/mdlWyADOUtils.h"
#include "platform/vb/RuntimeError.h"

#include <QString>

namespace mdlGantroCommon {

// The cause of a failure that happened after mark (ErrReportMark): the first
// error with a number that the steps below reported, else the connection's
// last provider error (WyADOFailureCause; after a failed open, why it failed).
vb::RuntimeError DataFailureCause(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark);

// The log line of a box: the cause's number and source, location as its
// title, then "Doing=" + the box's text + " - " + the cause's message.
// Returns the cause.
vb::RuntimeError DataFailureLog(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark,
                                const QString& location, const QString& text);
void DataFailureLog(const vb::RuntimeError& cause, const QString& location, const QString& text);

// The line, then the exclamation box with text (and title; empty: the
// program title).
void DataFailureBox(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark, const QString& location,
                    const QString& text, const QString& title = QString());

} // namespace mdlGantroCommon
