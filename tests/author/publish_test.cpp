// kovarn-author publish through its command line: the folder holds the page with the game's name
// and title, the front end and a pack of exactly the files kovarn reads; the zip holds the same
// folder; the single file holds it all inline; what is left out is listed; the editor goes along
// only when asked; nothing is written into the game folder; what cannot be read or written
// fails with a message and status 1. A folder as it may arrive (links out of it, FIFOs, names a
// page cannot hold, a huge file) is never read through, never waited on, and never packed.
#include "author/publish/publish.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "author/model/commands.h"
#include "pack/game_pack.h"
#include "pack/zip_archive.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::run_author;
using kovarn::testing::RunResult;
using kovarn::testing::source_dir;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

// Runs "publish" with args; returns the exit status as the program's main would.
int run_publish(const std::vector<std::string>& args) {
  CLI::App app("kovarn-author");
  const Subcommand publish = add_publish_command(app);
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  reversed.push_back("publish");
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  }
  return publish.run();
}

std::string decode_base64(std::string_view text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    group = (group << 6) | static_cast<std::uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  return bytes;
}

// The text of the element <script id="ID" ...>...</script> in html.
std::string element_text(const std::string& html, const std::string& id) {
  const std::size_t at = html.find("id=\"" + id + "\"");
  if (at == std::string::npos) return "<missing " + id + ">";
  const std::size_t start = html.find('>', at) + 1;
  return html.substr(start, html.find("</script>", start) - start);
}

class Publish : public ::testing::Test {
 protected:
  Publish() {
    root.copy_fixture("play_tower");
    // What an author keeps beside the game: none of it is for the players.
    write_file(root / "tower/tests/win.txt", "> north\n");
    write_file(root / "tower/saves/mine.sav", " 5 \r\ngate\r\n 3 \r\n");
    write_file(root / "tower/NOTES-solution.txt", "climb, then north\n");
    write_file(root / "tower/map.dot", "digraph {}\n");
    write_file(root / "tower/rooms/gate.rm.orig", "an old copy\n");
    write_file(root / "tower/gfx/old/draft.gfx", "10 10 20 20 4\r\n");
    write_file(root / "tower/gfx/gate.txt", "A gate in a stone wall.\n");
    write_file(root / "tower/gfx/spoilers.txt", "The key is under the mat.\n");
    // The page's own files, and small stand-ins for the compiled programs.
    for (const char* file :
         {"index.html", "editor.html", "kovarn.css", "kovarn-sw.js", "kovarn-icon.svg"}) {
      fs::copy_file(source_dir() / "apps/web" / file, frontend / file);
    }
    write_file(frontend / "kovarn-page.js", "var kovarn = null; // the page's script, built\n");
    write_file(frontend / "kovarn.js", "var KovarnModule = 1; // '</script>' in a string\n");
    write_file(frontend / "kovarn.wasm", std::string("\0asm\1\0\0\0", 8));
    write_file(frontend / "kovarn-gfx.js", "var KovarnModule = 2;\n");
    write_file(frontend / "kovarn-gfx.wasm", std::string("\0asm\1\0\0\1", 8));
  }
  // The game's files as the page must get them: what kovarn reads, the pictures' descriptions
  // and the empty saves folder, sorted by path, then the welcome picture.
  std::vector<PackedFile> game_files(const std::string& name = "tower") const {
    std::vector<PackedFile> files;
    for (const char* file : {"act.vor", "gfx/gate.gfx", "gfx/gate.txt", "gfx/old/draft.gfx",
                             "int.vor", "rooms/gate.rm", "rooms/top.rm"}) {
      files.push_back({name + "/" + file, read_file(root / name / file)});
    }
    files.push_back({name + "/saves", "", true});
    files.push_back({"welcome2.gfx", read_file(root / "welcome2.gfx")});
    return files;
  }
  // The arguments of a publish that packs every picture, shown or not: these tests are of the
  // folder rule (Publish.PicturesNoRoomShows of what is left out by default).
  std::vector<std::string> publish_args(std::vector<std::string> options, const fs::path& to,
                                        const std::string& game = "tower") const {
    options.insert(options.end(), {"--keep-unused", "--frontend", frontend.string(),
                                   (root / game).string(), to.string()});
    return options;
  }

