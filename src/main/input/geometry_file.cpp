// The geometry file of each waterbody: per segment its length, initial
// water-surface elevation, orientation and bottom friction, the thickness of
// every layer, and the width of every cell.
//
// Layout (fixed columns, no label field): line 1 not read; four blocks of
// segment values and one block of layer thicknesses, each two lines not read
// and then its values 10 to a line in 8-column fields; then per segment two
// lines not read and its NLAY widths, 10 to a line. The segments run from the
// upstream boundary segment of the waterbody's first branch to the downstream
// boundary segment of its last branch.
//
// Segment lengths over that whole range and the thicknesses of layers 1 to
// NLAY-1 must be greater than 0: every area, volume and time-step limit
// divides by them or grows from them. No width may be negative: a negative
// cell would hold negative water, and the run would go on with a plausible
// but wrong grid.
#include <span>
#include <string>

#include "core/fatal.hpp"
#include "core/fields.hpp"
#include "core/units.hpp"
#include "main/input/control_cards.hpp"
#include "main/input/startup.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr int kGeometryPerLine = 10;

// Two lines not read, then n values, 10 to a line, into out[0..n-1].
// Returns the number of the first data line.
long read_block(Unit& u, int n, std::span<double> out) {
  u.skip_lines(2);
  const long first_line = u.line() + 1;
  read_real_list(u, n, out.first(static_cast<std::size_t>(n > 0 ? n : 0)), kGeometryPerLine, 0);
  return first_line;
}

// Refuses value i (0-based) of a block read from first_line on: "<what>
// <rule>, found <v>".
[[noreturn]] void refuse_value(const Unit& u, long first_line, int i, const std::string& what,
                               double v, const char* rule = "must be greater than 0") {
  const int column = (i % kGeometryPerLine) * kFieldWidth + 1;
  u.fail_at(first_line + i / kGeometryPerLine,
            "columns " + std::to_string(column) + "-" + std::to_string(column + kFieldWidth - 1) +
                ": " + what + " " + rule + ", found " + cards::show(v));
}

// The segment range of waterbody w; its branches and segments must lie in
// the grid.
void segment_range(int w, int& first, int& last) {
  const std::string wb = "waterbody " + std::to_string(w);
  const int bf = BRFIRST(w), bl = BRLAST(w);
  if (bf < 1 || bl > NBRAN || bf > bl)
    fatal_input("Fatal error: card 13, " + wb + ": branches " + std::to_string(bf) + " to " +
                std::to_string(bl) + " are not branches 1 to " + std::to_string(NBRAN));
  first = USEG(bf) - 1;
  last = DSEG(bl) + 1;
  if (first < 1 || last > NSEG || first > last)
    fatal_input("Fatal error: card 12, " + wb + ": segments " + std::to_string(first) + " to " +
                std::to_string(last) + " (boundary segments included) are not inside segments 1 "
                "to " + std::to_string(NSEG));
}

void read_geometry_file(int w) {
  int first = 0, last = 0;
  segment_range(w, first, last);
  const int n = last - first + 1;

  Unit& u = open_named_file(GEOUNIT(w), GEOFILE(w), OpenMode::read, OpenStatus::old);
  ReadContext ctx(u, 0, "waterbody", w);
  u.skip_lines(1);

  const long len_line = read_block(u, n, std::span<double>(&SEGLEN(first), n));
  for (int i = 0; i < n; ++i) {
    const double v = SEGLEN(first + i);
    if (!(v > 0.0))
      refuse_value(u, len_line, i,
                   "segment length SEGLEN of segment " + std::to_string(first + i), v);
  }
  read_block(u, n, std::span<double>(&ELWS(first), n));
  read_block(u, n, std::span<double>(&SEGORIENT(first), n));
  read_block(u, n, std::span<double>(&SEGFRIC(first), n));

  if (NLAY > 0) {
    const long h_line = read_block(u, NLAY, std::span<double>(&HLAY(1, w), NLAY));
    for (int k = 1; k <= NLAY - 1; ++k) {
      const double v = HLAY(k, w);
      if (!(v > 0.0))
        refuse_value(u, h_line, k - 1, "layer thickness HLAY of layer " + std::to_string(k), v);
    }
    for (LSG = first; LSG <= last; ++LSG) {
      const long w_line = read_block(u, NLAY, std::span<double>(&BWIDTH(1, LSG), NLAY));
      for (int k = 1; k <= NLAY; ++k) {
        const double v = BWIDTH(k, LSG);
        if (v < 0.0)
          refuse_value(u, w_line, k - 1,
                       "width BWIDTH of segment " + std::to_string(LSG) + ", layer " +
                           std::to_string(k),
                       v, "cannot be negative");
      }
    }
  } else {
    // No layers: the blocks still take their lines.
    read_block(u, 0, {});
    for (LSG = first; LSG <= last; ++LSG) read_block(u, 0, {});
  }
  close_unit(GEOUNIT(w));
}

}  // namespace

void read_geometry_files() {
  for (LWB = 1; LWB <= NWBOD; ++LWB) read_geometry_file(LWB);
}

}  // namespace veldra
