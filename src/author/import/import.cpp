// Importing a picture: placement, resampling, colour mapping in OKLab with optional dithering,
// merging small areas, and the palette's listing. The segments are import_segments.cpp's.
#include "author/import/import.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "console/screen.h"
#include "drawing/drawing.h"

namespace kovarn::author {

namespace {

// Turns a picture of any size into palette numbers placed on the screen. place_picture settles the
// rectangle, resample brings the pixels to its size, and map_colours gives each pixel that is not
// fully transparent one of the 16 colours. merge_small_areas and fold_into_main_colours then
// rewrite those numbers in place. The steps share one row-by-row pixel order, so the image mapped
// must have the width and height of its placement, and folding needs that same image again.
// Colours are mixed in linear light and compared in OKLab.
struct Lab {
  float l = 0, a = 0, b = 0;
};

struct Linear {
  float r = 0, g = 0, b = 0;
};

// Undoes the sRGB curve, for values from 0 to 1; the straight piece near black is part of the
// standard curve.
float linear_of(float srgb) {
  return srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f);
}

// Built on the first call and kept, so that decoding an 8-bit channel costs a lookup instead of a
// power.
const std::array<float, 256>& linear_table() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = linear_of(static_cast<float>(i) / 255.0f);
    return t;
  }();
  return table;
}

Linear linear_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto& t = linear_table();
  return {t[r], t[g], t[b]};
}

