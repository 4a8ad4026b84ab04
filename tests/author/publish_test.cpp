// kovarn-author publish through its command line: the folder holds the page with the game's name
// and title, the front end and a pack of exactly the game's files; the single file holds them
// all inline; what cannot be read or written fails with a message and status 1.
#include "author/publish.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "author/commands.h"
#include "pack/game_pack.h"
#include "support/support.h"

namespace kovarn::author {
namespace {

namespace fs = std::filesystem;
using kovarn::testing::read_file;
using kovarn::testing::source_dir;
using kovarn::testing::TempDir;
using kovarn::testing::write_file;

// Runs "publish" with args; returns the exit status as the program's main would.
int run_publish(const std::vector<std::string>& args) {
  CLI::App app("kovarn-author");
  add_publish_command(app);
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  reversed.push_back("publish");
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  }
  return 0;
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
    write_file(root / "tower/tests/win.txt", "> north\n");
    write_file(root / "tower/saves/mine.sav", " 5 \r\ngate\r\n 3 \r\n");
    // The page's own files, and small stand-ins for the compiled programs.
    for (const char* file : {"index.html", "editor.html", "kovarn-page.js", "kovarn.css"}) {
      fs::copy_file(source_dir() / "apps/web" / file, frontend / file);
    }
    write_file(frontend / "kovarn.js", "var KovarnModule = 1; // '</script>' in a string\n");
    write_file(frontend / "kovarn.wasm", std::string("\0asm\1\0\0\0", 8));
    write_file(frontend / "kovarn-gfx.js", "var KovarnModule = 2;\n");
    write_file(frontend / "kovarn-gfx.wasm", std::string("\0asm\1\0\0\1", 8));
  }
  // The game's files as the page must get them: the author's walkthroughs and savegames stay
  // behind, the empty saves folder goes along.
  std::vector<PackedFile> game_files() const {
    std::vector<PackedFile> files = files_of_folder(root / "tower", "tower");
    std::erase_if(files, [](const PackedFile& file) {
      return file.path.starts_with("tower/tests") || file.path.starts_with("tower/saves/");
    });
    files.push_back({"welcome2.gfx", read_file(root / "welcome2.gfx")});
    return files;
  }

  TempDir root;
  TempDir frontend_dir;
  fs::path frontend = frontend_dir.path();
  TempDir out;
};

TEST_F(Publish, FolderHoldsThePageTheFrontEndAndTheGamesPack) {
  ASSERT_EQ(run_publish({"--frontend", frontend.string(), (root / "tower").string(),
                         (out / "site").string()}),
            0);
  const fs::path site = out / "site";
  const std::string page = read_file(site / "index.html");
  EXPECT_NE(page.find(R"({"program": "kovarn", "game": "tower", "pack": "game.pack"})"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<title>The Tower</title>"), std::string::npos);
  EXPECT_NE(page.find("<script src=\"kovarn.js\"></script>"), std::string::npos);
  for (const char* file : {"kovarn.js", "kovarn.wasm", "kovarn-page.js", "kovarn.css",
                           "editor.html", "kovarn-gfx.js", "kovarn-gfx.wasm"}) {
    EXPECT_EQ(read_file(site / file), read_file(frontend / file)) << file;
  }
  std::optional<std::vector<PackedFile>> packed = unpack_files(read_file(site / "game.pack"));
  ASSERT_TRUE(packed);
  EXPECT_EQ(*packed, game_files());
  EXPECT_NE(std::find(packed->begin(), packed->end(), PackedFile{"tower/saves", "", true}),
            packed->end());
}

TEST_F(Publish, ReportListsThePackedFilesAndTheTotal) {
  PublishOptions options{root / "tower", out / "site", false, frontend};
  const PublishReport report = publish_game(options);
  std::vector<std::string> packed;
  for (const PublishedFile& file : report.packed) packed.push_back(file.name);
  EXPECT_EQ(packed, (std::vector<std::string>{"tower/act.vor", "tower/gfx/gate.gfx",
                                              "tower/int.vor", "tower/rooms/gate.rm",
                                              "tower/rooms/top.rm", "welcome2.gfx"}));
  std::uintmax_t total = 0;
  for (const PublishedFile& file : report.written) {
    EXPECT_EQ(fs::file_size(file.name), file.bytes) << file.name;
    total += file.bytes;
  }
  EXPECT_EQ(report.written.size(), 9u);
  EXPECT_EQ(report.total_bytes, total);
}

TEST_F(Publish, SingleFileHoldsEverythingInline) {
  const fs::path html_file = out / "play" / "tower.html";
  ASSERT_EQ(run_publish({"--single-file", "--frontend", frontend.string(),
                         (root / "tower").string(), html_file.string()}),
            0);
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

TEST_F(Publish, WhatCannotBeReadFailsWithStatusOne) {
  fs::remove(frontend / "kovarn.css");
  const std::vector<std::vector<std::string>> failing = {
      {"--frontend", frontend.string(), (root / "missing").string(), (out / "a").string()},
      {"--frontend", (out / "none").string(), (root / "tower").string(), (out / "b").string()},
      {"--frontend", frontend.string(), (root / "tower").string(), (out / "d").string()},
      {"--frontend", frontend.string(), (root / "tower").string(), "/proc/kovarn-site"},
  };
  for (const std::vector<std::string>& args : failing) {
    EXPECT_EQ(run_publish(args), 1) << args[2] << " " << args[3];
  }
  EXPECT_FALSE(fs::exists(out / "a"));
}

}  // namespace
}  // namespace kovarn::author
