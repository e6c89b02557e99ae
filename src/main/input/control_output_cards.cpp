// Cards 63 to 85 of the control file: distributed tributaries, the transfer
// between branches, the printer type and the printed hydrodynamic quantities,
// the per-waterbody output schedules and segment lists, the time-series
// stations, the withdrawal outputs, the restart options and the constituents
// word.
//
// Counts, segment numbers and layer numbers are checked where they are read:
// every date count fits MXDATES, every segment list fits NSEG and names
// segments of the grid, the stations' fixed layers and the transfer's layers
// can hold water. A value that fails is a fatal input report naming the card,
// the item and the value. A negative count is taken as zero.
#include <cmath>
#include <string>

#include "core/fields.hpp"
#include "core/units.hpp"
#include "main/input/control_cards.hpp"
#include "main/input/control_file.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

using cards::check_date_count;
using cards::check_list_segment;
using cards::check_segment_count;
using cards::check_water_layer;
using cards::col;

int not_negative(int count) { return count < 0 ? 0 : count; }

// A list of n segment numbers into out(1..n), each checked against the grid
// while its line is current; name(i) names value i in a report ("TSSEG(2)").
template <class Name>
void read_segment_list(Unit& u, int n, const Array<int, 1>& out, Name&& name) {
  check_list_capacity(u, n, static_cast<std::size_t>(out.size()));
  read_list_fields(u, n, kValuesPerLine, kLabelWidth, kFieldWidth,
                   [&](int i, std::string_view line, int column) {
                     int s = field_int(u, line, column);
                     if (s < 1 || s > NSEG) check_list_segment(u, name(i + 1), s, NSEG);
                     out(i + 1) = s;
                   });
}

std::string element(std::string_view name, int i) {
  return std::string(name) + "(" + std::to_string(i) + ")";
}

// Card 63: one word per branch.
void read_distributed_tributary_card(Unit& u) {
  ReadContext ctx(u, 63);
  cards::read_item_lines(u, ctx, NBRAN, "branch", [&](int b, std::string_view line) {
    BRDISTRSW(b) = field_word(u, line, col(1));
  });
}

// Card 64: the transfer. Source branch and receiving branch 0 mean no
// transfer; otherwise both branches exist and the four layer limits lie in
// the layers that can hold water.
void read_transfer_card(Unit& u) {
  ReadContext ctx(u, 64);
  std::string_view line = read_card(u);
  TRFBRSRC = field_int(u, line, col(1));
  TRFKTSRC = field_int(u, line, col(2));
  TRFKBSRC = field_int(u, line, col(3));
  TRFBRDST = field_int(u, line, col(4));
  TRFKTDST = field_int(u, line, col(5));
  TRFKBDST = field_int(u, line, col(6));
  if (TRFBRSRC == 0 && TRFBRDST == 0) return;
  auto branch = [&](const char* name, int b) {
    ctx.item(name);
    if (b < 1 || b > NBRAN)
      u.fail(std::string(name) + " = " + std::to_string(b) + ": not a branch (1 to NBRAN = " +
             std::to_string(NBRAN) + "; both branches 0: no transfer)");
  };
  auto layer = [&](const char* name, int k) {
    ctx.item(name);
    check_water_layer(u, name, k, NLAY);
  };
  branch("TRFBRSRC", TRFBRSRC);
  layer("TRFKTSRC", TRFKTSRC);
  layer("TRFKBSRC", TRFKBSRC);
  branch("TRFBRDST", TRFBRDST);
  layer("TRFKTDST", TRFKTDST);
  layer("TRFKBDST", TRFKBDST);
}

// Card 65: the printer word, then for each hydrodynamic quantity a list of
// one word per waterbody.
void read_printer_card(Unit& u) {
  ReadContext ctx(u, 65);
  std::string_view line = read_card(u);
  PRINTWORD = field_word(u, line, col(1));
  cards::read_table(u, ctx, NTRANQ, NWBOD, SLOTSW, "hydrodynamic quantity");
}

// One per-waterbody output card (66 to 72): words and counts, then start
// dates, frequencies and, for the kinds that have one, the segment list,
// each list with its own header lines and each waterbody on a new line.
struct ScheduleCard {
  int card;
  const char* count_name;
  const char* segment_count_name;  // nullptr: no segment list
  const char* segment_name;
  Array<Word, 1>* word;
  Array<int, 1>* count;
  Array<double, 2>* dates;
  Array<double, 2>* freqs;
  Array<int, 1>* segment_count;
  Array<int, 2>* segments;
};

