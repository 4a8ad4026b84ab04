// The editor's mouse, run in-process: clicks and drags against the keys that do the same, the
// cursor's bounds, a pending start point, and the caption's pixel under the mouse.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <utility>

#include "editor_session.h"

namespace kovarn::testing {
namespace {

using Kind = PointerEvent::Kind;

// Keys as the scripted host takes them, with mouse events that come after a given number of
// keys has been taken.
class MouseHost : public FrameKeepingHost {
 public:
  void type_keys(std::string_view keys) {
    type(keys);
    typed_ += keys.size();
  }
  void mouse(Kind kind, int x = 0, int y = 0) { events_.push_back({typed_, {kind, x, y}}); }
  void drag(int x1, int y1, int x2, int y2) {
    mouse(Kind::press, x1, y1);
    mouse(Kind::move, (x1 + x2) / 2, (y1 + y2) / 2);
    mouse(Kind::release, x2, y2);
  }
  void click(int x, int y) {
    mouse(Kind::press, x, y);
    mouse(Kind::release, x, y);
  }

  std::optional<PointerEvent> poll_pointer() override {
    const std::size_t taken = typed_ - keys_left();
    if (events_.empty() || events_.front().first > taken) return std::nullopt;
    const PointerEvent event = events_.front().second;
    events_.pop_front();
    return event;
  }

 private:
  std::size_t typed_ = 0;
  std::deque<std::pair<std::size_t, PointerEvent>> events_;
};

struct MouseSession {
  explicit MouseSession(const std::filesystem::path& folder) : folder_(folder) {}
  int run() {
    try {
      run_editor(console, folder_);
      return 0;
    } catch (const ProgramEnd& end) {
      return static_cast<int>(end.status);
    }
  }
  std::filesystem::path folder_;
  MouseHost host;
  Console console{host};
};

// The keys that move the cursor from (x1, y1) to (x2, y2) one pixel at a time.
std::string moves(int x1, int y1, int x2, int y2) {
  return repeat(x2 > x1 ? "D" : "A", std::abs(x2 - x1)) +
         repeat(y2 > y1 ? "S" : "W", std::abs(y2 - y1));
}

using Mouse = EditorTest;

TEST_F(Mouse, DragsGiveTheDrawingThatTheKeysGive) {
  // Three segments, one of them after a colour change, ending where the next begins or not.
  struct Stroke {
    int x1, y1, x2, y2;
  };
  const Stroke strokes[] = {{100, 50, 200, 80}, {200, 80, 150, 200}, {590, 10, 45, 240}};
  MouseSession by_mouse(dir_.path());
  for (const Stroke& s : strokes) by_mouse.host.drag(s.x1, s.y1, s.x2, s.y2);
  by_mouse.host.type_keys("Y12\r");
  by_mouse.host.drag(60, 60, 61, 230);
  EXPECT_EQ(by_mouse.run(), 3);
  const std::string mouse_drawing = scratch();
  const Raster mouse_screen = by_mouse.console.screen().pixels();

  EditorSession by_keys(dir_.path());
  std::string keys;
  int x = 300, y = 120;
  for (const Stroke& s : strokes) {
    keys += moves(x, y, s.x1, s.y1) + "T" + moves(s.x1, s.y1, s.x2, s.y2) + "T";
    x = s.x2;
    y = s.y2;
  }
  keys += "Y12\r" + moves(x, y, 60, 60) + "T" + moves(60, 60, 61, 230) + "T";
  EXPECT_EQ(by_keys.run(keys), 3);
  EXPECT_EQ(mouse_drawing, scratch());
  EXPECT_EQ(mouse_drawing,
            "100 050 200 080 015\r\n200 080 150 200 015\r\n590 010 045 240 015\r\n"
            "060 060 061 230 012\r\n");
  // Drawn on the screen too (the cursor passes elsewhere than with keys, so it erases other
  // pixels: the drawing file is what must agree).
  EXPECT_EQ(mouse_screen[65 * Screen::width + 150], 15);
  EXPECT_EQ(mouse_screen[100 * Screen::width + 60], 12);
}

TEST_F(Mouse, AClickMovesTheCursorOnly) {
  struct Case {
    const char* what;
    int x, y;
    std::string record;  // placed by T, D, D, T after the click
  };
  const Case cases[] = {
      {"inside the canvas", 400, 200, "400 200 402 200 015"},
      {"left of the canvas, on the colour key", 10, 100, "041 100 043 100 015"},
      {"below the canvas, in the text", 300, 400, "300 243 302 243 015"},
      {"on the frame's right edge", 602, 0, "600 001 600 001 015"},  // D stops at 600
  };
  for (const Case& c : cases) {
    MouseSession session(dir_.path());
    session.host.click(c.x, c.y);
    session.host.type_keys("TDDT");
    EXPECT_EQ(session.run(), 3);
    EXPECT_EQ(scratch(), c.record + "\r\n") << c.what;
  }
}

TEST_F(Mouse, AClickKeepsAStartPointMarkedWithT) {
  MouseSession session(dir_.path());
  session.host.type_keys("T");
  session.host.click(350, 150);
  session.host.type_keys("T");
  EXPECT_EQ(session.run(), 3);
  EXPECT_EQ(scratch(), "300 120 350 150 015\r\n");
}

TEST_F(Mouse, ADragReplacesAStartPointMarkedWithT) {
  MouseSession session(dir_.path());
  session.host.type_keys("T");
  session.host.drag(100, 100, 120, 100);
  session.host.type_keys("DDT");  // a new start point at (122, 100)
  session.host.type_keys("DT");
  EXPECT_EQ(session.run(), 3);
  EXPECT_EQ(scratch(), "100 100 120 100 015\r\n122 100 123 100 015\r\n");
}

TEST_F(Mouse, AReleaseWithoutAPressDoesNothing) {
  MouseSession session(dir_.path());
  session.host.mouse(Kind::release, 200, 200);
  session.host.mouse(Kind::move, 250, 200);
  session.host.type_keys("TDT");
  EXPECT_EQ(session.run(), 3);
  EXPECT_EQ(scratch(), "300 120 301 120 015\r\n");
}

TEST_F(Mouse, TheCaptionShowsThePixelUnderTheMouse) {
  MouseSession session(dir_.path());
  session.host.type_keys("D");
  session.host.mouse(Kind::move, 123, 45);
  session.host.type_keys("D");
  session.host.mouse(Kind::leave);
  session.host.type_keys("D");
  EXPECT_EQ(session.run(), 3);
  const std::vector<std::string>& captions = session.host.captions();
  const std::vector<std::string> expected = {
      "kovarn-gfx - x 300, y 120, step 1, colour 15",
      "kovarn-gfx - x 301, y 120, step 1, colour 15",
      // The mouse's move and the key are taken in one pass of the key loop.
      "kovarn-gfx - x 302, y 120, step 1, colour 15 - mouse x 123, y 45",
      "kovarn-gfx - x 303, y 120, step 1, colour 15",
  };
  EXPECT_EQ(captions, expected);
}

}  // namespace
}  // namespace kovarn::testing
