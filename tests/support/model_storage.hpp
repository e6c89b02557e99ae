// The model state sized for a test, as the start-up's storage stages leave
// it: from counts given by hand,
//
//   allocate_model({.NWBOD = 1, .NBRAN = 1, .NSEG = 14, .NLAY = 10, .MXBSTR = 1});
//
// or from a test-input description (its counts and the file units):
//
//   allocate_described_model(test::model_with(1, 2, 4, 6));
//
// Header-only so that the benchmarks use it too.
#pragma once

#include "state/model_state.hpp"
#include "main/input/storage.hpp"
#include "support/input_builder.hpp"

namespace veldra::test {

// Sets the model's dimension counts and derives the constituent layout.
inline void set_model_counts(const ModelCounts& c) {
  NWBOD = c.NWBOD;
  NBRAN = c.NBRAN;
  NSEG = c.NSEG;
  NLAY = c.NLAY;
  NTRIB = c.NTRIB;
  MXBSTR = c.MXBSTR;
  NINWR = c.NINWR;
  NWDRAW = c.NWDRAW;
  NGATE = c.NGATE;
  NSPILL = c.NSPILL;
  NPIPE = c.NPIPE;
  NPUMP = c.NPUMP;
  NGENC = c.NGENC;
  NSSG = c.NSSG;
  NALG = c.NALG;
  NEPIG = c.NEPIG;
  NCBODG = c.NCBODG;
  MXDATES = c.MXDATES;
  compute_constituent_layout();
}

// set_model_counts, then every model array created (each value-initialised).
inline void allocate_model(const ModelCounts& c) {
  set_model_counts(c);
  allocate_model_storage();
}

// allocate_model with the counts of the description, then the geometry,
// profile and graph file units numbered, as cards 1 to 5 and the storage
// stages of the start-up leave the state.
inline void allocate_described_model(const ModelInput& m) {
  allocate_model(layout_of(m));
  number_file_units();
}

}  // namespace veldra::test
