#pragma once
// The data file's connection: MainDBOpen opens "GantroDAT.MDB" of the data
// folder on the connection when it is not open (an SQLite file or a
// descriptor naming a PostgreSQL database) with the installation's database
// password, and then, when it is open, establishes the operator. Every editor
// and list calls it before it reads or writes.

#include "base/mdlWyADOUtils.h"
#include "platform/vb/Value.h"

#include <QString>

namespace mdlGantroCommon {

// The data file's name in its folder: "GantroDAT.MDB".
QString DataFileName();

// What stands at the data file's name in the folder, a link not followed.
enum class DataFileEntry { None, File, Link, Other };
DataFileEntry DataFileEntryIn(const QString& folder);

// reset: close and empty the connection first (MainDBConnectionReset). When
// the connection is not open, opens path (when given and not empty) or
// SettingsDataPathGet() + "GantroDAT.MDB"; an open connection is left as it
// is and the path ignored. A database password file others can read opens
// nothing. Then, only when the connection is open,
// GantvoLoadUserDetails(connection, CurrentOperatorId(), True, True). True
// when the connection is open on return. Never raises.
//
// A connection that was open and has been lost since (MainDBConnectionLost:
// the server stopped or restarted) is reset and opened again, once per call,
// from the stored data folder. report says how a failed open (the data
// layer's refusal, or the password file's) is told: Box, a line in the error
// log (location "MainDBOpen", with the cause) and the box (the desk); LogOnly,
// the line alone (the desk's quiet reopen, the unattended scanning station);
// Quiet, nothing at all, for a caller that has told this failure already
// (the station tells a data file it cannot reach once, not at every try).
//
// While a transaction is open on the record (TransactionDepth above 0) the
// connection is never reset nor opened again: a lost one stays closed, a log
// line says so, and the answer is False, so that the transaction's owner fails
// it whole. Its rollback brings the depth back to 0, and the next call opens.
//
// access ReadOnly opens the file for reading only (a data folder tried before
// the desk moves to it): nothing of it, nor beside it, is changed.
enum class OpenFailureReport { Box, LogOnly, Quiet };
enum class DataFileAccess { ReadWrite, ReadOnly };
bool MainDBOpen(mdlWyADOUtils::ADOConnectionInfo& connection, bool reset = false,
                const vb::Value& path = vb::Value::missing(), OpenFailureReport report = OpenFailureReport::Box,
                DataFileAccess access = DataFileAccess::ReadWrite);

// The data file ready for an operation that reads or writes: an open
// connection is taken as it is (the operator is not read again); one that is
// not open (lost since a server restart, or never opened) is opened by
// MainDBOpen with its report. Every desk path calls it first, so that the
// desk works again at its next operation once the server is back. True
// when the connection is open on return.
bool MainDBReady(mdlWyADOUtils::ADOConnectionInfo& connection, OpenFailureReport report = OpenFailureReport::Box);

// True when the connection was opened (or an open was tried) and it is not
// open now: a server that went away, told apart from a record never opened.
bool MainDBConnectionLost(const mdlWyADOUtils::ADOConnectionInfo& connection);

// Closes the connection (not keeping the record) and empties it.
void MainDBConnectionReset(mdlWyADOUtils::ADOConnectionInfo& connection);

} // namespace mdlGantroCommon
