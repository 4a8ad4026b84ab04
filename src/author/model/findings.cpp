// Formatting, ordering, folding and counting findings.
#include "author/model/findings.h"

#include "author/model/characters.h"

#include <algorithm>

namespace kovarn::author {

namespace {

// What makes two findings the same kind: their message without the quoted text and the numbers
// that differ from line to line.
std::string kind_of(const Finding& finding) {
  std::string kind = finding.file + '\n' + std::to_string(static_cast<int>(finding.severity));
  bool quoted = false;
  for (const char c : finding.message) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && !(c >= '0' && c <= '9')) {
      kind += c;
    }
  }
  return kind;
}

Finding as_note(Finding finding, const std::string& why) {
  finding.severity = Severity::note;
  finding.message = why + finding.message;
  return finding;
}

// The findings that follow from a cause, as notes after it: the first few, then a count.
void append_following(std::vector<Finding>& out, const Finding& cause,
                      std::vector<Finding> following) {
  sort_findings(following);
  const std::size_t shown =
      std::min(following.size(), static_cast<std::size_t>(FindingList::kept_of_a_kind));
  for (std::size_t i = 0; i < shown; ++i) {
    out.push_back(as_note(
        following[i], "may follow from " + cause.file + ":" + std::to_string(cause.line) + ": "));
  }
  if (following.size() > shown) {
    out.push_back({cause.file, cause.line, Severity::note,
                   "... and " + std::to_string(following.size() - shown) +
                       " more findings that follow from this one: mend it and check again"});
  }
}

std::string invisible_name(std::string_view text, std::size_t at, std::size_t* length) {
  std::size_t size = 1;
  std::string name;
  const auto byte = static_cast<unsigned char>(text[at]);
  if (text.substr(at, byte_order_mark.size()) == byte_order_mark) {
    size = byte_order_mark.size();
    name = "a byte-order mark";
  } else if (text.substr(at, 2) == "\xC2\xA0") {
    size = 2;
    name = "a no-break space";
  } else if (byte == '\t') {
    name = "a tab";
  } else if (byte == '\n') {
    name = "a line feed";
  } else if (byte == '\r') {
    name = "a carriage return";
  } else if (byte < 32 || byte == 127) {
    name = "the control character " + std::to_string(byte);
  }
  if (length != nullptr) *length = size;
  return name;
}

}  // namespace

std::string invisibles_named(std::string_view text) {
  std::string named;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const std::string name = invisible_name(text, i, &length);
    if (name.empty()) {
      named += text[i];
    } else {
      named += "<" + name + ">";
    }
    i += length;
  }
  return named;
}

std::string format_finding(const Finding& finding) {
  static constexpr const char* names[] = {"error", "warning", "note"};
  std::string text = finding.file + ":";
  if (finding.line > 0) text += std::to_string(finding.line) + ":";
  if (finding.line > 0 && finding.column > 0) text += std::to_string(finding.column) + ":";
  text += " ";
  text += names[static_cast<int>(finding.severity)];
  text += ": " + invisibles_named(finding.message);
  return text;
}

void sort_findings(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
}

std::string summary_line(const std::vector<Finding>& findings) {
  int counts[3] = {};
  for (const Finding& finding : findings) ++counts[static_cast<int>(finding.severity)];
  auto counted = [](int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  return counted(counts[0], "error") + ", " + counted(counts[1], "warning") + ", " +
         counted(counts[2], "note");
}

bool FindingList::keep(const Finding& finding) {
  Kind& kind = kinds_[kind_of(finding)];
  if (++kind.count > kept_) return false;
  kind.last_kept = findings_.size();
  return true;
}

void FindingList::add(Finding finding) {
  if (keep(finding)) findings_.push_back(std::move(finding));
}

void FindingList::add_cause(const std::string& cause, Finding finding, bool follows_earlier) {
  if (follows_earlier && causes_.count(cause) != 0) {
    add_following(cause, std::move(finding));
    return;
  }
  if (causes_.count(cause) == 0) cause_order_.push_back(cause);
  causes_.emplace(cause, finding);
  findings_.push_back(std::move(finding));
}

void FindingList::add_following(const std::string& cause, Finding finding) {
  following_[cause].push_back(std::move(finding));
}

void FindingList::add_game_wide(Finding finding) {
  game_wide_.push_back(std::move(finding));
}

std::vector<Finding> FindingList::take() {
  // Following findings whose cause was never found stand as findings of their own.
  for (auto& [cause, following] : following_) {
    if (causes_.count(cause) != 0) continue;
    for (Finding& finding : following) add(std::move(finding));
    following.clear();
  }
  // Without a cause, the findings about the game as a whole come after those about single
  // lines, which often explain them (a block that swallows the one that gives an item).
  std::vector<Finding> whole_game;
  if (cause_order_.empty() && !game_wide_.empty()) {
    FindingList game_wide(kept_);
    for (Finding& finding : game_wide_) game_wide.add(std::move(finding));
    whole_game = game_wide.take();
    game_wide_.clear();
  } else if (!cause_order_.empty()) {
    std::vector<Finding>& first = following_[cause_order_.front()];
    first.insert(first.end(), game_wide_.begin(), game_wide_.end());
  }
  for (const auto& [key, kind] : kinds_) {
    if (kind.count <= kept_) continue;
    const Finding& last = findings_[kind.last_kept];
    findings_.push_back(
        {last.file, last.line, Severity::note,
         "... and " + std::to_string(kind.count - kept_) + " more like it in this file"});
  }
  sort_findings(findings_);
  // The causes by the finding that shows each, in the order of their names.
  auto shown_as = [](const Finding& finding) {
    return finding.file + '\n' + std::to_string(finding.line) + '\n' + finding.message;
  };
  std::map<std::string, std::vector<std::string>> causes_shown;
  for (const auto& [cause, first] : causes_) causes_shown[shown_as(first)].push_back(cause);
  std::vector<Finding> out;
  out.reserve(findings_.size());
  for (Finding& finding : findings_) {
    out.push_back(finding);
    auto shown = causes_shown.find(shown_as(finding));
    if (shown == causes_shown.end()) continue;
    for (const std::string& cause : shown->second) {
      auto following = following_.find(cause);
      if (following != following_.end() && !following->second.empty()) {
        append_following(out, finding, std::move(following->second));
        following->second.clear();
      }
    }
  }
  out.insert(out.end(), whole_game.begin(), whole_game.end());
  return out;
}

}  // namespace kovarn::author
