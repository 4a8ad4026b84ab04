// Publishing a game as a web page: a folder, a zip of it, or one HTML file.
#include "author/publish/publish.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <iostream>
#include <optional>
#include <string_view>

#include "author/model/characters.h"
#include "author/model/commands.h"
#include "author/model/output_place.h"
#include "author/model/welcome.h"
#include "author/model/wording.h"
#include "author/publish/unused_files.h"
#include "console/cp437.h"
#include "files/file_writes.h"
#include "files/folders.h"
#include "files/game_folder.h"
#include "files/script_file.h"
#include "files/whole_file.h"
#include "interpreter/game_files.h"
#include "pack/game_pack.h"
#include "pack/zip_archive.h"
#include "text/text.h"

#ifndef KOVARN_WEB_FRONTEND_BUILD
#define KOVARN_WEB_FRONTEND_BUILD ""
#endif

namespace kovarn::author {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view welcome_picture = "welcome2.gfx";
// The front end's files a published folder holds, the page's template first, and the drawing
// editor's, which go along only when asked.
constexpr std::array<std::string_view, 6> page_files = {
    "index.html", "kovarn.js", "kovarn.wasm", "kovarn-page.js", "kovarn.css", "kovarn-icon.svg"};
constexpr std::array<std::string_view, 3> editor_files = {"editor.html", "kovarn-gfx.js",
                                                          "kovarn-gfx.wasm"};

// Markers of the page template (apps/web/index.html) that publishing fills in.
constexpr std::string_view config_start = "<script id=\"kovarn-config\" type=\"application/json\">";
constexpr std::string_view script_end = "</script>";
constexpr std::string_view title_element = "<title>kovarn</title>";
constexpr std::string_view style_link = "<link rel=\"stylesheet\" href=\"kovarn.css\">";
constexpr std::string_view program_script = "<script src=\"kovarn.js\"></script>";
constexpr std::string_view page_script = "<script src=\"kovarn-page.js\"></script>";
// A published folder also holds the web app manifest and the service worker that keeps the page
// offline, whose template (kovarn-sw.js) gets the version and the names of the files it keeps.
constexpr std::string_view manifest_name = "manifest.webmanifest";
constexpr std::string_view service_worker = "kovarn-sw.js";
constexpr std::string_view worker_version = "const version = 'unpublished';";
constexpr std::string_view worker_files = "const files = [];";

std::string read_or_fail(const fs::path& path, std::string_view what) {
  std::optional<std::string> bytes = read_whole_file(path).bytes;
  if (!bytes) throw PublishError("cannot read " + std::string(what) + " " + path.string());
  return *std::move(bytes);
}

void write_or_fail(const fs::path& path, std::string_view content) {
  fs::path scratch = path;
  scratch += ".new";
  if (!replace_file(path, scratch, content)) throw PublishError("cannot write " + path.string());
}

// Replaces the one occurrence of marker in text; PublishError when the template lacks it.
void replace_marker(std::string& text, std::string_view marker, std::string_view by) {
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
    if (static_cast<unsigned char>(c) >= 0x80) {
      append_utf8(html, cp437_characters[static_cast<unsigned char>(c)]);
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
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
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
    script.replace(at, 2, "<\\/");
  }
  return script;
}

// The game's title, the second script line of its header as packed; the folder's name when it
// has none.
std::string game_title(const std::vector<PackedFile>& files, const std::string& name) {
  const auto header = std::find_if(files.begin(), files.end(), [&](const PackedFile& file) {
    return !file.folder && file.path == name + "/int.vor";
  });
  if (header == files.end()) throw PublishError("no game header int.vor in the game folder");
  ScriptFile text = ScriptFile::from_text(header->content);
  const std::optional<std::string> marker = read_script_line(text);
  const std::optional<std::string> title = marker ? read_script_line(text) : std::nullopt;
  return title ? *title : name;
}

// The output's name with the suffix the browser or the site needs (".html", ".zip") when it has
// none of its kind.
fs::path with_suffix(const fs::path& out, PublishForm form) {
  std::string extension = out.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  fs::path named = out;
  if (form == PublishForm::single_file && extension != ".html" && extension != ".htm") {
    named += ".html";
  } else if (form == PublishForm::zip && extension != ".zip") {
    named += ".zip";
  }
  return named;
}

// The game's name as the page types it at the game prompt: it must name the folder (no "/",
// control byte...) and come back unchanged as the text answer kovarn reads.
void check_game_name(const std::string& name) {
  if (!is_game_folder_name(name) || !is_game_name(name) || text_answer(name) != name) {
    throw PublishError("the game folder's name " + shown_path(name) +
                       " cannot be published: the page types it at kovarn's game prompt and "
                       "packs the game under it, so it holds no comma, leading quote, blank at "
                       "either end, \\, : or control byte");
  }
}

// The page: the template with the game's name, title and pack filled in.
std::string page_for(std::string page, const std::string& name, const std::string& title) {
  const std::size_t start = page.find(config_start);
  const std::size_t end =
      start == std::string::npos ? start : page.find(script_end, start + config_start.size());
  if (end == std::string::npos) throw PublishError("the page template has no kovarn-config");
  const std::string config = "{\"program\": \"kovarn\", \"game\": " + json_string(name) +
                             ", \"pack\": " + json_string(pack_file_name) + "}";
  page.replace(start + config_start.size(), end - start - config_start.size(), config);
  replace_marker(page, title_element, "<title>" + html_text(title) + "</title>");
  return page;
}

fs::path program_folder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

}  // namespace