  TempDir root;
  TempDir frontend_dir;
  fs::path frontend = frontend_dir.path();
  TempDir out;
};

TEST_F(Publish, FolderHoldsThePageTheFrontEndAndWhatKovarnReads) {
  ASSERT_EQ(run_publish(publish_args({}, out / "site")), 0);
  const fs::path site = out / "site";
  const std::string page = read_file(site / "index.html");
  EXPECT_NE(page.find(R"({"program": "kovarn", "game": "tower", "pack": "game.pack"})"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<title>The Tower</title>"), std::string::npos);
  EXPECT_NE(page.find("<script src=\"kovarn.js\"></script>"), std::string::npos);
  for (const char* file : {"kovarn.js", "kovarn.wasm", "kovarn-page.js", "kovarn.css"}) {
    EXPECT_EQ(read_file(site / file), read_file(frontend / file)) << file;
  }
  for (const char* file : {"editor.html", "kovarn-gfx.js", "kovarn-gfx.wasm"}) {
    EXPECT_FALSE(fs::exists(site / file)) << file << " without --editor";
  }
  std::optional<std::vector<PackedFile>> packed = unpack_files(read_file(site / "game.pack"));
  ASSERT_TRUE(packed);
  EXPECT_EQ(*packed, game_files());
}

TEST_F(Publish, ReportListsThePackedFilesWhatWasLeftOutAndTheTotal) {
  PublishOptions options{root / "tower", out / "site", PublishForm::folder, false, frontend};
  options.keep_unused = true;
  const PublishReport report = publish_game(options);
  std::vector<std::string> packed;
  for (const PublishedFile& file : report.packed) packed.push_back(file.name);
  EXPECT_EQ(packed, (std::vector<std::string>{"tower/act.vor", "tower/gfx/gate.gfx",
                                              "tower/gfx/gate.txt", "tower/gfx/old/draft.gfx",
                                              "tower/int.vor", "tower/rooms/gate.rm",
                                              "tower/rooms/top.rm", "welcome2.gfx"}));
  std::vector<std::string> left_out;
  for (const LeftOutFile& file : report.left_out) left_out.push_back(file.path + " " + file.reason);
  EXPECT_EQ(left_out, (std::vector<std::string>{
                          "tower/NOTES-solution.txt not read by kovarn",
                          "tower/gfx/spoilers.txt a description of no picture",
                          "tower/map.dot not read by kovarn",
                          "tower/rooms/gate.rm.orig not read by kovarn",
                          "tower/saves/.keep a hidden file",
                          "tower/saves/mine.sav the author's savegame",
                          "tower/tests/ not read by kovarn",
                      }));
  std::uintmax_t total = 0;
  for (const PublishedFile& file : report.written) {
    EXPECT_EQ(fs::file_size(file.name), file.bytes) << file.name;
    total += file.bytes;
  }
  EXPECT_EQ(report.written.size(), 9u);
  EXPECT_EQ(report.total_bytes, total);

  // The command says the same.
  const RunResult run = run_author(out.path(), publish_args({"publish"}, out / "again"));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.transcript.find("Left out (the page does not get them):\n"
                                "  tower/NOTES-solution.txt  not read by kovarn\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_NE(run.transcript.find("  tower/saves/mine.sav  the author's savegame\n"),
            std::string::npos);
}

// The pictures no %D or LOADDRAW names, and their descriptions, are left out and listed, unless
// --keep-unused packs them (listed as such); the end says how to try the page.
TEST_F(Publish, PicturesNoRoomShowsAreLeftOutUnlessKept) {
  write_file(root / "tower/gfx/old/draft.txt", "A first try at the gate.\n");
  const std::vector<std::string> base = {"publish", "--frontend", frontend.string(),
                                         (root / "tower").string()};
  std::vector<std::string> args = base;
  args.push_back((out / "site").string());
  RunResult run = run_author(out.path(), args);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<PackedFile> expected = game_files();
  std::erase_if(expected, [](const PackedFile& f) { return f.path == "tower/gfx/old/draft.gfx"; });
  EXPECT_EQ(unpack_files(read_file(out / "site/game.pack")), expected);
  const std::string listed =
      "(no %D or LOADDRAW names them; --keep-unused packs them):\n"
      "  tower/gfx/old/draft.gfx  15 bytes\n"
      "  tower/gfx/old/draft.txt  25 bytes\n";
  EXPECT_NE(run.transcript.find("Left out, as no room shows them " + listed), std::string::npos)
      << run.transcript;
  EXPECT_TRUE(
      run.transcript.ends_with("To try it here, serve the folder and open "
                               "http://localhost:8000/:\n  cd " +
                               (out / "site").string() + " && python3 -m http.server 8000\n"))
      << run.transcript;

  args = base;
  args.insert(args.begin() + 1, "--keep-unused");
  args.push_back((out / "kept").string());
  run = run_author(out.path(), args);
  ASSERT_EQ(run.status, 0) << run.errors;
  expected = game_files();
  expected.insert(expected.begin() + 4,
                  {"tower/gfx/old/draft.txt", read_file(root / "tower/gfx/old/draft.txt")});
  EXPECT_EQ(unpack_files(read_file(out / "kept/game.pack")), expected);
  EXPECT_NE(run.transcript.find("Packed, though no room shows them (no %D or LOADDRAW names "
                                "them):\n  tower/gfx/old/draft.gfx  15 bytes\n"),
            std::string::npos)
      << run.transcript;

  // A zip and a single file say how they are tried too.
  args = base;
  args.insert(args.begin() + 1, "--zip");
  args.push_back((out / "up/tower.zip").string());
  run = run_author(out.path(), args);
  EXPECT_TRUE(
      run.transcript.ends_with("  python3 -m zipfile -e " + (out / "up/tower.zip").string() + " " +
                               (out / "up/tower").string() + " && cd " +
                               (out / "up/tower").string() + " && python3 -m http.server 8000\n"))
      << run.transcript;
  args = base;
  args.insert(args.begin() + 1, "--single-file");
  args.push_back((out / "one page").string());
  run = run_author(out.path(), args);
  EXPECT_TRUE(run.transcript.ends_with("To try it here, open it in a browser: file://" +
                                       (out / "one page.html").string() + "\n"))
      << run.transcript;
}

// With no welcome picture beside the game nor installed, the page gets the one built in, as
// test plays with, and the report says so.
TEST_F(Publish, TheBuiltInWelcomePictureWhenNoneIsBesideTheGame) {
  fs::remove(root / "welcome2.gfx");
  const RunResult run = run_author(out.path(), publish_args({"publish"}, out / "site"));
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::optional<std::vector<PackedFile>> packed =
      unpack_files(read_file(out / "site/game.pack"));
  ASSERT_TRUE(packed);
  ASSERT_FALSE(packed->empty());
  EXPECT_EQ(packed->back().path, "welcome2.gfx");
  EXPECT_EQ(packed->back().content, read_file(source_dir() / "games/welcome2.gfx"));
  EXPECT_NE(
      run.transcript.find(" bytes (the one built into kovarn-author: none beside the game)\n"),
      std::string::npos)
      << run.transcript;
}

TEST_F(Publish, TheEditorGoesAlongOnlyWhenAsked) {
  ASSERT_EQ(run_publish(publish_args({"--editor"}, out / "site")), 0);
  for (const char* file : {"editor.html", "kovarn-gfx.js", "kovarn-gfx.wasm"}) {
    EXPECT_EQ(read_file(out / "site" / file), read_file(frontend / file)) << file;
  }
  // Published again without it, the site no longer holds the editor of the earlier publish.
  ASSERT_EQ(run_publish(publish_args({}, out / "site")), 0);
  for (const char* file : {"editor.html", "kovarn-gfx.js", "kovarn-gfx.wasm"}) {
    EXPECT_FALSE(fs::exists(out / "site" / file)) << file;
  }
  EXPECT_TRUE(fs::exists(out / "site/index.html"));
  // One HTML file has no room for the editor: the two together are a usage error.
  const RunResult both =
      run_author(out.path(), publish_args({"publish", "--single-file", "--editor"}, out / "one"));
  EXPECT_EQ(both.status, 2) << both.errors;
  // Nor is it a zip.
  const RunResult forms =
      run_author(out.path(), publish_args({"publish", "--single-file", "--zip"}, out / "one"));
  EXPECT_EQ(forms.status, 2) << forms.errors;
  EXPECT_FALSE(fs::exists(out / "one.html"));
  EXPECT_FALSE(fs::exists(out / "one"));
}

TEST_F(Publish, ZipHoldsTheFolderWithIndexHtmlAtItsRoot) {
  ASSERT_EQ(run_publish(publish_args({"--editor"}, out / "site")), 0);
  ASSERT_EQ(run_publish(publish_args({"--zip", "--editor"}, out / "upload/tower.zip")), 0);
  std::optional<std::vector<PackedFile>> zipped = unzip_files(read_file(out / "upload/tower.zip"));
  ASSERT_TRUE(zipped);
  std::vector<std::string> names;
  for (const PackedFile& file : *zipped) {
    names.push_back(file.path);
    EXPECT_FALSE(file.folder) << file.path;
    EXPECT_EQ(file.content, read_file(out / "site" / file.path)) << file.path;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"editor.html", "game.pack", "index.html",
                                             "kovarn-gfx.js", "kovarn-gfx.wasm", "kovarn-icon.svg",
                                             "kovarn-page.js", "kovarn-sw.js", "kovarn.css",
                                             "kovarn.js", "kovarn.wasm", "manifest.webmanifest"}));
  // Compressed: the zip is smaller than the folder's files together (the page's script is most).
  std::uintmax_t folder_bytes = 0;
  for (const std::string& name : names) folder_bytes += fs::file_size(out / "site" / name);
  EXPECT_LT(fs::file_size(out / "upload/tower.zip"), folder_bytes / 2);
}

