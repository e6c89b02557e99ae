// Horizontal momentum terms of one branch (LWB, LBR, KT, SEGUP, SEGDN, HYDSEGUP, HYDSEGDN
// set by the branch boundary stage): the explicit terms of the laterally averaged momentum
// equation at every face, as forces per unit length of channel in the slots of HYDQ, and the
// per-segment sums of the implicit water-surface equation (AREARHOF, SURFRHS, QFORCE).
//
// The sums of the forces of a face run over the layers of the face (KT .. KBFACE): those are
// the layers whose velocities the forces change. The flow sums of a segment run over its
// column (KT .. KBOT). The first segment's equation leaves out its upstream face: the branch
// inflow or the head-boundary face flow is added for it afterwards, once, even when the first
// segment is also the last.
#include <algorithm>
#include <cmath>

#include "main/step/pressure_wind.hpp"
#include "main/step/time_step.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Manning exponents of the hydraulic radius of the surface cell and of the cells below.
constexpr double kSurfaceRadiusExp = 0.33333333;
constexpr double kRadiusExp = 0.3333333;

// Friction factor of a cell of cross-section `area` and wetted perimeter `perimeter`: Manning
// n (coefficient c) or Chezy (chezy_factor). A cell without water has no friction. `kept`,
// when given, holds the cell's radius power of an earlier pass: the geometry of the cells
// below the surface cell stays the same from step to step (RADIUSPOWER).
inline double friction_factor(bool manning, double c, double chezy_factor, double area,
                              double perimeter, double exponent, KeptValue* kept = nullptr) {
  if (!manning) return chezy_factor;
  if (!(area > 0.0 && perimeter > 0.0)) return 0.0;
  const double radius = area / perimeter;
  const auto power = [exponent](double r) { return std::pow(r, exponent); };
  return GRAV * c * c / (kept ? (*kept)(power, radius) : power(radius));
}

// Shear and friction terms HYDQ08, HYDQ09 of face i.
void shear_and_friction(int w, int kt, int i, bool manning, bool implicit_visc) {
  const int kb = KBFACE(i);
  const double wx = WINDSTRX(i);
  const bool one = ONELAYER(i);

  HYDQ08(kt, i) = wx * BWFACE(KTSEG(i), i);
  if (!one) {
    const int kend = std::max(kb, kt + 1);
    for (int k = kt + 1; k <= kend; ++k) {
      double s = wx * WINDDECAY(k - 1, i) * BWFACE(k, i);
      if (!implicit_visc) {
        const double dz = k == kt + 1 ? (DZKTSEG(i) + DZKTSEG(i + 1)) * 0.5 : HLAYAVG(k - 1, w);
        s += (BWFACE(k - 1, i) + BWFACE(k, i)) * EDDYVISC(k - 1, i) * (U(k - 1, i) - U(k, i)) *
             0.5 / dz;
      }
      HYDQ08(k, i) = s;
    }
  }

  const double c = SEGFRIC(i);
  const double chezy = manning || c == 0.0 ? 0.0 : GRAV / (c * c);

  // The friction force F P U|U| of every face cell; F P is kept in FRICPERIM for the
  // time-step limiter. Surface cell: two walls plus the exposed bed under it; the whole bed
  // when the face column ends in the surface layer.
  {
    const double h = momentum_face_thickness(i);
    const double b = BWFACE(KTSEG(i), i);
    const double p = one || kb <= kt ? 2.0 * h + b : 2.0 * h + std::max(0.0, b - BWFACE(kt + 1, i));
    const double u = U(kt, i);
    const double f =
        friction_factor(manning, c, chezy, momentum_face_area(i), p, kSurfaceRadiusExp);
    FRICPERIM(kt, i) = p > 0.0 ? f * p : 0.0;
    HYDQ09(kt, i) = FRICPERIM(kt, i) * u * std::abs(u);
  }
  for (int k = kt + 1; k <= kb - 1; ++k) {
    const double p = 2.0 * HLAY(k, w) + std::max(0.0, BWFACE(k, i) - BWFACE(k + 1, i));
    const double f =
        friction_factor(manning, c, chezy, BHFACE(k, i), p, kRadiusExp, &RADIUSPOWER(k, i));
    const double u = U(k, i);
    FRICPERIM(k, i) = f * p;
    HYDQ09(k, i) = f * p * u * std::abs(u);
  }
  if (!one && kb > kt) {
    const double hk = 2.0 * HLAY(kb, w);
    const double f = friction_factor(manning, c, chezy, BHFACE(kb, i), hk + BWFACE(kb, i),
                                     kRadiusExp, &RADIUSPOWER(kb, i));
    const double p =
        kb != KBOT(i) ? hk + std::max(0.0, BWFACE(kb, i) - BWFACE(kb + 1, i)) : hk + BWFACE(kb, i);
    const double u = U(kb, i);
    FRICPERIM(kb, i) = f * p;
    HYDQ09(kb, i) = f * p * u * std::abs(u);
  }

  // The shear at the bottom of a cell is the shear at the top of the cell below.
  if (!one) {
    HYDQ09(kt, i) += HYDQ08(kt + 1, i);
    for (int k = kt + 1; k <= kb - 1; ++k) HYDQ09(k, i) += HYDQ08(k + 1, i);
  }
  // The wind-wave shear that reaches the bottom.
  HYDQ09(kb, i) += wx * WINDDECAY(kb, i) * (BWFACE(kb - 1, i) + BWFACE(kb, i)) * 0.5;
}

