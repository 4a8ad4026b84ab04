// The shared part of the web programs.
#include "web_program.h"

#include <iostream>
#include <optional>
#include <string>

#include "files/whole_file.h"
#include "pack/game_pack.h"
#include "program_run.h"

// The page's side, in web_program.js.
extern "C" void kovarn_web_ended(int status);

namespace kovarn {

bool unpack_into(const std::filesystem::path& pack_path, const std::filesystem::path& root) {
  const std::optional<std::string> pack = read_whole_file(pack_path).bytes;
  std::optional<std::vector<PackedFile>> files;
  // files stays nullopt both when the pack cannot be read and when it cannot be unpacked, so one
  // message covers both.
  if (pack) files = unpack_files(*pack);
  if (!files) {
    std::cerr << "The game's pack " << pack_path << " is damaged.\n";
    return false;
  }
  const std::vector<std::string> failed = write_files(*files, root);
  for (const std::string& path : failed) std::cerr << "Cannot write " << path << "\n";
  return failed.empty();
}

int end_in_page(int status) {
  kovarn_web_ended(status);
  return status;
}

int run_in_page(std::string_view name, const std::function<void(Console&, WebHost&)>& program,
                const std::function<void(int)>& finish) {
  WebHost host;
  Console console(host);
  // run_program turns a ProgramEnd or a standard exception into a status, so the flush, finish and
  // the page's notice still follow a failed run.
  const int status = run_program(name, [&] { program(console, host); });
  host.flush();
  // Called before the page is told, so that work such as removing or writing the automatic
  // savegame comes first; the default, an empty function, is skipped.
  if (finish) finish(status);
  kovarn_web_ended(status);
  return status;
}

}  // namespace kovarn