void read_schedule_card(Unit& u, const ScheduleCard& c) {
  ReadContext ctx(u, c.card);
  const bool with_segments = c.segment_count != nullptr;
  cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
    (*c.word)(w) = field_word(u, line, col(1));
    int n = not_negative(field_int(u, line, col(2)));
    check_date_count(u, c.count_name, n, MXDATES);
    (*c.count)(w) = n;
    if (with_segments) {
      int m = not_negative(field_int(u, line, col(3)));
      check_segment_count(u, c.segment_count_name, m, NSEG);
      (*c.segment_count)(w) = m;
    }
  });
  auto list = [&](const char* what, auto read_one) {
    u.skip_lines(2);
    for (int w = 1; w <= NWBOD; ++w) {
      ctx.item("waterbody " + std::to_string(w) + ", " + what);
      read_one(w);
    }
    ctx.item("");
  };
  list("start dates", [&](int w) { read_real_list(u, (*c.count)(w), c.dates->slice(w)); });
  list("frequencies", [&](int w) { read_real_list(u, (*c.count)(w), c.freqs->slice(w)); });
  if (with_segments)
    list("segments", [&](int w) {
      read_segment_list(u, (*c.segment_count)(w), c.segments->slice(w), [&](int i) {
        return std::string(c.segment_name) + "(" + std::to_string(i) + "," + std::to_string(w) +
               ")";
      });
    });
}

// A whole-model date list (cards 74, 75, 79, 80, 83, 84).
void read_date_list_card(Unit& u, int card, int n, const Array<double, 1>& out) {
  ReadContext ctx(u, card);
  u.skip_lines(2);
  read_real_list(u, n, out);
}

// A station depth below zero names a layer that must hold water.
void check_station_layer(Unit& u, ReadContext& ctx, int station, double depth) {
  double k = std::trunc(-depth);
  if (k >= 2.0 && k <= static_cast<double>(NLAY - 1)) return;
  ctx.item("station", station);
  u.fail(element("TSDEPTH", station) + " = " + cards::show(depth) + " names layer " +
         cards::show(k) + ", not a layer of 2 to NLAY - 1 = " +
         std::to_string(NLAY - 1));
}

// Cards 73 to 77: the time-series schedule and stations.
void read_time_series_cards(Unit& u) {
  {
    ReadContext ctx(u, 73);
    std::string_view line = read_card(u);
    TSWORD = field_word(u, line, col(1));
    NTSDATE = not_negative(field_int(u, line, col(2)));
    check_date_count(u, "NTSDATE", NTSDATE, MXDATES);
    NTSOUT = not_negative(field_int(u, line, col(3)));
    TSSEG.allocate(NTSOUT);
    TSDEPTH.allocate(NTSOUT);
  }
  read_date_list_card(u, 74, NTSDATE, TSDATE);
  read_date_list_card(u, 75, NTSDATE, TSFREQ);
  {
    ReadContext ctx(u, 76);
    u.skip_lines(2);
    read_segment_list(u, NTSOUT, TSSEG, [&](int i) {
      ctx.item("station", i);
      return element("TSSEG", i);
    });
  }
  {
    // A negative depth names a fixed layer, its absolute value truncated.
    ReadContext ctx(u, 77);
    u.skip_lines(2);
    read_list_fields(u, NTSOUT, kValuesPerLine, kLabelWidth, kFieldWidth,
                     [&](int i, std::string_view line, int column) {
                       double d = field_real(u, line, column);
                       if (d < 0.0) check_station_layer(u, ctx, i + 1, d);
                       TSDEPTH(i + 1) = d;
                     });
  }
}

