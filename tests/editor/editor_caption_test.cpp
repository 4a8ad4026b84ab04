// kovarn-gfx's caption: the cursor's place, the step and the colour, set as they change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_session.h"

namespace kovarn::testing {
namespace {

using EditorCaption = EditorTest;

std::string caption(int x, int y, int step, std::string_view colour) {
  return "kovarn-gfx - x " + std::to_string(x) + ", y " + std::to_string(y) + ", step " +
         std::to_string(step) + ", colour " + std::string(colour);
}

TEST_F(EditorCaption, IsSetOnlyWhenTheCursorTheStepOrTheColourChanges) {
  EditorSession session(dir_.path());
  // z, an arrow key and O change nothing the caption shows, and set no caption.
  const std::string keys = std::string("dzd") + extended_key(scan::left) + "o" + "pd" + "y7.5\r" +
                           "ppd" + "n" + std::string(40, 's');
  EXPECT_EQ(session.run(keys), 3);
  std::vector<std::string> want = {caption(300, 120, 1, "15"),   caption(301, 120, 1, "15"),
                                   caption(302, 120, 1, "15"),   caption(302, 120, 10, "15"),
                                   caption(312, 120, 10, "15"),  caption(312, 120, 10, "7.5"),
                                   caption(312, 120, 1, "7.5"),  caption(312, 120, 10, "7.5"),
                                   caption(322, 120, 10, "7.5"), caption(300, 120, 1, "15")};
  for (int y = 121; y <= 160; ++y) want.push_back(caption(300, y, 1, "15"));
  EXPECT_EQ(session.host.captions(), want);
}

TEST_F(EditorCaption, TheClampedPlaceIsShownNotTheMove) {
  EditorSession session(dir_.path());
  EXPECT_EQ(session.run("p" + std::string(40, 'w')), 3);
  // From y 120 by tens: 110 ... 10, then 1 (clamped) and no more captions after that.
  const std::vector<std::string>& got = session.host.captions();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), caption(300, 1, 10, "15"));
  EXPECT_EQ(got.size(), 1u + 1u + 12u);
}

}  // namespace
}  // namespace kovarn::testing
