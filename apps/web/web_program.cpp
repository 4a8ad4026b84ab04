// The shared part of the web programs.
#include "web_program.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "console/program_end.h"
#include "hosts/web/web_host.h"
#include "pack/game_pack.h"
#include "program_run.h"

// The page's side, in web_program.js.
extern "C" void kovarn_web_ended(int status);

namespace kovarn {

bool unpack_into(const std::filesystem::path& pack_path, const std::filesystem::path& root) {
  std::ifstream in(pack_path, std::ios::binary);
  const std::string pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<std::vector<PackedFile>> files = unpack_files(pack);
  if (!in || !files) {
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

int run_in_page(std::string_view name, const std::filesystem::path& root,
                const std::function<void(Console&)>& program) {
  WebHost host;
  Console console(host);
  const int status = run_program(name, [&] {
    if (chdir(root.c_str()) != 0) {
      throw std::runtime_error("cannot open the play folder " + root.string());
    }
    program(console);
  });
  host.flush();
  kovarn_web_ended(status);
  return status;
}

}  // namespace kovarn
