// The live server's page files.
#include "author/serve/page_site.h"

namespace kovarn::author {

namespace {

// The page registers a service worker that keeps its files for offline play; a live page must
// fetch each save's pack anew, so serve's worker keeps nothing and takes itself away again, and
// with it any worker a page published earlier on this address left.
constexpr std::string_view live_service_worker =
    "// kovarn-author serve: the live page keeps nothing offline.\n"
    "self.addEventListener('install', () => self.skipWaiting());\n"
    "self.addEventListener('activate', (event) => event.waitUntil(self.registration.unregister()));"
    "\n";

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string content_type_of(std::string_view name) {
  if (ends_with(name, ".html")) return "text/html; charset=utf-8";
  if (ends_with(name, ".js") || ends_with(name, ".mjs")) return "text/javascript; charset=utf-8";
  if (ends_with(name, ".css")) return "text/css; charset=utf-8";
  if (ends_with(name, ".wasm")) return "application/wasm";
  return "application/octet-stream";
}

std::string with_live_bar(std::string page) {
  const std::string hook = "<link rel=\"stylesheet\" href=\"" + std::string(live_bar_style) +
                           "\">\n<script type=\"module\" src=\"" + std::string(live_bar_script) +
                           "\"></script>\n";
  const std::size_t end = page.rfind("</body>");
  page.insert(end == std::string::npos ? page.size() : end, hook);
  return page;
}

PageSite::PageSite(const std::vector<PackedFile>& page, std::string bar_script,
                   std::string bar_style) {
  for (const PackedFile& file : page) {
    if (file.folder) continue;
    std::string content = file.path == "index.html" ? with_live_bar(file.content) : file.content;
    files_["/" + file.path] = SiteFile{std::move(content), content_type_of(file.path)};
  }
  files_["/" + std::string(live_bar_script)] =
      SiteFile{std::move(bar_script), content_type_of(live_bar_script)};
  files_["/" + std::string(live_bar_style)] =
      SiteFile{std::move(bar_style), content_type_of(live_bar_style)};
  files_["/" + std::string(service_worker_name)] =
      SiteFile{std::string(live_service_worker), content_type_of(service_worker_name)};
}

const SiteFile* PageSite::find(std::string_view path) const {
  const auto file = files_.find(path == "/" ? std::string_view("/index.html") : path);
  return file == files_.end() ? nullptr : &file->second;
}

}  // namespace kovarn::author
