// Zip archives in memory: files and folders zipped come back as they were, bytes of every kind
// included, and what is no whole zip is refused.
#include "pack/zip_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovarn {
namespace {

TEST(ZipArchive, FilesZippedComeBackAsTheyWere) {
  const std::vector<PackedFile> files = {
      {"index.html", "<!DOCTYPE html>\n" + std::string(20000, 'x')},
      {"kovarn.wasm", std::string("\0asm\1\0\0\0\xff\r\n\x1a", 12)},
      {"empty", ""},
      {"games", "", true},
      {"games/a b/c.txt", "deep"},
  };
  const std::optional<std::string> zip = zip_files(files);
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->substr(0, 4), std::string("PK\3\4", 4));
  EXPECT_LT(zip->size(), 20000u);  // compressed
  EXPECT_EQ(unzip_files(*zip), files);
  EXPECT_FALSE(zip_files({}));  // libzip makes no archive of nothing
}

TEST(ZipArchive, WhatIsNoWholeZipIsRefused) {
  const std::string zip = *zip_files({{"index.html", std::string(5000, 'a') + "end"}});
  std::string flipped = zip;
  flipped[40] = static_cast<char>(flipped[40] ^ 0x55);  // inside the compressed bytes
  for (const std::string& bad : {std::string(), std::string("not a zip"), zip.substr(0, 30),
                                 zip.substr(0, zip.size() - 10), flipped}) {
    EXPECT_FALSE(unzip_files(bad)) << bad.size();
  }
}

}  // namespace
}  // namespace kovarn
