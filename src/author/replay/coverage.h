// Line coverage of a game by the walkthroughs that played it: every statement line of a block
// that can run (END after CHKITEM and ITEM's message lines included) and every line of a room's
// description, each with how often it ran; the rooms, command blocks, timer blocks and pictures
// reached. Listed as "PATH:LINE: not reached: ..." (a room never entered, or a block never run,
// as one line for all of its lines), summed up in one line of totals, or written as an lcov
// tracefile for editors and CI services.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "author/model/findings.h"
#include "author/replay/replay.h"

namespace kovarn::author {

struct Reached {
  std::size_t reached = 0;
  std::size_t all = 0;
};

struct CoveredLine {
  int number = 0;        // the line in an editor
  std::size_t runs = 0;  // how often it ran
};

struct CoveredFile {
  std::filesystem::path file;  // on disk
  std::vector<CoveredLine> lines;
};

struct Coverage {
  std::vector<Finding> not_reached;  // sorted by file and line
  std::vector<CoveredFile> files;
  Reached lines, blocks, rooms, pictures, timers;
};

Coverage line_coverage(const std::filesystem::path& game, const CoverageRecorder& ran);

// "coverage of GAME: 40 of 52 lines, 9 of 12 blocks, ... reached".
std::string coverage_totals(const std::string& game, const Coverage& coverage);

// lcov's tracefile: per file TN:, SF:, a DA: line per counted line, LF:, LH:, end_of_record.
std::string lcov_tracefile(const std::vector<Coverage>& games);

}  // namespace kovarn::author
