// Counting the lines that ran against the lines that can run.
#include "author/replay/coverage.h"

#include <algorithm>
#include <system_error>

#include "author/model/game_model.h"
#include "interpreter/game_files.h"
#include "interpreter/script_format.h"

namespace kovarn::author {

namespace fs = std::filesystem;

namespace {

// An empty string counts as blank too, since std::all_of is true for an empty range.
bool is_blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The lines of a block that run when the block gets to them.
std::vector<std::size_t> block_lines(const SourceFile& file, const Block& block) {
  std::vector<std::size_t> lines;
  for (const BodyLine& line : block.body) {
    switch (line.role) {
      case BodyLine::Role::statement:
        // A line with no statement on it is left out of the totals, so it can never show up as not
        // reached.
        if (line.statement != Statement::none) lines.push_back(line.index);
        break;
      case BodyLine::Role::first_message:
      case BodyLine::Role::second_message:
        // A message line left blank is not counted. The index is a position in file.lines, so the
        // block has to come from this same file.
        if (!is_blank(file.lines[line.index].text)) lines.push_back(line.index);
        break;
      case BodyLine::Role::conditional_end:
        lines.push_back(line.index);
        break;
      case BodyLine::Role::skipped_comment:
        break;
    }
  }
  return lines;
}

// The lines between "&DESC" and "%H" that are shown or obeyed.
std::vector<std::size_t> description_lines(const Room& room) {
  std::vector<std::size_t> lines;
  if (room.description == none) return lines;
  // Without a closing line the description goes on to the end of the file. With the description at
  // index 4 and its end at 8, the lines looked at are 5, 6 and 7.
  const std::size_t end =
      room.description_end != none ? room.description_end : room.source.lines.size();
  for (std::size_t i = room.description + 1; i < end; ++i) {
    const SourceLine& line = room.source.lines[i];
    if (!line.comment() && !is_blank(line.text)) lines.push_back(i);
  }
  return lines;
}

// The picture a %D or LOADDRAW line draws, or empty.
std::string picture_drawn(const std::string& line) {
  if (directive_of(line) == Directive::draw) return argument_text(line, form_of(Directive::draw));
  if (statement_of(line) == Statement::load_drawing) {
    return argument_text(line, form_of(Statement::load_drawing));
  }
  return {};
}

// Good for one count: count() moves the result out. Rooms and actions have to be counted before
// pictures, because count_lines fills drawn_ as it meets lines that ran, and the picture loop then
// looks each name up there. The game and the recorder are held by reference and must outlive the
// counter.
class Counter {
 public:
  Counter(const GameModel& game, const CoverageRecorder& ran) : game_(game), ran_(ran) {}

  Coverage count() {
    for (const auto& [name, room] : game_.rooms) {
      if (room.recognized) count_room(room);
    }
    // The empty room name stands for the actions file, and its blocks are listed without a
    // condition because there is no room to enter first.
    if (game_.actions)
      count_blocks(game_.actions->source, "act.vor", game_.actions->blocks, "", true);
    for (const auto& [name, picture] : game_.pictures) {
      ++coverage_.pictures.all;
      if (std::find(drawn_.begin(), drawn_.end(), name) != drawn_.end()) {
        ++coverage_.pictures.reached;
      } else {
        coverage_.not_reached.push_back(
            {game_.shown_path("gfx/" + name + ".gfx"), 1, Severity::note, "the picture " + name});
      }
    }
    sort_findings(coverage_.not_reached);
    // The move is spelled out because coverage_ is a member, which a plain return would copy.
    return std::move(coverage_);
  }

 private:
  void count_room(const Room& room) {
    const std::string relative = "rooms/" + room.name + ".rm";
    const bool entered = ran_.rooms.count(room.name) != 0;
    ++coverage_.rooms.all;
    if (entered) ++coverage_.rooms.reached;
    begin_file(room.source);
    // Remembered so that a room never entered can give its own line count: with 10 lines counted
    // before it and 17 after, the finding says "(7 lines)".
    const std::size_t all_before = coverage_.lines.all;
    // Passing entered as listed keeps an unentered room to the single finding below, while its
    // lines still go into the totals.
    count_lines(room.source, relative, description_lines(room), entered);
    count_blocks(room.source, relative, room.blocks, room.name, entered);
    if (!entered) {
      const std::size_t lines = coverage_.lines.all - all_before;
      add(room.source, room.marker,
          "the room " + room.name + " (" + std::to_string(lines) +
              (lines == 1 ? " line)" : " lines)"));
    }
  }

  // count_lines appends to the last entry of files, so this has to run before the first lines of a
  // source are counted.
  void begin_file(const SourceFile& source) { coverage_.files.push_back({source.file, {}}); }

