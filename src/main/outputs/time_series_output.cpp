// The time-series files: one per station (a segment and a depth below the
// surface, or a fixed layer), one line per output with the day, the time
// step, the water surface, the station's temperature and flow, the weather
// of its waterbody, the segment's depth, surface width and shade, the ice
// thickness (when any waterbody computes ice), and the values of every
// active constituent, epiphyton group and selected derived quantity at the
// station's cell.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "core/fatal.hpp"
#include "main/input/control_cards.hpp"
#include "main/outputs/output_files.hpp"
#include "output/record_writer.hpp"
#include "state/branch_loops.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

struct SeriesWork {
  RecordWriter out;
  CellEditor cell;
};

SeriesWork& work() {
  static SeriesWork s;
  return s;
}

// The ice column is in every file when some waterbody computes ice.
bool ice_column() {
  for (int w = 1; w <= NWBOD; ++w)
    if (ICECALCWB(w)) return true;
  return false;
}

// The layer number a negative station depth gives (its absolute value,
// truncated).
int layer_of_depth(double depth) { return static_cast<int>(std::trunc(-depth)); }

// The first waterbody whose segments USEG(BRFIRST) to DSEG(BRLAST) hold the
// station's segment. A station outside every waterbody (on an outer boundary
// segment) has no cell to report: a fatal input error.
int station_waterbody(int j) {
  const int s = TSSEG(j);
  const int w = waterbody_spanning_segment(s);
  if (w > 0) return w;
  cards::refuse_control_input(
      "card 76, station " + std::to_string(j),
      "TSSEG(" + std::to_string(j) + ") = " + std::to_string(s) +
          " lies in no waterbody (a station's segment runs from the first segment to the "
          "last segment of a waterbody's branches)");
}

// The station's layer: a fixed layer, or the first layer from the surface
// down whose bottom lies deeper than the station depth; in either case held
// to the segment's layers KTSURF..KBOT.
int station_layer(int j, int w, int i) {
  const int top = KTSURF(w);
  const int bottom = std::max(KBOT(i), top);
  if (TSDEPTH(j) < 0.0) return std::clamp(layer_of_depth(TSDEPTH(j)), top, bottom);
  int k = top;
  while (k <= KBOT(i) && DEPTHBOT(k, i) <= TSDEPTH(j)) ++k;
  return std::min(k, bottom);
}

}  // namespace

void write_time_series_header(int station) {
  const int j = station;
  const int u = TSUNIT(j);
  const int w = station_waterbody(j);
  RecordWriter& out = work().out;

  out(u, "(A)", std::span<const Text<72>>(HEADLN.data(), 10));
  const std::string_view title = HEADLN(11).trimmed();
  if (TSDEPTH(j) < 0.0)
    out(u, "(A,A,I0,A,I0)", title, " -- Time series output at segment ", TSSEG(j),
        " from layer number ", layer_of_depth(TSDEPTH(j)));
  else
    out(u, "(A,A,I0,A,F0.2,A)", title, " -- Time series output at segment ", TSSEG(j),
        " at a depth of ", TSDEPTH(j), " meters.");

  FormatItems& items = out.items();
  for (const char* h : {"    JDAY", "     DLT", "    ELWS", "      T2", "       Q", "    SRON",
                        "      ET", "   DEPTH", "   WIDTH", "   SHADE"})
    items.add(h);
  if (ice_column()) items.add("   ICETH");
  for (int l = 1; l <= NACTIVE; ++l) items.add(CONSTNAME(CNLIST(l)));
  for (int je = 1; je <= NEPIG; ++je) items.add("     EPI");
  for (int m = 1; m <= NDRVSEL(w); ++m) items.add(DERIVNAME(DRVSEL(m, w)));
  out.write(u, "(1000(2X,A))");
}

void write_time_series_output() {
  const bool ice = ice_column();
  const Format& e10 = Format::get("(E10.3)");
  SeriesWork& s = work();
  for (int j = 1; j <= NTSOUT; ++j) {
    const int w = station_waterbody(j);
    LWB = w;
    const int i = TSSEG(j);
    const int k = station_layer(j, w, i);

    for (int l = 1; l <= NACTIVE; ++l) {
      const int cn = CNLIST(l);
      s.cell(CONLAB10(l), e10, CONC(k, i, cn) * CONMULT(cn));
    }
    for (int m = 1; m <= NDRVSEL(w); ++m) {
      const int jd = DRVSEL(m, w);
      s.cell(DRVLAB10(m), e10, DRVQTY(k, i, jd) * DRVMULT(jd));
    }
    for (int je = 1; je <= NEPIG; ++je) s.cell(EPILAB10(je), e10, EPIBIO(k, i, je));

    const std::array<double, 11> values{JDAY,        DLT,
                                        ELWS(i),     T2(k, i),
                                        QC(i),       SRON(w) * 1.06,
                                        ET(i),       DEPTHBOT(KBOT(i), i),
                                        BWIDTH(KTSEG(i), i), SHADE(i),
                                        ice ? ICETH(i) : 0.0};
    s.out(TSUNIT(j), ice ? "(F10.3,10F10.2,1000A)" : "(F10.3,9F10.2,1000A)",
          std::span<const double>(values.data(), ice ? 11 : 10), list_part(CONLAB10, 1, NACTIVE),
          list_part(EPILAB10, 1, NEPIG), list_part(DRVLAB10, 1, NDRVSEL(w)));
  }
}

}  // namespace veldra
