// The files the live server serves, kept in memory and found by their fixed names only: the
// published page's (index.html with the live bar's hook added; its service worker one that keeps
// nothing), the live bar's own, and none other. A request's path is only ever compared with these
// names, never joined to a folder.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pack/game_pack.h"

namespace kovarn::author {

struct SiteFile {
  std::string content;
  std::string type;  // the Content-Type
};

// The live bar's files, which serve adds to the page and publish never does.
inline constexpr std::string_view live_bar_script = "live-bar.js";
inline constexpr std::string_view live_bar_style = "live-bar.css";
// The page's service worker, which serve answers with one that keeps nothing (page_site.cpp).
inline constexpr std::string_view service_worker_name = "kovarn-sw.js";

class PageSite {
 public:
  // The page's files as publish makes them (page_files), and the live bar's.
  PageSite(const std::vector<PackedFile>& page, std::string bar_script, std::string bar_style);

  // The file a request's path names ("/" the page), or nullptr.
  const SiteFile* find(std::string_view path) const;

 private:
  std::map<std::string, SiteFile, std::less<>> files_;  // by path, "/index.html"
};

// The page with the live bar's style and module added before its end.
std::string with_live_bar(std::string page);

// The Content-Type of a page file by its name's ending.
std::string content_type_of(std::string_view name);

}  // namespace kovarn::author
