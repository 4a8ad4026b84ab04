// Reading a walkthrough file.
#include "author/replay/walkthrough.h"

#include <algorithm>
#include <optional>

#include "author/replay/answer_pattern.h"

namespace kovarn::author {

namespace {

// At most one space after the prefix goes, so ">  go" types " go" with one leading space, and
// ">go" means the same as "> go". The min() keeps the cut within a line shorter than the prefix.
std::string_view rest_after(std::string_view line, std::size_t prefix) {
  line.remove_prefix(std::min(prefix, line.size()));
  if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line;
}

// Six digits at most keep std::stoi from overflowing: 999999 is the largest number taken. A sign,
// a space or an empty text gives false and leaves value as it was.
bool whole_number(std::string_view text, int& value) {
  if (text.empty() || text.size() > 6 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  value = std::stoi(std::string(text));
  return true;
}

// A word and what follows it: "status ..." and the like.
bool keyword_line(std::string_view line, std::string_view word, std::string_view& rest) {
  // The word must end the line or be followed by a space, so "exits 0" is not an "exit" line. A
  // bare word passes with an empty rest.
  if (line.substr(0, word.size()) != word) return false;
  if (line.size() > word.size() && line[word.size()] != ' ') return false;
  rest = rest_after(line, word.size());
  return true;
}

}  // namespace

Walkthrough parse_walkthrough(std::string_view content, std::string file) {
  Walkthrough walk{std::move(file), {}, {}};
  bool run_open = false;
  // Opens a run only when a line needs one, so comments and empty lines after an "exit" line do
  // not leave an empty run behind. The reference is good only until the next emplace_back() on
  // walk.runs.
  auto current = [&]() -> WalkRun& {
    if (!run_open) {
      walk.runs.emplace_back();
      run_open = true;
    }
    return walk.runs.back();
  };
  // Keeps keys and key_steps the same length, one step index for each key. As a run starts with an
  // untyped step 0, a first line "> go" becomes step 1 and adds the keys "go\r" with the indexes
  // 1, 1, 1.
  auto type = [](WalkRun& run, std::string text, int number) {
    run.steps.push_back(WalkStep{number, true, text, {}});
    for (char c : text) {
      run.keys += c;
      run.key_steps.push_back(run.steps.size() - 1);
    }
    run.keys += '\r';
    run.key_steps.push_back(run.steps.size() - 1);
  };
  auto check = [&](WalkCheck::Kind kind, int number, std::string_view text) {
    // A check belongs to the newest step. Before any ">" line that is step 0, so steps.back()
    // exists even in a run just opened.
    current().steps.back().checks.push_back(WalkCheck{kind, number, std::string(text)});
  };
  int number = 0;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    // A last line without a newline ends at the end of the content; start then lies past it and
    // the loop stops.
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    start = end + 1;
    // Counted before empty lines and comments are skipped, so the numbers in errors and steps are
    // those of the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest;
    const char kind = line.front();
    if (kind == '>') {
      type(current(), std::string(rest_after(line, 1)), number);
    } else if (line == "+") {
      // The space key joins the step before it and makes no new one, so checks after "+" still
      // look at that same typed line's answer.
      WalkRun& run = current();
      run.keys += ' ';
      run.key_steps.push_back(run.steps.size() - 1);
    } else if (kind == '*') {
      int times = 0;
      WalkRun& run = current();
      if (!whole_number(rest_after(line, 1), times) || !run.steps.back().typed) {
        walk.errors.push_back({number, "\"* n\" needs a number and a \">\" line before it"});
        continue;
      }
      // A copy, since each type() call appends to run.steps and may move the step the text came
      // from. With "* 3" three steps are added, all bearing the number of the "*" line, and the
      // checks that follow go to the last of them.
      const std::string typed = run.steps.back().text;
      for (int i = 0; i < times; ++i) type(run, typed, number);
    } else if ((kind == '=' || kind == '!') && line.size() > 1) {
      check(kind == '=' ? WalkCheck::Kind::contains : WalkCheck::Kind::lacks, number,
            rest_after(line, 1));
    } else if (kind == '~' && line.size() > 1) {
      const std::string pattern(rest_after(line, 1));
      // The pattern is tried while reading, so a bad one is reported with its line and adds no
      // check.
      if (const std::optional<std::string> error = answer_pattern_error(pattern)) {
        walk.errors.push_back(
            {number, "not a regular expression RE2 can use: " + pattern + " (" + *error + ")"});
        continue;
      }
      check(WalkCheck::Kind::matches, number, pattern);
    } else if (keyword_line(line, "status", rest)) {
      // The title may hold spaces, so the score is what follows the last one: "status Old Mill
      // 5/100" gives "5/100". The check keeps the whole rest, title and score together.
      const std::size_t space = rest.rfind(' ');
      const std::string_view score =
          space == std::string_view::npos ? rest : rest.substr(space + 1);
      if (score.find('/') == std::string_view::npos) {
        walk.errors.push_back({number, "\"status\" needs a title and SCORE/MAX"});
        continue;
      }
      check(WalkCheck::Kind::status, number, rest);
    } else if (keyword_line(line, "inventory", rest)) {
      check(WalkCheck::Kind::inventory, number, rest);
    } else if (keyword_line(line, "picture", rest) && !rest.empty()) {
      check(WalkCheck::Kind::picture, number, rest);
    } else if (keyword_line(line, "exit", rest)) {
      WalkRun& run = current();
      // On a bad number exit_status keeps its 0, but the run is closed all the same, so the next
      // line starts a new one instead of adding to this one.
      if (!whole_number(rest, run.exit_status))
        walk.errors.push_back({number, "exit needs a number"});
      run.exit_line = number;
      run_open = false;
    } else {
      walk.errors.push_back({number, "not a walkthrough line: " + std::string(line)});
    }
  }
  if (run_open) walk.errors.push_back({number, "the last run has no \"exit n\" line"});
  return walk;
}

// Lines are counted as in parse_walkthrough(), so a WalkCheck's line can serve as a key of texts.
// A number that names a line not starting with "=" changes nothing.
std::string with_contains_texts(std::string_view content, const std::map<int, std::string>& texts) {
  std::string out;
  int number = 0;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = content.size();
    std::string_view line = content.substr(start, end - start);
    start = end + 1;
    ++number;
    const auto text = texts.find(number);
    if (text == texts.end() || line.empty() || line.front() != '=') {
      out += line;
    } else {
      // The split is at '\n' only, so a line from a CRLF file still ends in '\r', which has to be
      // put back after the new text.
      const bool cr = line.back() == '\r';
      out += "= " + text->second + (cr ? "\r" : "");
    }
    // A last line without a newline gets none here either.
    if (ended) out += '\n';
  }
  return out;
}

}  // namespace kovarn::author