Lab oklab_of(const Linear& c) {
  const float l = std::cbrt(0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b);
  const float m = std::cbrt(0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b);
  const float s = std::cbrt(0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

struct PaletteColour {
  Linear linear;
  Lab lab;
};

const std::array<PaletteColour, 16>& palette_colours() {
  static const std::array<PaletteColour, 16> colours = [] {
    std::array<PaletteColour, 16> p{};
    for (std::size_t i = 0; i < p.size(); ++i) {
      const std::uint32_t rgb = Screen::palette[i];
      p[i].linear = linear_of(static_cast<std::uint8_t>(rgb >> 16),
                              static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb));
      p[i].lab = oklab_of(p[i].linear);
    }
    return p;
  }();
  return colours;
}

// Colours of less chroma than this in OKLab show no hue: a grey is matched among the palette's
// greys alone, since nearest of all a mid grey lies closer to cyan than to either grey.
constexpr float hueless_chroma = 0.01f;

bool is_grey(const Lab& lab) {
  return lab.a * lab.a + lab.b * lab.b < hueless_chroma * hueless_chroma;
}

// Returns the palette number with the smallest squared OKLab distance; the square root is left out
// because it would not change the order. On a tie the lower number stays, since only a strictly
// smaller distance replaces it.
int nearest_of_linear(const Linear& c) {
  const Lab lab = oklab_of(c);
  const bool grey = is_grey(lab);
  int best = 0;
  float best_distance = 1e30f;
  const auto& palette = palette_colours();
  for (int i = 0; i < 16; ++i) {
    const Lab& p = palette[static_cast<std::size_t>(i)].lab;
    // The rule works one way: a grey skips the coloured entries, but a coloured pixel may still
    // land on a grey.
    if (grey && !is_grey(p)) continue;
    const float dl = lab.l - p.l, da = lab.a - p.a, db = lab.b - p.b;
    const float distance = dl * dl + da * da + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

// A partly transparent pixel as mixed with the cleared canvas's black, in linear light.
Linear over_black(const Rgba& p) {
  Linear c = linear_of(p.r, p.g, p.b);
  const float alpha = static_cast<float>(p.a) / 255.0f;
  return {c.r * alpha, c.g * alpha, c.b * alpha};
}

constexpr std::array<const char*, 16> colour_names = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

}  // namespace

// The canvas without its outermost pixels on each side: with edges at 0 and 10 it would start at 1
// and be 9 wide, covering 1 to 9.
Placement picture_area() {
  return {canvas_left + 1, canvas_top + 1, canvas_right - canvas_left - 1,
          canvas_bottom - canvas_top - 1};
}

// An explicit size is taken as it is, even if it changes the proportions; otherwise the picture is
// scaled to fit. The source width and height are divisors here and must be positive. On failure
// the placement is empty and the message says why.
PlacementResult place_picture(int source_width, int source_height,
                              std::optional<std::pair<int, int>> at,
                              std::optional<std::pair<int, int>> size, bool scale_up) {
  const Placement area = picture_area();
  Placement place;
  if (size) {
    place.width = size->first;
    place.height = size->second;
  } else {
    // The room to fit into: the picture area, or from `at` to the screen's far corner.
    const int room_width = at ? Screen::width - at->first : area.width;
    const int room_height = at ? Screen::height - at->second : area.height;
    if (room_width <= 0 || room_height <= 0) {
      return {std::nullopt, "--at " + std::to_string(at->first) + "," + std::to_string(at->second) +
                                " is not on the 640 x 480 screen"};
    }
    // The tighter side decides, which keeps the proportions: 1000 x 500 in a room of 640 x 480
    // gives min(0.64, 0.96) = 0.64, so 640 x 320.
    const double scale = std::min(static_cast<double>(room_width) / source_width,
                                  static_cast<double>(room_height) / source_height);
    if (scale >= 1 && !scale_up) {
      place.width = source_width;
      place.height = source_height;
    } else {
      // The lower bound keeps a very thin picture visible: 4000 x 1 scaled by 0.16 would round to
      // a height of 0 and becomes 1.
      place.width =
          std::clamp(static_cast<int>(std::floor(source_width * scale + 0.5)), 1, room_width);
      place.height =
          std::clamp(static_cast<int>(std::floor(source_height * scale + 0.5)), 1, room_height);
    }
  }
  if (at) {
    place.x = at->first;
    place.y = at->second;
  } else {
    place.x = area.x + (area.width - place.width) / 2;
    place.y = area.y + (area.height - place.height) / 2;
    // Only an explicit size can exceed the area. Such a picture is centred across the whole
    // screen, or starts at the top row if it is too high.
    if (place.width > area.width) place.x = std::max(0, (Screen::width - place.width) / 2);
    if (place.height > area.height) place.y = 0;
  }
  // Checked for every way of placing, since an explicit position or size has not been held to the
  // screen before this point.
  if (place.width <= 0 || place.height <= 0 || place.x < 0 || place.y < 0 ||
      place.x + place.width > Screen::width || place.y + place.height > Screen::height) {
    return {std::nullopt, "a picture of " + std::to_string(place.width) + " x " +
                              std::to_string(place.height) + " at " + std::to_string(place.x) +
                              "," + std::to_string(place.y) +
                              " does not lie on the 640 x 480 screen"};
  }
  return {place, {}};
}

// Averages source pixels only when smooth is set and at least one side shrinks; otherwise each
// pixel copies one source pixel, which brings in no new colours.
SourceImage resample(const SourceImage& source, int width, int height, bool smooth) {
  if (source.width == width && source.height == height) return source;
  SourceImage out{
      width, height,
      std::vector<Rgba>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
  const double sx = static_cast<double>(source.width) / width;
  const double sy = static_cast<double>(source.height) / height;
  auto source_at = [&](int x, int y) -> const Rgba& {
    return source.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) +
                         static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgba& pixel = out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)];
      if (!smooth || (sx <= 1 && sy <= 1)) {
        // Samples at the pixel's centre: shrinking 4 columns to 2 takes columns 1 and 3. The
        // minimum keeps the index inside the source.
        const int cx = std::min(source.width - 1, static_cast<int>((x + 0.5) * sx));
        const int cy = std::min(source.height - 1, static_cast<int>((y + 0.5) * sy));
        pixel = source_at(cx, cy);
        continue;
      }
      // The source pixels this pixel covers, averaged in linear light, weighted by opacity.
      const int x0 = static_cast<int>(x * sx), y0 = static_cast<int>(y * sy);
      // The range is widened to whole source pixels, so neighbours can share one: 5 columns to 2
      // averages columns 0 to 2 and then 2 to 4. It holds at least one column, even where this
      // side is enlarged.
      const int x1 =
          std::max(x0 + 1, std::min(source.width, static_cast<int>(std::ceil((x + 1) * sx))));
      const int y1 =
          std::max(y0 + 1, std::min(source.height, static_cast<int>(std::ceil((y + 1) * sy))));
      double r = 0, g = 0, b = 0, a = 0;
      int count = 0;
      for (int v = y0; v < y1; ++v) {
        for (int u = x0; u < x1; ++u) {
          const Rgba& s = source_at(u, v);
          const Linear lin = linear_of(s.r, s.g, s.b);
          const double alpha = s.a / 255.0;
          r += lin.r * alpha;
          g += lin.g * alpha;
          b += lin.b * alpha;
          a += alpha;
          ++count;
        }
      }
      // Nothing opaque was covered, so there is no colour to average and the division by a below
      // must not be reached.
      if (a <= 0) {
        pixel = Rgba{};
        continue;
      }
      auto encode = [](double linear) {
        const double c =
            linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        return static_cast<std::uint8_t>(std::clamp(std::lround(c * 255), 0L, 255L));
      };
      // Colour is divided by the summed opacity, but opacity by the pixel count: one opaque red
      // and one clear pixel give full red at alpha 128, not a darkened red.
      pixel = Rgba{encode(r / a), encode(g / a), encode(b / a),
                   static_cast<std::uint8_t>(std::clamp(std::lround(a / count * 255), 0L, 255L))};
    }
  }
  return out;
}

