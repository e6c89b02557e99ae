// Initial profiles: the initial temperature, constituents, epiphyton and
// sediment of every active cell, the ice cover, the reference heat and mass
// of the balances, the first eddy viscosity, and (on every run) the density
// and longitudinal diffusivity of the cells.
//
// Each quantity of a waterbody takes one uniform value, a vertical profile
// shared by all its segments (the vertical-profile file) or a profile per
// segment (the longitudinal-profile file), as its initial value on the
// control file selects.
//
// Both files: one line not read, then blocks of two lines not read and the
// values of layers KT down, nine to a line in columns 9 to 80 after an
// 8-column label that is not read. In the vertical file every block runs to
// the deepest bottom layer KBMAX of the waterbody, in this order: the
// temperature; then, when constituents are on, each constituent in index
// order, each epiphyton group, the sediment (those that take it from this
// file). In the longitudinal file each block holds one active segment (CUS
// to DSEG of each branch) down to its own bottom layer: all temperature
// blocks, then per active constituent its blocks, then per branch and
// epiphyton group its blocks, then the sediment blocks.
#include <algorithm>
#include <span>
#include <string>

#include "core/fatal.hpp"
#include "core/fields.hpp"
#include "core/units.hpp"
#include "kinetics/kinetics.hpp"
#include "main/setup/initial_setup.hpp"
#include "physics/density.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr int kProfilePerLine = 9;
constexpr int kProfileLabel = 8;

// Two lines not read, then the values of layers KT .. kb into column[KT..].
void read_profile_block(Unit& u, int kb, double* column_at_kt, const std::string& what) {
  ReadContext ctx(u, 0, what);
  u.skip_lines(2);
  const int n = kb - KT + 1;
  read_real_list(u, n, std::span<double>(column_at_kt, static_cast<std::size_t>(std::max(n, 0))),
                 kProfilePerLine, kProfileLabel);
}

std::string segment_item(const std::string& quantity, int i) {
  return quantity + ", segment " + std::to_string(i);
}

std::string name_of(int c) {
  const std::string_view n = CONSTNAME(c).trimmed();
  const auto f = n.find_first_not_of(' ');
  return "constituent " + std::to_string(c) +
         (f == std::string_view::npos ? std::string() : " (" + std::string(n.substr(f)) + ")");
}

void read_vertical_file(int w) {
  Unit& u = open_named_file(VPRUNIT(w), VPROFILE(w), OpenMode::read, OpenStatus::old);
  u.skip_lines(1);
  const int kb = KBMAX(w);
  if (TVPRFWB(w)) read_profile_block(u, kb, &TPROF0(KT, w), "temperature");
  if (!WQON) return;
  for (int c = 1; c <= NCONST; ++c)
    if (CINITSWB(c, w)) read_profile_block(u, kb, &CONCPROF0(KT, c, w), name_of(c));
  for (int g = 1; g <= NEPIG; ++g)
    if (EPIINITSWB(w, g))
      read_profile_block(u, kb, &EPIPROF0(KT, w, g), "epiphyton group " + std::to_string(g));
  if (SEDVPRFWB(w)) read_profile_block(u, kb, &SEDPROF0(KT, w), "sediment");
}

