// A game played in-process for the interpreter's tests: a fresh temporary folder as the game's
// root (the game folder and the working files inv and tim live there), a scripted host with the
// keys typed, and load_game run until the program ends or load_game returns.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/program_end.h"
#include "hosts/scripted/scripted_host.h"
#include "interpreter/game_loading.h"
#include "interpreter/game_state.h"
#include "support/support.h"

namespace kovarn::testing {

// The lines joined, each ended by CR LF, as game files are written.
inline std::string crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// A header for the game: title "Test", the starting room, the prompt prefix, max score 100.
inline std::string header(std::string_view start = "hall", std::string_view prefix = "",
                          std::string_view max_score = "100") {
  return crlf({"[KOVARN]", "Test", start, prefix, max_score});
}

// A room file: marker, title, "&DESC", the description lines, "%H", then the rest.
inline std::string room(std::string_view title, std::initializer_list<std::string_view> lines,
                        std::string_view rest = "") {
  std::string text = crlf({"[KOVARN ROOM]", title, "&DESC"});
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text + "%H\r\n" + std::string(rest);
}

// A scripted host that can run a hook when the player presses Enter for the n-th time, to
// change files while a game is being played.
class HookedHost : public ScriptedHost {
 public:
  void on_enter(int n, std::function<void()> hook) {
    enters_left_ = n;
    hook_ = std::move(hook);
  }
  std::string read_key() override {
    std::string key = ScriptedHost::read_key();
    if (key == "\r" && hook_ && --enters_left_ == 0) hook_();
    return key;
  }

 private:
  int enters_left_ = 0;
  std::function<void()> hook_;
};

// How a played game ended.
struct Ended {
  bool returned = false;  // load_game returned (game not recognized)
  ExitStatus status = ExitStatus::normal;
};

class PlaySession {
  // First, so the folder outlives the files the game holds open in it.
  TempDir dir_;

 public:
  PlaySession() {
    console.open_screen();
    console.set_text_window(17, 30);
    game.state.game_name = "g";
  }
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  // Writes a file below the game's root folder, e.g. "g/rooms/hall.rm".
  void write(std::string_view path, std::string_view content) const {
    write_file(dir_ / path, content);
  }
  std::string read(std::string_view path) const { return read_file(dir_ / path); }
  bool exists(std::string_view path) const { return std::filesystem::exists(dir_ / path); }
  const std::filesystem::path& dir() const { return dir_.path(); }

  // A game "g" with the header and one file per room given as (name, content) pairs.
  void game_files(std::string_view int_vor,
                  std::initializer_list<std::pair<std::string_view, std::string>> rooms,
                  std::string_view act_vor = "") const {
    write("g/int.vor", int_vor);
    for (const auto& [name, content] : rooms) {
      write("g/rooms/" + std::string(name) + ".rm", content);
    }
    write("g/act.vor", act_vor);
  }

  // Plays the game "g" whose starting room "hall" has the description lines and then the rest
  // of its file, with the action file given; the key "x" answers the loading message, then the
  // keys follow.
  Ended play_hall(std::initializer_list<std::string_view> description, const std::string& rest,
                  std::string_view keys, const std::string& act_vor = "") {
    game_files(header(), {{"hall", room("Hall", description, rest)}}, act_vor);
    return play("x" + std::string(keys));
  }
  // What the game showed after the status line of the first room entered (score 0 of 100).
  std::string shown() const { return transcript_after("| 0/100 \n"); }

  // Types the keys (Enter as "\r") and runs load_game with them.
  Ended play(std::string_view keys) {
    host.type(keys);
    try {
      load_game(game);
      return {true, ExitStatus::normal};
    } catch (const ProgramEnd& end) {
      return {false, end.status};
    }
  }

  const std::string& transcript() const { return host.transcript_text(); }
  // The transcript after the last occurrence of marker; a failure of the test when the marker is
  // missing, so that a check never passes on text printed before it.
  std::string transcript_after_last(std::string_view marker) const {
    return text_after(transcript().rfind(marker), marker);
  }
  // The transcript after the first occurrence of marker; a failure of the test when missing.
  std::string transcript_after(std::string_view marker) const {
    return text_after(transcript().find(marker), marker);
  }

  HookedHost host;
  Console console{host};

 private:
  std::string text_after(std::size_t at, std::string_view marker) const {
    if (at == std::string::npos) {
      ADD_FAILURE() << "the transcript holds no " << ::testing::PrintToString(std::string(marker))
                    << ":\n"
                    << transcript();
      return "<marker missing>";
    }
    return transcript().substr(at + marker.size());
  }

 public:
  Game game{console, dir_.path()};
};

}  // namespace kovarn::testing