int nearest_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return nearest_of_linear(linear_of(r, g, b));
}

// Pixels start as transparent and stay so only where alpha is 0. Width and height come from the
// image; the placement is just carried along in the result.
MappedPicture map_colours(const SourceImage& image, const Placement& place, Dither dither) {
  MappedPicture picture{place, std::vector<std::int8_t>(image.pixels.size(), transparent)};
  const int w = image.width, h = image.height;
  auto at = [w](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
  };
  if (dither == Dither::diffusion) {
    // Floyd-Steinberg in linear light, along the rows in alternating directions.
    std::vector<Linear> error(image.pixels.size());
    const auto& palette = palette_colours();
    for (int y = 0; y < h; ++y) {
      // Turning round on every other row keeps the error from drifting to one side and drawing
      // slanted patterns.
      const bool left_to_right = y % 2 == 0;
      for (int step = 0; step < w; ++step) {
        const int x = left_to_right ? step : w - 1 - step;
        const Rgba& p = image.pixels[at(x, y)];
        // Error that has reached a fully transparent pixel ends here and is not passed on.
        if (p.a == 0) continue;
        Linear c = over_black(p);
        const Linear& e = error[at(x, y)];
        // Clamped before matching, so the difference taken below is also from the clamped colour
        // and piled-up error cannot grow without bound.
        c = {std::clamp(c.r + e.r, 0.0f, 1.0f), std::clamp(c.g + e.g, 0.0f, 1.0f),
             std::clamp(c.b + e.b, 0.0f, 1.0f)};
        const int chosen = nearest_of_linear(c);
        picture.colours[at(x, y)] = static_cast<std::int8_t>(chosen);
        const Linear& q = palette[static_cast<std::size_t>(chosen)].linear;
        const Linear diff{c.r - q.r, c.g - q.g, c.b - q.b};
        const int forward = left_to_right ? 1 : -1;
        // The four weights add up to 1 and reach only pixels not yet visited. A red difference of
        // 0.2 sends 0.0875 to the next pixel in the row; shares that fall outside the picture are
        // dropped.
        auto spread = [&](int dx, int dy, float weight) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || nx >= w || ny >= h) return;
          Linear& target = error[at(nx, ny)];
          target.r += diff.r * weight;
          target.g += diff.g * weight;
          target.b += diff.b * weight;
        };
        spread(forward, 0, 7.0f / 16);
        spread(-forward, 1, 3.0f / 16);
        spread(0, 1, 5.0f / 16);
        spread(forward, 1, 1.0f / 16);
      }
    }
    return picture;
  }
  // An 8 x 8 Bayer matrix: thresholds 0 to 63.
  static constexpr std::array<std::array<int, 8>, 8> bayer = {{
      {0, 32, 8, 40, 2, 34, 10, 42},
      {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38},
      {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},
      {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37},
      {63, 31, 55, 23, 61, 29, 53, 21},
  }};
  // About the distance between neighbouring levels of the palette (0x55 in 0xFF), in sRGB.
  constexpr float ordered_spread = 0.3f;
  std::uint32_t last_rgb = 0;
  int last_colour = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgba& p = image.pixels[at(x, y)];
      if (p.a == 0) continue;
      if (dither == Dither::ordered) {
        // Maps thresholds 0 to 63 evenly around zero, from about -0.492 to 0.492, so the pattern
        // does not brighten or darken the picture overall. Times ordered_spread, the shift is at
        // most about 0.15.
        const float offset =
            (static_cast<float>(
                 bayer[static_cast<std::size_t>(y % 8)][static_cast<std::size_t>(x % 8)]) +
             0.5f) /
                64.0f -
            0.5f;
        const Linear c = over_black(p);
        // The shift is made on the sRGB value, where ordered_spread is measured, and the result
        // goes back to linear light for matching.
        auto shifted = [&](float linear) {
          const float srgb =
              linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
          return linear_of(std::clamp(srgb + offset * ordered_spread, 0.0f, 1.0f));
        };
        picture.colours[at(x, y)] =
            static_cast<std::int8_t>(nearest_of_linear({shifted(c.r), shifted(c.g), shifted(c.b)}));
        continue;
      }
      // Pictures drawn with few colours repeat them: the last answer is kept.
      const std::uint32_t rgb = static_cast<std::uint32_t>(p.r) << 24 |
                                static_cast<std::uint32_t>(p.g) << 16 |
                                static_cast<std::uint32_t>(p.b) << 8 | p.a;
      // Alpha is part of the key because the same colour mixes with black differently at another
      // opacity. The test for a negative last_colour forces the first lookup, even when the first
      // key equals the initial 0.
      if (rgb != last_rgb || last_colour < 0) {
        last_rgb = rgb;
        last_colour = nearest_of_linear(over_black(p));
      }
      picture.colours[at(x, y)] = static_cast<std::int8_t>(last_colour);
    }
  }
  return picture;
}