// Flow through face j in layer k at the start of the step.
inline double face_flow(int kt, int k, int j) {
  return U(k, j) * (k == kt ? BHRKT1OLD(j) : BHFACE(k, j));
}

// Area over density of the two columns of face i, over the layers of the face.
double face_area_over_density(int kt, int i) {
  double s = momentum_surface_area(i) / RHOCELL(kt, i) +
             momentum_surface_area(i + 1) / RHOCELL(kt, i + 1);
  for (int k = kt + 1; k <= KBFACE(i); ++k)
    s += BH(k, i) / RHOCELL(k, i) + BH(k, i + 1) / RHOCELL(k, i + 1);
  return s;
}

// Explicit net outflow of column i over the step, with (or without) its upstream face.
double column_net_outflow(int kt, int i, bool upstream_face, double dlt) {
  double s = 0.0;
  if (upstream_face) {
    for (int k = kt; k <= KBOT(i); ++k)
      s += face_flow(kt, k, i) - face_flow(kt, k, i - 1) - QCELL(k, i) +
           (JUNCMOMX(k, i) - JUNCMOMX(k, i - 1)) * dlt;
  } else {
    for (int k = kt; k <= KBOT(i); ++k)
      s += face_flow(kt, k, i) - QCELL(k, i) + JUNCMOMX(k, i) * dlt;
  }
  return s;
}

// Sum of the explicit forces of a head-boundary face (no advection or diffusion there).
double boundary_face_force(int kt, int i) {
  double s = 0.0;
  for (int k = kt; k <= KBFACE(i); ++k)
    s += HYDQ08(k, i) - HYDQ09(k, i) - HYDQ12(k, i) + HYDQ15(k, i);
  return s;
}

}  // namespace

