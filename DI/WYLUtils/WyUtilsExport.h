#pragma once
// What libWyUtils20 exports. The project builds with hidden visibility, so a
// class or function that client programs use carries WYUTILS_EXPORT; what
// lacks it (the library's own copy of the foundation, its private classes)
// stays inside the library.

#define WYUTILS_EXPORT __attribute__((visibility("default")))
