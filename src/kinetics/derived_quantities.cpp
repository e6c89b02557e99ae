// The derived quantities of every active cell after the transport: organic
// carbon, nitrogen and phosphorus in their dissolved, particulate and total
// forms, total Kjeldahl nitrogen, total nitrogen and phosphorus, the algal
// net production per area, chlorophyll a, total algae, oxygen as a percentage
// of saturation, total suspended solids and the ultimate oxygen demand.
#include "kinetics/kinetics.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "physics/surface_heat.hpp"
#include "state/branch_loops.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

void branch_derived_quantities() {
  const int w = LWB, kt = KT;
  ALTFAC = branch_altitude_factor();
  for (int i = SEGUP; i <= SEGDN; ++i) {
    for (int k = kt; k <= KBOT(i); ++k) {
      double cc = 0.0, cn = 0.0, cp = 0.0, cs = 0.0;
      for (int g = 1; g <= NCBODG; ++g) {
        const double c = CCBOD(k, i, g);
        cc += c * CBODCFR(g);
        cn += c * CBODNFR(g);
        cp += c * CBODPFR(g);
        cs += c;
      }
      const double h = k == kt ? HKTSEG(i) : HLAY(k, w);
      double ac = 0.0, an = 0.0, ap = 0.0, algae = 0.0, chlorophyll = 0.0, production = 0.0;
      for (int j = 1; j <= NALG; ++j) {
        const double a = CALG(k, i, j);
        ac += a * ALGCFR(j);
        an += a * ALGNFR(j);
        ap += a * ALGPFR(j);
        algae += a;
        if (a != 0.0) chlorophyll += a / ALGCHLR(j);
        production += (AGROW(k, i, j) - ARESP(k, i, j)) * a * h * 86400.0;
      }
      const double dom = CLDOM(k, i) + CRDOM(k, i);
      const double pom = CLPOM(k, i) + CRPOM(k, i);
      const double zoo = CZOO(k, i);
      DOMTOT(k, i) = dom;
      POMTOT(k, i) = pom;
      DQAPP(k, i) = production;
      DQDOC(k, i) = dom * OMCFR(w) + cc;
      DQPOC(k, i) = pom * OMCFR(w) + STOICHC * zoo + ac;
      DQTOC(k, i) = DQDOC(k, i) + DQPOC(k, i);
      DQALGT(k, i) = algae;
      DQDOP(k, i) = dom * OMPFR(w) + cp;
      DQDON(k, i) = dom * OMNFR(w) + cn;
      DQPOP(k, i) = pom * OMPFR(w) + ap + STOICHP * zoo;
      DQPON(k, i) = pom * OMNFR(w) + an + STOICHN * zoo;
      DQTOP(k, i) = DQDOP(k, i) + DQPOP(k, i);
      DQTON(k, i) = DQDON(k, i) + DQPON(k, i);
      DQTKN(k, i) = DQTON(k, i) + CNH4(k, i);
      DQUOD(k, i) = (dom + pom + algae + zoo) * O2OMR(w) + cs;
      DQTP(k, i) = DQTOP(k, i) + CPO4(k, i);
      DQTN(k, i) = DQTON(k, i) + CNH4(k, i) + CNO3(k, i);
      const double saturation = oxygen_saturation(T2(k, i), CDSOL(k, i), ALTFAC, SALTWB(w));
      DQO2SAT(k, i) = 100.0 * CDO(k, i) / saturation;
      DQCHLA(k, i) = chlorophyll;
      DQTSS(k, i) = algae + DQTISS(k, i) + pom + zoo;
    }
  }
}

}  // namespace

void derived_constituents() {
  const SavedLoopIndices saved;
  for (const Array<double, 2>* a : {&DQAPP, &DQCHLA, &DQALGT, &DQTSS}) a->fill(0.0);
  for_each_branch(branch_derived_quantities);
}

}  // namespace veldra
