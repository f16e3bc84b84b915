# Fails when a file includes a header of a layer it must not build on, or reaches the
# clocks, the system's randomness or the file system's library outside the platform.
# Run as a script:
#   cmake -DTOP=<source folder> -P CheckLayers.cmake
# The window logic's folders also may not include a toolkit's or the system's window
# headers. Each rule: a folder (its own files only, not its sub-folders) and the folders whose
# headers its files may include.
set(shared "common/run/|common/ui/|common/platform/|common/format/|common/commit/|common/settings/")
set(rules
  "common/platform/" "common/platform/"
  "common/format/" "common/format/"
  "common/ui/" "common/ui/|common/platform/"
  "common/commit/" "common/commit/|common/platform/|common/format/|common/ui/"
  "common/settings/" "common/settings/|common/platform/|common/commit/"
  "common/run/" "${shared}"
  "common/cli/" "common/cli/|${shared}"
  "common/window/" "common/window/|common/cli/|${shared}"
  "common/gui/" "common/gui/|common/window/|${shared}"
  "common/win32/" "common/win32/|common/window/|${shared}"
  "backup/core/" "backup/core/|${shared}"
  "backup/cli/" "backup/cli/|backup/core/|common/cli/|${shared}"
  "backup/window/" "backup/window/|backup/core/|common/window/|${shared}"
  "backup/gui/" "backup/gui/|backup/window/|backup/core/|common/gui/|common/window/|${shared}"
  "backup/" "backup/|common/"
  "restore/core/" "restore/core/|${shared}"
  "restore/cli/" "restore/cli/|restore/core/|common/cli/|${shared}"
  "restore/window/" "restore/window/|restore/core/|common/window/|${shared}"
  "restore/gui/" "restore/gui/|restore/window/|restore/core/|common/gui/|common/window/|${shared}"
  "restore/" "restore/|common/")

set(wrong "")
# The window logic is the same under every face, so it sees no toolkit and no system
# window headers.
set(toolkit_free common/window/ backup/window/ restore/window/)
foreach(folder IN LISTS toolkit_free)
  file(GLOB files "${TOP}/${folder}*.h" "${TOP}/${folder}*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^#[ \t]*include[ \t]*[<\"](Q|qt|[Ww]indows\\.h|winuser\\.h|commctrl\\.h|shobjidl)")
    foreach(line IN LISTS includes)
      file(RELATIVE_PATH name "${TOP}" "${file}")
      string(APPEND wrong "  ${name} uses a toolkit: ${line}\n")
    endforeach()
  endforeach()
endforeach()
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
# Only the platform reaches the clocks, the system's randomness and the file system's
# own library: everything above it asks the Env, so that a fake can stand in for them.
# Tests, scripts and benchmarks may use them.
set(system_words "system_clock|steady_clock|high_resolution_clock|random_device|std::filesystem|#[ \t]*include[ \t]*<(filesystem|random)>")
file(GLOB_RECURSE product_files "${TOP}/common/*.h" "${TOP}/common/*.cpp" "${TOP}/backup/*.h"
  "${TOP}/backup/*.cpp" "${TOP}/restore/*.h" "${TOP}/restore/*.cpp")
foreach(file IN LISTS product_files)
  file(RELATIVE_PATH name "${TOP}" "${file}")
  if(name MATCHES "^common/platform/")
    continue()
  endif()
  file(STRINGS "${file}" uses REGEX "${system_words}")
  foreach(line IN LISTS uses)
    string(STRIP "${line}" line)
    string(APPEND wrong "  ${name} reaches the system past the Env: ${line}\n")
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "Code that goes against the layers:\n${wrong}")
endif()
