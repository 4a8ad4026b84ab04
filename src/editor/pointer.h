// The editor's mouse: a click moves the cursor to the pixel clicked; pressing the button over
// one pixel and releasing it over another places a segment between them exactly as "T" there,
// then "T" at the release, would (the cursor following the mouse meanwhile, with the preview
// line; a start point marked with "T" before gives way to the press's, and comes back after a
// click); the caption shows the pixel under the mouse. The keys do what they always do.
#pragma once

#include "console/host.h"
#include "editor/editor_state.h"

namespace kovarn {

// Acts on one mouse event.
void act_on_pointer(Editor& editor, const PointerEvent& event);

}  // namespace kovarn
