# Fails when code outside src/files, in src/ or apps/, opens, truncates, creates, removes or
# renames files or folders itself: every file access of the programs goes through the files
# module, so its rules (lines ending at CR, scratch files created exclusively, atomic
# replacement) hold everywhere.
#   cmake -DSOURCE_DIR=<repository> -P check_file_access.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
     "${SOURCE_DIR}/apps/*.cpp" "${SOURCE_DIR}/apps/*.h")
# The calls, called bare or as std::, std::filesystem:: (fs::) or the global ::, but not as a
# member (.remove(), ->rename()) or a function of another class (ScriptFile::open).
set(calls "open|fopen|freopen|openat|creat|ftruncate|truncate|resize_file"
          "unlink|unlinkat|remove|remove_all|rmdir|rename|renameat|renameat2"
          "mkdir|mkdirat|mkfifo|mknod|mkstemp|mkstemps|mkdtemp|symlink|symlinkat|linkat"
          "create_directory|create_directories|create_symlink|create_directory_symlink"
          "create_hard_link|copy_file|copy_symlink")
string(JOIN "|" calls ${calls})
set(qualifier "(::|std::|fs::|filesystem::|std::filesystem::)?")
# std::copy and a function named link are no file access; fs::copy and ::link are.
set(forbidden "(^|[^A-Za-z0-9_.>:])${qualifier}(${calls})[ \t]*\\(")
string(APPEND forbidden "|(^|[^A-Za-z0-9_.>:])(fs::|filesystem::|std::filesystem::)copy[ \t]*\\(")
string(APPEND forbidden "|(^|[^A-Za-z0-9_.>:])::link[ \t]*\\(|std::[io]?fstream")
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
