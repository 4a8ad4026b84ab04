// Decoding the sources of an import: PNG through libpng's simplified reader, SVG through librsvg
// drawn onto a cairo image surface. Both read from bytes in memory, so a file is opened only by
// the files module, and an SVG cannot reach any other file.
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "author/import/import.h"

namespace kovarn::author {

namespace {

// The four deleters below let std::unique_ptr own the C libraries' objects, so each early return
// in this file releases what was made before it. A unique_ptr holding null does not call its
// deleter, so g_error_free is not reached when a call failed without filling in an error.
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectUnref {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Holds one of two outcomes: a loaded handle with an empty error, or a null handle with the
// reason. Callers test the handle, not the error.
struct SvgHandle {
  std::unique_ptr<RsvgHandle, ObjectUnref> handle;
  std::string error;
};

// Line art stays crisp: no anti-aliased edges, whose mixed colours would map to other colours.
constexpr const char* crisp_style =
    "* { shape-rendering: crispEdges; text-rendering: optimizeSpeed; }";

// Loads the document and, when crisp, lays the style sheet over it. The style has to be set after
// loading and before drawing, which is why it is done here rather than by the caller.
SvgHandle open_svg(std::string_view bytes, bool crisp) {
  // The stream borrows the bytes (no destroy function is given), so they must stay alive until the
  // load below has finished.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  // GLib wants an error pointer to be null before the call that may fill it.
  GError* raw_error = nullptr;
  // No base file: an SVG read from memory cannot pull in any other file.
  RsvgHandle* raw = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE,
                                                     nullptr, &raw_error);
  // The synchronous load has finished with the stream by now, whether it succeeded or not, so our
  // reference is dropped before either outcome is handled.
  g_object_unref(stream);
  if (raw == nullptr) {
    std::unique_ptr<GError, GErrorFree> error(raw_error);
    return {nullptr, std::string("not a readable SVG: ") +
                         (error && error->message ? error->message : "unknown error")};
  }
  std::unique_ptr<RsvgHandle, ObjectUnref> handle(raw);
  if (crisp) {
    const std::string_view style = crisp_style;
    // A failure here is not reported: the drawing then goes on without the style.
    rsvg_handle_set_stylesheet(raw, reinterpret_cast<const guint8*>(style.data()), style.size(),
                               nullptr);
  }
  return {std::move(handle), {}};
}

// A size for a message: whole numbers as they are, others (1e30) in exponent form.
std::string shown_size(double value) {
  // %g keeps six significant digits, so 640 reads "640" and 1234567 reads "1.23457e+06"; its
  // longest output is well within 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::string too_large(std::uint64_t width, std::uint64_t height) {
  return "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than can be imported";
}

// Works in libpng's two steps: the first reads the header and gives the size, the second fills the
// pixels. The limit is tested between them, before memory for the pixels is taken.
Decoded decode_png(std::string_view bytes) {
  // libpng needs the structure zeroed and its version set before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    const std::string reason = image.message;
    png_image_free(&image);
    return {std::nullopt, "not a readable PNG: " + reason};
  }
  // Widened to 64 bits first: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  if (static_cast<std::uint64_t>(image.width) * image.height > pixel_limit) {
    png_image_free(&image);
    return {std::nullopt, too_large(image.width, image.height)};
  }
  // Set between the two steps, this makes libpng convert whatever the file holds to four bytes a
  // pixel. The buffer is the vector of Rgba itself, so that type must stay four bytes in the order
  // r, g, b, a.
  image.format = PNG_FORMAT_RGBA;
  SourceImage source{static_cast<int>(image.width), static_cast<int>(image.height),
                     std::vector<Rgba>(static_cast<std::size_t>(image.width) * image.height)};
  // A row stride of 0 means rows packed without gaps, as the vector has them. No background is
  // given because the alpha channel is kept.
  if (!png_image_finish_read(&image, nullptr, source.pixels.data(), 0, nullptr)) {
    const std::string reason = image.message;
    png_image_free(&image);
    return {std::nullopt, "not a readable PNG: " + reason};
  }
  png_image_free(&image);
  return {std::move(source), {}};
}

