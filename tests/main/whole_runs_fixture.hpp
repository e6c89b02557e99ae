// Shared pieces of the whole-run tests (layers, sources, heat balance,
// surface heat, ice): a model with its boundary files, the water and heat
// held in the active cells, the outflow through the outlet structures and a
// main branch joined by a side branch through a head boundary.
#pragma once

#include "state/model_state.hpp"
#include "support/run_harness.hpp"

namespace veldra::test {

// A model and the boundary files of its run.
struct ModelCase {
  ModelInput m;
  BoundaryInput b;
};

// Heat (degC m^3) and water (m^3) held in active cells.
struct Content {
  double heat = 0.0, volume = 0.0;
  double mean() const { return heat / volume; }  // mean temperature, degC
};

// In the active cells of branch b with its surface in layer kt: the surface
// cell (BHKT1) and the layers below it down to the bottom of each segment.
inline Content branch_content(int b, int kt) {
  Content c;
  for (int i = CUS(b); i <= DSEG(b); ++i) {
    double h = T2(kt, i) * BHKT1(i), v = BHKT1(i);
    for (int k = kt + 1; k <= KBOT(i); ++k) {
      h += T2(k, i) * BH(k, i);
      v += BH(k, i);
    }
    c.heat += h * SEGLEN(i);
    c.volume += v * SEGLEN(i);
  }
  return c;
}

// In every branch of every waterbody.
inline Content model_content() {
  Content c;
  for (int w = 1; w <= NWBOD; ++w)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
      const Content x = branch_content(b, KTSURF(w));
      c.heat += x.heat;
      c.volume += x.volume;
    }
  return c;
}

// Mass of constituent c in the active cells of every branch (new level).
inline double stored_mass(int c) {
  double m = 0.0;
  for (int w = 1; w <= NWBOD; ++w) {
    const int kt = KTSURF(w);
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      for (int i = CUS(b); i <= DSEG(b); ++i) {
        double col = CONCNEW(kt, i, c) * BHKT1(i);
        for (int k = kt + 1; k <= KBOT(i); ++k) col += CONCNEW(k, i, c) * BH(k, i);
        m += col * SEGLEN(i);
      }
  }
  return m;
}

// Water stored in the active cells of every waterbody, m^3.
inline double stored_volume() { return model_content().volume; }

// Outflow of branch 1 through its outlet structures, m^3/s.
inline double outlet_outflow() {
  double q = 0.0;
  for (int k = KTSURF(1); k <= KBOT(DSEG(1)); ++k) q += QOUTLAY(k, 1);
  return q;
}

// A main branch (1: segments 2..11, 500 m each, ending at an outlet
// structure) and a side branch (2: segments 14..17) whose downstream end
// joins segment 5 of the main branch through a head boundary; 12 layers of
// 1 m, water at 107.5 m, days 1 to 2 in steps of at most 300 s.
inline ModelInput head_boundary_junction() {
  ModelInput m = model_with(1, 2, 10, 12);
  m.branches[1].segments = 4;
  m.branches[0].downstream = 0;
  m.branches[1].upstream = 0;
  m.branches[1].downstream = 5;
  m.start_day = 1.0;
  m.end_day = 2.0;
  m.branches[0].segment_length = 500.0;
  m.branches[1].segment_length = 500.0;
  m.branches[0].structures = {OutletStructure{}};
  m.waterbodies[0].water_surface = 107.5;
  m.max_steps = {300.0};
  return m;
}

// A reservoir branch of 10 segments of 1 km and 14 one-metre layers (bottom
// 100 m), water at 107.5 m: surface layer 7, its upstream segments 2, 3 and 4
// reaching down to layers 5, 6 and 7 only, so that they leave the grid as the
// water falls and come back as it rises, segments 5 to 11 down to layer 13;
// each cell of layer k as wide as width(k). From day 1.0 to end_day.
template <class Width>
ModelInput shallow_headed_reservoir(double end_day, Width width) {
  ModelInput m = model_with(1, 1, 10, 14);
  m.start_day = 1.0;
  m.end_day = end_day;
  m.branches[0].min_layers = 2;
  WaterbodyInput& wb = m.waterbodies[0];
  wb.water_surface = 107.5;
  wb.cross_section.width_at = [width](int segment, int layer) {
    const int s = segment < 2 ? 2 : segment;
    const int kb = s == 2 ? 5 : s == 3 ? 6 : s == 4 ? 7 : 13;
    return layer >= 2 && layer <= kb ? width(layer) : 0.0;
  };
  return m;
}

// A reservoir on a sloping branch (slope 3e-4: its layers rise 0.3 m per 1 km segment
// upstream) with a level water surface at 110.5 m and three shallow upstream segments
// (bottom layers 6, 7 and 8; the others 13), 14 layers of 1 m: drained through its outlet
// for two days, then filled again by its river.
inline ModelCase sloped_reservoir(int nlaymin, double refill_day) {
  ModelCase c;
  ModelInput& m = c.m;
  m = model_with(1, 1, 10, 14);
  m.start_day = 1.0;
  m.end_day = 6.0;
  m.max_steps = {600.0};
  BranchInput& br = m.branches[0];
  br.min_layers = nlaymin;
  br.slope = 3e-4;
  br.segment_length = 1000.0;
  br.structures = {OutletStructure{}};
  WaterbodyInput& wb = m.waterbodies[0];
  wb.water_surface = 110.5;
  wb.initial_temperature = 10.0;
  wb.radiation_input = OFF;
  wb.cross_section.width_at = [](int segment, int layer) {
    const int s = std::max(segment, 2);
    const int kb = s == 2 ? 6 : s == 3 ? 7 : s == 4 ? 8 : 13;
    return layer >= 2 && layer <= kb ? 20.0 : 0.0;
  };
  c.b = quiet_boundaries(m);
  auto ramp = [=](double draining, double filling) {
    return series_of({0.0, refill_day, refill_day + 0.1, 99999.0}, [=](int r, double) {
      return std::vector<double>{r < 2 ? draining : filling};
    });
  };
  c.b(BoundaryKind::inflow, 1) = ramp(0.5, 2.5);
  c.b(BoundaryKind::inflow_temperature, 1) = constant_series({0.0, 99999.0}, {4.0});
  c.b(BoundaryKind::outlet_flow, 1) = ramp(3.0, 0.5);
  return c;
}

}  // namespace veldra::test
