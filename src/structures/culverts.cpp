#include "structures/culverts.hpp"

#include <cmath>
#include <string>

#include "core/edited_write.hpp"
#include "core/fatal.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "state/model_state.hpp"
#include "structures/culvert_numerics.hpp"

namespace veldra {

namespace {

const Format& kCulvertWarningFormat = Format::get("(A,I3,A,F10.3,A)");

// A level must lie this far above the higher invert for water to enter, m.
constexpr double kInvertMargin = 0.001;
// Smallest driving depth at the higher-water end, m.
constexpr double kMinDrivingDepth = 0.02;
// Previous flows smaller than this in magnitude are taken as this, m^3/s
// (the critical depth of the first sub-step needs a flow).
constexpr double kMinPreviousFlow = 0.001;
// Sub-step of the first step of a run, as a fraction of DLT.
constexpr double kFirstStepFraction = 0.1;

Unit& culvert_warning_unit() {
  if (CULVWRNFIRST) {
    if (static_cast<long long>(NEXTUNIT) > kMaxUnitNumber)
      fatal_input("Fatal error: no unit is left for \"culvert.wrn\" (next unit " +
                  std::to_string(NEXTUNIT) + ")");
    CULVWRNUNIT = NEXTUNIT++;
    open_unit(CULVWRNUNIT, "culvert.wrn", OpenMode::write, OpenStatus::unknown);
    CULVWRNFIRST = false;
  }
  return unit(CULVWRNUNIT);
}

// The level at the upstream segment of culvert j: its surface, at its
// downstream face when the direction word is "    DOWN".
double upstream_level(int j) {
  const int iu = PIPEUSEG(j);
  const int b = PIPEUBR(j);
  double e = ELTOP(KTSURF(PIPEUWB(j)), iu) - Z(iu) * BRCOS(b);
  if (!PIPECTRLEV(j)) e -= 0.5 * BRSIN(b) * SEGLEN(iu);
  return e;
}

// The level at the downstream segment of culvert j (which has one): its
// surface, at its upstream face when it is the first segment of its branch.
double downstream_level(int j) {
  const int id = PIPEDSEG(j);
  const int b = PIPEDBR(j);
  double e = ELTOP(KTSURF(PIPEDWB(j)), id) - Z(id) * BRCOS(b);
  if (id == USEG(b)) e += 0.5 * BRSIN(b) * SEGLEN(id);
  return e;
}

// Critical depth of flow q in the current culvert, warning when the search
// fails.
double culvert_critical_depth(double q, int j, double jday) {
  RootResult r;
  const double yc = critical_depth(q, r);
  if (r == RootResult::not_bracketed)
    warn_culvert_once(kCulvertNoBracket, j, jday, "critical depth for culvert ",
                      " not bracketed - the smallest trial depth is used");
  else if (r == RootResult::not_converged)
    warn_culvert_once(kCulvertNoConvergence, j, jday, "critical depth for culvert ",
                      " did not converge - the last estimate is used");
  return yc;
}

// The culvert's flow or velocities are not numbers: it restarts as never
// solved and carries nothing in this step.
void reset_culvert(int j, double jday) {
  PIPEFLAG2(j) = true;
  PIPENOFLOW(j) = true;
  PIPEVEL(j) = 0.01;
  PIPEAUX2(j) = 0.0;
  for (int k = 1; k <= NPIPEP; ++k) {
    PIPENODE8(k, j) = 0.0;
    PIPENODE7(k, j) = 0.0;
    PIPENODE4(k, j) = 0.0;
    PIPENODE3(k, j) = 0.0;
  }
  warn_culvert_once(kCulvertNotFinite, j, jday, "flow of culvert ",
                    " is not finite - the culvert restarts and carries no flow in this step");
}

// Which end of the culvert is held at critical depth during the step.
enum class Control { none, upstream, downstream };

// The time-averaged flow of culvert j over DLT between the boundary levels
// bup and bdn, the controlled end following the critical depth of the latest
// flow. False when the solution was not finite (the culvert is then reset).
bool integrate_culvert(int j, int nit, double jday, double dx, double bup, double bdn,
                       Control control) {
  const double dlt = DLT;
  double elapsed = 0.0, volume = 0.0;
  int substeps = 0;
  do {
    const double rest = dlt - elapsed;
    double dts = nit != 0 ? CVCOUR * dx / PIPEVEL(j) : kFirstStepFraction * dlt;
    if (!(std::isfinite(dts) && dts > 0.0)) dts = rest;
    // The last two sub-steps share what is left rather than leave a short one.
    if (dts >= rest) {
      dts = rest;
    } else if (2.0 * dts > rest) {
      dts = rest / 2.0;
    }
    if (++substeps >= kCulvertSubstepLimit && dts < rest) {
      dts = rest;
      warn_culvert_once(kCulvertSubstepCap, j, jday, "sub-steps of culvert ",
                        " reached their limit of 10000 in one step - the last covers the "
                        "rest of the step");
    }
    int jj = j;
    culvert_pipe_solver(bup, bdn, PIPEFLOW(j), jj, dts, jday);
    if (!std::isfinite(PIPEFLOW(j)) || !std::isfinite(PIPEVEL(j))) {
      reset_culvert(j, jday);
      PIPEFLOW(j) = 0.0;
      return false;
    }
    volume += dts * PIPEFLOW(j);
    elapsed += dts;
    if (control != Control::none) {
      const double yc = culvert_critical_depth(std::fabs(PIPEFLOW(j)), j, jday);
      // A flow of (nearly) zero has no critical control: the end keeps its level.
      if (yc > 0.0) {
        if (control == Control::upstream)
          bup = CVEUP + yc;
        else
          bdn = CVEDN + yc;
      }
    }
  } while (elapsed < dlt - CVTTOL);
  PIPEFLOW(j) = volume / dlt;
  return true;
}

void culvert_flow(int j, int nit, double jday) {
  CVDIAM = PIPEDIAM(j);
  CVLEN = PIPELEN(j);
  CVFRIC = PIPEFRIC(j);
  CVLOSS = PIPELOSS(j);
  CVEUP = PIPEEUP(j);
  CVEDN = PIPEEDN(j);
  const double dx = CVLEN / ((NCVUNK - 1) * 0.5);
  const bool outfall = PIPEDSEG(j) == 0;
  const double elup = upstream_level(j);
  // A free outfall has no level of its own: it is taken below the lower
  // invert so that the tests below see the upstream end as the higher one.
  const double eldn = outfall ? std::fmin(CVEUP, CVEDN) - CVDIAM : downstream_level(j);

  // No flow: no section, no water above the higher invert, too little depth
  // at the higher-water end.
  const double high_invert = std::fmax(CVEUP, CVEDN);
  const double driving = elup > eldn ? elup - CVEUP : eldn - CVEDN;
  if (!(CVDIAM > 0.0) ||
      (!(elup > high_invert + kInvertMargin) && !(eldn > high_invert + kInvertMargin)) ||
      driving < kMinDrivingDepth) {
    PIPEFLOW(j) = 0.0;
    PIPENOFLOW(j) = true;
    PIPEFLOWOLD(j) = 0.0;
    return;
  }
  if (std::fabs(PIPEFLOWOLD(j)) < kMinPreviousFlow) PIPEFLOWOLD(j) = kMinPreviousFlow;

  // End conditions: both ends above the crown run between the two levels;
  // otherwise the lower-water end is held at critical depth unless its own
  // depth is above it (a free outfall always is held).
  double bup = elup, bdn = eldn;
  Control control = Control::none;
  if (outfall) {
    bdn = CVEDN + culvert_critical_depth(std::fabs(PIPEFLOWOLD(j)), j, jday);
    control = Control::downstream;
  } else if (!(elup >= CVEUP + CVDIAM && eldn >= CVEDN + CVDIAM)) {
    const double tail = elup > eldn ? eldn - CVEDN : elup - CVEUP;
    const double yc = culvert_critical_depth(std::fabs(PIPEFLOWOLD(j)), j, jday);
    if (!(tail > yc)) {
      if (elup <= eldn) {
        bup = CVEUP + yc;
        control = Control::upstream;
      } else {
        bdn = CVEDN + yc;
        control = Control::downstream;
      }
    }
  }

  if (integrate_culvert(j, nit, jday, dx, bup, bdn, control) && outfall)
    PIPEFLOW(j) = std::fmax(PIPEFLOW(j), 0.0);  // an outfall never draws water back
  PIPEFLOWOLD(j) = PIPEFLOW(j);
  if (PIPEFLOW(j) == 0.0) PIPENOFLOW(j) = true;
}

}  // namespace

void write_culvert_warning(const char* head, int pipe, double jday, const char* tail) {
  write_edited(culvert_warning_unit(), kCulvertWarningFormat, head, pipe, " on Julian Day ", jday,
               tail);
}

void warn_culvert_once(CulvertWarning kind, int pipe, double jday, const char* head,
                       const char* tail) {
  const int day = static_cast<int>(std::floor(jday));
  int& last = CVWRNDAY(static_cast<int>(kind), pipe);
  if (last == day) return;
  last = day;
  write_culvert_warning(head, pipe, jday, tail);
}

void culvert_discharge(int& NIT, double& JDAY) {
  const int nit = NIT;
  const double jday = JDAY;
  for (int j = 1; j <= NPIPE; ++j) culvert_flow(j, nit, jday);
}

}  // namespace veldra