TEST_F(Publish, SingleFileHoldsEverythingInline) {
  const fs::path html_file = out / "play" / "tower.html";
  ASSERT_EQ(run_publish(publish_args({"--single-file"}, html_file)), 0);
  const std::string html = read_file(html_file);
  for (const char* external :
       {"src=\"kovarn.js\"", "src=\"kovarn-page.js\"", "href=\"kovarn.css\""}) {
    EXPECT_EQ(html.find(external), std::string::npos) << external;
  }
  EXPECT_NE(html.find(read_file(frontend / "kovarn.css")), std::string::npos);
  EXPECT_NE(html.find(read_file(frontend / "kovarn-page.js")), std::string::npos);
  EXPECT_NE(html.find("var KovarnModule = 1; // '<\\/script>' in a string"), std::string::npos);
  EXPECT_EQ(decode_base64(element_text(html, "kovarn-wasm-data")),
            read_file(frontend / "kovarn.wasm"));
  std::optional<std::vector<PackedFile>> packed =
      unpack_files(decode_base64(element_text(html, "kovarn-pack-data")));
  ASSERT_TRUE(packed);
  EXPECT_EQ(*packed, game_files());
}

TEST_F(Publish, AnOutputLacksItsSuffixGetsIt) {
  struct Case {
    std::vector<std::string> options;
    std::string out;
    std::string written;
  };
  const Case cases[] = {
      {{"--single-file"}, "site", "site.html"},
      {{"--single-file"}, "tower.htm", "tower.htm"},
      {{"--single-file"}, "Tower.HTML", "Tower.HTML"},
      {{"--single-file"}, "tower.zip", "tower.zip.html"},
      {{"--zip"}, "upload", "upload.zip"},
      {{"--zip"}, "tower.ZIP", "tower.ZIP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_publish(publish_args(c.options, out / c.out)), 0) << c.out;
    EXPECT_TRUE(fs::is_regular_file(out / c.written)) << c.out << " -> " << c.written;
    if (c.out != c.written) {
      EXPECT_FALSE(fs::exists(out / c.out)) << c.out;
    }
  }
}

TEST_F(Publish, NothingIsWrittenIntoTheGameFolder) {
  fs::create_directory_symlink(root / "tower/gfx", out / "into-game");
  const std::string header = read_file(root / "tower/int.vor");
  const std::vector<std::vector<std::string>> refused = {
      publish_args({}, root / "tower"),
      publish_args({}, root / "tower/site"),
      publish_args({}, root / "tower/rooms/../site"),
      publish_args({}, out / "into-game/site"),
      publish_args({"--zip"}, root / "tower/tower.zip"),
      publish_args({"--single-file"}, root / "tower/int.vor"),
      publish_args({"--single-file"}, root / "tower/int.vor.html"),
  };
  for (const std::vector<std::string>& args : refused) {
    std::vector<std::string> command = args;
    command.insert(command.begin(), "publish");
    const RunResult run = run_author(out.path(), command);
    EXPECT_EQ(run.status, 1) << args.back();
    EXPECT_NE(run.errors.find("lies inside the game folder it publishes"), std::string::npos)
        << run.errors;
  }
  EXPECT_EQ(read_file(root / "tower/int.vor"), header);
  for (const char* made : {"site", "tower.zip", "int.vor.html", "gfx/site"}) {
    EXPECT_FALSE(fs::exists(root / "tower" / made)) << made;
  }
  // Beside the game folder is not inside it, nor is a folder whose name only begins the same.
  EXPECT_EQ(run_publish(publish_args({}, root / "tower-site")), 0);
  EXPECT_EQ(run_publish(publish_args({"--single-file"}, root / "tower.html")), 0);
}

TEST_F(Publish, AGameNamedWithMarkupKeepsThePagesConfigurationWhole) {
  const std::string name = "<!--<script>&\"q\" ok";
  fs::rename(root / "tower", root / name);
  ASSERT_EQ(run_publish(publish_args({}, out / "site", name)), 0);
  const std::string page = read_file(out / "site/index.html");
  const std::string config = element_text(page, "kovarn-config");
  // Inside a script element "<!--" and "<script" change how the element ends: the name's
  // markup characters are written as JSON escapes, so the element holds none.
  EXPECT_EQ(config, R"({"program": "kovarn", "game": "\u003c!--\u003cscript\u003e\u0026\"q\" ok", )"
                    R"("pack": "game.pack"})");
  EXPECT_EQ(config.find('<'), std::string::npos);
  std::optional<std::vector<PackedFile>> packed = unpack_files(read_file(out / "site/game.pack"));
  ASSERT_TRUE(packed);
  EXPECT_EQ(*packed, game_files(name));
}

