// Constituent, kinetics and output switches, and the constituent and output
// lists. Every constituent-related switch is false and every list empty when
// constituents are not computed (WQON false); the output-file switches follow
// their words either way.
#include <initializer_list>

#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr const char* kOn = "      ON";

bool on(const Word& w) { return w == kOn; }

// Switches evaluated on every run.
void decode_every_run_switches() {
  const bool wq = WQON;
  KINUPD = wq;

  // Epiphyton groups beyond NEPIG (the placeholder column read when the
  // model has none) are never computed or printed.
  for (int w = 1; w <= NWBOD; ++w) {
    for (int g = 1; g <= NEPIM; ++g) {
      const bool group = wq && g <= NEPIG;
      EPIONWB(w, g) = group && on(EPIWBSW(w, g));
      EPIPRINTWB(w, g) = group && on(EPIWBSWB(w, g));
    }
  }

  SSACTIVE = wq && on(CONSTTAG(CIXSS1));
  ZOOACTIVE = wq && on(CONSTTAG(CIXZOO));
  DOACTIVE = wq && on(CONSTTAG(CIXDO));

  DERIVON = false;
  for (int w = 1; w <= NWBOD; ++w)
    for (int j = 1; j <= NDERIV; ++j)
      if (wq && on(DERIVWBSW(j, w))) DERIVON = true;
  for (int j = 1; j <= NDERIV; ++j) DRVGRAFON(j) = on(DRVGRAFOPT(j)) && wq;

  const bool dissolved_solids = on(CONSTTAG(1));
  const bool oxygen = on(CONSTTAG(CIXDO));
  for (int w = 1; w <= NWBOD; ++w) {
    SEDWB(w) = on(SEDWORD1(w)) && wq;
    // The pH word of a waterbody switches its carbonate computation on.
    CARBONWB(w) = wq && on(DERIVWBSW(20, w));
    FLUXASCII(w) = FLUXWORD(w) == "   ASCII" && wq;
    FLUXBINARY(w) = FLUXWORD(w) == "  BINARY" && wq;
    FRESHWB(w) = WBWATERTYPE(w) == "   FRESH" && wq && dissolved_solids;
    SALTWB(w) = WBWATERTYPE(w) == "    SALT" && wq && dissolved_solids;
    SEDPRINTWB(w) = on(SEDWORD2(w)) && wq && oxygen;
  }

  for (int i = 1; i <= NCONST; ++i) CONGRAFON(i) = on(CONGRAFOPT(i)) && wq && on(CONSTTAG(i));
  for (int j = 1; j <= NTRANQ; ++j) HQGRAFON(j) = on(HQGRAFOPT(j));
  for (int w = 1; w <= NWBOD; ++w) {
    for (int j = 1; j <= NTRANQ; ++j) HQPRINTWB(j, w) = on(SLOTSW(j, w));
    // The word of the first quantity also switches the reporting of the
    // cells that limit the time step.
    LIMSTEPON(w) = on(SLOTSW(1, w));
    SNAPON(w) = on(SNAPWORD(w));
    SCRNON(w) = on(SCRNWORD(w));
    PROFON(w) = on(PROFWORD(w));
    SPRDON(w) = on(SPRDWORD(w));
    VECON(w) = on(VECWORD(w));
    CONTON(w) = on(CONTWORD(w));
  }

  TSOUTON = on(TSWORD);
  WDOUTON = on(WDOUTWORD);
  WDOUTWD = on(WDOUTWDWORD) && ANYWDRAW && WDOUTON;
  BLENDOUT = on(BLENDOUTWORD) && ANYWDRAW;
  AVOIDON = on(AVOIDWORD) && ANYWDRAW && wq && NAVRULE > 0;
  RSTWRITE = on(RSTWRWORD);
  PRINTII = PRINTWORD == "      II";
  PRINTIII = PRINTWORD == "     III";
  PRINTIV = PRINTWORD == "      IV";
}

