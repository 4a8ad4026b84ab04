// What an SVG may cost to draw: every image it embeds judged by the pixel limit before anything
// is decoded, and the drawing itself done in a child process that is stopped at a deadline and
// held to a memory limit. A filter's cost is not known before it runs (a turbulence of a million
// octaves, a blur as wide as the picture, filters chained on filters), so no list of parameters
// to refuse can be complete: only a deadline bounds them all.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "author/import/import.h"

namespace kovarn::author {

namespace {

constexpr int largest_embedding_depth = 4;

struct LoaderUnref {
  void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};
struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

struct ImageSize {
  int width = 0, height = 0;
};

void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  *static_cast<ImageSize*>(data) = {width, height};
  // Whatever is decoded after this is decoded at one pixel.
  gdk_pixbuf_loader_set_size(loader, 1, 1);
}

// The size an image's header gives, learnt by feeding the decoder a little at a time until it
// knows it; nullopt when no decoder knows the bytes (librsvg then draws nothing for them).
std::optional<ImageSize> image_size(std::string_view bytes) {
  std::unique_ptr<GdkPixbufLoader, LoaderUnref> loader(gdk_pixbuf_loader_new());
  ImageSize size;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &size);
  constexpr std::size_t chunk = 512;
  for (std::size_t at = 0; at < bytes.size() && size.width == 0; at += chunk) {
    const std::string_view part = bytes.substr(at, chunk);
    if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(part.data()),
                                 part.size(), nullptr)) {
      break;
    }
  }
  gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (size.width == 0) return std::nullopt;
  return size;
}

// The bytes and media type of a data: URL, as librsvg reads one: base64 or percent-encoded.
struct DataUrl {
  std::string media_type;
  std::string bytes;
};
std::optional<DataUrl> data_url(std::string_view url) {
  while (!url.empty() && std::isspace(static_cast<unsigned char>(url.front()))) {
    url.remove_prefix(1);
  }
  if (url.size() < 5 || g_ascii_strncasecmp(url.data(), "data:", 5) != 0) return std::nullopt;
  url.remove_prefix(5);
  const std::size_t comma = url.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string header(url.substr(0, comma));
  const std::string payload(url.substr(comma + 1));
  DataUrl result;
  result.media_type = header.substr(0, header.find(';'));
  if (header.size() >= 7 &&
      g_ascii_strcasecmp(header.c_str() + header.size() - 7, ";base64") == 0) {
    gsize size = 0;
    guchar* decoded = g_base64_decode(payload.c_str(), &size);
    result.bytes.assign(reinterpret_cast<const char*>(decoded), size);
    g_free(decoded);
  } else {
    GBytes* unescaped = g_uri_unescape_bytes(payload.c_str(), payload.size(), nullptr, nullptr);
    if (unescaped == nullptr) return std::nullopt;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(unescaped, &size));
    result.bytes.assign(data == nullptr ? "" : data, size);
    g_bytes_unref(unescaped);
  }
  return result;
}

std::string embedded_too_large(std::string_view svg, int depth);

// Bytes that begin as XML text or gzip-compressed data do: perhaps an SVG.
bool may_be_svg(std::string_view bytes) {
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  return bytes[first] == '<' || bytes.substr(first).starts_with("\xef\xbb\xbf<") ||
         bytes.starts_with("\x1f\x8b");
}

// No external entity is ever loaded: an SVG cannot reach a file or the network through one.
xmlParserInputPtr no_external_entities(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

// The first image below node that is over the limit, or one that is an SVG embedding one.
std::string node_too_large(xmlDoc* doc, xmlNode* node, int depth) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
      if (std::strcmp(reinterpret_cast<const char*>(attribute->name), "href") != 0) continue;
      std::unique_ptr<xmlChar, decltype(xmlFree)> value(
          xmlNodeListGetString(doc, attribute->children, 1), xmlFree);
      if (!value) continue;
      const std::optional<DataUrl> url = data_url(reinterpret_cast<const char*>(value.get()));
      if (!url) continue;
      // An SVG within: what it embeds in turn. Its media type need not say so, since the image
      // decoders know an SVG by its bytes.
      if (g_ascii_strcasecmp(url->media_type.c_str(), "image/svg+xml") == 0 ||
          may_be_svg(url->bytes)) {
        if (std::string why = embedded_too_large(url->bytes, depth + 1); !why.empty()) return why;
      }
      const std::optional<ImageSize> size = image_size(url->bytes);
      if (size &&
          static_cast<std::uint64_t>(size->width) * static_cast<std::uint64_t>(size->height) >
              pixel_limit) {
        return "it embeds an image of " + std::to_string(size->width) + " x " +
               std::to_string(size->height) + " pixels, more than can be imported";
      }
    }
    if (std::string why = node_too_large(doc, node->children, depth); !why.empty()) return why;
  }
  return "";
}

