#pragma once

// The restore's operations, each declared beside the file that defines it.
#include "restore/core/read_from_diskettes.h"
#include "restore/core/read_from_folder.h"
#include "restore/core/unpack.h"
