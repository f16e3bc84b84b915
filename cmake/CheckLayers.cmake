# Fails when a file includes a header of a layer it must not build on. Run as a script:
#   cmake -DTOP=<source folder> -P CheckLayers.cmake
# Each rule: a folder (its own files only, not its sub-folders) and the folders whose
# headers its files may include.
set(shared "common/[^/]+\\.h|common/platform/|common/format/|common/commit/|common/settings/")
set(rules
  "common/platform/" "common/platform/"
  "common/format/" "common/format/"
  "common/commit/" "common/commit/|common/platform/|common/format/|common/user_interface.h"
  "common/settings/" "common/settings/|common/platform/|common/commit/"
  "common/" "${shared}"
  "common/cli/" "common/cli/|${shared}"
  "common/gui/" "common/gui/|${shared}"
  "common/win32/" "common/win32/|${shared}"
  "backup/core/" "backup/core/|${shared}"
  "backup/cli/" "backup/cli/|backup/core/|common/cli/|${shared}"
  "backup/gui/" "backup/gui/|backup/core/|common/gui/|${shared}"
  "backup/win32/" "backup/win32/|backup/core/|common/win32/|${shared}"
  "backup/" "backup/|common/"
  "restore/core/" "restore/core/|${shared}"
  "restore/cli/" "restore/cli/|restore/core/|common/cli/|${shared}"
  "restore/gui/" "restore/gui/|restore/core/|common/gui/|${shared}"
  "restore/win32/" "restore/win32/|restore/core/|common/win32/|${shared}"
  "restore/" "restore/|common/")

set(wrong "")
list(LENGTH rules count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET rules ${i} folder)
  list(GET rules ${j} allowed)
  file(GLOB files "${TOP}/${folder}*.h" "${TOP}/${folder}*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^#include \"(common|backup|restore)/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "^(${allowed})")
        file(RELATIVE_PATH name "${TOP}" "${file}")
        string(APPEND wrong "  ${name} includes ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "Includes that go against the layers:\n${wrong}")
endif()