std::string embedded_too_large(std::string_view packed, int depth) {
  if (depth > largest_embedding_depth) return "it embeds SVG images within each other too deeply";
  const std::optional<std::string> text = unpacked_svg(packed);
  if (!text) return unpacked_too_large("it embeds an SVG image that");
  const std::string_view svg = *text;
  // Read as librsvg reads it: internal entities put in place as they are read (within
  // libxml2's limits on entities that grow out of bounds), no external entity, no network.
  xmlSetExternalEntityLoader(no_external_entities);
  std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(
      svg.data(), static_cast<int>(std::min<std::size_t>(svg.size(), INT32_MAX)), nullptr, nullptr,
      XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) return "";  // librsvg says what is wrong with it
  return node_too_large(doc.get(), xmlDocGetRootElement(doc.get()), depth);
}

bool under_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// What the child says through its pipe: "ok", or "error:" and the reason.
constexpr std::string_view drawn_word = "ok";
constexpr std::string_view error_word = "error:";

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

[[noreturn]] void draw_in_child(std::string_view bytes, int width, int height, bool crisp,
                                void* pixels, int answer) {
  if (!under_address_sanitizer()) {
    // The memory written to (the data limit counts the heap and every private writable mapping,
    // not the address space that allocators and thread pools only reserve, so a machine of many
    // cores draws as one of few). The address sanitizer maps terabytes of shadow memory: no
    // limit can be set under it.
    const rlimit memory{svg_memory_limit, svg_memory_limit};
    setrlimit(RLIMIT_DATA, &memory);
  }
  Decoded drawn = render_svg_unbounded(bytes, width, height, crisp);
  if (drawn.image) {
    std::memcpy(pixels, drawn.image->pixels.data(), drawn.image->pixels.size() * sizeof(Rgba));
    write_all(answer, drawn_word);
  } else {
    write_all(answer, std::string(error_word) + drawn.error);
  }
  ::_exit(0);
}

}  // namespace

std::optional<std::string> unpacked_svg(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != '\x1f' || bytes[1] != '\x8b') return std::string(bytes);
  GInputStream* packed =
      g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  GZlibDecompressor* gunzip = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP);
  GInputStream* stream = g_converter_input_stream_new(packed, G_CONVERTER(gunzip));
  g_object_unref(gunzip);
  g_object_unref(packed);
  std::string text;
  std::optional<std::string> result;
  for (;;) {
    char buffer[1 << 16];
    const gssize got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    // A damaged stream ends the text where it breaks: librsvg says what is wrong with it.
    if (got <= 0) {
      result = std::move(text);
      break;
    }
    if (text.size() + static_cast<std::size_t>(got) > unpacked_svg_limit) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  g_object_unref(stream);
  return result;
}

std::string unpacked_too_large(std::string_view what) {
  return std::string(what) + " unpacks to more than " +
         std::to_string(unpacked_svg_limit / (1024 * 1024)) + " MiB";
}

std::string svg_embeds_too_large(std::string_view bytes) {
  return embedded_too_large(bytes, 0);
}

Decoded render_svg(std::string_view bytes, int width, int height, bool crisp, int seconds) {
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > pixel_limit) {
    return {std::nullopt, too_large(width, height)};
  }
  const std::size_t pixel_bytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(Rgba);
  void* pixels = ::mmap(nullptr, std::max<std::size_t>(pixel_bytes, 1), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (pixels == MAP_FAILED) return {std::nullopt, "no memory to draw the SVG in"};
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) {
    ::munmap(pixels, std::max<std::size_t>(pixel_bytes, 1));
    return {std::nullopt, "cannot start drawing the SVG"};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    draw_in_child(bytes, width, height, crisp, pixels, answer[1]);
  }
  ::close(answer[1]);
  std::string said;
  bool late = false;
  if (child > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        late = true;
        ::kill(child, SIGKILL);
        break;
      }
      pollfd ready{answer[0], POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
      if (ready.revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(answer[0], buffer, sizeof buffer);
      if (got <= 0) break;
      said.append(buffer, static_cast<std::size_t>(got));
    }
    ::waitpid(child, nullptr, 0);
  }
  ::close(answer[0]);
  Decoded result;
  if (child < 0) {
    result.error = "cannot start drawing the SVG";
  } else if (late) {
    result.error = "the SVG takes longer than " + std::to_string(seconds) +
                   " seconds to draw (filters such as feTurbulence with many octaves can take "
                   "hours); nothing written";
  } else if (said == drawn_word) {
    SourceImage image{
        width, height,
        std::vector<Rgba>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
    std::memcpy(image.pixels.data(), pixels, pixel_bytes);
    result.image = std::move(image);
  } else if (said.starts_with(error_word)) {
    result.error = said.substr(error_word.size());
  } else {
    result.error = "the SVG cannot be drawn within the " +
                   std::to_string(svg_memory_limit / (1024 * 1024)) +
                   " MiB of memory an import may use";
  }
  ::munmap(pixels, std::max<std::size_t>(pixel_bytes, 1));
  return result;
}

}  // namespace kovarn::author
