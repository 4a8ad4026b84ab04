// The window front end: one SDL window with a streaming texture of the screen, the keyboard
// turned into key texts, a beep through SDL's audio queue, and full screen with or without a
// window manager.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

#include "console/cp437.h"
#include "console/program_end.h"
#include "console/screen.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/window_system.h"

namespace kovarn {

namespace {

constexpr int default_refresh_rate = 60;
constexpr std::size_t key_buffer_limit = 256;  // further keys are dropped until some are read
constexpr int beep_rate = 22050;
constexpr int beep_pitch = 880;
constexpr int beep_milliseconds = 100;
constexpr std::size_t caption_limit = 255;  // characters of a caption shown in the title bar

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// The caret as drawn over a frame: where, which shape, in which colour.
struct CaretLook {
  Screen::Caret caret;
  int colour = 15;
  bool operator==(const CaretLook& other) const {
    return caret.visible == other.caret.visible &&
           (!caret.visible || (caret.row == other.caret.row && caret.column == other.caret.column &&
                               caret.insert == other.caret.insert && colour == other.colour));
  }
};

// The largest whole factor by which 640 x 480, with the window's frame round it, fits the usable
// area; at least 1.
int window_scale(const SDL_Rect& usable, const WindowFrame& frame) {
  int scale = std::min((usable.w - frame.left - frame.right) / Screen::width,
                       (usable.h - frame.top - frame.bottom) / Screen::height);
  return std::max(scale, 1);
}

// The display the window is on, or the first.
int display_of(SDL_Window* window) {
  return std::max(SDL_GetWindowDisplayIndex(window), 0);
}

// Gives the hidden window its size, 640 x 480 by the largest whole factor that fits, and centres
// it, frame and all, in the display's usable area.
void size_and_place(SDL_Window* window) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display_of(window), &usable) != 0) return;
  const WindowFrame frame = frame_of_hidden_window(window);
  const int scale = window_scale(usable, frame);
  const int width = Screen::width * scale, height = Screen::height * scale;
  SDL_SetWindowSize(window, width, height);
  // The window manager puts the frame's top left corner where the window is asked to go.
  SDL_SetWindowPosition(window,
                        usable.x + std::max(0, usable.w - width - frame.left - frame.right) / 2,
                        usable.y + std::max(0, usable.h - height - frame.top - frame.bottom) / 2);
}

void set_icon(SDL_Window* window, const WindowIcon& icon) {
  if (icon.pixels == nullptr) return;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.pixels), icon.width,
                                         icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

// Where the 640 x 480 frame goes in an output of w x h: centred, kept in proportion, by a
// whole factor whenever the output is at least 640 x 480.
SDL_Rect frame_place(int w, int h) {
  double scale =
      std::min(static_cast<double>(w) / Screen::width, static_cast<double>(h) / Screen::height);
  if (scale >= 1) scale = std::floor(scale);
  int fw = std::max(1, static_cast<int>(std::lround(Screen::width * scale)));
  int fh = std::max(1, static_cast<int>(std::lround(Screen::height * scale)));
  return SDL_Rect{(w - fw) / 2, (h - fh) / 2, fw, fh};
}

std::uint32_t argb(int colour) {
  return 0xFF000000u | Screen::palette[colour & 0x0F];
}

// Draws the caret into a frame: an underline, or the cell inverted while inserting.
void draw_caret(std::vector<std::uint32_t>& frame, const CaretLook& look) {
  const Screen::Caret& caret = look.caret;
  if (!caret.visible || caret.row < 1 || caret.row > Screen::rows || caret.column < 1 ||
      caret.column > Screen::columns) {
    return;
  }
  const std::uint32_t ink = argb(look.colour), black = argb(0);
  const int left = (caret.column - 1) * Screen::cell_width;
  const int top = (caret.row - 1) * Screen::cell_height;
  const int first_row = caret.insert ? 0 : Screen::cell_height - 2;
  for (int y = top + first_row; y < top + Screen::cell_height; ++y) {
    for (int x = left; x < left + Screen::cell_width; ++x) {
      std::uint32_t& pixel = frame[static_cast<std::size_t>(y) * Screen::width + x];
      pixel = caret.insert && pixel != black ? black : ink;
    }
  }
}

