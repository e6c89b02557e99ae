// Models of a river and a lake in two waterbodies of different layer thickness and datum,
// joined in the three ways a branch end can meet a segment of another waterbody, for the
// tests of the branch connections.
//
// River: 6 segments of 1 km, 20 m wide, layers of 1 m above its grid bottom. Lake: 8
// segments of 1 km, 200 m wide, layers of 2.5 m above a bottom at 80 m. 14 layers; both
// hold water at 104.2 m (surface layer 5 of each: the first layer whose top lies at or
// below the surface); no surface heat exchange; a generic
// constituent (position 2) that the inflows may carry, with the mass balance on.
#pragma once

#include <string>

#include "support/boundary_files.hpp"
#include "support/input_builder.hpp"
#include "support/profile_files.hpp"
#include "support/test_files.hpp"

namespace veldra::test {

enum class Joint {
  // The river (waterbody 1) continues into the lake (waterbody 2), which ends at an
  // outlet structure.
  continuation,
  // The river (waterbody 1) ends at a head boundary at the lake's fourth segment; the lake
  // (waterbody 2) has a flow boundary upstream and ends at an outlet structure.
  side_inflow,
  // The lake (waterbody 1, stratified) has nothing going out of it but the river
  // (waterbody 2), whose upstream end is a head boundary at the lake's sixth segment and
  // which ends at an outlet structure.
  spill,
};

inline const char* joint_name(Joint j) {
  switch (j) {
    case Joint::continuation: return "continuation";
    case Joint::side_inflow: return "side_inflow";
    case Joint::spill: return "spill";
  }
  return "";
}

// Branch and waterbody numbers of the river and the lake of a joint.
inline int river_branch(Joint j) { return j == Joint::spill ? 2 : 1; }
inline int lake_branch(Joint j) { return j == Joint::spill ? 1 : 2; }

// The layer temperatures of the stratified lake (layers 5 to 13), degC.
inline std::vector<double> lake_profile() { return {22.0, 19.0, 15.0, 12.0, 10.0, 8.0, 7.0, 6.0, 5.0}; }

// The model of a joint; `profile_dir` holds the lake's vertical profile file of the spill
// (written there).
inline ModelInput joined_waterbodies(Joint joint, const std::string& profile_dir = {}) {
  ModelInput m = model_with(2, 1, 6, 14);
  const int r = river_branch(joint) - 1, l = lake_branch(joint) - 1;
  m.branches[static_cast<std::size_t>(r)].segments = 6;
  m.branches[static_cast<std::size_t>(l)].segments = 8;
  for (BranchInput& b : m.branches) {
    b.segment_length = 1000.0;
    b.upstream = 0;
    b.downstream = 0;
  }
  const ModelLayout L = layout_of(m);
  BranchInput& river = m.branches[static_cast<std::size_t>(r)];
  BranchInput& lake = m.branches[static_cast<std::size_t>(l)];
  switch (joint) {
    case Joint::continuation:
      chain_branches(m);
      lake.structures = {OutletStructure{}};
      break;
    case Joint::side_inflow:
      river.downstream = L.useg[1] + 3;
      lake.structures = {OutletStructure{}};
      break;
    case Joint::spill:
      river.upstream = L.useg[0] + 5;
      river.structures = {OutletStructure{}};
      break;
  }
  WaterbodyInput& rw = m.waterbodies[static_cast<std::size_t>(r)];
  WaterbodyInput& lw = m.waterbodies[static_cast<std::size_t>(l)];
  // The spill's river layers straddle the lake's layer interfaces.
  rw.bottom_elevation = joint == Joint::spill ? 95.3 : 95.0;
  rw.layer_height = 1.0;
  rw.cross_section.bottom_width = 20.0;
  lw.bottom_elevation = 80.0;
  lw.layer_height = 2.5;
  lw.cross_section.bottom_width = 200.0;
  for (WaterbodyInput* w : {&rw, &lw}) {
    w->water_surface = 104.2;
    w->radiation_input = OFF;
    w->mass_balance = ON;
  }
  rw.initial_temperature = 18.0;
  lw.initial_temperature = 8.0;
  if (joint == Joint::spill && !profile_dir.empty()) {
    ProfileFile v;
    v.block("temperature", lake_profile());
    v.file().save(scratch_directory(profile_dir) / "vpr.npt");
    lw.initial_temperature = -1.0;
    lw.vprofile_file = "../" + profile_dir + "/vpr.npt";
  }
  m.constituents_word = ON;
  m.generics.resize(1);
  ConstituentInput& c = m.constituents[2];
  c.active = ON;
  c.initial = 0.0;
  c.inflow = ON;
  m.start_day = 1.0;
  m.end_day = 31.0;
  m.max_steps = {600.0};
  return m;
}

// Its boundary files: the river brings 2 m^3/s at 20 degC and 10 g/m^3 of the tracer (none
// in the spill), the outlet releases 6 m^3/s (4 m^3/s from the spill's river).
inline BoundaryInput joined_boundaries(Joint joint, const ModelInput& m) {
  BoundaryInput b = quiet_boundaries(m);
  if (joint != Joint::spill) {
    b(BoundaryKind::inflow, 1) = constant_series({0.0, 99999.0}, {2.0});
    b(BoundaryKind::inflow_temperature, 1) = constant_series({0.0, 99999.0}, {20.0});
    b(BoundaryKind::inflow_concentration, 1) = constant_series({0.0, 99999.0}, {10.0});
    b(BoundaryKind::outlet_flow, 2) = constant_series({0.0, 99999.0}, {6.0});
  } else {
    b(BoundaryKind::outlet_flow, 2) = constant_series({0.0, 99999.0}, {4.0});
  }
  return b;
}

}  // namespace veldra::test
