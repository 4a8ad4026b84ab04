// libFuzzer target: explore on small games generated from the input. Each byte picks the next
// piece of a game (a room's directive, a block's label or statement, with small names, counts
// and rooms), so the fuzzer spends its time on games the interpreter recognizes. The search must
// end within its budget and give the same result on one game context as on two, and the same
// states with a weak hash as with its own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "author/explore/explore.h"
#include "author/model/game_model.h"
#include "fuzz_folder.h"

namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool left() const { return at_ < size_; }
  unsigned next(unsigned choices) { return at_ < size_ ? data_[at_++] % choices : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const char* const rooms[] = {"a", "b", "c"};
const char* const items[] = {"key", "lamp", "$flag"};
const char* const labels[] = {"T", "U", "$G"};
const char* const commands[] = {"N", "S", "TAKE KEY", "USE LAMP", "PUSH A,B", "WAIT"};

std::string digit(Bytes& in) {
  return std::to_string(in.next(4));
}

// One statement line (ITEM with its two message lines).
std::string statement(Bytes& in) {
  const std::string item = items[in.next(3)], label = labels[in.next(3)];
  switch (in.next(12)) {
    case 0:
      return std::string("GOTO ") + rooms[in.next(3)];
    case 1:
      return "SCORE " + digit(in);
    case 2:
      return "ITEM " + item + "\r\nYou take it.\r\nYou have it.";
    case 3:
      return "SITEM " + item;
    case 4:
      return "RMITEM " + item;
    case 5:
      return "CHKITEM " + std::to_string(in.next(2)) + " " + item;
    case 6:
      return "TIMER 0" + digit(in) + " " + label;
    case 7:
      return "DISTIMER " + label;
    case 8:
      return "WIN";
    case 9:
      return "LOSE";
    case 10:
      return "END";
    default:
      return "SAY Something happens.";
  }
}

std::string block(Bytes& in, const std::string& label) {
  std::string text = label + "\r\n";
  const unsigned lines = in.next(5);
  for (unsigned i = 0; i < lines; ++i) text += statement(in) + "\r\n";
  return text + "END\r\n";
}

std::string directive(Bytes& in) {
  const std::string item = items[in.next(3)];
  switch (in.next(6)) {
    case 0:
      return "%G " + item;
    case 1:
      return "%R " + item;
    case 2:
      return "%T 0" + digit(in) + " " + labels[in.next(3)];
    case 3:
      return std::string("%P ") + rooms[in.next(3)];
    case 4:
      return "%I " + item + "\r\nA line shown unless it is held.";
    default:
      return "A plain room.";
  }
}

std::string room(Bytes& in, const std::string& title) {
  std::string text = "[KOVARN ROOM]\r\n" + title + "\r\n&DESC\r\n";
  const unsigned lines = in.next(3);
  for (unsigned i = 0; i < lines; ++i) text += directive(in) + "\r\n";
  text += "%H\r\n[ACTION]\r\n";
  const unsigned blocks = in.next(4);
  for (unsigned i = 0; i < blocks; ++i) text += block(in, std::string("@") + commands[in.next(6)]);
  text += "[TIMER]\r\n";
  text += block(in, std::string("&") + labels[in.next(2)]);
  return text;
}

std::uint64_t weak_hash(std::string_view key) {
  return key.size() & 3;
}

std::string shown(const kovarn::author::ExploreResult& result) {
  std::string text;
  for (const kovarn::author::Finding& finding : result.findings) {
    if (finding.message.empty()) std::abort();
    text += kovarn::author::format_finding(finding) + "\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kovarn;
  Bytes in(data, size);
  fuzzing::write("g/int.vor", "[KOVARN]\r\nFuzzed\r\na\r\n\r\n" + digit(in) + "\r\n");
  for (const char* name : rooms)
    fuzzing::write(std::string("g/rooms/") + name + ".rm", room(in, name));
  fuzzing::write("g/act.vor", block(in, "@HELP") + "[TIMER]\r\n" + block(in, "&$G"));

  const author::GameModel game = author::read_game(fuzzing::folder() / "g");
  author::ExploreOptions options;
  options.states = 3000;
  options.threads = 1;
  const author::ExploreResult one = author::explore_game(game, options);
  if (one.summary.states > options.states) std::abort();
  options.threads = 2;
  const author::ExploreResult two = author::explore_game(game, options);
  if (shown(one) != shown(two) || one.summary.states != two.summary.states) std::abort();
  options.hash = weak_hash;
  const author::ExploreResult weak = author::explore_game(game, options);
  if (weak.summary.states != one.summary.states || shown(weak) != shown(one)) std::abort();
  return 0;
}