// One beep of square wave, faded in and out over a millisecond or two against clicks.
std::vector<std::int16_t> beep_samples() {
  constexpr int count = beep_rate * beep_milliseconds / 1000;
  constexpr int half_period = beep_rate / beep_pitch / 2;
  constexpr int fade = beep_rate / 500;
  constexpr int loudness = 6000;
  std::vector<std::int16_t> samples(count);
  for (int i = 0; i < count; ++i) {
    int envelope = std::min({fade, i, count - 1 - i});
    int level = loudness * envelope / fade;
    samples[i] = static_cast<std::int16_t>((i / half_period) % 2 ? level : -level);
  }
  return samples;
}

// Each byte of a caption as the Unicode character code page 437 shows for it, in UTF-8.
std::string utf8_of_cp437(std::string_view bytes) {
  std::string text;
  for (unsigned char byte : bytes) append_utf8(text, cp437_characters[byte == 0 ? ' ' : byte]);
  return text;
}

// Shift, Ctrl and Alt (AltGr included): keys that type nothing alone but change other keys.
bool is_modifier(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_MODE:
      return true;
    default:
      return false;
  }
}

void ignore_sound_library_error(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library writes every failure (no sound card, no configuration for one) to standard
// error unless it is given an error handler. SDL loads it when audio is opened; loading it first
// and giving it a silent handler keeps those attempts quiet. Returns the library's handle, to be
// closed after SDL's audio, or nullptr where the library is not installed.
void* quiet_sound_library() {
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  auto set_handler = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(ignore_sound_library_error);
  return library;
}

}  // namespace

struct SdlHost::Window {
  SdlPtr<SDL_Window> window;
  SdlPtr<SDL_Renderer> renderer;
  SdlPtr<SDL_Texture> texture;
  std::deque<std::string> keys;
  std::uint64_t presses = 0;    // key presses seen so far, for wait_key
  PointerQueue pointer_events;  // mouse events, kept once the program has asked for them
  bool button_down = false;     // the left button went down over the screen

  // Shift, Ctrl and Alt at a wait (wait_key): a modifier pressed during the wait, with no other
  // key since; and the modifier of the press that ended a wait, while it is still held, with
  // whether the last key pressed was discarded (its text input goes with it).
  bool waiting = false;
  SDL_Scancode modifier_down = SDL_SCANCODE_UNKNOWN;
  SDL_Scancode discard_while_held = SDL_SCANCODE_UNKNOWN;
  bool discarding_text = false;

  // Full screen without a window manager: the window made to cover the display by hand, and
  // where it was before.
  bool covering_display = false;
  SDL_Rect windowed{};

  // The frame on view: the screen it came from and its colours.
  bool has_frame = false;
  std::uint64_t generation = 0;
  std::array<std::uint8_t, Screen::width * Screen::height> pixels{};
  CaretLook caret;
  std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(Screen::width * Screen::height);

  Uint64 frame_period = 1;  // in performance-counter ticks
  Uint64 next_frame = 0;

  bool audio_tried = false;
  SDL_AudioDeviceID audio = 0;
  void* sound_library = nullptr;

  ~Window() {
    if (audio != 0) SDL_CloseAudioDevice(audio);
    texture.reset();
    renderer.reset();
    window.reset();
    SDL_Quit();
    if (sound_library != nullptr) dlclose(sound_library);
  }

  void present();
  void make_texture();
  void handle(const SDL_Event& event);
  void handle_press(const SDL_KeyboardEvent& press);
  void handle_release(const SDL_KeyboardEvent& release);
  void handle_mouse(PointerEvent::Kind kind, int window_x, int window_y);
  void add_pointer_event(const PointerEvent& event);
  void toggle_full_screen();
  void add_keys(std::string_view text);
  void wait_for_event();
  void wait_until(Uint64 deadline);
  void take_events();
  bool take_frame(const Screen& screen);
  void open_audio();
};