// Cards 78 to 81: the withdrawal-output schedule and segments.
void read_withdrawal_output_cards(Unit& u) {
  {
    ReadContext ctx(u, 78);
    std::string_view line = read_card(u);
    WDOUTWORD = field_word(u, line, col(1));
    NWDODATE = not_negative(field_int(u, line, col(2)));
    check_date_count(u, "NWDODATE", NWDODATE, MXDATES);
    NSEGOUT = not_negative(field_int(u, line, col(3)));
    check_segment_count(u, "NSEGOUT", NSEGOUT, NSEG);
    WDOUTWDWORD = field_word(u, line, col(4));
    BLENDOUTWORD = field_word(u, line, col(5));
    WDOSEG.allocate(NSEGOUT);
    // The sums of the withdrawal outputs hold one column per output segment:
    // more segments than date entries need wider ones.
    if (NSEGOUT > WDOWORK1.extent(1)) {
      WDOWORK1.allocate(NSEGOUT);
      WDOWORK2.allocate(NSEGOUT);
      CDATEWORK.allocate(NCONST, NSEGOUT);
      DRVDATEWORK.allocate(NDERIV, NSEGOUT);
    }
  }
  read_date_list_card(u, 79, NWDODATE, WDODATE);
  read_date_list_card(u, 80, NWDODATE, WDOFREQ);
  ReadContext ctx(u, 81);
  u.skip_lines(2);
  read_segment_list(u, NSEGOUT, WDOSEG, [&](int i) {
    ctx.item("output segment", i);
    return element("WDOSEG", i);
  });
}

// Cards 82 to 84: restart output schedule and restart input word.
void read_restart_cards(Unit& u) {
  {
    ReadContext ctx(u, 82);
    std::string_view line = read_card(u);
    RSTWRWORD = field_word(u, line, col(1));
    NRSODATE = not_negative(field_int(u, line, col(2)));
    check_date_count(u, "NRSODATE", NRSODATE, MXDATES);
    RSTRDWORD = field_word(u, line, col(3));
  }
  read_date_list_card(u, 83, NRSODATE, RSODATE);
  read_date_list_card(u, 84, NRSODATE, RSOFREQ);
}

// Card 85: constituents word, algae print word and the kinetics update
// interval, which must be a whole number of steps when constituents are on.
void read_constituent_control_card(Unit& u) {
  ReadContext ctx(u, 85);
  std::string_view line = read_card(u);
  CONSTWORD = field_word(u, line, col(1));
  ALGWORD = field_word(u, line, col(2));
  KINFREQ = field_int(u, line, col(3));
  if (CONSTWORD == "      ON" && KINFREQ < 1) {
    ctx.item("KINFREQ");
    u.fail("KINFREQ = " + std::to_string(KINFREQ) +
           ": must be at least 1 when constituents are computed");
  }
}

}  // namespace

void read_output_cards() {
  Unit& u = cards::control_unit();
  read_distributed_tributary_card(u);
  read_transfer_card(u);
  read_printer_card(u);
  const ScheduleCard schedules[] = {
      {66, "SNAPNDATE", "SNAPNSEG", "SNAPSEG", &SNAPWORD, &SNAPNDATE, &SNAPDATE,
       &SNAPFREQ, &SNAPNSEG, &SNAPSEG},
      {67, "SCRNNDATE", nullptr, nullptr, &SCRNWORD, &SCRNNDATE, &SCRNDATE,
       &SCRNFREQ, nullptr, nullptr},
      {68, "PROFNDATE", "PROFNSEG", "PROFSEG", &PROFWORD, &PROFNDATE, &PROFDATE,
       &PROFFREQ, &PROFNSEG, &PROFSEG},
      {69, "SPRDNDATE", "SPRDNSEG", "SPRDSEG", &SPRDWORD, &SPRDNDATE, &SPRDDATE,
       &SPRDFREQ, &SPRDNSEG, &SPRDSEG},
      {70, "VECNDATE", nullptr, nullptr, &VECWORD, &VECNDATE, &VECDATE, &VECFREQ,
       nullptr, nullptr},
      {71, "CONTNDATE", nullptr, nullptr, &CONTWORD, &CONTNDATE, &CONTDATE,
       &CONTFREQ, nullptr, nullptr},
      {72, "FLUXNDATE", nullptr, nullptr, &FLUXWORD, &FLUXNDATE, &FLUXDATE,
       &FLUXFREQ, nullptr, nullptr},
  };
  for (const ScheduleCard& c : schedules) read_schedule_card(u, c);
  read_time_series_cards(u);
  read_withdrawal_output_cards(u);
  read_restart_cards(u);
  read_constituent_control_card(u);
}

}  // namespace veldra