// Finds areas of one colour joined by their sides, not their corners, and gives those of at most
// max_pixels the colour they touch most. Returns the number of pixels in the areas recoloured.
std::size_t merge_small_areas(MappedPicture& picture, std::size_t max_pixels) {
  const int w = picture.place.width, h = picture.place.height;
  const std::size_t count = picture.colours.size();
  std::vector<int> label(count, -1);
  std::vector<std::int8_t> result = picture.colours;
  std::vector<std::size_t> area;
  std::size_t changed = 0;
  for (std::size_t start = 0; start < count; ++start) {
    if (label[start] >= 0 || picture.colours[start] == transparent) continue;
    const int id = static_cast<int>(start);
    const std::int8_t colour = picture.colours[start];
    area.clear();
    area.push_back(start);
    label[start] = id;
    std::array<std::size_t, 16> neighbours{};
    // The list is also the queue of the fill: it grows while the loop walks it, and labelling a
    // pixel when it is added keeps it from being added twice.
    for (std::size_t k = 0; k < area.size(); ++k) {
      const std::size_t i = area[k];
      const int x = static_cast<int>(i % static_cast<std::size_t>(w));
      const int y = static_cast<int>(i / static_cast<std::size_t>(w));
      const std::array<std::pair<int, int>, 4> around = {
          {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}};
      for (auto [nx, ny] : around) {
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        const std::size_t n = static_cast<std::size_t>(ny) * static_cast<std::size_t>(w) +
                              static_cast<std::size_t>(nx);
        const std::int8_t other = picture.colours[n];
        if (other == colour) {
          if (label[n] < 0) {
            label[n] = id;
            area.push_back(n);
          }
        } else if (other != transparent) {
          // Counts touching sides, not pixels: a neighbour that borders the area on two sides
          // counts twice.
          ++neighbours[static_cast<std::size_t>(other)];
        }
      }
    }
    if (area.size() > max_pixels) continue;
    const auto most = std::max_element(neighbours.begin(), neighbours.end());
    // An area that touches only transparent pixels or the picture's edge has no colour to take and
    // stays.
    if (*most == 0) continue;
    const auto into = static_cast<std::int8_t>(most - neighbours.begin());
    // Written to the copy, so areas found later are still measured by the original colours and the
    // outcome does not depend on the scan order.
    for (std::size_t i : area) result[i] = into;
    changed += area.size();
  }
  picture.colours = std::move(result);
  return changed;
}