fs::path default_frontend() {
  const fs::path built = KOVARN_WEB_FRONTEND_BUILD;
  std::error_code error;
  if (!built.empty() && fs::exists(built / "kovarn.wasm", error)) return built;
  return program_folder() / ".." / "share" / "kovarn" / "web";
}

namespace {

// The web app manifest: the game's title and the page's icon, for a phone's home screen.
std::string manifest_for(const std::string& title) {
  const std::string name = json_string(text_of_bytes(title));
  return "{\n  \"name\": " + name + ",\n  \"short_name\": " + name +
         ",\n  \"start_url\": \"./\",\n  \"scope\": \"./\",\n  \"display\": \"standalone\",\n"
         "  \"background_color\": \"#000000\",\n  \"theme_color\": \"#000000\",\n"
         "  \"icons\": [{\"src\": \"kovarn-icon.svg\", \"sizes\": \"any\", "
         "\"type\": \"image/svg+xml\"}]\n}\n";
}

// The service worker for the files: their names, and a version made from their names and bytes
// (64-bit FNV-1a), so that a publish that changes any of them gives a new worker.
std::string service_worker_for(std::string worker, const std::vector<PackedFile>& files) {
  std::uint64_t hash = 14695981039346656037ULL;
  const auto mix = [&hash](std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    hash = (hash ^ 0xffU) * 1099511628211ULL;  // ends each piece
  };
  std::string names;
  for (const PackedFile& file : files) {
    mix(file.path);
    mix(file.content);
    names += (names.empty() ? "" : ", ") + json_string(file.path);
  }
  constexpr char hex[] = "0123456789abcdef";
  std::string version;
  for (int shift = 60; shift >= 0; shift -= 4) version += hex[(hash >> shift) & 15];
  replace_marker(worker, worker_version, "const version = '" + version + "';");
  replace_marker(worker, worker_files, "const files = [" + names + "];");
  return worker;
}

// The files of the published folder, the page and the pack included, in the order written.
std::vector<PackedFile> site_files(const fs::path& frontend, const std::string& page,
                                   const std::string& pack, const std::string& title, bool editor) {
  std::vector<PackedFile> files;
  for (const std::string_view file : page_files) {
    files.push_back(
        {std::string(file),
         file == "index.html" ? page : read_or_fail(frontend / file, "the web front end's file")});
  }
  if (editor) {
    for (const std::string_view file : editor_files) {
      files.push_back(
          {std::string(file), read_or_fail(frontend / file, "the drawing editor's file")});
    }
  }
  files.push_back({std::string(pack_file_name), pack});
  files.push_back({std::string(manifest_name), manifest_for(title)});
  files.push_back(
      {std::string(service_worker),
       service_worker_for(read_or_fail(frontend / service_worker, "the front end's file"), files)});
  return files;
}

// The single HTML file: the page with its style, scripts, program and pack inline.
std::string single_file_page(const fs::path& frontend, std::string html, const std::string& pack) {
  replace_marker(
      html, style_link,
      "<style>\n" + read_or_fail(frontend / "kovarn.css", "the page's style") + "</style>");
  const std::string data = "<script id=\"kovarn-wasm-data\" type=\"application/octet-stream\">" +
                           base64(read_or_fail(frontend / "kovarn.wasm", "the program")) +
                           "</script>\n<script id=\"kovarn-pack-data\" " +
                           "type=\"application/octet-stream\">" + base64(pack) + "</script>\n";
  replace_marker(html, program_script,
                 data + "<script>" +
                     inline_script(read_or_fail(frontend / "kovarn.js", "the program")) +
                     "</script>");
  replace_marker(html, page_script,
                 "<script>" + inline_script(read_or_fail(frontend / "kovarn-page.js", "the page")) +
                     "</script>");
  return html;
}

void make_parent_folder(const fs::path& file) {
  if (!file.parent_path().empty()) make_folders(file.parent_path());
}

// The pictures no room shows (and their descriptions) listed in the report, and taken out of
// files unless they are kept.
void sort_out_unused(const fs::path& game_folder, const std::string& name, bool keep,
                     std::vector<PackedFile>& files, PublishReport& report) {
  const std::vector<std::string> unused = unused_files(game_folder, name, files);
  std::erase_if(files, [&](const PackedFile& file) {
    if (std::find(unused.begin(), unused.end(), file.path) == unused.end()) return false;
    report.unused.push_back({file.path, file.content.size()});
    return !keep;
  });
}

// The welcome picture beside the game, else the installed one, else the one built in.
PackedFile welcome_to_pack(const fs::path& game_folder, PublishReport& report) {
  const fs::path welcome = welcome_picture_for(game_folder);
  if (welcome.empty()) {
    report.builtin_welcome = true;
    return {std::string(welcome_picture), std::string(builtin_welcome_picture())};
  }
  // Beside the game, the welcome picture is read by the same rule as the game's files, with
  // the folder holding it as their root.
  GameFileRead welcome_bytes = read_game_file(welcome.parent_path(), welcome.filename());
  if (!welcome_bytes) {
    throw PublishError("cannot read the welcome picture " + welcome.string() + ": " +
                       describe(welcome_bytes.fault));
  }
  return {std::string(welcome_picture), *std::move(welcome_bytes.bytes)};
}

// The game's files for the pack, the welcome picture last; PublishError, naming every file that
// stands in the way, when the game cannot be published. Fills in what was packed and left out.
std::vector<PackedFile> game_files_to_pack(const fs::path& game_folder, const std::string& name,
                                           bool keep_unused, PublishReport& report) {
  PublishedFiles chosen = published_files(game_folder, name);
  if (!chosen.refused.empty()) {
    std::string message = "the game cannot be published as it is; nothing written:";
    for (const std::string& refused : chosen.refused) message += "\n  " + refused;
    throw PublishError(message);
  }
  std::vector<PackedFile> files = std::move(chosen.files);
  report.left_out = std::move(chosen.left_out);
  sort_out_unused(game_folder, name, keep_unused, files, report);
  files.push_back(welcome_to_pack(game_folder, report));
  for (const PackedFile& file : files) {
    if (!file.folder) report.packed.push_back({file.path, file.content.size()});
  }
  return files;
}

void wrote(PublishReport& report, const fs::path& path, std::uintmax_t bytes) {
  report.written.push_back({path.string(), bytes});
  report.total_bytes += bytes;
}

// One file written whole where nothing stood or over what stood there.
void write_output_file(PublishReport& report, const std::string& content) {
  make_parent_folder(report.out);
  write_or_fail(report.out, content);
  wrote(report, report.out, content.size());
}

// The site's files into the folder report.out; the editor's files of an earlier publish removed
// when the editor is not among them.
void write_site_folder(PublishReport& report, const std::vector<PackedFile>& site, bool editor) {
  std::error_code error;
  make_folders(report.out);
  if (!fs::is_directory(report.out, error)) {
    throw PublishError("cannot make the folder " + report.out.string());
  }
  for (const PackedFile& file : site) {
    write_or_fail(report.out / file.path, file.content);
    wrote(report, report.out / file.path, file.content.size());
  }
  if (!editor) {
    for (const std::string_view file : editor_files) remove_file(report.out / file);
  }
}

}  // namespace

