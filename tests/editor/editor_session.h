// Runs the drawing editor in-process on scripted keys, in a fresh temporary folder that is the
// editor's folder (its files are found there).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"
#include "editor/editor.h"
#include "hosts/scripted/scripted_host.h"
#include "support/support.h"

namespace kovarn::testing {

using Raster = std::array<std::uint8_t, Screen::width * Screen::height>;

// A scripted host that can keep a copy of every frame the editor shows.
class FrameKeepingHost : public ScriptedHost {
 public:
  FrameKeepingHost() : ScriptedHost(true) {}
  void show(const Screen& screen) override {
    ScriptedHost::show(screen);
    if (keep_frames) frames.push_back(screen.pixels());
  }
  bool keep_frames = false;
  std::vector<Raster> frames;
};

// One run of the editor: keys in, the exit status, screen and transcript out.
struct EditorSession {
  explicit EditorSession(std::filesystem::path editor_folder) : folder(std::move(editor_folder)) {}
  std::filesystem::path folder;  // where the editor keeps tmpgfx and finds drawings
  FrameKeepingHost host;
  Console console{host};

  // 0 when run_editor returned ("M" answered "Y"), else the ProgramEnd status (3 when the
  // keys ran out).
  int run(std::string_view keys) {
    host.type(keys);
    try {
      run_editor(console, folder);
      return 0;
    } catch (const ProgramEnd& end) {
      return static_cast<int>(end.status);
    }
  }
  const Screen& screen() const { return console.screen(); }
  const std::string& transcript() const { return host.transcript_text(); }
  int pixel(int x, int y) const { return screen().pixel(x, y); }
};

inline std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

inline std::string repeat(std::string_view keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

// Each test runs the editor in its own empty folder.
class EditorTest : public ::testing::Test {
 protected:
  EditorSession session() const { return EditorSession(dir_.path()); }

  std::string file(std::string_view name) const { return read_file(dir_ / name); }
  bool exists(std::string_view name) const { return std::filesystem::exists(dir_ / name); }
  std::string scratch() const { return file("tmpgfx"); }

  TempDir dir_;
};

}  // namespace kovarn::testing
