#pragma once
// Symbols of the form controls library that its users see.

#include <QtGlobal>

#if defined(WYSOLVANEUIGIZMOS10_BUILD)
#define WYSOLVANEUIGIZMOS10_EXPORT Q_DECL_EXPORT
#else
#define WYSOLVANEUIGIZMOS10_EXPORT Q_DECL_IMPORT
#endif