void SdlHost::Window::make_texture() {
  texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, Screen::width, Screen::height));
  if (!texture) fail("cannot create the screen texture");
  SDL_UpdateTexture(texture.get(), nullptr, frame.data(), Screen::width * 4);
}

void SdlHost::Window::present() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer.get(), &w, &h);
  SDL_Rect place = frame_place(w, h);
  SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer.get());
  SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &place);
  SDL_RenderPresent(renderer.get());
}

void SdlHost::Window::add_keys(std::string_view text) {
  if (discarding_text) return;
  for (char c : text) {
    if (keys.size() < key_buffer_limit) keys.emplace_back(1, c);
  }
}

// Under a window manager, full screen is its business. Without one, SDL's full screen leaves the
// window where it was while drawing as if it covered the display; the window is then moved and
// sized to cover the display by hand, and put back afterwards.
void SdlHost::Window::toggle_full_screen() {
  SDL_Window* w = window.get();
  if (covering_display) {
    covering_display = false;
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowSize(w, windowed.w, windowed.h);
    SDL_SetWindowPosition(w, windowed.x, windowed.y);
    return;
  }
  const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (full || window_manager_running(w)) {
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_Rect display;
  if (SDL_GetDisplayBounds(display_of(w), &display) != 0) return;
  SDL_GetWindowPosition(w, &windowed.x, &windowed.y);
  SDL_GetWindowSize(w, &windowed.w, &windowed.h);
  covering_display = true;
  SDL_SetWindowBordered(w, SDL_FALSE);
  SDL_SetWindowPosition(w, display.x, display.y);
  SDL_SetWindowSize(w, display.w, display.h);
  SDL_RaiseWindow(w);
}

void SdlHost::Window::handle_press(const SDL_KeyboardEvent& press) {
  const SDL_Scancode scancode = press.keysym.scancode;
  // Held or not as of this event: its release comes as an event of its own, in order, however
  // long the events waited in the queue.
  if (discard_while_held != SDL_SCANCODE_UNKNOWN) {
    discarding_text = true;
    return;
  }
  discarding_text = false;
  const SDL_Keycode code = press.keysym.sym;
  if ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (press.keysym.mod & KMOD_ALT) != 0) {
    modifier_down = SDL_SCANCODE_UNKNOWN;  // the Alt belongs to Alt+Enter, not to a press
    toggle_full_screen();
    return;
  }
  if (is_modifier(scancode)) {
    if (waiting && press.repeat == 0) modifier_down = scancode;
    return;
  }
  ++presses;
  if (modifier_down != SDL_SCANCODE_UNKNOWN) {
    // The modifier and this key make one press, which ends the wait and is discarded whole.
    discard_while_held = modifier_down;
    modifier_down = SDL_SCANCODE_UNKNOWN;
    discarding_text = true;
    // All but Break: Ctrl-C or Ctrl-Break still ends the program at a wait, as at a prompt.
    if (std::string key = key_of_press(press.keysym); key == "\x03") keys.push_back(key);
    return;
  }
  std::string key = key_of_press(press.keysym);
  if (!key.empty() && keys.size() < key_buffer_limit) keys.push_back(std::move(key));
}

void SdlHost::Window::handle_release(const SDL_KeyboardEvent& release) {
  const SDL_Scancode scancode = release.keysym.scancode;
  if (scancode == discard_while_held) discard_while_held = SDL_SCANCODE_UNKNOWN;
  if (scancode != modifier_down) return;
  modifier_down = SDL_SCANCODE_UNKNOWN;
  // Released alone: a press of its own. Keys let go because the window lost the keyboard (to
  // Alt+Tab, say) are no press.
  if (waiting && SDL_GetKeyboardFocus() == window.get()) ++presses;
}

void SdlHost::Window::add_pointer_event(const PointerEvent& event) {
  pointer_events.add(event);
}