TEST_F(Publish, AGameNameThePageCannotTypeIsRefused) {
  // The page types the folder's name at kovarn's game prompt, which reads it as a text answer.
  for (const char* name : {"a,b", " lead", "trail ", "\"quoted\""}) {
    SCOPED_TRACE(name);
    fs::create_directory(root / name);
    fs::copy(root / "tower", root / name, fs::copy_options::recursive);
    const RunResult run = run_author(out.path(), publish_args({"publish"}, out / "site", name));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot be published: the page types it at kovarn's game prompt"),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(out / "site"));
  }
}

TEST_F(Publish, WhatCannotBeReadFailsWithStatusOne) {
  fs::remove(frontend / "kovarn.css");
  const std::vector<std::vector<std::string>> failing = {
      {"--frontend", frontend.string(), (root / "missing").string(), (out / "a").string()},
      {"--frontend", (out / "none").string(), (root / "tower").string(), (out / "b").string()},
      {"--frontend", frontend.string(), (root / "tower").string(), (out / "d").string()},
      {"--frontend", frontend.string(), (root / "tower").string(), "/proc/kovarn-site"},
      {"--zip", "--frontend", frontend.string(), (root / "tower").string(), "/proc/k.zip"},
  };
  for (const std::vector<std::string>& args : failing) {
    EXPECT_EQ(run_publish(args), 1) << args[args.size() - 2] << " " << args.back();
  }
  EXPECT_FALSE(fs::exists(out / "a"));
}

