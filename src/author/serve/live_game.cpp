// Reading the game anew for the live server's pages.
#include "author/serve/live_game.h"

#include "author/check/check.h"
#include "author/publish/publish.h"

namespace kovarn::author {

namespace {

// So many findings are shown at most; the first explain the rest.
constexpr std::size_t findings_shown = 20;

// Only errors count; other findings do not keep a game from being played. The list is empty
// exactly when there was no error, which read() relies on to decide whether to pack.
std::vector<std::string> errors_of(const std::vector<Finding>& findings) {
  std::vector<std::string> errors;
  for (const Finding& finding : findings) {
    if (finding.severity == Severity::error && errors.size() < findings_shown) {
      errors.push_back(format_finding(finding));
    }
  }
  return errors;
}

void append_json_string(std::string& json, std::string_view text) {
  json += '"';
  for (const char c : text) {
    // As a signed char, a byte such as 0xE9 would be negative and would give a wrong index into
    // hex below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || byte >= 0x80) {
      // Control bytes, and bytes of game text that may not be UTF-8, as code points of their
      // value, so the JSON stays valid whatever the file holds.
      constexpr char hex[] = "0123456789abcdef";
      json += "\\u00";
      json += hex[byte >> 4];
      json += hex[byte & 15];
    } else {
      json += c;
    }
  }
  json += '"';
}

}  // namespace

bool LiveGame::read() {
  // Checking and packing run before the lock is taken, so pages can still fetch the held pack
  // meanwhile.
  std::vector<std::string> errors = errors_of(check_folder(folder_));
  std::shared_ptr<const std::string> bytes;
  std::string title;
  if (errors.empty()) {
    try {
      PackedGame game = pack_game(folder_);
      bytes = std::make_shared<const std::string>(std::move(game.pack));
      title = std::move(game.title);
    } catch (const PublishError& failure) {
      // bytes stays null here, so the pack and title held from before are kept.
      errors.push_back(failure.what());
    }
  }
  const std::lock_guard lock(mutex_);
  const bool new_pack = bytes && (!pack_.bytes || *pack_.bytes != *bytes);
  // Version 0 means nothing was read yet, so the first reading is published whatever it holds.
  // Undoing a mistake also counts: the pack is the same, but the findings went from some to none,
  // so version rises while the pack number stays.
  if (!new_pack && errors == reading_.findings && reading_.version != 0) return false;
  if (new_pack) {
    // Replaced, not changed in place: a request still sending the old pack keeps its bytes alive
    // through its own shared_ptr.
    pack_ = GamePackHeld{pack_.number + 1, bytes};
    title_ = std::move(title);
  }
  reading_.version += 1;
  reading_.pack = pack_.number;
  reading_.broken = !errors.empty();
  reading_.findings = std::move(errors);
  changed_.notify_all();
  return true;
}

GameReading LiveGame::reading() const {
  const std::lock_guard lock(mutex_);
  return reading_;
}

GamePackHeld LiveGame::pack() const {
  // Number and bytes are copied under one lock, so they belong together; only the pointer is
  // copied, not the pack.
  const std::lock_guard lock(mutex_);
  return pack_;
}

std::string LiveGame::title() const {
  const std::lock_guard lock(mutex_);
  return title_;
}

LiveGame::Wait LiveGame::wait_after(std::uint64_t seen, std::chrono::milliseconds longest) const {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so a reading published between the caller's last look
  // and this call returns at once.
  const bool woken =
      changed_.wait_for(lock, longest, [&] { return stopped_ || reading_.version > seen; });
  if (stopped_) return Wait::stopped;
  return woken ? Wait::changed : Wait::timed_out;
}

void LiveGame::stop() {
  // Set under the mutex, so that a waiter cannot test stopped_, miss this notice and then fall
  // asleep.
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

std::string reading_json(const GameReading& reading) {
  std::string json = "{\"version\": " + std::to_string(reading.version) +
                     ", \"pack\": " + std::to_string(reading.pack) +
                     ", \"broken\": " + (reading.broken ? "true" : "false") + ", \"findings\": [";
  for (std::size_t i = 0; i < reading.findings.size(); ++i) {
    if (i > 0) json += ", ";
    append_json_string(json, reading.findings[i]);
  }
  return json + "]}";
}

}  // namespace kovarn::author
