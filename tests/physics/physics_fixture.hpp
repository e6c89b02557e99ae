// A small model state for the density and surface heat tests: two
// waterbodies, one branch, a few segments and layers, every array allocated
// through the storage stages and the switches the routines read set to a
// plain default.
#pragma once

#include <gtest/gtest.h>

#include "state/model_state.hpp"
#include "state/storage.hpp"

namespace veldra::test {

class PhysicsState : public ::testing::Test {
 protected:
  void SetUp() override {
    NWBOD = 2;
    NBRAN = 1;
    NSEG = 5;
    NLAY = 4;
    NTRIB = 0;
    MXBSTR = 1;
    NINWR = 0;
    NWDRAW = 0;
    NGATE = 0;
    NSPILL = 0;
    NPIPE = 0;
    NPUMP = 0;
    NGENC = 0;
    NSSG = 1;
    NALG = 0;
    NEPIG = 0;
    NCBODG = 0;
    MXDATES = 1;
    compute_constituent_layout();
    allocate_model_storage();
    LWB = 1;
    LBR = 1;
    LSG = 2;
    KT = 2;
    SSACTIVE = false;
    CALYEAR = 2001;
    LEAPFLAG = false;
    DAYCOUNT = 1;
    JDAY = 1.0;
  }
};

}  // namespace veldra::test