// A mouse event at a point of the window, as the screen pixel it falls on: through the
// window's pixel density, the frame's place and its scale. A release beyond the screen comes at
// the nearest pixel on it; a move beyond it is a leave (unless the button is down).
void SdlHost::Window::handle_mouse(PointerEvent::Kind kind, int window_x, int window_y) {
  int window_w = 0, window_h = 0, output_w = 0, output_h = 0;
  SDL_GetWindowSize(window.get(), &window_w, &window_h);
  SDL_GetRendererOutputSize(renderer.get(), &output_w, &output_h);
  if (window_w <= 0 || window_h <= 0) return;
  const SDL_Rect place = frame_place(output_w, output_h);
  const double output_x = static_cast<double>(window_x) * output_w / window_w;
  const double output_y = static_cast<double>(window_y) * output_h / window_h;
  const int x = static_cast<int>(std::floor((output_x - place.x) * Screen::width / place.w));
  const int y = static_cast<int>(std::floor((output_y - place.y) * Screen::height / place.h));
  const bool on_screen = x >= 0 && x < Screen::width && y >= 0 && y < Screen::height;
  const PointerEvent at{kind, std::clamp(x, 0, Screen::width - 1),
                        std::clamp(y, 0, Screen::height - 1)};
  switch (kind) {
    case PointerEvent::Kind::press:
      if (!on_screen) return;
      button_down = true;
      add_pointer_event(at);
      return;
    case PointerEvent::Kind::release:
      if (!button_down) return;
      button_down = false;
      add_pointer_event(at);
      return;
    default:
      if (on_screen || button_down) {
        add_pointer_event({PointerEvent::Kind::move, at.x, at.y});
      } else {
        add_pointer_event({PointerEvent::Kind::leave, 0, 0});
      }
      return;
  }
}

void SdlHost::Window::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{ExitStatus::break_key};
    case SDL_KEYDOWN:
      handle_press(event.key);
      break;
    case SDL_KEYUP:
      handle_release(event.key);
      break;
    case SDL_TEXTINPUT:
      add_keys(cp437_of_text(event.text.text));
      break;
    case SDL_MOUSEMOTION:
      handle_mouse(PointerEvent::Kind::move, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) {
        handle_mouse(event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::press
                                                       : PointerEvent::Kind::release,
                     event.button.x, event.button.y);
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        present();
      } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
        if (!button_down) add_pointer_event({PointerEvent::Kind::leave, 0, 0});
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        modifier_down = SDL_SCANCODE_UNKNOWN;
        discard_while_held = SDL_SCANCODE_UNKNOWN;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      make_texture();
      present();
      break;
    case SDL_RENDER_TARGETS_RESET:
      present();
      break;
    default:
      break;
  }
}

void SdlHost::Window::wait_for_event() {
  SDL_Event event;
  if (SDL_WaitEvent(&event) == 0) fail("waiting for the keyboard failed");
  handle(event);
}

void SdlHost::Window::wait_until(Uint64 deadline) {
  const Uint64 ticks_per_ms = std::max<Uint64>(SDL_GetPerformanceFrequency() / 1000, 1);
  for (Uint64 now = SDL_GetPerformanceCounter(); now < deadline;
       now = SDL_GetPerformanceCounter()) {
    auto ms = static_cast<int>((deadline - now + ticks_per_ms - 1) / ticks_per_ms);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms) != 0) handle(event);
  }
}

void SdlHost::Window::take_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
}

// Copies the screen into the texture unless the frame on view already shows it.
bool SdlHost::Window::take_frame(const Screen& screen) {
  CaretLook look{screen.caret(), screen.colour()};
  if (has_frame && look == caret) {
    if (screen.generation() == generation) return false;
    generation = screen.generation();
    // Figures drawn and erased again (the editor's cursor) leave the frame as it was.
    if (std::memcmp(pixels.data(), screen.pixels().data(), pixels.size()) == 0) return false;
  }
  has_frame = true;
  generation = screen.generation();
  caret = look;
  pixels = screen.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) frame[i] = argb(pixels[i]);
  draw_caret(frame, caret);
  SDL_UpdateTexture(texture.get(), nullptr, frame.data(), Screen::width * 4);
  return true;
}

void SdlHost::Window::open_audio() {
  audio_tried = true;
  sound_library = quiet_sound_library();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec wanted{};
  wanted.freq = beep_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  SDL_AudioSpec got{};
  audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
  if (audio != 0) SDL_PauseAudioDevice(audio, 0);
}

