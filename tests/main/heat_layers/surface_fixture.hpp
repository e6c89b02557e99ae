// Fixture of the water-surface, velocity-update and time-step-limiter tests: the branch
// network of branch_network_fixture.hpp completed with the face and layer geometry the
// surface solution reads (segment distances, face and interface widths, pressure-gradient
// factors, surface-face thicknesses, one-layer flags), uniform densities, the step
// references of the loop head, and scratch warning and error files.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/units.hpp"
#include "main/setup/branch_network_fixture.hpp"
#include "state/model_state.hpp"
#include "support/test_files.hpp"

namespace veldra::test {

// Face and layer geometry of every branch of the network (flat branches, uniform layers).
inline void complete_network_geometry() {
  const int kt = KTSURF(1);
  for (int k = 1; k <= NLAY - 1; ++k) HLAYAVG(k, 1) = (HLAY(k, 1) + HLAY(k + 1, 1)) / 2.0;
  for (int b = 1; b <= NBRAN; ++b) {
    const int iu = USEG(b), id = DSEG(b);
    for (int i = iu - 1; i <= id + 1; ++i) {
      SEGDIST(i) = i <= id ? (SEGLEN(i) + SEGLEN(i + 1)) / 2.0 : SEGLEN(i);
      PGRADFAC(i) = 0.5 / (SEGDIST(i) * 1000.0);
      for (int k = 1; k <= NLAY; ++k) {
        BWFACE(k, i) = i <= id ? (BWIDTH(k, i) + BWIDTH(k, i + 1)) / 2.0 : BWIDTH(k, i);
        BFACEV(k, i) = k < NLAY ? (BWIDTH(k, i) + BWIDTH(k + 1, i)) / 2.0 : BWIDTH(k, i);
      }
      ONELAYER(i) = KBOT(i) == kt;
      DZKTSEG(i) = (HKTSEG(i) + HLAY(kt + 1, 1)) / 2.0;
      BKTSEG(i) = BHKT1OLD(i) / HKTSEG(i);
    }
    for (int i = iu - 1; i <= id; ++i) HKTFACE(i) = (HKTSEG(i) + HKTSEG(i + 1)) / 2.0;
    HKTFACE(id + 1) = HKTSEG(id + 1);
  }
}

// Densities of every cell set to rho.
inline void set_uniform_density(double rho) { RHOCELL.fill(rho); }

// Area-over-density sums of every face of branch b (I = USEG-1 .. DSEG), as the momentum
// stage builds them from the old surface-cell areas.
inline void set_face_area_sums(int b) {
  const int kt = KTSURF(1);
  for (int i = USEG(b) - 1; i <= DSEG(b); ++i) {
    double s = BHKT1OLD(i) / RHOCELL(kt, i) + BHKT1OLD(i + 1) / RHOCELL(kt, i + 1);
    for (int k = kt + 1; k <= KBFACE(i); ++k) s += BH(k, i) / RHOCELL(k, i) + BH(k, i + 1) / RHOCELL(k, i + 1);
    AREARHOF(i) = s;
  }
}

// The saved copies of the start of the step, as the time-level shift leaves them.
inline void save_step_start() {
  for (index_t n = 1; n <= Z.size(); ++n) {
    ZSAVE(n) = Z(n);
    KTSEGSAVE(n) = KTSEG(n);
    BKTSAVE(n) = BKTSEG(n);
    DZKTSAVE(n) = DZKTSEG(n);
    SEGSAVE9(n) = HKTFACE(n);
  }
  for (index_t n = 0; n < U.size(); ++n) {
    USAVE.data()[n] = U.data()[n];
    WVELSAVE.data()[n] = WVEL.data()[n];
    EDDYVSAVE.data()[n] = EDDYVISC.data()[n];
  }
}

// Step references of the loop head: maximum step and time-step fraction.
inline void set_step_references(double max_step, double fraction) {
  DLTMAXSTEP = max_step;
  DLTFRACSTEP = fraction;
  DLTNEXT = max_step / fraction;
}

// A scratch directory of the test with the warning and error files open in it.
class ScratchFiles {
 public:
  explicit ScratchFiles(const std::string& name) {
    dir_ = test_scratch_directory("surf", name);
    open_unit(WRNUNIT, (dir_ / "vd.wrn").string(), OpenMode::write, OpenStatus::unknown);
    open_unit(ERRUNIT, (dir_ / "vd.err").string(), OpenMode::write, OpenStatus::unknown);
  }
  ~ScratchFiles() {
    close_all_units();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

  // Contents of a file of the directory, with the units flushed first.
  std::string read(const std::string& file) const {
    unit(WRNUNIT).flush();
    unit(ERRUNIT).flush();
    return read_file(dir_ / file);
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace veldra::test
