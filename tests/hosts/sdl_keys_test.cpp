// The window's key presses as the console's keys: the keys that type no character, and how a
// prompt takes them.
#include "hosts/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "console/host.h"
#include "console/line_editor.h"

namespace kovarn {
namespace {

// Num Lock is on by default, so a lock state alone must not change what a key gives. The scancode
// is derived from the key code so that the two agree.
SDL_Keysym press(SDL_Keycode key, Uint16 mod = KMOD_NUM) {
  SDL_Keysym keysym{};
  keysym.sym = key;
  keysym.scancode = SDL_GetScancodeFromKey(key);
  keysym.mod = mod;
  return keysym;
}

TEST(SdlKeys, ControlKeysWithNoMeaningAtAPromptBeepThereAsF1Does) {
  const SDL_Keycode keys[] = {SDLK_F1,         SDLK_F12,         SDLK_F13,  SDLK_F18,
                              SDLK_F24,        SDLK_PAUSE,       SDLK_MENU, SDLK_APPLICATION,
                              SDLK_SCROLLLOCK, SDLK_PRINTSCREEN, SDLK_LGUI, SDLK_RGUI};
  for (SDL_Keycode key : keys) {
    const std::string text = key_of_press(press(key));
    // Such a key is a NUL followed by one code character. The size is asserted first because the
    // checks below make sense only for that form.
    ASSERT_EQ(text.size(), 2u) << SDL_GetKeyName(key);
    EXPECT_EQ(text[0], '\0') << SDL_GetKeyName(key);
    LineEditor editor;
    EXPECT_EQ(editor.apply(text), LineEditor::Result::beep) << SDL_GetKeyName(key);
    EXPECT_EQ(editor.text(), "") << SDL_GetKeyName(key);
  }
}

TEST(SdlKeys, CtrlPauseIsBreakAndModifiersAloneAreNoKey) {
  // Ctrl turns Pause into the same character as Ctrl+C, while Pause alone is a two-character key,
  // as tested above.
  EXPECT_EQ(key_of_press(press(SDLK_PAUSE, KMOD_LCTRL)), "\x03");
  EXPECT_EQ(key_of_press(press(SDLK_c, KMOD_LCTRL)), "\x03");
  // "a" and Space give nothing here because SDL reports typed characters separately, as text
  // input.
  for (SDL_Keycode key :
       {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_a, SDLK_SPACE}) {
    EXPECT_EQ(key_of_press(press(key)), "") << SDL_GetKeyName(key);
  }
  EXPECT_EQ(key_of_press(press(SDLK_LEFT)), extended_key(scan::left));
}

}  // namespace
}  // namespace kovarn
