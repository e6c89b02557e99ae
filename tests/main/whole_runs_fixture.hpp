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

}  // namespace veldra::test