// The shared processes of the rates that run: each where a constituent or
// compartment that it changes is computed.
void decide_shared_processes() {
  auto any = [](std::initializer_list<int> positions) {
    for (int c : positions)
      if (on(CONSTTAG(c))) return true;
    return false;
  };
  bool sediment = false;
  for (int w = 1; w <= NWBOD; ++w) sediment = sediment || SEDWB(w);
  NITRIFRUN = any({CIXNH4, CIXNO3, CIXDO});
  DENITRUN = any({CIXNO3});
  OMDECAYRUN = any({CIXLDOM, CIXRDOM, CIXLPOM, CIXRPOM, CIXPO4, CIXNH4, CIXDO, CIXTIC});
  SEDDECAYRUN = sediment || any({CIXPO4, CIXNH4, CIXDSI, CIXFE, CIXDO, CIXTIC});
}

// Switches evaluated only when constituents are computed.
void decode_constituent_only_switches() {
  for (int w = 1; w <= NWBOD; ++w) {
    FLUXINTON(w) = FLUXASCII(w) || FLUXBINARY(w);
    FLUXOUTON(w) = FLUXINTON(w);
  }

  // Suspended solids are simulated when any of their groups is computed.
  SSACTIVE = false;
  for (int i = CIXSS1; i <= CIXSSN; ++i)
    if (on(CONSTTAG(i))) SSACTIVE = true;

  for (int w = 1; w <= NWBOD; ++w) {
    for (int i = 1; i <= NCONST; ++i) CONPRINTWB(i, w) = on(CONSTWBSW(i, w));
    for (int j = 1; j <= NDERIV; ++j) DRVPRINTWB(j, w) = on(DERIVWBSW(j, w));
  }

  // The rate routines run when a constituent other than dissolved solids
  // and the generic constituents is computed.
  RATEUPD = false;
  for (int i = CIXSS1; i <= NCONST; ++i)
    if (on(CONSTTAG(i))) RATEUPD = true;

  for (int g = 1; g <= NALG; ++g)
    ALGPRINT(g) = on(CONSTTAG(CIXALG1 + g - 1)) && WQON && on(ALGWORD);

  decide_shared_processes();
}

// Appends `value` to the list of column `item` of `list` with count `count`.
void append(const Array<int, 2>& list, const Array<int, 1>& count, int item, int value) {
  count(item) += 1;
  list(count(item), item) = value;
}

}  // namespace

void decode_constituent_switches() {
  decode_every_run_switches();
  if (WQON) decode_constituent_only_switches();
}

void build_constituent_and_output_lists() {
  if (!WQON) return;

  NACTIVE = 0;
  CINNCON.fill(0);
  CDTNCON.fill(0);
  PRCNCON.fill(0);
  CTRNCON.fill(0);
  NDRVSEL.fill(0);
  FLUXCNT.fill(0);

  for (int c = 1; c <= NCONST; ++c) {
    if (on(CONSTTAG(c))) {
      NACTIVE += 1;
      CNLIST(NACTIVE) = c;
    }
    // A concentration file has a column for every constituent whose word is
    // on, computed or not.
    for (int b = 1; b <= NBRAN; ++b) {
      if (on(CONSTINBRSW(c, b))) append(CINSW, CINNCON, b, c);
      if (on(CONSTDTSW(c, b))) append(CDTSW, CDTNCON, b, c);
      if (on(CONSTPRSW(c, b))) append(CPRSW, PRCNCON, b, c);
    }
    for (int t = 1; t <= NTRIB; ++t)
      if (on(CONSTTRSW(c, t))) append(CTRSW, CTRNCON, t, c);
  }

  for (int w = 1; w <= NWBOD; ++w) {
    for (int j = 1; j <= NDERIV; ++j)
      if (on(DERIVWBSW(j, w))) append(DRVSEL, NDRVSEL, w, j);
    for (int f = 1; f <= NFLUXK; ++f)
      if (on(FLUXWBSW(f, w))) append(FLUXSEL, FLUXCNT, w, f);
  }
}

void set_listing_control_texts() {
  const char celsius[2] = {static_cast<char>(248), 'C'};
  CELSIUSTXT = std::string_view(celsius, 2);
  PRTESCAPE = std::string_view("\x1b", 1);
}

}  // namespace veldra