  // Counts the lines; lists each one not reached when listed is true.
  void count_lines(const SourceFile& source, const std::string& relative,
                   const std::vector<std::size_t>& lines, bool listed) {
    const auto file = ran_.lines.find(relative);
    for (std::size_t index : lines) {
      // A file or a line the recorder has no entry for counts as run 0 times.
      std::size_t runs = 0;
      if (file != ran_.lines.end()) {
        const auto line = file->second.find(index);
        if (line != file->second.end()) runs = line->second;
      }
      coverage_.files.back().lines.push_back({source.lines[index].number, runs});
      ++coverage_.lines.all;
      if (runs > 0) {
        ++coverage_.lines.reached;
        // Only a line that ran makes its picture reached. The same name may be added more than
        // once, which changes nothing because drawn_ is only searched.
        if (std::string picture = picture_drawn(source.lines[index].text); !picture.empty())
          drawn_.push_back(std::move(picture));
      } else if (listed) {
        add(source, index, source.lines[index].text);
      }
    }
  }

  void count_blocks(const SourceFile& source, const std::string& relative,
                    const std::vector<Block>& blocks, const std::string& room, bool listed) {
    // A room's file entry was already begun by count_room, so that its description and its blocks
    // share one entry.
    if (room.empty()) begin_file(source);
    for (const Block& block : blocks) {
      // Blocks passed over here add nothing to the block, timer or line totals.
      if (!block.findable || !block.first) continue;
      const std::string& label = source.lines[block.label].text;
      const bool timer = label.front() == '&';
      Reached& kind = timer ? coverage_.timers : coverage_.blocks;
      // The recorder's key is the room name with the label line's full text, so equal labels in
      // two rooms are told apart.
      const bool run = ran_.blocks.count({room.empty() ? std::string() : room, label}) != 0;
      ++kind.all;
      if (run) ++kind.reached;
      const std::vector<std::size_t> lines = block_lines(source, block);
      // The lines of a block that never ran are counted with 0 runs but not listed one by one; the
      // finding below speaks for all of them.
      count_lines(source, relative, lines, listed && run);
      if (listed && !run) {
        add(source, block.label,
            "the block " + label + " (" + std::to_string(lines.size()) +
                (lines.size() == 1 ? " line)" : " lines)"));
      }
    }
  }

  void add(const SourceFile& file, std::size_t index, std::string what) {
    coverage_.not_reached.push_back(
        {file.shown, file.lines[index].number, Severity::note, std::move(what)});
  }

  const GameModel& game_;
  const CoverageRecorder& ran_;
  Coverage coverage_;
  std::vector<std::string> drawn_;
};

std::string of(const Reached& reached, const char* what) {
  return std::to_string(reached.reached) + " of " + std::to_string(reached.all) + " " + what;
}

}  // namespace

Coverage line_coverage(const fs::path& game, const CoverageRecorder& ran) {
  // The model is a temporary that lives until the end of this full expression, long enough for the
  // reference the counter keeps.
  return Counter(read_game(game), ran).count();
}

std::string coverage_totals(const std::string& game, const Coverage& coverage) {
  return "coverage of " + game + ": " + of(coverage.lines, "lines") + ", " +
         of(coverage.blocks, "blocks") + ", " + of(coverage.rooms, "rooms") + ", " +
         of(coverage.pictures, "pictures") + ", " + of(coverage.timers, "timers") + " reached";
}

std::string lcov_tracefile(const std::vector<Coverage>& games) {
  std::string out;
  for (const Coverage& coverage : games) {
    for (const CoveredFile& file : coverage.files) {
      // A file with nothing to count gets no record.
      if (file.lines.empty()) continue;
      std::error_code error;
      const fs::path absolute = fs::absolute(file.file, error).lexically_normal();
      out += "TN:\nSF:" + absolute.string() + "\n";
      // Sorted in a copy, as the coverage is const. Lines were counted description first and then
      // block by block, which need not be their order in the file.
      std::vector<CoveredLine> lines = file.lines;
      std::stable_sort(lines.begin(), lines.end(), [](const CoveredLine& a, const CoveredLine& b) {
        return a.number < b.number;
      });
      // For lines run 2, 0 and 1 times the record ends with LF:3 and LH:2.
      std::size_t hit = 0;
      for (const CoveredLine& line : lines) {
        out += "DA:" + std::to_string(line.number) + "," + std::to_string(line.runs) + "\n";
        if (line.runs > 0) ++hit;
      }
      out += "LF:" + std::to_string(lines.size()) + "\nLH:" + std::to_string(hit) +
             "\nend_of_record\n";
    }
  }
  return out;
}

}  // namespace kovarn::author
