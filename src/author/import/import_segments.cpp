// The segments of an imported picture: runs along rows and columns chosen to cover the pixels,
// staircases of runs fitted with the lines draw_line draws, pieces of one line joined, lines
// passing under the lines that cross them, and the drawing order checked by drawing its records
// as kovarn does; the runs along the rows when they are fewer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "author/import/import.h"
#include "console/screen.h"
#include "drawing/drawing.h"
#include "files/script_file.h"

namespace kovarn::author {

namespace {

// Calls pixel(x, y) for each pixel draw_line puts down from (x1, y1) to (x2, y2): one per step
// along the major axis, the minor offset at step i being floor((2 i rise + length) / (2 length)).
template <class Pixel>
bool each_line_pixel(int x1, int y1, int x2, int y2, Pixel pixel) {
  const int dx = x2 - x1, dy = y2 - y1;
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const int length = x_major ? std::abs(dx) : std::abs(dy);
  const int rise = x_major ? std::abs(dy) : std::abs(dx);
  const int x_step = dx > 0 ? 1 : -1, y_step = dy > 0 ? 1 : -1;
  int x = x1, y = y1, remainder = length;
  for (int i = 0; i <= length; ++i) {
    if (!pixel(x, y)) return false;
    if (x_major) {
      x += x_step;
    } else {
      y += y_step;
    }
    remainder += 2 * rise;
    if (remainder >= 2 * length) {
      remainder -= 2 * length;
      if (x_major) {
        y += y_step;
      } else {
        x += x_step;
      }
    }
  }
  return true;
}

struct Run {
  int x1, y1, x2, y2;  // x1 <= x2, y1 <= y2; horizontal or vertical
  int colour;
  bool horizontal() const { return y1 == y2; }
  bool vertical() const { return x1 == x2; }
  int length() const { return std::max(x2 - x1, y2 - y1) + 1; }
};

class SegmentFinder {
 public:
  SegmentFinder(const MappedPicture& picture, bool line_art)
      : picture_(picture), line_art_(line_art) {
    const Placement& p = picture.place;
    need_.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), false);
    for (int y = p.y; y < p.y + p.height; ++y) {
      for (int x = p.x; x < p.x + p.width; ++x) {
        const std::int8_t colour = picture.at(x, y);
        need_[index(x, y)] = colour != transparent && colour != cleared_canvas_colour(x, y);
      }
    }
  }

