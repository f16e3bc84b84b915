#pragma once

// The resources both programs carry, by number: shared by the resource scripts and the
// Win32 face, so no other header may be included here.
#define MERO_IDI_PROGRAM 1
#define MERO_IDB_PICTURE 2
