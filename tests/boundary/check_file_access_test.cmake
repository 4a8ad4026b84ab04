# The file access check on small trees of its own: each planted call outside src/files, in src/
# or apps/, makes it fail naming the file; lines that only look like such calls, and the calls in
# src/files, leave it passing.
#   cmake -DCHECK=<check_file_access.cmake> -DWORK=<scratch folder> -P check_file_access_test.cmake
# Each case: the file below the tree, the line planted in it, and whether the check must fail.
cmake_minimum_required(VERSION 3.20)
set(cases
    "src/author/check/planted.cpp|  std::filesystem::remove(path)|fails"
    "apps/web/planted.cpp|  fs::create_directories(saves, error)|fails"
    "src/author/planted.cpp|  fs::remove(path, error)|fails"
    "src/interpreter/planted.cpp|  if (::rename(from, to) != 0) return|fails"
    "apps/planted.cpp|  remove(path.c_str())|fails"
    "src/pack/planted.cpp|  fs::create_directory(folder, error)|fails"
    "src/author/planted.h|  std::filesystem::remove_all(scratch)|fails"
    "apps/planted.cpp|  fs::copy(from, to, error)|fails"
    "src/planted.cpp|  ::unlink(path)|fails"
    "src/planted.cpp|  mkdir(path, 0700)|fails"
    "src/planted.cpp|  std::ofstream out(path)|fails"
    "src/planted.cpp|  fs::create_symlink(target, link)|fails"
    "src/files/planted.cpp|  fs::remove(path, error)|passes"
    "src/planted.cpp|  game.inventory.remove()|passes"
    "src/planted.cpp|  holder->rename(name)|passes"
    "src/planted.cpp|  std::copy(from.begin(), from.end(), out)|passes"
    "src/planted.cpp|std::string link(const fs::path& folder) {|passes"
    "src/planted.cpp|  auto file = ScriptFile::open(path)|passes"
    "apps/planted.cpp|  // fs::remove(path) in a comment|passes"
    "src/planted.cpp|  remove_item(inventory, item)|passes")
set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  math(EXPR index "${index} + 1")
  set(tree "${WORK}/tree${index}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/src/clean.cpp" "int clean() { return 0; }\n")
  file(WRITE "${tree}/apps/clean_main.cpp" "int main() { return 0; }\n")
  file(WRITE "${tree}/${file}" "void planted() {\n${line}\n}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "fails")
    string(FIND "${output}" "${tree}/${file}" named)
    if(result EQUAL 0 OR named EQUAL -1)
      string(APPEND failures "\n  not found: ${file}: ${line}\n${output}")
    endif()
  elseif(NOT result EQUAL 0)
    string(APPEND failures "\n  found though it is none: ${file}: ${line}\n${output}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
if(failures)
  message(FATAL_ERROR "the file access check is wrong:${failures}")
endif()
message(STATUS "the file access check finds each planted call, and only those")