  std::vector<PictureSegment> find() {
    find_runs();
    choose_runs();
    stamps_.assign(need_.size(), 0);
    std::vector<PictureSegment> segments = merge_staircases();
    join_pieces(segments);
    return in_drawing_order(segments);
  }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y - picture_.place.y) *
               static_cast<std::size_t>(picture_.place.width) +
           static_cast<std::size_t>(x - picture_.place.x);
  }
  bool needed(int x, int y) const { return need_[index(x, y)]; }

  // The runs of needed pixels along rows (horizontal) and columns: maximal stretches of one
  // colour, cut back to their first and last needed pixel.
  void find_runs() {
    const Placement& p = picture_.place;
    const std::size_t count = need_.size();
    row_run_.assign(count, -1);
    column_run_.assign(count, -1);
    for (int y = p.y; y < p.y + p.height; ++y) runs_of_line(true, y, p.x, p.x + p.width);
    for (int x = p.x; x < p.x + p.width; ++x) runs_of_line(false, x, p.y, p.y + p.height);
  }

  // The runs of one row (or column) from..to-1: stretches of one colour; with line art, a
  // stretch goes on past a few pixels of other colours drawn over it where its colour comes
  // back after them.
  void runs_of_line(bool horizontal, int fixed, int from, int to) {
    auto colour_at = [&](int t) {
      return horizontal ? picture_.at(t, fixed) : picture_.at(fixed, t);
    };
    auto needed_at = [&](int t) { return horizontal ? needed(t, fixed) : needed(fixed, t); };
    struct Stretch {
      int a, b;
      std::int8_t colour;
    };
    std::vector<Stretch> stretches;
    for (int t = from; t < to;) {
      const std::int8_t colour = colour_at(t);
      int end = t;
      while (end + 1 < to && colour_at(end + 1) == colour) ++end;
      stretches.push_back({t, end, colour});
      t = end + 1;
    }
    constexpr int widest_gap = 4;
    std::vector<bool> merged(stretches.size(), false);
    for (std::size_t k = 0; k < stretches.size(); ++k) {
      const Stretch& first = stretches[k];
      if (merged[k] || first.colour == transparent) continue;
      int end = first.b, own_pixels = first.b - first.a + 1, bridged = 0;
      for (std::size_t next = k + 1; line_art_ && next < stretches.size();) {
        // Other colours' stretches, every pixel of them drawn, up to the colour's return.
        std::size_t back = next;
        int gap = 0;
        bool drawn = true;
        while (back < stretches.size() && stretches[back].colour != first.colour &&
               stretches[back].colour != transparent && gap <= widest_gap) {
          for (int t = stretches[back].a; t <= stretches[back].b; ++t)
            drawn = drawn && needed_at(t);
          gap += stretches[back].b - stretches[back].a + 1;
          ++back;
        }
        if (back == next || back >= stretches.size() || !drawn || gap > widest_gap ||
            stretches[back].colour != first.colour || (bridged + gap) * 4 > own_pixels) {
          break;
        }
        merged[back] = true;
        bridged += gap;
        own_pixels += stretches[back].b - stretches[back].a + 1;
        end = stretches[back].b;
        next = back + 1;
      }
      add_run(first.a, end, fixed, horizontal, first.colour);
    }
  }

  // A run from a to b of the colour: cut to its first and last needed pixel of the colour, and
  // the run of each of its own pixels.
  void add_run(int a, int b, int fixed, bool horizontal, int colour) {
    auto counts = [&](int t) {
      const int x = horizontal ? t : fixed, y = horizontal ? fixed : t;
      return needed(x, y) && picture_.at(x, y) == colour;
    };
    while (a <= b && !counts(a)) ++a;
    while (b >= a && !counts(b)) --b;
    if (a > b) return;
    const int id = static_cast<int>(runs_.size());
    runs_.push_back(horizontal ? Run{a, fixed, b, fixed, colour} : Run{fixed, a, fixed, b, colour});
    for (int t = a; t <= b; ++t) {
      const int x = horizontal ? t : fixed, y = horizontal ? fixed : t;
      if (picture_.at(x, y) != colour) continue;
      (horizontal ? row_run_ : column_run_)[index(x, y)] = id;
    }
  }

  // Each needed pixel picks the longer of its two runs (the row's on a tie); then runs whose
  // pixels are all covered by other chosen runs too are dropped, shortest first.
  void choose_runs() {
    std::vector<int> picks(runs_.size(), 0);
    for (std::size_t i = 0; i < need_.size(); ++i) {
      if (!need_[i]) continue;
      const int row = row_run_[i], column = column_run_[i];
      const bool by_row = runs_[static_cast<std::size_t>(row)].length() >=
                          runs_[static_cast<std::size_t>(column)].length();
      ++picks[static_cast<std::size_t>(by_row ? row : column)];
    }
    chosen_.assign(runs_.size(), false);
    std::vector<std::uint8_t>& cover = cover_;
    cover.assign(need_.size(), 0);
    std::vector<int> order;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
      if (picks[r] == 0) continue;
      chosen_[r] = true;
      order.push_back(static_cast<int>(r));
      each_own_pixel(runs_[r], [&](int x, int y) { ++cover[index(x, y)]; });
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return runs_[static_cast<std::size_t>(a)].length() <
             runs_[static_cast<std::size_t>(b)].length();
    });
    for (int r : order) {
      const Run& run = runs_[static_cast<std::size_t>(r)];
      bool spare = true;
      each_own_pixel(run, [&](int x, int y) {
        if (needed(x, y) && cover[index(x, y)] < 2) spare = false;
      });
      if (!spare) continue;
      chosen_[static_cast<std::size_t>(r)] = false;
      each_own_pixel(run, [&](int x, int y) { --cover[index(x, y)]; });
    }
  }

  // The pixels of a run in its own colour (a run may pass over a few of other colours).
  template <class F>
  void each_own_pixel(const Run& run, F f) const {
    each_run_pixel(run, [&](int x, int y) {
      if (picture_.at(x, y) == run.colour) f(x, y);
    });
  }

  template <class F>
  static void each_run_pixel(const Run& run, F f) {
    for (int y = run.y1; y <= run.y2; ++y) {
      for (int x = run.x1; x <= run.x2; ++x) f(x, y);
    }
  }

  // Chains of chosen runs that step like a line drawn at a slant (each run on the next row,
  // starting one past where the last ended, or the same down the columns) become one segment
  // each wherever draw_line between their ends puts down exactly their pixels.
  std::vector<PictureSegment> merge_staircases() {
    struct Chain {
      bool rows;
      std::vector<int> runs;
      int pixels;
    };
    std::vector<Chain> chains;
    for (bool rows : {true, false}) {
      // The chosen runs along rows (or columns), singletons in both, by where they start and end.
      std::unordered_map<std::int64_t, int> by_start, by_end;
      std::vector<int> order;
      for (std::size_t r = 0; r < runs_.size(); ++r) {
        if (!chosen_[r]) continue;
        const Run& run = runs_[r];
        if (rows ? !run.horizontal() : !run.vertical()) continue;
        order.push_back(static_cast<int>(r));
        if (rows) {
          by_start[chain_key(run.y1, run.x1)] = static_cast<int>(r);
          by_end[chain_key(run.y1, run.x2)] = static_cast<int>(r);
        } else {
          by_start[chain_key(run.x1, run.y1)] = static_cast<int>(r);
          by_end[chain_key(run.x1, run.y2)] = static_cast<int>(r);
        }
      }
      std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Run& ra = runs_[static_cast<std::size_t>(a)];
        const Run& rb = runs_[static_cast<std::size_t>(b)];
        return rows ? std::pair(ra.y1, ra.x1) < std::pair(rb.y1, rb.x1)
                    : std::pair(ra.x1, ra.y1) < std::pair(rb.x1, rb.y1);
      });
      std::vector<bool> visited(runs_.size(), false);
      for (int first : order) {
        if (visited[static_cast<std::size_t>(first)]) continue;
        Chain chain{rows, follow_chain(first, rows, by_start, by_end, visited), 0};
        for (int r : chain.runs) {
          visited[static_cast<std::size_t>(r)] = true;
          chain.pixels += runs_[static_cast<std::size_t>(r)].length();
        }
        if (chain.runs.size() >= 2) chains.push_back(std::move(chain));
      }
    }
    // The longest staircases first: a run belongs to the first line that takes it.
    std::stable_sort(chains.begin(), chains.end(),
                     [](const Chain& a, const Chain& b) { return a.pixels > b.pixels; });
    std::vector<PictureSegment> segments;
    std::vector<bool> used(runs_.size(), false);
    for (const Chain& chain : chains) {
      std::vector<int> piece;
      auto fit_piece = [&] {
        if (piece.size() >= 2) {
          fit_lines(piece, chain.rows, segments);
          for (int r : piece) used[static_cast<std::size_t>(r)] = true;
        }
        piece.clear();
      };
      for (int r : chain.runs) {
        if (used[static_cast<std::size_t>(r)]) {
          fit_piece();
        } else {
          piece.push_back(r);
        }
      }
      fit_piece();
    }
    for (std::size_t r = 0; r < runs_.size(); ++r) {
      if (!chosen_[r] || used[r]) continue;
      const Run& run = runs_[r];
      segments.push_back({run.x1, run.y1, run.x2, run.y2, run.colour});
    }
    return segments;
  }

  static std::int64_t chain_key(int line, int at) {
    return static_cast<std::int64_t>(line) * 4096 + at + 1;
  }

  // The staircase from a run onwards: forward (each next run starting one past the last one's
  // end) or backward (ending one before its start), whichever the second run takes.
  std::vector<int> follow_chain(int first, bool rows,
                                const std::unordered_map<std::int64_t, int>& by_start,
                                const std::unordered_map<std::int64_t, int>& by_end,
                                const std::vector<bool>& used) const {
    std::vector<int> chain{first};
    int direction = 0;  // +1 forward, -1 backward
    const int colour = runs_[static_cast<std::size_t>(first)].colour;
    // A pixel given by its line (row or column) and its place along it.
    auto foreign = [&](int line, int at) {
      return rows ? passable(at, line, colour) : passable(line, at, colour);
    };
    for (;;) {
      const Run& last = runs_[static_cast<std::size_t>(chain.back())];
      const int line = rows ? last.y1 : last.x1;
      const int start = rows ? last.x1 : last.y1, end = rows ? last.x2 : last.y2;
      int next = -1;
      // The next step of the staircase; where another colour's pixels cross it (drawn over it
      // in the source), one or two pixels further, or on the line after.
      auto look = [&](int dir) {
        const auto& ends = dir > 0 ? by_start : by_end;
        const int edge = dir > 0 ? end : start;
        auto at = [&](int next_line, int place) {
          auto found = ends.find(chain_key(next_line, place));
          return found == ends.end() ? -1 : found->second;
        };
        if (int r = at(line + 1, edge + dir); r >= 0) return r;
        // Where another line of the colour meets it, the next run may start one step early.
        if (line_art_) {
          if (int r = at(line + 1, edge); r >= 0) return r;
        }
        // The same line, cut by a crossing.
        for (int skip = 1; skip <= 4 && foreign(line, edge + dir * skip); ++skip) {
          if (int r = at(line, edge + dir * (skip + 1)); r >= 0) return r;
        }
        for (int skip = 1; skip <= 4; ++skip) {
          const int place = edge + dir * skip;
          if (!foreign(line, place) && !foreign(line + 1, place)) break;
          if (int r = at(line + 1, edge + dir * (skip + 1)); r >= 0) return r;
        }
        if (foreign(line + 1, edge + dir)) {
          if (int r = at(line + 2, edge + 2 * dir); r >= 0) return r;
        }
        return -1;
      };
      if (direction >= 0 && (next = look(1)) >= 0) direction = 1;
      if (next < 0 && direction <= 0 && (next = look(-1)) >= 0) direction = -1;
      if (next < 0 || used[static_cast<std::size_t>(next)] ||
          runs_[static_cast<std::size_t>(next)].colour != colour ||
          std::find(chain.begin(), chain.end(), next) != chain.end()) {
        return chain;
      }
      chain.push_back(next);
    }
  }

  // A pixel of another colour that must be drawn: a segment may pass over it when a segment of
  // its own colour is drawn later.
  bool bridgeable(int x, int y, int colour) const {
    if (!line_art_) return false;
    const Placement& p = picture_.place;
    if (x < p.x || y < p.y || x >= p.x + p.width || y >= p.y + p.height) return false;
    return needed(x, y) && picture_.at(x, y) != colour;
  }
  // A pixel a staircase may step over: one of another colour it may pass over, or one of its
  // own where another line of the colour meets it.
  bool passable(int x, int y, int colour) const {
    return bridgeable(x, y, colour) || (line_art_ && own(x, y, colour));
  }
  bool own(int x, int y, int colour) const {
    const Placement& p = picture_.place;
    if (x < p.x || y < p.y || x >= p.x + p.width || y >= p.y + p.height) return false;
    return picture_.at(x, y) == colour;
  }

  // Whether draw_line from (x1, y1) to (x2, y2) puts down every pixel of the runs chain[i..j]
  // and otherwise only pixels of their colour, or a few of other colours (then counted in
  // bridged). -1 when it does; else the index of a run to end the line before.
  int line_fits(const std::vector<int>& chain, std::size_t i, std::size_t j, int x1, int y1, int x2,
                int y2, int& bridged) {
    const int colour = runs_[static_cast<std::size_t>(chain[i])].colour;
    ++stamp_;
    bridged = 0;
    const bool valid = each_line_pixel(x1, y1, x2, y2, [&](int x, int y) {
      if (own(x, y, colour)) {
        stamps_[index(x, y)] = stamp_;
        return true;
      }
      if (!bridgeable(x, y, colour)) return false;
      ++bridged;
      return true;
    });
    if (!valid) return static_cast<int>(j);
    int own_pixels = 0;
    for (std::size_t k = i; k <= j; ++k) {
      const Run& run = runs_[static_cast<std::size_t>(chain[k])];
      own_pixels += run.length();
      // A pixel off the line is left to another run that covers it too (where two lines of one
      // colour meet).
      bool all = true;
      each_own_pixel(run, [&](int x, int y) {
        all = all && (stamps_[index(x, y)] == stamp_ || cover_[index(x, y)] >= 2);
      });
      if (!all) return static_cast<int>(k);
    }
    // Bridges only for lines, where a few pixels of a crossing are drawn over afterwards.
    if (bridged > 0 && (own_pixels < 6 || bridged * 4 > own_pixels)) return static_cast<int>(j);
    return -1;
  }

  // The line over chain[i..j] from the first run's far end to the last's, if draw_line draws it
  // there (from one end or the other).
  std::optional<PictureSegment> fitted_line(const std::vector<int>& chain, std::size_t i,
                                            std::size_t j, bool rows, int& bridged) {
    const Run& a = runs_[static_cast<std::size_t>(chain[i])];
    const Run& b = runs_[static_cast<std::size_t>(chain[j])];
    const Run& a_next = runs_[static_cast<std::size_t>(chain[i + 1])];
    // Forward when the chain runs towards larger x (along rows) or y (down columns).
    const bool forward = rows ? a_next.x1 > a.x2 : a_next.y1 > a.y2;
    PictureSegment line{a.x1, a.y1, b.x1, b.y1, a.colour};
    if (rows) {
      line.x1 = forward ? a.x1 : a.x2;
      line.x2 = forward ? b.x2 : b.x1;
    } else {
      line.y1 = forward ? a.y1 : a.y2;
      line.y2 = forward ? b.y2 : b.y1;
    }
    if (line_fits(chain, i, j, line.x1, line.y1, line.x2, line.y2, bridged) < 0) return line;
    // The same line drawn from its other end rounds its halves the other way.
    if (line_fits(chain, i, j, line.x2, line.y2, line.x1, line.y1, bridged) < 0) {
      return PictureSegment{line.x2, line.y2, line.x1, line.y1, line.colour};
    }
    return std::nullopt;
  }

  // Where the line over chain[i..j] (drawn from the chain's start) leaves the chain: the index
  // of the first run it misses.
  int departure_of(const std::vector<int>& chain, std::size_t i, std::size_t j, bool rows) {
    const Run& a = runs_[static_cast<std::size_t>(chain[i])];
    const Run& b = runs_[static_cast<std::size_t>(chain[j])];
    const Run& a_next = runs_[static_cast<std::size_t>(chain[i + 1])];
    const bool forward = rows ? a_next.x1 > a.x2 : a_next.y1 > a.y2;
    const int x1 = rows ? (forward ? a.x1 : a.x2) : a.x1;
    const int y1 = rows ? a.y1 : (forward ? a.y1 : a.y2);
    const int x2 = rows ? (forward ? b.x2 : b.x1) : b.x1;
    const int y2 = rows ? b.y1 : (forward ? b.y2 : b.y1);
    int bridged = 0;
    const int departure = line_fits(chain, i, j, x1, y1, x2, y2, bridged);
    return departure < 0 ? static_cast<int>(j) : departure;
  }

  // Splits the chain into as few lines as draw_line reproduces: from each start, the whole rest
  // of the chain, else shorter parts, each ending before the run the last line tried left.
  void fit_lines(const std::vector<int>& chain, bool rows, std::vector<PictureSegment>& out) {
    std::size_t i = 0;
    while (i < chain.size()) {
      std::optional<PictureSegment> best;
      int best_bridged = 0;
      std::size_t best_j = i;
      int bridged = 0;
      if (i + 1 < chain.size()) {
        if (auto whole = fitted_line(chain, i, chain.size() - 1, rows, bridged)) {
          best = whole;
          best_bridged = bridged;
          best_j = chain.size() - 1;
        } else {
          // Shorter: before the run where the last line tried left the chain, or by halves.
          std::size_t j = chain.size() - 1;
          while (!best && j > i + 1) {
            const int departure = departure_of(chain, i, j, rows);
            j = std::min(
                j - 1, static_cast<std::size_t>(std::max(departure - 1, static_cast<int>(i) + 1)));
            if (auto line = fitted_line(chain, i, j, rows, bridged)) {
              best = line;
              best_bridged = bridged;
              best_j = j;
            }
          }
        }
      }
      if (!best) {
        const Run& run = runs_[static_cast<std::size_t>(chain[i])];
        out.push_back({run.x1, run.y1, run.x2, run.y2, run.colour});
        ++i;
        continue;
      }
      if (best_bridged > 0) bridging_.push_back(out.size());
      out.push_back(*best);
      i = best_j + 1;
    }
  }

  // Whether the line from (x1, y1) to (x2, y2) may replace the segments given: it draws only
  // their colour's pixels or a few it may pass over, and each of their pixels it leaves out is
  // covered by another run too.
  bool line_replaces(const std::vector<const PictureSegment*>& pieces, int x1, int y1, int x2,
                     int y2) {
    const int colour = pieces.front()->colour;
    ++stamp_;
    int bridged = 0, drawn = 0;
    const bool valid = each_line_pixel(x1, y1, x2, y2, [&](int x, int y) {
      ++drawn;
      if (own(x, y, colour)) {
        stamps_[index(x, y)] = stamp_;
        return true;
      }
      ++bridged;
      return bridgeable(x, y, colour);
    });
    if (!valid || bridged * 4 > drawn) return false;
    for (const PictureSegment* piece : pieces) {
      const bool kept =
          each_line_pixel(piece->x1, piece->y1, piece->x2, piece->y2, [&](int x, int y) {
            return stamps_[index(x, y)] == stamp_ || !own(x, y, colour) || cover_[index(x, y)] >= 2;
          });
      if (!kept) return false;
    }
    return true;
  }

  // The segments that continue the line from (ox, oy) through (fx, fy) beyond its far end,
  // each with its own far end: one starting within a few pixels of the last end, of the same
  // colour, its far end within a pixel or two of the line so far and farther along it.
  std::vector<std::pair<std::size_t, std::pair<int, int>>> continuing(
      const std::vector<PictureSegment>& segments, const std::vector<bool>& gone,
      const std::unordered_multimap<std::int64_t, std::size_t>& ends, std::size_t s, int ox, int oy,
      int fx, int fy) const {
    constexpr int reach = 4;       // how far the next piece may start from the last one's end
    constexpr double aside = 1.5;  // how far its end may lie from the line so far
    constexpr std::size_t most = 64;
    const int colour = segments[s].colour;
    std::vector<std::pair<std::size_t, std::pair<int, int>>> path;
    while (path.size() < most) {
      const double dx = fx - ox, dy = fy - oy, reach_so_far = std::hypot(dx, dy);
      if (reach_so_far == 0) break;
      std::optional<std::pair<std::size_t, std::pair<int, int>>> next;
      for (int ny = fy - reach; ny <= fy + reach && !next; ++ny) {
        for (int nx = fx - reach; nx <= fx + reach && !next; ++nx) {
          auto [first, last] = ends.equal_range(end_key(nx, ny));
          for (auto it = first; it != last && !next; ++it) {
            const std::size_t t = it->second;
            if (t == s || gone[t] || segments[t].colour != colour) continue;
            if (std::any_of(path.begin(), path.end(),
                            [&](const auto& p) { return p.first == t; })) {
              continue;
            }
            const PictureSegment& piece = segments[t];
            // The end met must be this one; the far end continues the line.
            const bool met_first = piece.x1 == nx && piece.y1 == ny;
            const bool met_second = piece.x2 == nx && piece.y2 == ny;
            if (!met_first && !met_second) continue;
            const int qx = met_first ? piece.x2 : piece.x1, qy = met_first ? piece.y2 : piece.y1;
            const double qdx = qx - ox, qdy = qy - oy;
            if (std::hypot(qdx, qdy) <= reach_so_far) continue;
            if (std::abs(dx * qdy - dy * qdx) / reach_so_far > aside) continue;
            next = std::pair(t, std::pair(qx, qy));
          }
        }
      }
      if (!next) break;
      path.push_back(*next);
      fx = next->second.first;
      fy = next->second.second;
    }
    return path;
  }

  static std::int64_t end_key(int x, int y) { return static_cast<std::int64_t>(y) * 4096 + x; }

  // Pieces of one straight line of one colour, left apart where it met another line of its
  // colour or where draw_line between a piece's ends rounds otherwise, joined into one segment:
  // from each segment, longest first, the pieces that continue it within a few pixels of its
  // direction, as many of them as one line draws.
  void join_pieces(std::vector<PictureSegment>& segments) {
    if (!line_art_) return;
    std::unordered_multimap<std::int64_t, std::size_t> ends;
    auto key = end_key;
    for (std::size_t k = 0; k < segments.size(); ++k) {
      ends.emplace(key(segments[k].x1, segments[k].y1), k);
      ends.emplace(key(segments[k].x2, segments[k].y2), k);
    }
    auto length = [](const PictureSegment& s) {
      return std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1));
    };
    std::vector<std::size_t> order(segments.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return length(segments[a]) > length(segments[b]);
    });
    std::vector<bool> gone(segments.size(), false);
    for (std::size_t s : order) {
      if (gone[s] || length(segments[s]) < 2) continue;
      // First the whole line through every piece that continues it at either end, whose ends are
      // likely the ends the line was drawn between.
      {
        const PictureSegment here = segments[s];
        const auto forward =
            continuing(segments, gone, ends, s, here.x1, here.y1, here.x2, here.y2);
        const auto backward =
            continuing(segments, gone, ends, s, here.x2, here.y2, here.x1, here.y1);
        if (!forward.empty() && !backward.empty()) {
          std::vector<const PictureSegment*> pieces{&segments[s]};
          for (const auto& p : forward) pieces.push_back(&segments[p.first]);
          for (const auto& p : backward) pieces.push_back(&segments[p.first]);
          const auto [ax, ay] = backward.back().second;
          const auto [bx, by] = forward.back().second;
          std::optional<PictureSegment> line;
          if (line_replaces(pieces, ax, ay, bx, by)) {
            line = PictureSegment{ax, ay, bx, by, here.colour};
          } else if (line_replaces(pieces, bx, by, ax, ay)) {
            line = PictureSegment{bx, by, ax, ay, here.colour};
          }
          if (line) {
            for (const auto& p : forward) gone[p.first] = true;
            for (const auto& p : backward) gone[p.first] = true;
            segments[s] = *line;
            ends.emplace(key(line->x1, line->y1), s);
            ends.emplace(key(line->x2, line->y2), s);
          }
        }
      }
      // Its second end's side, then its first's: the end it grows at and the end that stays.
      int far_x = segments[s].x2, far_y = segments[s].y2;
      int near_x = segments[s].x1, near_y = segments[s].y1;
      for (int side = 0; side < 2; ++side) {
        if (side == 1) {
          std::swap(far_x, near_x);
          std::swap(far_y, near_y);
        }
        for (;;) {
          const PictureSegment here = segments[s];
          const int ox = near_x, oy = near_y;
          int fx = far_x, fy = far_y;
          const auto path = continuing(segments, gone, ends, s, ox, oy, fx, fy);
          bool joined = false;
          for (std::size_t m = path.size(); m >= 1 && !joined; --m) {
            std::vector<const PictureSegment*> pieces{&segments[s]};
            for (std::size_t k = 0; k < m; ++k) pieces.push_back(&segments[path[k].first]);
            const auto [ex, ey] = path[m - 1].second;
            PictureSegment line = here;
            if (line_replaces(pieces, ox, oy, ex, ey)) {
              line = {ox, oy, ex, ey, here.colour};
            } else if (line_replaces(pieces, ex, ey, ox, oy)) {
              line = {ex, ey, ox, oy, here.colour};
            } else {
              continue;
            }
            far_x = ex;
            far_y = ey;
            for (std::size_t k = 0; k < m; ++k) gone[path[k].first] = true;
            segments[s] = line;
            ends.emplace(key(line.x1, line.y1), s);
            ends.emplace(key(line.x2, line.y2), s);
            joined = true;
          }
          if (!joined) break;
        }
      }
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < segments.size(); ++k) {
      if (!gone[k]) segments[kept++] = segments[k];
    }
    segments.resize(kept);
  }

  // The lines that pass over other colours' pixels go first, each before the lines that draw
  // those pixels in their own colour where that can be (a line drawn over another in the
  // source comes after it); then every other segment. The order is checked by drawing it, and
  // a pixel still wrong gets a segment of its own at the end.
  std::vector<PictureSegment> in_drawing_order(const std::vector<PictureSegment>& segments) {
    std::vector<bool> is_bridging(segments.size(), false);
    bridging_.clear();
    for (std::size_t k = 0; k < segments.size(); ++k) {
      const PictureSegment& s = segments[k];
      each_line_pixel(s.x1, s.y1, s.x2, s.y2, [&](int x, int y) {
        if (!own(x, y, s.colour)) is_bridging[k] = true;
        return !is_bridging[k];
      });
      if (is_bridging[k]) bridging_.push_back(k);
    }
    // Which bridging lines draw each bridged pixel in its own colour.
    std::vector<std::vector<std::size_t>> owners(need_.size());
    std::vector<std::vector<std::size_t>> over(bridging_.size());  // pixels each line bridges
    for (std::size_t b = 0; b < bridging_.size(); ++b) {
      const PictureSegment& s = segments[bridging_[b]];
      each_line_pixel(s.x1, s.y1, s.x2, s.y2, [&](int x, int y) {
        if (own(x, y, s.colour)) {
          owners[index(x, y)].push_back(b);
        } else {
          over[b].push_back(index(x, y));
        }
        return true;
      });
    }
    // Kahn's order over "bridges a pixel that the other draws"; what a cycle leaves goes last.
    std::vector<std::vector<std::size_t>> after(bridging_.size());
    std::vector<int> waiting(bridging_.size(), 0);
    for (std::size_t b = 0; b < bridging_.size(); ++b) {
      for (std::size_t pixel : over[b]) {
        for (std::size_t o : owners[pixel]) {
          if (o == b) continue;
          after[b].push_back(o);
          ++waiting[o];
        }
      }
    }
    std::vector<std::size_t> order;
    std::vector<bool> placed(bridging_.size(), false);
    for (std::size_t b = 0; b < bridging_.size(); ++b) {
      if (waiting[b] == 0) order.push_back(b);
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
      placed[order[k]] = true;
      for (std::size_t o : after[order[k]]) {
        if (--waiting[o] == 0) order.push_back(o);
      }
    }
    for (std::size_t b = 0; b < bridging_.size(); ++b) {
      if (!placed[b]) order.push_back(b);
    }
    std::vector<PictureSegment> result;
    result.reserve(segments.size());
    for (std::size_t b : order) result.push_back(segments[bridging_[b]]);
    for (std::size_t s = 0; s < segments.size(); ++s) {
      if (!is_bridging[s]) result.push_back(segments[s]);
    }
    repair(result);
    return result;
  }

  // Draws the segments' records as a picture is drawn (the drawing module, on a layer whose
  // pixels start in a colour no record draws) and adds, for every pixel that does not come out
  // in its colour, a run of such pixels along its row.
  void repair(std::vector<PictureSegment>& segments) const {
    const Placement& p = picture_.place;
    auto layer = std::make_unique<Screen>();
    constexpr std::uint8_t untouched = 16;
    layer->fill_raster(untouched);
    ScriptFile records = ScriptFile::from_text(drawing_text(segments));
    draw_segment_file(records, *layer);
    for (int y = p.y; y < p.y + p.height; ++y) {
      for (int x = p.x; x < p.x + p.width;) {
        const std::int8_t colour = picture_.at(x, y);
        auto wrong = [&](int at) {
          return needed(at, y) && picture_.at(at, y) == colour &&
                 layer->pixel(at, y) != static_cast<std::uint8_t>(colour);
        };
        if (!wrong(x)) {
          ++x;
          continue;
        }
        int end = x;
        while (end + 1 < p.x + p.width && wrong(end + 1)) ++end;
        segments.push_back({x, y, end, y, colour});
        x = end + 1;
      }
    }
  }

  const MappedPicture& picture_;
  bool line_art_;  // lines may pass over the pixels of lines crossing them
  std::vector<bool> need_;
  std::vector<Run> runs_;
  std::vector<int> row_run_, column_run_;
  std::vector<bool> chosen_;
  std::vector<std::size_t> bridging_;  // the segments found that pass over other colours
  std::vector<std::uint8_t> cover_;    // how many chosen runs cover each pixel
  std::vector<std::uint32_t> stamps_;  // the pixels of the line being tried, by stamp_
  std::uint32_t stamp_ = 0;
};

}  // namespace

