// A small model state for the density and surface heat tests: two
// waterbodies, one branch, a few segments and layers, every array allocated
// through the storage stages and the switches the routines read set to a
// plain default.
#pragma once

#include <gtest/gtest.h>

#include "state/model_state.hpp"
#include "support/model_storage.hpp"

namespace veldra::test {

class PhysicsState : public ::testing::Test {
 protected:
  void SetUp() override {
    allocate_model({.NWBOD = 2, .NBRAN = 1, .NSEG = 5, .NLAY = 4, .MXBSTR = 1, .NSSG = 1});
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
