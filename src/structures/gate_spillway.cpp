#include "structures/gate_spillway.hpp"

#include <cmath>

#include "state/model_state.hpp"

namespace veldra {

namespace {

// Share of the upstream energy height above which the downstream depth
// submerges the structure.
constexpr double kSubmergence = 0.67;
// Share of the upstream head above the crest at or below the opening of a
// gate that acts as a weir.
constexpr double kWeirShare = 0.8;

// The two sides of one structure.
struct Levels {
  double up = 0.0;       // upstream level, m
  double down = 0.0;     // downstream level, m (unused without a downstream segment)
  bool outfall = false;  // no downstream segment
  bool submerged = false;
};

// The ends of one gate or spillway, as read from its arrays.
struct Ends {
  int iu, id, bu, wu, bd, wd;
  bool ctrlev;
  double sub_coef;
};

Levels levels_of(const Ends& s) {
  Levels l;
  l.up = ELTOP(KTSURF(s.wu), s.iu) - Z(s.iu) * BRCOS(s.bu);
  if (!s.ctrlev) l.up -= 0.5 * BRSIN(s.bu) * SEGLEN(s.iu);
  l.outfall = s.id == 0;
  if (l.outfall) return l;
  l.down = ELTOP(KTSURF(s.wd), s.id) - Z(s.id) * BRCOS(s.bd);
  if (s.id == USEG(s.bd)) l.down += 0.5 * BRSIN(s.bd) * SEGLEN(s.id);
  if (s.sub_coef != 0.0) {
    const double bot = std::fmax(ELTOP(KBOT(s.iu), s.iu), ELTOP(KBOT(s.id), s.id));
    const double dd = l.down - bot;
    if (dd > 0.0) {
      const double v = U(KTSURF(s.wu), s.iu);
      const double energy = l.up + v * v / (2.0 * GRAV) - bot;
      l.submerged = energy > 0.0 ? dd / energy > kSubmergence : true;
    }
  }
  return l;
}

// The free-flow head over the crest: from the downstream level when that
// lies above the crest.
double free_head(const Levels& l, double crest) {
  return !l.outfall && l.down > crest ? l.up - l.down : l.up - crest;
}

// coef x |dh|^e with the sign of dh.
double signed_power(double coef, double dh, double e) {
  return dh >= 0.0 ? coef * std::pow(dh, e) : -coef * std::pow(-dh, e);
}

// Submerged flow from the difference of the two levels.
double submerged_flow(const Levels& l, double coef, double e) {
  return signed_power(coef, l.up - l.down, e);
}

double gate_flow(int g) {
  const Levels l = levels_of({GATEUSEG(g), GATEDSEG(g), GATEUBR(g), GATEUWB(g), GATEDBR(g),
                              GATEDWB(g), GATECTRLEV(g), GATESCOEF(g)});
  const double crest = GATECREST(g);
  const double open = GATEOPEN(g);
  if (!(open > 0.0)) return 0.0;
  if (!(l.up > crest) && (l.outfall || !(l.down > crest))) return 0.0;
  double h = free_head(l, crest);
  double q;
  if (GATEWFCOEF(g) != 0.0 && kWeirShare * (l.up - crest) <= open) {
    q = l.submerged ? submerged_flow(l, GATEWSCOEF(g), GATEWSEXP(g))
                    : signed_power(GATEWFCOEF(g), h, GATEWFEXP(g));
  } else if (l.submerged) {
    q = submerged_flow(l, GATESCOEF(g), GATESHEXP(g)) * std::pow(open, GATESOEXP(g));
  } else {
    // Without a submerged coefficient the submerged opening exponent, when
    // set, is the elevation the free head is measured from ("     ZGT" gates
    // set it to 1 themselves and keep their head over the crest).
    if (GATESCOEF(g) == 0.0 && GATESOEXP(g) != 0.0 && !(GATEMODE(g) == "     ZGT"))
      h = l.up - GATESOEXP(g);
    q = signed_power(GATEFCOEF(g), h, GATEFHEXP(g)) * std::pow(open, GATEFOEXP(g));
  }
  return l.outfall ? std::fmax(q, 0.0) : q;
}

double spillway_flow(int s) {
  const Levels l = levels_of({SPILLUSEG(s), SPILLDSEG(s), SPILLUBR(s), SPILLUWB(s), SPILLDBR(s),
                              SPILLDWB(s), SPILLCTRLEV(s), SPILLSCOEF(s)});
  const double crest = SPILLCREST(s);
  if (l.outfall) {
    if (!(l.up > crest)) return 0.0;
  } else if (!(l.down >= crest) && !(l.up >= crest)) {
    return 0.0;
  }
  if (l.submerged) return submerged_flow(l, SPILLSCOEF(s), SPILLSEXP(s));
  const double q = signed_power(SPILLFCOEF(s), free_head(l, crest), SPILLFEXP(s));
  return l.outfall ? std::fmax(q, 0.0) : q;
}

}  // namespace

void gate_discharge() {
  for (int g = 1; g <= NGATE; ++g) GATEFLOW(g) = gate_flow(g);
}

void spillway_discharge() {
  for (int s = 1; s <= NSPILL; ++s) SPILLFLOW(s) = spillway_flow(s);
}

}  // namespace veldra
