#pragma once
// The time literals and tests that only the dialogs library adds to the
// foundation's SQL and date modules. They resolve the dialect against the
// library's own default (its copy of the foundation), which stays unset —
// the Jet forms — until a record search connects.

#include "UI/WyDialogs/WyDialogsExport.h"
#include "platform/vb/Value.h"

#include <QString>

namespace mdlWyBaseSQLUtils {

// The text holds "[", "_" or "%".
WYDIALOGS2X_EXPORT bool SQLHasANSIWildcards(const QString& text);

// A time literal or a field test: ODBC forms for the dialects 2 and 3, Jet
// forms for every other (0 = the library's default).
WYDIALOGS2X_EXPORT QString SQLTime(const vb::Value& value, bool hashes = true,
                                   const vb::Value& field = vb::Value::missing(), long dialect = 0);
// Jet: [field=]hh:nn:ss (hours 00 to 23), between "#" marks with hashes.
WYDIALOGS2X_EXPORT QString SQLTimeJet(const vb::Value& value, bool hashes = true,
                                      const vb::Value& field = vb::Value::missing());
// ODBC: [field=]{t 'hh:nn:ss'}.
WYDIALOGS2X_EXPORT QString SQLTimeODBC(const vb::Value& value, const vb::Value& field = vb::Value::missing());

} // namespace mdlWyBaseSQLUtils

namespace mdlWyBaseDateUtils {

// The value reads as a date and its date part is 30 December 1899 (the zero
// date): a time of day alone. Numbers are no dates.
WYDIALOGS2X_EXPORT bool DateIsTimeOnly(const vb::Value& value);

} // namespace mdlWyBaseDateUtils
