// Walkthrough patterns compiled and matched by RE2.
#include "author/replay/answer_pattern.h"

#include <re2/re2.h>

#include <memory>

namespace kovarn::author {

namespace {

constexpr std::string_view multiline_flag = "(?m)";

std::unique_ptr<RE2> compiled(std::string_view pattern) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);  // a byte is a character
  options.set_log_errors(false);
  const std::string multiline = std::string(multiline_flag) + std::string(pattern);
  return std::make_unique<RE2>(multiline, options);
}

}  // namespace

std::optional<std::string> answer_pattern_error(std::string_view pattern) {
  const std::unique_ptr<RE2> regex = compiled(pattern);
  if (regex->ok()) return std::nullopt;
  // RE2 quotes the part of the pattern at fault, which may begin with the flag added here.
  std::string error = regex->error();
  const std::string& part = regex->error_arg();
  if (part.starts_with(multiline_flag) && error.ends_with(part)) {
    error.erase(error.size() - part.size(), multiline_flag.size());
  }
  return error;
}

bool answer_matches(std::string_view answer, std::string_view pattern) {
  const std::unique_ptr<RE2> regex = compiled(pattern);
  return regex->ok() && RE2::PartialMatch(re2::StringPiece(answer.data(), answer.size()), *regex);
}

}  // namespace kovarn::author