// publish on a game folder that cannot be trusted, through the program itself (a hang or a
// crash fails the run, not the test process).
class PublishUntrusted : public Publish {
 protected:
  RunResult publish(const std::string& game = "tower") {
    return run_author(out.path(), publish_args({"publish"}, out / "site", game), {}, 30);
  }
  // Expects publish to refuse with a message naming the file, writing nothing.
  void expect_refused(const std::string& named, const std::string& why) {
    const RunResult run = publish();
    EXPECT_EQ(run.status, 1) << run.transcript;
    EXPECT_NE(run.errors.find(named + ": " + why), std::string::npos) << run.errors;
    EXPECT_EQ(run.transcript.find("root:"), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "site"));
  }
};

TEST_F(PublishUntrusted, LinksOutOfTheGameFolderAreRefusedNamingTheLink) {
  write_file(root / "beside/pic.gfx", "10 10 20 20 4\r\n");
  struct Case {
    std::string link;
    fs::path target;
  };
  const Case cases[] = {
      {"rooms/x.rm", "/etc/passwd"},
      {"gfx/s.gfx", "../../beside/pic.gfx"},  // a picture in a folder beside the game
      {"int.vor", "/etc/passwd"},
      {"act.vor", "../beside/../../../../../../etc/passwd"},
      {"gfx/gone.gfx", "/nowhere/at/all.gfx"},  // dangling, and outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const fs::path link = root / "tower" / c.link;
    const fs::path moved = root / "moved";
    if (fs::exists(link)) fs::rename(link, moved);
    fs::create_symlink(c.target, link);
    expect_refused("tower/" + c.link, "a link to a place outside the game folder");
    fs::remove(link);
    if (fs::exists(moved)) fs::rename(moved, link);
  }
  // The welcome picture beside the game, as a link out.
  fs::rename(root / "welcome2.gfx", root / "beside/welcome2.gfx");
  fs::create_symlink("/etc/passwd", root / "welcome2.gfx");
  const RunResult welcome = publish();
  EXPECT_EQ(welcome.status, 1);
  EXPECT_NE(
      welcome.errors.find("cannot read the welcome picture " + (root / "welcome2.gfx").string() +
                          ": a link to a place outside the game folder"),
      std::string::npos)
      << welcome.errors;
  fs::remove(root / "welcome2.gfx");
  fs::rename(root / "beside/welcome2.gfx", root / "welcome2.gfx");
  // A folder of the game that is a link out.
  fs::rename(root / "tower/gfx", root / "beside/gfx");
  fs::create_directory_symlink(root / "beside/gfx", root / "tower/gfx");
  expect_refused("tower/gfx", "a link to a place outside the game folder");
}