void horizontal_momentum_terms() {
  const int w = LWB, br = LBR, kt = KT;
  const int iu = SEGUP, id = SEGDN, i1 = HYDSEGUP, i2 = HYDSEGDN;
  const bool manning = MANNINGON(w);
  const bool implicit_visc = VISCIMPL(w);
  const double dlt = DLT;

  // Friction and shear at every face of the hydrodynamic range.
  for (int i = i1; i <= i2 - 1; ++i) {
    for (int k = 1; k <= NLAY; ++k) {
      HYDQ09(k, i) = 0.0;
      FRICPERIM(k, i) = 0.0;
    }
  }
  for (int i = i1; i <= i2 - 1; ++i) shear_and_friction(w, kt, i, manning, implicit_visc);

  // Horizontal advection (upwind) and diffusion at the interior faces.
  const double visc_x = WBR21A(w);
  for (int i = iu; i <= id - 1; ++i) {
    const double dist = SEGDIST(i);
    const double len_l = SEGLEN(i), len_r = SEGLEN(i + 1);
    for (int k = kt; k <= KBFACE(i); ++k) {
      const double al = k == kt ? BHKT1OLD(i) : BH(k, i);
      const double ar = k == kt ? BHKT1OLD(i + 1) : BH(k, i + 1);
      const double ul = U(k, i - 1), uc = U(k, i), ur = U(k, i + 1);
      const double vr = (uc + ur) * 0.5 >= 0.0 ? uc : ur;
      const double vl = (ul + uc) * 0.5 >= 0.0 ? ul : uc;
      HYDQ10(k, i) = (ar * (uc + ur) * vr - al * (ul + uc) * vl) * 0.5 / dist;
      HYDQ11(k, i) = visc_x * ((ur - uc) * ar / len_r - (uc - ul) * al / len_l) / dist;
    }
  }

  // Vertical advection (upwind) through the bottom of every cell of the interior faces.
  for (int i = iu; i <= id - 1; ++i) {
    for (int k = kt; k <= KBOT(i) - 1; ++k) {
      const double ws = WVEL(k, i) + WVEL(k, i + 1);
      const double v = ws * 0.5 >= 0.0 ? U(k, i) : U(k + 1, i);
      HYDQ13(k, i) = (BWFACE(k, i) + BWFACE(k + 1, i)) * ws * v * 0.25;
    }
  }

  // Gravity along the sloped branch.
  for (int i = iu - 1; i <= id; ++i) {
    HYDQ15(kt, i) = (momentum_surface_width(i) + momentum_surface_width(i + 1)) *
                    momentum_face_thickness(i) * GRAV * BRSIN(br) * 0.5;
    for (int k = kt + 1; k <= KBOT(i); ++k) HYDQ15(k, i) = GRAV * BHFACE(k, i) * BRSIN(br);
  }

  // Sums of the surface equation at the interior faces and segments.
  for (int i = iu; i <= id - 1; ++i) {
    LSG = i;
    AREARHOF(i) = face_area_over_density(kt, i);
    SURFRHS(i) = column_net_outflow(kt, i, true, dlt);
    double f = 0.0;
    for (int k = kt; k <= KBFACE(i); ++k)
      f += HYDQ08(k, i) - HYDQ09(k, i) - HYDQ10(k, i) + HYDQ11(k, i) - HYDQ12(k, i) + HYDQ15(k, i);
    QFORCE(i) = f;
  }
  SURFRHS(iu) = column_net_outflow(kt, iu, false, dlt);

  // The last segment: outlet structures take the place of its downstream face, or its
  // downstream face leads to an imposed level.
  const bool upstream_face = id > iu;
  if (STRON(br)) {
    double s = 0.0;
    for (int k = kt; k <= KBOT(id); ++k) {
      double t = -QCELL(k, id) + JUNCMOMX(k, id) * dlt;
      if (upstream_face) t += -face_flow(kt, k, id - 1) - JUNCMOMX(k, id - 1) * dlt;
      s += t;
    }
    for (int k = kt; k <= KBOT(id); ++k) s += QOUTLAY(k, br);
    SURFRHS(id) = s;
  }
  if (DNHEADANY(br)) {
    AREARHOF(id) = face_area_over_density(kt, id);
    SURFRHS(id) = column_net_outflow(kt, id, upstream_face, dlt);
    QFORCE(id) = boundary_face_force(kt, id);
  }

  // Imposed upstream level: the face to the boundary segment.
  if (UPHEADANY(br)) {
    const int i0 = iu - 1;
    AREARHOF(i0) = face_area_over_density(kt, i0);
    double s = U(kt, i0) * BHRKT1OLD(i0);
    for (int k = kt + 1; k <= KBOT(iu); ++k) s += U(k, i0) * BHFACE(k, i0);
    SURFRHS(iu) -= s;
    QFORCE(i0) = boundary_face_force(kt, i0);
  }
}

}  // namespace veldra
