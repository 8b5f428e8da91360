#pragma once
// Symbols of the dialogs library that its users (and its tests) see.

#include <QtGlobal>

#if defined(WYDIALOGS2X_BUILD)
#define WYDIALOGS2X_EXPORT Q_DECL_EXPORT
#else
#define WYDIALOGS2X_EXPORT Q_DECL_IMPORT
#endif