namespace {

fs::path game_folder_of(const fs::path& given) {
  const fs::path game = fs::absolute(given).lexically_normal();
  return game.filename().empty() ? game.parent_path() : game;
}

fs::path frontend_or_default(const fs::path& frontend) {
  const fs::path chosen = frontend.empty() ? default_frontend() : frontend;
  std::error_code error;
  if (!fs::exists(chosen / "kovarn.wasm", error)) {
    throw PublishError("no web front end in " + chosen.string() +
                       " (build it with ./dev.sh web, or give --frontend DIR)");
  }
  return chosen;
}

// The pack of the folder's files, the pictures no room shows left out unless kept.
PackedGame pack_folder(const fs::path& game_folder, bool keep_unused) {
  PackedGame game;
  game.name = game_folder.filename().string();
  const std::vector<PackedFile> files =
      game_files_to_pack(game_folder, game.name, keep_unused, game.report);
  game.pack = pack_files(files);
  game.title = game_title(files, game.name);
  return game;
}

void require_publishable_folder(const fs::path& game_folder) {
  if (const std::error_code missing = game_folder_error(game_folder)) {
    throw PublishError(no_game_folder(game_folder, missing));
  }
  check_game_name(game_folder.filename().string());
}

}  // namespace

PackedGame pack_game(const fs::path& game, bool keep_unused) {
  const fs::path game_folder = game_folder_of(game);
  require_publishable_folder(game_folder);
  return pack_folder(game_folder, keep_unused);
}