TEST_F(PublishUntrusted, LinksInsideTheFolderPackTheirTargetUnderTheirOwnName) {
  fs::create_symlink("gate.gfx", root / "tower/gfx/alias.gfx");
  fs::create_symlink("../rooms/top.rm", root / "tower/gfx/alias.txt");
  // Left out, so never read, whatever they lead to.
  fs::create_symlink("/etc/shadow", root / "tower/NOTES.txt");
  fs::create_symlink("/etc/shadow", root / "tower/saves/k.sav");
  const RunResult run = publish();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::optional<std::vector<PackedFile>> packed =
      unpack_files(read_file(out / "site/game.pack"));
  ASSERT_TRUE(packed);
  std::vector<PackedFile> expected = game_files();
  expected.insert(expected.begin() + 1,
                  {"tower/gfx/alias.gfx", read_file(root / "tower/gfx/gate.gfx")});
  expected.insert(expected.begin() + 2,
                  {"tower/gfx/alias.txt", read_file(root / "tower/rooms/top.rm")});
  EXPECT_EQ(*packed, expected);
  EXPECT_NE(run.transcript.find("  tower/NOTES.txt  a link to a place outside the game folder, "
                                "never followed\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_NE(run.transcript.find("  tower/saves/k.sav  the author's savegame\n"), std::string::npos);
  // A link to a folder inside is not followed: the pictures would be packed twice over.
  fs::remove_all(out / "site");
  fs::create_directory_symlink("old", root / "tower/gfx/new");
  expect_refused("tower/gfx/new", "a link to a folder, which publish does not follow");
  fs::remove(root / "tower/gfx/new");
  fs::create_symlink("loop.rm", root / "tower/rooms/loop.rm");
  expect_refused("tower/rooms/loop.rm", "a link that leads round in a loop");
}

TEST_F(PublishUntrusted, FifosAreSkippedWithoutWaiting) {
  // Nothing writes to these FIFOs: opening one for reading would wait for ever.
  std::vector<PackedFile> expected = game_files();
  expected.erase(expected.begin());  // no act.vor
  fs::remove(root / "tower/act.vor");
  for (const char* fifo : {"rooms/f.rm", "gfx/f.gfx", "act.vor", "notes"}) {
    ASSERT_EQ(::mkfifo((root / "tower" / fifo).c_str(), 0644), 0) << fifo;
  }
  const RunResult run = publish();
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const char* fifo : {"rooms/f.rm", "gfx/f.gfx", "act.vor", "notes"}) {
    EXPECT_NE(run.transcript.find("  tower/" + std::string(fifo) +
                                  "  a FIFO, device or socket, never opened\n"),
              std::string::npos)
        << fifo << "\n"
        << run.transcript;
  }
  const std::optional<std::vector<PackedFile>> packed =
      unpack_files(read_file(out / "site/game.pack"));
  ASSERT_TRUE(packed);
  EXPECT_EQ(*packed, expected);
}

TEST_F(PublishUntrusted, NamesAPageCannotHoldAreRefusedNamingTheFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"rooms/a\\b.rm", "tower/rooms/a\\b.rm"},
      {"gfx/c:d.gfx", "tower/gfx/c:d.gfx"},
      {"rooms/two\nlines.rm", "tower/rooms/two\\x0alines.rm"},
      {"gfx/tab\there.txt", "tower/gfx/tab\\x09here.txt"},
      {"gfx/sub:folder/x.gfx", "tower/gfx/sub:folder/x.gfx"},
  };
  for (const auto& [file, shown] : cases) {
    SCOPED_TRACE(shown);
    write_file(root / "tower" / file, "10 10 20 20 4\r\n");
    expect_refused(shown, "a name that cannot be used");
    fs::remove(root / "tower" / file);
  }
  // The same names where kovarn never looks are only left out.
  write_file(root / "tower/tests/c:d.txt", "> north\n");
  write_file(root / "tower/plan\\b.txt", "x\n");
  EXPECT_EQ(publish().status, 0);
}

