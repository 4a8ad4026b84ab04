# Fails when code outside src/files opens, truncates, renames or removes files itself: every
# file access of the programs goes through the files module, so its rules (lines ending at CR,
# scratch files created exclusively, atomic replacement) hold everywhere.
#   cmake -DSOURCE_DIR=<repository> -P check_file_access.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")
set(calls "::open|fopen|freopen|openat|creat|ftruncate|truncate|unlink|rename|std::remove|remove_all")
set(forbidden "(^|[^A-Za-z0-9_])(${calls})[ \t]*\\(|std::[io]?fstream")
set(found "")
foreach(source IN LISTS sources)
  if(source MATCHES "/src/files/")
    continue()
  endif()
  file(STRINGS "${source}" lines REGEX "${forbidden}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*//")
      string(APPEND found "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "file access outside src/files:${found}")
endif()
message(STATUS "every file access is in src/files")