std::vector<PackedFile> page_files(const fs::path& frontend, const std::string& name,
                                   const std::string& title, bool editor) {
  const fs::path chosen = frontend_or_default(frontend);
  std::vector<PackedFile> files = site_files(
      chosen, page_for(read_or_fail(chosen / "index.html", "the page template"), name, title), "",
      title, editor);
  std::erase_if(files, [](const PackedFile& file) {
    return file.path == pack_file_name || file.path == service_worker;
  });
  return files;
}

PublishReport publish_game(const PublishOptions& options) {
  const fs::path game_folder = game_folder_of(options.game);
  require_publishable_folder(game_folder);
  const fs::path out = with_suffix(options.out, options.form);
  if (output_in_game_folder(game_folder, out)) {
    throw PublishError("the output " + out.string() +
                       " lies inside the game folder it publishes; write it elsewhere");
  }
  const fs::path frontend = frontend_or_default(options.frontend);
  PackedGame game = pack_folder(game_folder, options.keep_unused);
  PublishReport report = std::move(game.report);
  report.out = out;
  const std::string& pack = game.pack;
  const std::string page =
      page_for(read_or_fail(frontend / "index.html", "the page template"), game.name, game.title);
  if (options.form == PublishForm::single_file) {
    write_output_file(report, single_file_page(frontend, page, pack));
    return report;
  }
  const std::vector<PackedFile> site = site_files(frontend, page, pack, game.title, options.editor);
  if (options.form == PublishForm::zip) {
    const std::optional<std::string> zip = zip_files(site);
    if (!zip || unzip_files(*zip) != site) throw PublishError("cannot make the zip of the page");
    write_output_file(report, *zip);
  } else {
    write_site_folder(report, site, options.editor);
  }
  return report;
}

