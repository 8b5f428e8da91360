#pragma once
// The list of visit functions (table Functions: FuncID, FunctionName), grown
// and corrected from the visit and booking dialogs through the input box.
// Names are stored trimmed, at most 32 characters; the look-up ignores case
// and no two functions share a name.

#include "base/mdlWyADOUtils.h"
#include "platform/vb/Value.h"

namespace mdlGantroCommon {

// Asks for a new name ("Function Name"); adds it unless a function of that
// name exists (the box "Function name '<stored name>' already exists").
// Returns the new FuncID (a Long), or Null when nothing was added; changed is
// True once a row was about to be added. A write the database refuses (two
// desks adding one name) is reported under "FunctionADD" and gives Null.
vb::Value FunctionADD(mdlWyADOUtils::ADOConnectionInfo& connection, bool& changed);

// Asks for a new name of the function funcId (the current name proposed) and
// writes it; True when a name was written. No function given: the box
// "Please select a function." and False. A name another function has is
// refused by the database: reported under "FunctionEDIT", False, nothing
// written.
bool FunctionEDIT(mdlWyADOUtils::ADOConnectionInfo& connection, const vb::Value& funcId);

} // namespace mdlGantroCommon