std::int8_t cleared_canvas_colour(int x, int y) {
  if (x < canvas_left || x > canvas_right || y < canvas_top || y > canvas_bottom)
    return transparent;
  if (x == canvas_left || x == canvas_right || y == canvas_top || y == canvas_bottom) return 15;
  return 0;
}

namespace {

// One segment per run of one colour along each row, of the pixels the cleared canvas does not
// already show.
std::vector<PictureSegment> row_runs(const MappedPicture& picture) {
  const Placement& p = picture.place;
  std::vector<PictureSegment> runs;
  for (int y = p.y; y < p.y + p.height; ++y) {
    bool in_run = false;
    std::int8_t run_colour = transparent;
    for (int x = p.x; x < p.x + p.width; ++x) {
      const std::int8_t colour = picture.at(x, y);
      const bool needed = colour != transparent && colour != cleared_canvas_colour(x, y);
      if (needed && in_run && colour == run_colour) {
        runs.back().x2 = x;
      } else if (needed) {
        runs.push_back({x, y, x, y, colour});
      }
      in_run = needed;
      run_colour = colour;
    }
  }
  return runs;
}

}  // namespace

std::vector<PictureSegment> picture_segments(const MappedPicture& picture, bool line_art) {
  std::vector<PictureSegment> found = SegmentFinder(picture, line_art).find();
  std::vector<PictureSegment> runs = row_runs(picture);
  return runs.size() < found.size() ? runs : found;
}

std::size_t row_run_count(const MappedPicture& picture) {
  return row_runs(picture).size();
}

std::string drawing_text(const std::vector<PictureSegment>& segments) {
  std::string text;
  text.reserve(segments.size() * 21);
  for (const PictureSegment& s : segments) {
    text += format_segment_record(s.x1, s.y1, s.x2, s.y2, s.colour);
    text += "\r\n";
  }
  return text;
}

}  // namespace kovarn::author
