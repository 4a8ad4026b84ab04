// kovarn-gfx in a web page: the page mounts the browser's storage on the editor's folder and
// starts this with that folder; the editor keeps its scratch file and the drawings there, and
// the page keeps that whole folder in the browser's storage, told which files changed before
// each wait. The
// mouse over the page's screen reaches the editor as pointer events, and the editor's caption
// (the cursor, and the pixel under the mouse) becomes the page's title.
#include <emscripten.h>

#include <iostream>
#include <string>

#include "editor/editor.h"
#include "web_program.h"

// Listens to the pointer over the screen canvas: the pixel under it, through the canvas's
// scaling (and its letterbox, should the page fit it with object-fit: contain), handed to the
// host with kovarn_web_pointer (0 move, 1 press, 2 release, 3 leave). While the left button is
// down the canvas captures the pointer, so a release outside it still ends the drag.
// clang-format off
EM_JS(void, kovarn_gfx_listen_to_pointer, (void* host), {
  var canvas = document.getElementById('kovarn-screen');
  if (!canvas) return;
  var width = canvas.width, height = canvas.height;
  var down = false;
  function pixel(event) {
    var box = canvas.getBoundingClientRect();
    var left = box.left + canvas.clientLeft, top = box.top + canvas.clientTop;
    // The canvas is scaled to its box as a whole (the style sets no object-fit).
    var w = canvas.clientWidth, h = canvas.clientHeight;
    var x = Math.floor((event.clientX - left) * width / w);
    var y = Math.floor((event.clientY - top) * height / h);
    return {x: x, y: y, inside: x >= 0 && x < width && y >= 0 && y < height,
            clampedX: Math.min(Math.max(x, 0), width - 1),
            clampedY: Math.min(Math.max(y, 0), height - 1)};
  }
  function send(kind, p) { _kovarn_web_pointer(host, kind, p.clampedX, p.clampedY); }
  canvas.addEventListener('pointerdown', function(event) {
    if (event.button !== 0) return;
    var p = pixel(event);
    if (!p.inside) return;
    down = true;
    canvas.setPointerCapture(event.pointerId);
    send(1, p);
  });
  canvas.addEventListener('pointermove', function(event) {
    var p = pixel(event);
    if (p.inside || down) send(0, p); else send(3, p);
  });
  function release(event) {
    if (!down) return;
    down = false;
    send(2, pixel(event));
  }
  canvas.addEventListener('pointerup', function(event) { if (event.button === 0) release(event); });
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('pointerleave', function(event) { if (!down) send(3, pixel(event)); });
});

EM_JS(void, kovarn_gfx_set_title, (const char* title), {
  document.title = UTF8ToString(title);
});
// clang-format on

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kovarn-gfx FOLDER\n";
    return kovarn::end_in_page(2);
  }
  const std::string folder = argv[1];
  kovarn::FolderChanges changes({folder});
  const auto edit = [&](kovarn::Console& console, kovarn::WebHost& host) {
    host.set_before_wait([&changes] { changes.report(); });
    kovarn_gfx_listen_to_pointer(&host);
    // The caption is ASCII (numbers and words), so its bytes are its UTF-8.
    host.set_caption_handler(
        [](std::string_view caption) { kovarn_gfx_set_title(std::string(caption).c_str()); });
    kovarn::run_editor(console, folder);
  };
  return kovarn::run_in_page("kovarn-gfx", edit, [&](int) { changes.report(); });
}
