// kovarn-author lsp: a language server for kovarn games over standard input and output. The
// workspace holds one or more game folders; each is read as check reads it, with the text the
// editor holds for its open files in place of the disk's, and answered from one model per
// game: check's findings as diagnostics after each edit, the whole-game search's findings after
// a pause in typing (from a search in the background that the next edit stops), and navigation,
// rename, completion, hover and code actions from the names each file uses. Once a game's
// whole check or search in the background is taken and its diagnostics published, the server
// sends $/kovarn/checked or $/kovarn/searched (params: the game folder's uri), which editors
// pass over and scripts wait for.
#pragma once

#include <istream>
#include <ostream>

namespace kovarn::author::lsp {

struct ServerOptions {
  int search_pause_ms = 400;  // the pause in typing after which the whole-game search starts
  bool search = true;         // false: no whole-game search
};

// Serves until the client's exit notification (0 after shutdown, 1 without) or the end of in
// (1).
int serve(std::istream& in, std::ostream& out, const ServerOptions& options);

}  // namespace kovarn::author::lsp
