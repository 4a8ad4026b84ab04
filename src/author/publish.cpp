// Publishing a game as a web page.
#include "author/publish.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <iostream>
#include <optional>
#include <string_view>

#include "author/commands.h"
#include "author/welcome.h"
#include "console/cp437.h"
#include "files/file_writes.h"
#include "files/script_file.h"
#include "files/whole_file.h"
#include "pack/game_pack.h"

#ifndef KOVARN_WEB_FRONTEND_BUILD
// Publishes a game as a web page, either a folder to serve or one HTML file. publish_game finds
// the title, the front end and the welcome picture, packs the game's files, fills in the page
// template, and writes the result while it builds a report. The helpers ending in or_fail, and
// replace_marker, throw PublishError, so one handler in the command reports what went wrong. Text
// from the game passes through json_string or html_text before it enters the page, and scripts
// pass through inline_script. An empty value here makes default_frontend look beside the program.
#define KOVARN_WEB_FRONTEND_BUILD ""
#endif

namespace kovarn::author {

namespace {

namespace fs = std::filesystem;

// Also the picture's path inside the pack, where it stands beside the game's folder just as on
// disk.
constexpr std::string_view welcome_picture = "welcome2.gfx";
// Both the file written in folder mode and the name the page's config gives, so the two must stay
// the same.
constexpr std::string_view pack_name = "game.pack";
// The front end's files a published folder holds, the page's template first.
constexpr std::array<std::string_view, 8> frontend_files = {
    "index.html", "kovarn.js",   "kovarn.wasm",   "kovarn-page.js",
    "kovarn.css", "editor.html", "kovarn-gfx.js", "kovarn-gfx.wasm"};

// Markers of the page template (apps/web/index.html) that publishing fills in.
constexpr std::string_view config_start = "<script id=\"kovarn-config\" type=\"application/json\">";
constexpr std::string_view script_end = "</script>";
// The markers are matched byte for byte: a changed space or attribute in the template makes
// publishing fail with PublishError. This one is replaced in both modes, the three below only for
// a single file.
constexpr std::string_view title_element = "<title>kovarn</title>";
constexpr std::string_view style_link = "<link rel=\"stylesheet\" href=\"kovarn.css\">";
constexpr std::string_view program_script = "<script src=\"kovarn.js\"></script>";
constexpr std::string_view page_script = "<script src=\"kovarn-page.js\"></script>";

// what names the file's role in the message, as in "cannot read the page template" followed by the
// path.
std::string read_or_fail(const fs::path& path, std::string_view what) {
  std::optional<std::string> bytes = read_whole_file(path).bytes;
  if (!bytes) throw PublishError("cannot read " + std::string(what) + " " + path.string());
  return *std::move(bytes);
}

void write_or_fail(const fs::path& path, std::string_view content) {
  fs::path scratch = path;
  // The scratch name lies in the same folder as the target: game.pack is prepared as
  // game.pack.new.
  scratch += ".new";
  if (!replace_file(path, scratch, content)) throw PublishError("cannot write " + path.string());
}

// Replaces the one occurrence of marker in text; PublishError when the template lacks it.
void replace_marker(std::string& text, std::string_view marker, std::string_view by) {
  // Only the first occurrence is found and replaced, so text put in earlier must not hold a later
  // marker.
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) {
    throw PublishError("the page template has no " + std::string(marker));
  }
  text.replace(at, marker.size(), by);
}

// Text as a JSON string that is safe inside a script element.
std::string json_string(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
      constexpr char hex[] = "0123456789abcdef";
      json += "\\u00";
      json += hex[byte >> 4];
      json += hex[byte & 15];
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// Game text for the page: its bytes as the screen shows them (code page 437), in UTF-8.
std::string html_text(std::string_view text) {
  std::string html;
  for (const char c : text) {
    const char32_t u = cp437_characters[static_cast<unsigned char>(c)];
    // Characters below U+0800 take two bytes in UTF-8: byte 0x82 is U+00E9 and becomes C3 A9.
    if (static_cast<unsigned char>(c) >= 0x80 && u < 0x800) {
      html += static_cast<char>(0xC0 | (u >> 6));
      html += static_cast<char>(0x80 | (u & 0x3F));
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      // The other characters of the code page take three bytes: 0xB0 is U+2591 and becomes E2 96
      // 91.
      html += static_cast<char>(0xE0 | (u >> 12));
      html += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      html += static_cast<char>(0x80 | (u & 0x3F));
    } else if (c == '&') {
      html += "&amp;";
    } else if (c == '<') {
      html += "&lt;";
    } else if (c == '>') {
      html += "&gt;";
    } else {
      html += c;
    }
  }
  return html;
}

std::string base64(std::string_view bytes) {
  constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Each group of three bytes, a partial one included, gives four characters: 2 bytes give (2 + 2)
  // / 3 * 4 = 4.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes missing from the last group count as zero bits and show as = signs. "Ma" makes
    // 0x4D6100, whose first three groups of six bits are 19, 22 and 4, so the text is TWE=.
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    text += digits[(group >> 18) & 63];
    text += digits[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? digits[group & 63] : '=';
  }
  return text;
}

// A script's text inside a script element: "</script" would end the element early.
std::string inline_script(std::string script) {
  for (std::size_t at = script.find("</script"); at != std::string::npos;
       at = script.find("</script", at)) {
    // Inside a JavaScript string the added backslash changes nothing, as \/ means /. The search
    // goes on from the same place and cannot find the altered text again.
    script.replace(at, 2, "<\\/");
  }
  return script;
}

// The game's title, the second script line of its header; the folder's name when it has none.
std::string game_title(const fs::path& game, const std::string& name) {
  std::optional<ScriptFile> header = ScriptFile::open(game / "int.vor");
  if (!header) throw PublishError("no game header " + (game / "int.vor").string());
  // The marker line is read only to get past it and its text is not checked here. A header that
  // ends after it has no title, so the folder's name is used.
  const std::optional<std::string> marker = read_script_line(*header);
  const std::optional<std::string> title = marker ? read_script_line(*header) : std::nullopt;
  return title ? *title : name;
}

// The page: the template with the game's name, title and pack filled in.
std::string page_for(std::string page, const std::string& name, const std::string& title) {
  // The config is found by its opening tag and the next closing tag, so whatever the template
  // holds between them is replaced whole. A missing opening tag makes end npos as well, and one
  // test covers both cases.
  const std::size_t start = page.find(config_start);
  const std::size_t end =
      start == std::string::npos ? start : page.find(script_end, start + config_start.size());
  if (end == std::string::npos) throw PublishError("the page template has no kovarn-config");
  const std::string config = "{\"program\": \"kovarn\", \"game\": " + json_string(name) +
                             ", \"pack\": " + json_string(pack_name) + "}";
  page.replace(start + config_start.size(), end - start - config_start.size(), config);
  // Escaping keeps a title with < or & from being read as markup.
  replace_marker(page, title_element, "<title>" + html_text(title) + "</title>");
  return page;
}

// Follows the Linux link to the running program, so the answer does not depend on the current
// folder or on how the program was called.
fs::path program_folder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

}  // namespace

fs::path default_frontend() {
  const fs::path built = KOVARN_WEB_FRONTEND_BUILD;
  std::error_code error;
  // Tests for the program file, not just the folder: a build folder where the web part was not
  // built is passed over for the installed one.
  if (!built.empty() && fs::exists(built / "kovarn.wasm", error)) return built;
  return program_folder() / ".." / "share" / "kovarn" / "web";
}

// Fails by throwing PublishError. The title, the front end, the game's files and the welcome
// picture are all dealt with before the first write, so a problem with one of them leaves the
// output as it was.
PublishReport publish_game(const PublishOptions& options) {
  const fs::path game = fs::absolute(options.game).lexically_normal();
  std::string name = game.filename().string();
  // /games/cave/ has an empty last part, so the name cave comes from its parent; game_folder below
  // drops the trailing slash in the same way.
  if (name.empty()) name = game.parent_path().filename().string();
  const fs::path game_folder = game.filename().empty() ? game.parent_path() : game;
  const std::string title = game_title(game_folder, name);
  const fs::path frontend = options.frontend.empty() ? default_frontend() : options.frontend;
  std::error_code error;
  if (!fs::exists(frontend / "kovarn.wasm", error)) {
    throw PublishError("no web front end in " + frontend.string() +
                       " (build it with ./dev.sh web, or give --frontend DIR)");
  }

  std::vector<PackedFile> files;
  try {
    // The packed paths begin with the game's name, which the filter and the welcome picture's
    // place beside it rely on.
    files = files_of_folder(game_folder, name);
  } catch (const fs::filesystem_error& failure) {
    throw PublishError("cannot read the game: " + std::string(failure.what()));
  }
  // The author's walkthroughs would give the game away, and the author's own savegames would
  // replace a player's of the same name each time the page loads: only the empty saves folder
  // goes along.
  std::erase_if(files, [&name](const PackedFile& file) {
    // Matches the folder itself or something below it. For a game named cave, cave/tests and
    // cave/tests/a.txt match tests, while cave/tests2 does not because of the added slash.
    const auto below = [&](std::string_view folder) {
      const std::string prefix = name + "/" + std::string(folder);
      return file.path == prefix || file.path.rfind(prefix + "/", 0) == 0;
    };
    return below("tests") || (below("saves") && file.path != name + "/saves");
  });
  const fs::path welcome = welcome_picture_for(game_folder);
  if (welcome.empty()) {
    throw PublishError("no " + std::string(welcome_picture) + " beside the game, nor installed");
  }
  // Added after the filter, at the top level of the pack and not under the game's name.
  files.push_back({std::string(welcome_picture), read_or_fail(welcome, "the welcome picture")});
  PublishReport report;
  for (const PackedFile& file : files) {
    // Folder entries go into the pack too, but only files are listed in the report.
    if (!file.folder) report.packed.push_back({file.path, file.content.size()});
  }
  const std::string pack = pack_files(files);
  const std::string page =
      page_for(read_or_fail(frontend / "index.html", "the page template"), name, title);

  // Called after a write has succeeded, so the total counts written files only; the packed files
  // are not added a second time.
  auto wrote = [&report](const fs::path& path, std::uintmax_t bytes) {
    report.written.push_back({path.string(), bytes});
    report.total_bytes += bytes;
  };
  // Everything is put together in memory first, so a missing front end file or marker stops this
  // mode before it writes. The program and the pack go in as base64, because raw bytes cannot
  // stand in an HTML text.
  if (options.single_file) {
    std::string html = page;
    replace_marker(
        html, style_link,
        "<style>\n" + read_or_fail(frontend / "kovarn.css", "the page's style") + "</style>");
    const std::string data = "<script id=\"kovarn-wasm-data\" type=\"application/octet-stream\">" +
                             base64(read_or_fail(frontend / "kovarn.wasm", "the program")) +
                             "</script>\n<script id=\"kovarn-pack-data\" " +
                             "type=\"application/octet-stream\">" + base64(pack) + "</script>\n";
    // The data elements come before the program's script, so they are already in the document when
    // that script runs.
    replace_marker(html, program_script,
                   data + "<script>" +
                       inline_script(read_or_fail(frontend / "kovarn.js", "the program")) +
                       "</script>");
    // The program's text put in above cannot be mistaken for this marker: inline_script has broken
    // up each "</script" in it, and the marker contains one.
    replace_marker(html, page_script,
                   "<script>" +
                       inline_script(read_or_fail(frontend / "kovarn-page.js", "the page")) +
                       "</script>");
    // A plain file name such as game.html has no parent folder to make. An error here is not
    // tested, as the write that follows throws if the folder is missing.
    if (!options.out.parent_path().empty())
      fs::create_directories(options.out.parent_path(), error);
    write_or_fail(options.out, html);
    wrote(options.out, html.size());
    return report;
  }

  fs::create_directories(options.out, error);
  // The folder may exist already, so what counts is whether it is there now, not whether it was
  // just made.
  if (!fs::is_directory(options.out, error)) {
    throw PublishError("cannot make the folder " + options.out.string());
  }
  for (const std::string_view file : frontend_files) {
    // The page is the filled-in template; the other files are copied as they are. They are read
    // and written in turn, so a failure part way leaves the earlier ones in the output folder.
    const std::string content =
        file == "index.html" ? page : read_or_fail(frontend / file, "the web front end's file");
    write_or_fail(options.out / file, content);
    wrote(options.out / file, content.size());
  }
  // The pack is written last, under the name the page's config gives.
  write_or_fail(options.out / pack_name, pack);
  wrote(options.out / pack_name, pack.size());
  return report;
}

void add_publish_command(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "publish", "Write a web page that plays the game: a folder to serve, or one HTML file");
  // Shared with the callback, which runs during parsing once the options have been stored.
  auto options = std::make_shared<PublishOptions>();
  command->add_flag("--single-file", options->single_file,
                    "Write one HTML file that holds everything (plays from the disk too)");
  // Left empty when not given, and publish_game then asks default_frontend.
  command->add_option("--frontend", options->frontend,
                      "The web front end's folder (default: the one this program was built with)");
  command->add_option("GAME", options->game, "The game folder (welcome2.gfx lies beside it)")
      ->required();
  command->add_option("OUT", options->out, "The folder to write, or the HTML file")->required();
  command->callback([options] {
    // Declared outside the try block because the lists below are printed from it after publishing
    // is done.
    PublishReport report;
    try {
      report = publish_game(*options);
    } catch (const PublishError& failure) {
      std::cerr << "kovarn-author publish: " << failure.what() << "\n";
      finish(1);
    }
    std::cout << "Packed the game's files:\n";
    for (const PublishedFile& file : report.packed) {
      std::cout << "  " << file.name << "  " << file.bytes << " bytes\n";
    }
    std::cout << "Wrote:\n";
    for (const PublishedFile& file : report.written) {
      std::cout << "  " << file.name << "  " << file.bytes << " bytes\n";
    }
    std::cout << "Total: " << report.total_bytes << " bytes\n";
  });
}

}  // namespace kovarn::author
