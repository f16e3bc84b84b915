#pragma once

// The system's API as this system's headers take it: without its rarely used parts, and
// without its min and max macros, which would break the standard library's.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
