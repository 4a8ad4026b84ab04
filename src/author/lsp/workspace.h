// The language server's workspace: the game folders it knows (found below the workspace folders
// or beside an opened file), one model of each with the editor's text for its open files held
// over the disk's, the names each file uses, check's findings and the last whole-game search's,
// and the diagnostics last published for each file. Positions are turned between the editor's
// lines and the bytes kovarn reads by the agreed encoding.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "author/lsp/game_names.h"
#include "author/lsp/text_map.h"
#include "author/model/findings.h"
#include "author/model/game_model.h"

namespace kovarn::author::lsp {

using nlohmann::json;

// An editor shows each finding where it stands: none is folded into check's count of the rest
// of its kind ("... and 3 more like it in this file").
inline constexpr int every_finding = std::numeric_limits<int>::max();

struct Document {
  std::string uri;
  std::filesystem::path game;  // its game folder; empty when it is no game's file
  std::string relative;        // below the game folder
  std::string text;            // as the editor holds it
  std::vector<std::string_view> lines;
  int version = 0;
};

// A large game (one whose whole check takes longer than an edit may wait) is checked whole in
// the background: between whole checks, an edited file is
// checked alone over an outline of the rest of the game (every other room and picture without
// its lines), and its findings are corrected by what the last whole check found that the
// outline does not show, and the other way round.
struct Game {
  std::filesystem::path folder;
  const GameModel& model() const { return *model_; }
  // The model to change: copied first while the background work reads it.
  GameModel& edit() {
    if (model_.use_count() > 1) model_ = std::make_shared<GameModel>(*model_);
    return *model_;
  }
  // The model as it is now, for the background work.
  std::shared_ptr<const GameModel> snapshot() const { return model_; }
  std::map<std::string, std::vector<NameUse>> names;  // by file below the folder
  std::vector<Finding> findings;                      // the last whole check's
  std::vector<Finding> search_findings;               // the last whole-game search's
  std::string walkthrough;                            // the shortest win that search found
  std::uint64_t generation = 0;                       // one more at each change
  std::uint64_t checked = UINT64_MAX;                 // the generation the whole check saw
  bool large = false;
  GameModel outline;
  std::map<std::string, std::vector<Finding>> outline_base;  // at the whole check's text
  std::map<std::string, std::vector<Finding>> scoped;        // each edited file's since
  std::set<std::string> pending;                             // files edited, not checked yet
  std::set<std::string> dirty;              // files whose diagnostics may have changed
  bool all_dirty = true;                    // every file's
  std::map<std::string, json> diagnostics;  // by file, as last built

 private:
  std::shared_ptr<GameModel> model_ = std::make_shared<GameModel>();
};

// A place in a game: its file below the folder and a line's index in the editor (from 0).
struct FilePlace {
  Game* game = nullptr;
  std::string relative;
  int line = 0;
  std::size_t column = 0;  // in the bytes kovarn reads
};

class Workspace {
 public:
  Encoding encoding = Encoding::utf16;

  // Finds the game folders at or below folder (a workspace folder), a few levels deep, without
  // following links or opening anything but folders.
  void add_workspace_folder(const std::filesystem::path& folder);
  // The game a file belongs to by where it stands (int.vor, act.vor, rooms/, gfx/, tests/),
  // read when it is not known yet; nullptr for a file of no game.
  Game* game_of_file(const std::filesystem::path& file, std::string& relative);

  void open_document(const std::string& uri, std::string text, int version);
  // Applies the edit's content changes (whole texts or ranges).
  void change(const std::string& uri, const json& changes, int version);
  void close(const std::string& uri);
  // A file made, changed or removed outside the editor.
  void file_changed(const std::string& uri);

  Document* document(const std::string& uri);
  std::map<std::filesystem::path, Game>& games() { return games_; }

  // A game whose whole check takes longer than this is checked whole in the background.
  double whole_check_ms = 5;

  // Checks each game whose model changed since: a small game whole, a large one's edited files
  // over its outline.
  void update_findings();
  // A large game whose whole check is older than its model.
  bool whole_check_wanted(const Game& game) const;
  // The findings of a whole check of the model at generation, made in the background.
  void take_whole_check(const std::filesystem::path& folder, std::uint64_t generation,
                        std::vector<Finding> findings);
  void take_search(Game& game, std::vector<Finding> findings, std::string walkthrough);
  // The publishDiagnostics notifications that differ from those sent last.
  std::vector<json> diagnostics_to_publish();

  // The editor's line of a game file (its Unicode text).
  std::string line_text(const Game& game, const std::string& relative, int line) const;
  int line_count(const Game& game, const std::string& relative) const;
  // The editor's position for a byte column and back.
  json position(const Game& game, const std::string& relative, int line, std::size_t column) const;
  json range(const Game& game, const std::string& relative, int line, std::size_t start,
             std::size_t end) const;
  // The range of a name's use in its file.
  json use_range(const Game& game, const std::string& relative, const NameUse& use) const;
  int editor_line(const Game& game, const std::string& relative, std::size_t index) const;
  std::string uri(const Game& game, const std::string& relative) const;
  std::optional<FilePlace> place(const std::string& uri, const json& position);
  // The bytes of a game file as the editor or the disk has them.
  std::optional<std::string> file_bytes(const Game& game, const std::string& relative) const;

  // The name used at a place, or nullptr.
  const NameUse* use_at(const FilePlace& place) const;
  // Every use of the name in the game, by file.
  std::vector<std::pair<std::string, const NameUse*>> uses_of(const Game& game, NameKind kind,
                                                              const std::string& name) const;

 private:
  Game& add_game(const std::filesystem::path& folder);
  void reread(Game& game, const std::string& relative);
  void set_held(Document& document);
  json diagnostics_of(const Game& game, const std::string& relative,
                      const std::vector<const Finding*>& findings) const;
  void whole_check(Game& game);
  std::vector<Finding> outline_findings(Game& game, const std::string& relative);
  void outline_file(Game& game, const std::string& relative);
  void build_diagnostics(Game& game);

  std::map<std::filesystem::path, Game> games_;
  std::map<std::string, Document> documents_;
  std::map<std::string, json> published_;  // by URI
};

}  // namespace kovarn::author::lsp