void fresh_run_values(int w, Unit* longitudinal) {
  const int bf = BRFIRST(w), bl = BRLAST(w);
  // Every longitudinal source marks the file to be read (LPRFWB).
  auto lfile = [&]() -> Unit& {
    if (longitudinal == nullptr)
      fatal_input("Fatal error: waterbody " + std::to_string(w) +
                  ": an initial value takes the longitudinal-profile file, which is not open");
    return *longitudinal;
  };

  for (int b = bf; b <= bl; ++b)
    for (int i = CUS(b); i <= DSEG(b); ++i) {
      if (TLPRFWB(w)) read_profile_block(lfile(), KBOT(i), &T2(KT, i), segment_item("temperature", i));
      for (int k = KT; k <= KBOT(i); ++k) {
        if (TUNIFWB(w)) T2(k, i) = WBTINIT(w);
        if (TVPRFWB(w)) T2(k, i) = TPROF0(k, w);
        TOLD(k, i) = T2(k, i);
      }
    }

  for (int j = 1; j <= NACTIVE; ++j) {
    const int c = CNLIST(j);
    for (int b = bf; b <= bl; ++b)
      for (int i = CUS(b); i <= DSEG(b); ++i) {
        if (CINITSWC(c, w))
          read_profile_block(lfile(), KBOT(i), &CONC(KT, i, c), segment_item(name_of(c), i));
        for (int k = KT; k <= KBOT(i); ++k) {
          if (CINITSWA(c, w)) CONC(k, i, c) = CONSTINIT(c, w);
          if (CINITSWB(c, w)) CONC(k, i, c) = CONCPROF0(k, c, w);
          CONCNEW(k, i, c) = CONC(k, i, c);
          CONCOLD(k, i, c) = CONC(k, i, c);
        }
      }
  }

  for (int b = bf; b <= bl; ++b)
    for (int g = 1; g <= NEPIG; ++g) {
      if (!EPIONWB(w, g)) continue;
      for (int i = CUS(b); i <= DSEG(b); ++i) {
        if (EPIINITSWC(w, g))
          read_profile_block(lfile(), KBOT(i), &EPIBIO(KT, i, g),
                             segment_item("epiphyton group " + std::to_string(g), i));
        for (int k = KT; k <= KBOT(i); ++k) {
          if (EPIINITSWA(w, g)) EPIBIO(k, i, g) = EPIINIT(w, g);
          if (EPIINITSWB(w, g)) EPIBIO(k, i, g) = EPIPROF0(k, w, g);
          EPICONC(k, i, g) = EPIBIO(k, i, g) * epiphyton_perimeter_per_area(w, k, i);
        }
      }
    }

  if (SEDWB(w))
    for (int b = bf; b <= bl; ++b)
      for (int i = CUS(b); i <= DSEG(b); ++i) {
        if (SEDLPRFWB(w))
          read_profile_block(lfile(), KBOT(i), &SEDCELL(KT, i), segment_item("sediment", i));
        for (int k = KT; k <= KBOT(i); ++k) {
          if (SEDUNIFWB(w)) SEDCELL(k, i) = SEDINIT(w);
          if (SEDVPRFWB(w)) SEDCELL(k, i) = SEDPROF0(k, w);
        }
        // Amounts per area become amounts per volume.
        SEDCELL(KT, i) /= HKTSEG(i);
        for (int k = KT + 1; k <= KBOT(i); ++k) SEDCELL(k, i) /= HLAY(k, w);
      }
  for (int i = USEG(bf); i <= DSEG(bl); ++i)
    for (int k = 1; k <= NLAY; ++k) SEDCELL(k, i) *= SEDK122F(w);

  for (int b = bf; b <= bl; ++b) {
    for (int i = CUS(b); i <= DSEG(b); ++i) {
      const double len = SEGLEN(i);
      if (HEATBALON(w)) {
        double heat = TOLD(KT, i) * len * BHKT1OLD(i);
        for (int k = KT + 1; k <= KBOT(i); ++k) heat += TOLD(k, i) * len * BH(k, i);
        HEATREFB(b) += heat;
      }
      double water = BHKT1OLD(i);
      for (int k = KT + 1; k <= KBOT(i); ++k) water += BH(k, i);
      VOLREFB(b) += water * len;
      for (int j = 1; j <= NACTIVE; ++j) {
        const int c = CNLIST(j);
        double mass = CONC(KT, i, c) * len * BHKT1OLD(i);
        for (int k = KT + 1; k <= KBOT(i); ++k) mass += CONC(k, i, c) * len * BH(k, i);
        CMBRT(c, b) += mass;
      }
    }
    if (ICECALCWB(w))
      for (int i = CUS(b); i <= DSEG(b); ++i) {
        ICETH(i) = WBR14B(w);
        ICEON(i) = ICETH(i) > 0.0;
        // Open water only where there is no ice.
        ICEFREE(i) = ICEON(i) ? 0.0 : 1.0;
      }
    const int first = UPHEADANY(b) ? CUS(b) - 1 : CUS(b);
    const int last = DNHEADANY(b) ? DSEG(b) : DSEG(b) - 1;
    for (int i = first; i <= last; ++i)
      for (int k = KT; k <= KBFACE(i) - 1; ++k) EDDYVISC(k, i) = CELLBLOCK(k, i) ? 0.0 : 1.4e-06;
  }
}

// Every run: inorganic suspended solids, density and longitudinal
// diffusivity of the active cells.
void density_and_diffusivity(int w) {
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
    for (int i = CUS(b); i <= DSEG(b); ++i)
      for (int k = KT; k <= KBOT(i); ++k) {
        double tiss = DQTISS(k, i);
        for (int g = 1; g <= NSSG; ++g) tiss += CSS(k, i, g);
        DQTISS(k, i) = tiss;
        RHOCELL(k, i) =
            water_density(TOLD(k, i), std::max(0.0, CDSOL(k, i)), std::max(0.0, DQTISS(k, i)));
      }
    for (int i = CUS(b); i <= DSEG(b) - 1; ++i)
      for (int k = KT; k <= KBFACE(i); ++k) DXCELL(k, i) = CELLBLOCK(k, i) ? 0.0 : WBR21B(w);
  }
}

}  // namespace

void read_initial_profiles() {
  for (int w = 1; w <= NWBOD; ++w) {
    LWB = w;
    KT = KTSURF(w);
    // A restarted run takes every initial value from the restart file and
    // opens neither profile file.
    const bool vertical = !RSTREAD && VPRFWB(w);
    const bool longitudinal = !RSTREAD && LPRFWB(w);
    if (vertical) read_vertical_file(w);
    Unit* lpr = nullptr;
    if (longitudinal) {
      lpr = &open_named_file(LPRUNIT(w), LPROFILE(w), OpenMode::read, OpenStatus::old);
      lpr->skip_lines(1);
    }
    if (!RSTREAD) fresh_run_values(w, lpr);
    density_and_diffusivity(w);
    if (vertical) close_unit(VPRUNIT(w));
    if (longitudinal) close_unit(LPRUNIT(w));
  }
}

}  // namespace veldra