namespace {

void print_unused(const PublishReport& report, bool kept) {
  if (report.unused.empty()) return;
  std::cout << (kept ? "Packed, though no room shows them (no %D or LOADDRAW names them):\n"
                     : "Left out, as no room shows them (no %D or LOADDRAW names them; "
                       "--keep-unused packs them):\n");
  for (const PublishedFile& file : report.unused) {
    std::cout << "  " << shown_path(file.name) << "  " << counted(file.bytes, "byte") << "\n";
  }
}

// A path as a shell command takes it: in single quotes unless it is plain.
std::string shell_word(const fs::path& path) {
  const std::string text = path.string();
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("_./-+").find(c) != std::string_view::npos;
  });
  if (plain) return text;
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A page played from a folder needs a web server (browsers load no program from file: pages);
// the single file opens as it is.
void print_how_to_try(const fs::path& out, PublishForm form) {
  constexpr std::string_view serve = " && python3 -m http.server 8000\n";
  switch (form) {
    case PublishForm::folder:
      std::cout << "To try it here, serve the folder and open http://localhost:8000/:\n"
                << "  cd " << shell_word(out) << serve;
      break;
    case PublishForm::zip: {
      fs::path folder = out;
      folder.replace_extension();
      std::cout << "To try it here, unpack the zip, serve the folder and open "
                   "http://localhost:8000/:\n"
                << "  python3 -m zipfile -e " << shell_word(out) << " " << shell_word(folder)
                << " && cd " << shell_word(folder) << serve;
      break;
    }
    case PublishForm::single_file:
      std::cout << "To try it here, open it in a browser: file://"
                << fs::absolute(out).lexically_normal().string() << "\n";
      break;
  }
}

}  // namespace

Subcommand add_publish_command(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "publish",
      "Write a web page that plays the game: a folder to serve, a zip for a game-hosting site, "
      "or one HTML file");
  auto options = std::make_shared<PublishOptions>();
  auto single_file = std::make_shared<bool>(false);
  auto zip = std::make_shared<bool>(false);
  CLI::Option* single_file_flag =
      command->add_flag("--single-file", *single_file,
                        "Write one HTML file that holds everything (plays from the disk too)");
  CLI::Option* zip_flag = command->add_flag(
      "--zip", *zip, "Write the folder as a zip, index.html at its root, for a game-hosting site");
  command->add_flag("--editor", options->editor, "Ship the drawing editor's page too")
      ->excludes(single_file_flag);
  command->add_flag("--keep-unused", options->keep_unused,
                    "Pack the pictures no room shows too (they are left out and listed)");
  zip_flag->excludes(single_file_flag);
  command->add_option("--frontend", options->frontend,
                      "The web front end's folder (default: the one this program was built with)");
  command->add_option("GAME", options->game, "The game folder (welcome2.gfx lies beside it)")
      ->required();
  command
      ->add_option("OUT", options->out,
                   "The folder to write, or the HTML file (.html added), or the zip (.zip added)")
      ->required();
  return {command, [options, single_file, zip] {
            options->form = *single_file ? PublishForm::single_file
                            : *zip       ? PublishForm::zip
                                         : PublishForm::folder;
            PublishReport report;
            try {
              report = publish_game(*options);
            } catch (const PublishError& failure) {
              std::cerr << "kovarn-author publish: " << failure.what() << "\n";
              return 1;
            }
            std::cout << "Packed the game's files:\n";
            for (const PublishedFile& file : report.packed) {
              std::cout << "  " << shown_path(file.name) << "  " << counted(file.bytes, "byte")
                        << (report.builtin_welcome && file.name == welcome_picture
                                ? " (the one built into kovarn-author: none beside the game)"
                                : "")
                        << "\n";
            }
            print_unused(report, options->keep_unused);
            if (!report.left_out.empty()) {
              std::cout << "Left out (the page does not get them):\n";
              for (const LeftOutFile& file : report.left_out) {
                std::cout << "  " << shown_path(file.path) << "  " << file.reason << "\n";
              }
            }
            std::cout << "Wrote:\n";
            for (const PublishedFile& file : report.written) {
              std::cout << "  " << file.name << "  " << counted(file.bytes, "byte") << "\n";
            }
            std::cout << "Total: " << counted(report.total_bytes, "byte") << "\n";
            print_how_to_try(report.out, options->form);
            return 0;
          }};
}

}  // namespace kovarn::author
