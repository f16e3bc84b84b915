#pragma once

// The backup's operations, each declared beside the file that defines it.
#include "backup/core/pack.h"
#include "backup/core/write_to_diskettes.h"
#include "backup/core/write_to_folder.h"
