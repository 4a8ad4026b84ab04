// Zip archives in memory: files and folders zipped come back as they were, bytes of every kind
// included, with the permissions an unzip gives them; what is no whole zip, or one whose headers
// disagree, is refused, and so is a zip of two entries under one path.
#include "pack/zip_archive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <map>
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

// Little-endian fields of a zip's headers.
void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}
std::uint32_t get16(const std::string& in, std::size_t at) {
  return static_cast<unsigned char>(in[at]) | static_cast<unsigned char>(in[at + 1]) << 8;
}
std::uint32_t get32(const std::string& in, std::size_t at) {
  return get16(in, at) | get16(in, at + 2) << 16;
}

std::uint32_t crc32_of(std::string_view bytes) {
  std::uint32_t crc = 0xffffffff;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// One stored (uncompressed) entry, its headers written by hand so that each can say what a
// damaged or forged zip says: the sizes the headers give and the name the local header gives.
struct HandEntry {
  std::string name = "index.txt";
  std::string content = "0123456789";
  std::uint32_t stated_size = 10;
  std::string local_name = "index.txt";
};

std::string hand_made_zip(const HandEntry& entry) {
  const std::uint32_t crc = crc32_of(entry.content);
  std::string zip;
  put32(zip, 0x04034b50);
  for (std::uint32_t field : {20u, 0u, 0u, 0u, 0x21u}) put16(zip, field);
  put32(zip, crc);
  put32(zip, entry.stated_size);
  put32(zip, entry.stated_size);
  put16(zip, static_cast<std::uint32_t>(entry.local_name.size()));
  put16(zip, 0);
  zip += entry.local_name + entry.content;
  const auto central = static_cast<std::uint32_t>(zip.size());
  put32(zip, 0x02014b50);
  for (std::uint32_t field : {20u, 20u, 0u, 0u, 0u, 0x21u}) put16(zip, field);
  put32(zip, crc);
  put32(zip, entry.stated_size);
  put32(zip, entry.stated_size);
  put16(zip, static_cast<std::uint32_t>(entry.name.size()));
  for (int i = 0; i < 4; ++i) put16(zip, 0);
  put32(zip, 0);
  put32(zip, 0);
  zip += entry.name;
  const auto central_size = static_cast<std::uint32_t>(zip.size()) - central;
  put32(zip, 0x06054b50);
  for (std::uint32_t field : {0u, 0u, 1u, 1u}) put16(zip, field);
  put32(zip, central_size);
  put32(zip, central);
  put16(zip, 0);
  return zip;
}

TEST(ZipArchive, AZipWhoseHeadersDisagreeWithItsContentIsRefused) {
  const std::optional<std::vector<PackedFile>> whole = unzip_files(hand_made_zip({}));
  ASSERT_TRUE(whole);  // the hand-made zip itself is sound
  EXPECT_EQ(*whole, (std::vector<PackedFile>{{"index.txt", "0123456789"}}));
  HandEntry short_sizes;
  short_sizes.stated_size = 5;
  HandEntry other_name;
  other_name.local_name = "other.txt";
  for (const HandEntry& forged : {short_sizes, other_name}) {
    SCOPED_TRACE(forged.local_name + " " + std::to_string(forged.stated_size));
    EXPECT_FALSE(unzip_files(hand_made_zip(forged)));
  }
}

// Each entry's path with its Unix mode, from the zip's central directory.
std::map<std::string, std::uint32_t> unix_modes(const std::string& zip) {
  std::map<std::string, std::uint32_t> modes;
  for (std::size_t at = zip.find("PK\1\2"); at != std::string::npos;
       at = zip.find("PK\1\2", at + 4)) {
    const std::uint32_t name_size = get16(zip, at + 28);
    EXPECT_EQ(get16(zip, at + 4) >> 8, 3u) << "made on Unix";
    modes[zip.substr(at + 46, name_size)] = get32(zip, at + 38) >> 16;
  }
  return modes;
}

TEST(ZipArchive, AnUnzipGivesFilesAndFoldersModesNoOtherUserMayWrite) {
  const std::optional<std::string> zip =
      zip_files({{"index.html", "<html>"}, {"games", "", true}, {"games/c.txt", "deep"}});
  ASSERT_TRUE(zip);
  const std::map<std::string, std::uint32_t> expected = {
      {"index.html", S_IFREG | 0644}, {"games/", S_IFDIR | 0755}, {"games/c.txt", S_IFREG | 0644}};
  EXPECT_EQ(unix_modes(*zip), expected);
}

TEST(ZipArchive, TwoEntriesUnderOnePathAreRefused) {
  const std::vector<std::vector<PackedFile>> cases = {
      {{"index.html", "one"}, {"index.html", "two"}},
      {{"games", "", true}, {"games", "", true}},
  };
  for (const std::vector<PackedFile>& files : cases) {
    EXPECT_FALSE(zip_files(files)) << files[0].path;
  }
}

}  // namespace
}  // namespace kovarn