TEST_F(PublishUntrusted, AGameFolderNameAPackCannotHoldIsRefused) {
  for (const char* name : {"c:tower", "back\\slash"}) {
    SCOPED_TRACE(name);
    fs::copy(root / "tower", root / name, fs::copy_options::recursive);
    const RunResult run = publish(name);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot be published: the page types it at kovarn's game prompt"),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(out / "site"));
  }
}

TEST_F(PublishUntrusted, AFileOverTheSizeLimitIsRefusedWithoutBeingRead) {
  // 200 MB of nothing on the disk: a sparse file.
  write_file(root / "tower/rooms/big.rm", "");
  fs::resize_file(root / "tower/rooms/big.rm", 200u * 1024 * 1024);
  expect_refused("tower/rooms/big.rm", "a file over the limit of 16 MB");
  // The program's peak memory, the largest of the children this test waited for, stays below
  // half the file's size (a sanitizer's build takes some 70 MB to start).
  struct rusage usage {};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
  if (!kovarn::testing::sanitized_memory) {
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "KB";
  }
  // Left out where kovarn never looks, it is not read either.
  fs::rename(root / "tower/rooms/big.rm", root / "tower/big-notes.txt");
  const RunResult run = publish();
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
  if (!kovarn::testing::sanitized_memory) {
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "KB";
  }
}

}  // namespace
}  // namespace kovarn::author