std::string palette_listing() {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < Screen::palette.size(); ++i) {
    const std::uint32_t rgb = Screen::palette[i];
    std::string hex = "#";
    // Six hex digits from the highest down: 0x00AA55 becomes "#00AA55", leading zeros included.
    for (int shift = 20; shift >= 0; shift -= 4) hex += digits[(rgb >> shift) & 0xF];
    text += (i < 10 ? " " : "") + std::to_string(i) + "  " + hex + "  " + colour_names[i] + "\n";
  }
  return text;
}

// The number indexes the table directly, so it must be 0 to 15; the transparent marker has no name
// here.
std::string colour_name(int colour) {
  return colour_names[static_cast<std::size_t>(colour)];
}

// Keeps the colours that cover the most pixels, at most keep of them, and moves the other pixels
// to the nearest one kept. Returns how many pixels were moved.
std::size_t fold_into_main_colours(MappedPicture& picture, const SourceImage& image, int keep) {
  std::array<std::size_t, 16> shown{};
  for (const std::int8_t colour : picture.colours) {
    if (colour != transparent) ++shown[static_cast<std::size_t>(colour)];
  }
  std::array<int, 16> order{};
  for (int i = 0; i < 16; ++i) order[static_cast<std::size_t>(i)] = i;
  // The stable sort leaves colours with equal counts in palette order, so the choice is the same
  // on each run.
  std::stable_sort(order.begin(), order.end(), [&shown](int a, int b) {
    return shown[static_cast<std::size_t>(a)] > shown[static_cast<std::size_t>(b)];
  });
  std::vector<int> main;
  for (int i = 0; i < std::min(keep, 16); ++i) {
    // Unused colours are left out, or a picture of two colours with keep at 4 could be matched to
    // colours it never showed.
    if (shown[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] > 0) {
      main.push_back(order[static_cast<std::size_t>(i)]);
    }
  }
  // Reached when no pixel has a colour or keep is not positive; main.front() below needs at least
  // one entry.
  if (main.empty()) return 0;
  const auto& palette = palette_colours();
  std::size_t changed = 0;
  for (std::size_t i = 0; i < picture.colours.size() && i < image.pixels.size(); ++i) {
    std::int8_t& colour = picture.colours[i];
    if (colour == transparent || std::find(main.begin(), main.end(), colour) != main.end()) {
      continue;
    }
    // Matched from the source pixel rather than from the palette colour it had, so pixels of one
    // dropped colour can go to different main colours.
    const Lab lab = oklab_of(over_black(image.pixels[i]));
    int best = main.front();
    float best_distance = 1e30f;
    for (const int candidate : main) {
      const Lab& p = palette[static_cast<std::size_t>(candidate)].lab;
      const float dl = lab.l - p.l, da = lab.a - p.a, db = lab.b - p.b;
      const float distance = dl * dl + da * da + db * db;
      if (distance < best_distance) {
        best_distance = distance;
        best = candidate;
      }
    }
    colour = static_cast<std::int8_t>(best);
    ++changed;
  }
  return changed;
}

}  // namespace kovarn::author