// Measures without drawing. The size in pixels is preferred, the viewBox stands in for it, and
// with neither the caller is told to give a size.
SvgSize svg_size(std::string_view bytes) {
  const std::optional<std::string> text = unpacked_svg(bytes);
  if (!text) return {std::nullopt, unpacked_too_large()};
  SvgHandle svg = open_svg(*text, false);
  if (!svg.handle) return {std::nullopt, svg.error};
  double width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(svg.handle.get(), &width, &height)) {
    gboolean has_width = FALSE, has_height = FALSE, has_viewbox = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle viewbox{};
    rsvg_handle_get_intrinsic_dimensions(svg.handle.get(), &has_width, &w, &has_height, &h,
                                         &has_viewbox, &viewbox);
    if (!has_viewbox) {
      return {std::nullopt, "the SVG gives no size in pixels nor a viewBox; give --size WxH"};
    }
    width = viewbox.width;
    height = viewbox.height;
  }
  // Written as a negation so that NaN, which fails every such comparison, is refused too. A side
  // of 0.5 is also refused, although rounding would make it 1.
  if (!(width >= 1 && height >= 1)) return {std::nullopt, "the SVG's size is empty"};
  // Only the proportions count: the picture is drawn at the size it is placed at, and judged
  // there. A size no screen could show is refused before it is turned into a whole number.
  if (!(width <= largest_svg_side && height <= largest_svg_side)) {
    return {std::nullopt, "the SVG's size of " + shown_size(width) + " x " + shown_size(height) +
                              " is out of range (at most " + shown_size(largest_svg_side) +
                              " pixels a side)"};
  }
  return {std::pair(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))),
          {}};
}

// Draws in the calling process with no deadline and no check of width x height; render_svg makes
// that check and calls this from its child process. The result has straight alpha, as decode_png's
// has.
Decoded render_svg_unbounded(std::string_view bytes, int width, int height, bool crisp) {
  const std::optional<std::string> text = unpacked_svg(bytes);
  if (!text) return {std::nullopt, unpacked_too_large()};
  // Must come before librsvg gets the document, so that an embedded image over the limit is not
  // decoded at full size.
  if (std::string why = svg_embeds_too_large(*text); !why.empty()) {
    return {std::nullopt, "the SVG is not drawn: " + why};
  }
  SvgHandle svg = open_svg(*text, crisp);
  if (!svg.handle) return {std::nullopt, svg.error};
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // cairo reports failure through the surface's status and does not return null. A new surface
  // starts fully transparent, so places the SVG leaves undrawn keep alpha 0.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return {std::nullopt, "cannot make a surface of " + std::to_string(width) + " x " +
                              std::to_string(height) + " to draw the SVG on"};
  }
  {
    // The context lives in its own block so that it is gone before the pixels are read.
    std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
    if (crisp) cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* raw_error = nullptr;
    if (!rsvg_handle_render_document(svg.handle.get(), cr.get(), &viewport, &raw_error)) {
      std::unique_ptr<GError, GErrorFree> error(raw_error);
      return {std::nullopt, std::string("the SVG cannot be drawn: ") +
                                (error && error->message ? error->message : "unknown error")};
    }
  }
  // cairo requires a flush before its pixel memory is read directly, since drawing may still be
  // pending.
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  // The stride is in bytes and may be more than width x 4, so each row is found by byte offset
  // from the start.
  const int stride = cairo_image_surface_get_stride(surface.get());
  SourceImage image{
      width, height,
      std::vector<Rgba>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // Premultiplied 0xAARRGGBB in native order.
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      Rgba& out = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)];
      out.a = static_cast<std::uint8_t>(a);
      // Alpha 0 has no colour to recover, and the division below would be by zero.
      if (a == 0) continue;
      // Undoes the multiplication by alpha, rounding to nearest: with a = 128, a stored 64 gives
      // (64 * 255 + 64) / 128 = 128. The cap matters only if a colour is larger than its alpha,
      // which would otherwise overflow the byte.
      auto unpremultiply = [a](unsigned c) {
        return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
      };
      out.r = unpremultiply((p >> 16) & 0xFF);
      out.g = unpremultiply((p >> 8) & 0xFF);
      out.b = unpremultiply(p & 0xFF);
    }
  }
  return {std::move(image), {}};
}

}  // namespace kovarn::author