SdlHost::SdlHost(std::string_view title, const WindowIcon& icon)
    : window_(std::make_unique<Window>()) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) fail("cannot open a window");
  // With no display SDL falls back to drawing off screen, where the program would wait
  // invisibly for keys that cannot come; only a user who asks for such a driver gets one.
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_Quit();
    throw std::runtime_error(
        "no display to open a window on (is DISPLAY set?); kovarn-run plays without a window");
  }
  SDL_EnableScreenSaver();
  Window& w = *window_;
  // Made hidden, so that its size and place allow for the frame the window manager will give it.
  w.window.reset(SDL_CreateWindow(std::string(title).c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, Screen::width, Screen::height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
  if (!w.window) fail("cannot open a window");
  SDL_Window* sdl_window = w.window.get();
  SDL_SetWindowMinimumSize(sdl_window, Screen::width / 2, Screen::height / 2);
  w.renderer.reset(SDL_CreateRenderer(sdl_window, -1, 0));
  if (!w.renderer) fail("cannot draw in the window");
  std::fill(w.frame.begin(), w.frame.end(), argb(0));
  w.make_texture();
  SDL_DisplayMode mode{};
  int rate = 0;
  if (SDL_GetCurrentDisplayMode(display_of(sdl_window), &mode) == 0) {
    rate = mode.refresh_rate;
  }
  w.frame_period = SDL_GetPerformanceFrequency() / (rate > 0 ? rate : default_refresh_rate);
  SDL_StartTextInput();
  // Sized, placed and given its icon once the renderer is made, which may make the window anew.
  size_and_place(sdl_window);
  set_icon(sdl_window, icon);
  SDL_ShowWindow(sdl_window);
  w.present();
}

SdlHost::~SdlHost() = default;

void SdlHost::show(const Screen& screen) {
  Window& w = *window_;
  w.wait_until(w.next_frame);
  w.take_events();
  if (w.take_frame(screen)) w.present();
  w.next_frame = SDL_GetPerformanceCounter() + w.frame_period;
}

std::string SdlHost::poll_key() {
  Window& w = *window_;
  w.take_events();
  if (w.keys.empty()) return {};
  std::string key = std::move(w.keys.front());
  w.keys.pop_front();
  return key;
}

std::optional<PointerEvent> SdlHost::poll_pointer() {
  return window_->pointer_events.take();
}

void SdlHost::wait_key() {
  Window& w = *window_;
  const std::uint64_t before = w.presses;
  w.waiting = true;
  w.modifier_down = SDL_SCANCODE_UNKNOWN;
  struct EndOfWait {
    Window& w;
    ~EndOfWait() {
      w.waiting = false;
      w.modifier_down = SDL_SCANCODE_UNKNOWN;
    }
  } end_of_wait{w};
  while (w.presses == before) w.wait_for_event();
}

std::string SdlHost::read_key() {
  Window& w = *window_;
  while (w.keys.empty()) w.wait_for_event();
  std::string key = std::move(w.keys.front());
  w.keys.pop_front();
  return key;
}

void SdlHost::beep() {
  Window& w = *window_;
  if (!w.audio_tried) w.open_audio();
  if (w.audio == 0) return;
  static const std::vector<std::int16_t> samples = beep_samples();
  const auto bytes = static_cast<Uint32>(samples.size() * sizeof samples[0]);
  // Beeps in quick succession queue up to a few; beyond that they are dropped.
  if (SDL_GetQueuedAudioSize(w.audio) > 3 * bytes) return;
  SDL_QueueAudio(w.audio, samples.data(), bytes);
}

void SdlHost::set_caption(std::string_view caption) {
  const std::string title = utf8_of_cp437(caption.substr(0, caption_limit));
  SDL_SetWindowTitle(window_->window.get(), title.c_str());
}

void SdlHost::hold(const Screen& screen) {
  SDL_SetWindowTitle(
      window_->window.get(),
      (std::string(SDL_GetWindowTitle(window_->window.get())) + " - press a key to close").c_str());
  try {
    show(screen);
    wait_key();
  } catch (const ProgramEnd&) {
    // closing the window ends the hold too
  }
}

}  // namespace kovarn
