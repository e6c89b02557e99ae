// The kinetics and the transport of the constituents of an accepted step,
// after the heat transport (only when constituents are computed).
//
// Per waterbody and branch: the kinetics dispatch, then the external sources
// and sinks of every active constituent into CEXTSRC (quantity x m^3/s): water
// that enters carries its own concentration (inflow, tributary, distributed
// tributary, precipitation, the upwind cell of a head-boundary face), water
// that leaves carries the concentration of the cell it leaves at the start of
// the step; evaporation leaves the mass behind. The balances account the
// sources of the active cells, so nothing is accumulated here. After every
// branch, the selected kinetic fluxes are integrated; then every active
// constituent of every branch is transported from CONCOLD to CONCNEW with
// the implicit vertical coefficients that the heat pass left, and the
// derived quantities follow.
//
// A head-boundary junction inside one waterbody moves the mass that crossed
// the face in the previous step (CQUPJOIN, CQDNJOIN) into the joined
// segment, where the heat and the water go. Junctions with a branch of
// another waterbody, and the inflow of a branch that continues one, move the
// mass through the branch connections with the same layer mapping as the heat.
#include <algorithm>

#include "kinetics/kinetics.hpp"
#include "main/heat_layers/heat_stages.hpp"
#include "state/branch_loops.hpp"
#include "state/model_state.hpp"
#include "transport/branch_connections.hpp"
#include "transport/transport.hpp"

namespace veldra {

namespace {

void tributary_mass(int b, int c) {
  for (int jt = 1; jt <= NTRTOT; ++jt) {
    if (TRBR(jt) != b) continue;
    const int i = std::max(ITR(jt), CUS(b));
    const double q = QTR(jt);
    for (int k = TRKTOP(jt); k <= TRKBOT(jt); ++k) {
      const double conc = q >= 0.0 ? CTR(c, jt) : CONCNEW(k, i, c);
      CEXTSRC(k, i, c) += conc * q * TRQLAY(k, jt);
    }
  }
}

void distributed_mass(int b, int c, int kt, int iu, int id) {
  const double cin = CDT(c, b);
  for (int i = iu; i <= id; ++i) {
    const double q = QDTSEG(i);
    CEXTSRC(kt, i, c) += (q >= 0.0 ? cin : CONCNEW(kt, i, c)) * q;
  }
}

void withdrawal_mass(int b, int c) {
  for (int jw = 1; jw <= NWDTOT; ++jw) {
    if (QWD(jw) == 0.0 || WDBR(jw) != b) continue;
    const int i = std::max(CUS(b), IWD(jw));
    for (int k = KTW(jw); k <= KBW(jw); ++k) CEXTSRC(k, i, c) -= CONCOLD(k, i, c) * QSW(k, jw);
  }
}

void precipitation_mass(int b, int c, int kt, int iu, int id) {
  const double cin = PRCONC(c, b);
  for (int i = iu; i <= id; ++i) CEXTSRC(kt, i, c) += cin * PR(i);
}

void inflow_mass(int b, int c, int kt, int iu) {
  const int kb = KBOT(iu);
  if (UPFLOWJOIN(b) && !PBACKSRC(b)) {
    // A continuation: the flow of the continued branch's last face enters
    // with the concentration of the cell it comes from.
    for (int k = kt; k <= kb; ++k) {
      const double area = k == kt ? BHRKT1(iu - 1) : BHFACE(k, iu - 1);
      const double q = U(k, iu - 1) * area;
      CEXTSRC(k, iu, c) += q * (q < 0.0 ? CONCOLD(k, iu, c) : CONCOLD(k, iu - 1, c));
    }
    return;
  }
  // Water pumped back out of this branch leaves its first segment's cells
  // with their own concentrations, as it leaves with their temperature.
  const double q = QIN(b);
  for (int k = kt; k <= kb; ++k) {
    const double conc = PBACKSRC(b) ? CONCOLD(k, iu, c) : CIN(c, b);
    CEXTSRC(k, iu, c) += QINFRAC(k, b) * q * conc;
  }
}

void outlet_mass(int b, int c, int kt, int id) {
  for (int k = kt; k <= KBOT(id); ++k) CEXTSRC(k, id, c) -= QOUTLAY(k, b) * CONCOLD(k, id, c);
}

// The rows of the upstream head face that carry water, as for heat.
void upstream_face_mass(int b, int c, int kt, int iu) {
  const int kb = std::min(KBOT(iu), KBOT(iu - 1));
  for (int k = kt; k <= kb; ++k) {
    const double q = QUPFACE(k, b);
    const double m = q * (q >= 0.0 ? CONCOLD(k, iu - 1, c) : CONCOLD(k, iu, c));
    CQUPFACE(k, c, b) = m;
    CEXTSRC(k, iu, c) += m;
  }
}

// Mass that entered branch b through its upstream face in the previous step
// leaves the joined segment of a branch of the same waterbody.
void upstream_junction_mass(int b, int c, int kt, int iu) {
  const int js = UPJUNCSEG(b);
  if (js < 1 || js > NSEG) return;
  const int kbj = KBOT(js);
  const double rdlt = 1.0 / DLT;
  for (int k = kt; k <= KBOT(iu - 1); ++k) CEXTSRC(std::min(k, kbj), js, c) -= CQUPJOIN(k, c, b) * rdlt;
}

void downstream_face_mass(int b, int c, int kt, int id) {
  const int kb = std::min(KBOT(id + 1), KBOT(id));
  for (int k = kt; k <= kb; ++k) {
    const double q = QDNFACE(k, b);
    const double m = q * (q >= 0.0 ? CONCOLD(k, id, c) : CONCOLD(k, id + 1, c));
    CQDNFACE(k, c, b) = m;
    CEXTSRC(k, id, c) -= m;
  }
}

// Mass that left branch b through its downstream face in the previous step
// enters the joined segment of a branch of the same waterbody.
void downstream_junction_mass(int b, int c, int kt, int id) {
  const int js = DNJUNCSEG(b);
  if (js < 1 || js > NSEG) return;
  const int kbj = KBOT(js);
  const double rdlt = 1.0 / DLT;
  for (int k = kt; k <= KBOT(id + 1); ++k) CEXTSRC(std::min(k, kbj), js, c) += CQDNJOIN(k, c, b) * rdlt;
}

// The kinetics entry of each active constituent, in list order; no rate
// takes more than its cell holds.
void constituent_entries() {
  for (int j = 1; j <= NACTIVE; ++j) {
    LCN = CNLIST(j);
    const ConstituentEntry e = constituent_entry(LCN);
    if (e.member != nullptr) {
      int number = e.number;
      e.member(number);
    } else if (e.single != nullptr) {
      e.single();
    } else {
      continue;
    }
    limit_kinetic_sinks(LCN);
  }
}

}  // namespace

void kinetics_dispatch() {
  // The epiphyton and sediment compartments advance in every step.
  for (int g = 1; g <= NEPIG; ++g) {
    if (!EPIONWB(LWB, g)) continue;
    int group = g;
    epiphyton_kinetics(group);
  }
  if (SEDWB(LWB)) sediment_kinetics();
  if (!KINUPD) return;
  ALTFAC = branch_altitude_factor();
  if (RATEUPD) {
    thermal_rate_factors();
    process_rates();
  }
  constituent_entries();
  if (CARBONWB(LWB)) {
    inorganic_carbon_kinetics();
    limit_kinetic_sinks(CIXTIC);
    ph_carbonate_species();
  }
}

void constituent_source_terms() {
  const int w = LWB, b = LBR, kt = KT;
  const int iu = SEGUP, id = SEGDN;
  const bool up_junction = UHEAD(b) && !upstream_continuation(b) && UPJOINBR(b) >= 1 &&
                           branch_in_waterbody(UPJOINBR(b), w);
  const bool down_junction = DHEAD(b) && !downstream_continuation(b) && DNJOINBR(b) >= 1 &&
                             branch_in_waterbody(DNJOINBR(b), w);
  // Ends at a segment of another waterbody, and an inflow that continues one.
  const bool up_connection = upstream_waterbody_connection(b, w);
  const bool down_connection = downstream_waterbody_connection(b, w);
  const bool continuation = QINON(b) && upstream_waterbody_continuation(b, w) && !PBACKSRC(b);
  for (int j = 1; j <= NACTIVE; ++j) {
    const int c = CNLIST(j);
    if (NTRTOT > 0) tributary_mass(b, c);
    if (DTRON(b)) distributed_mass(b, c, kt, iu, id);
    if (NWDTOT > 0) withdrawal_mass(b, c);
    if (PRECIPON(w)) precipitation_mass(b, c, kt, iu, id);
    if (continuation)
      upstream_continuation_transport(CQDNFACE.slice(UPJOINBR(b)).slice(c), CEXTSRC.slice(c));
    else if (QINON(b))
      inflow_mass(b, c, kt, iu);
    if (STRON(b)) outlet_mass(b, c, kt, id);
    if (UPHEADANY(b)) upstream_face_mass(b, c, kt, iu);
    if (up_junction) upstream_junction_mass(b, c, kt, iu);
    if (up_connection) upstream_connection_transport(CQUPJOIN.slice(b).slice(c), CEXTSRC.slice(c));
    if (DNHEADANY(b)) downstream_face_mass(b, c, kt, id);
    if (down_junction) downstream_junction_mass(b, c, kt, id);
    if (down_connection)
      downstream_connection_transport(CQDNJOIN.slice(b).slice(c), CEXTSRC.slice(c));
  }
}

void kinetics_and_constituent_sources() {
  const SavedLoopIndices saved;
  for_each_branch(kinetics_dispatch, constituent_source_terms);
  for (int w = 1; w <= NWBOD; ++w) {
    if (!FLUXINTON(w)) continue;
    LWB = w;
    integrate_kinetic_fluxes();
  }
}

void transport_constituents() {
  const SavedLoopIndices saved;
  for_each_branch([] {
    for (int j = 1; j <= NACTIVE; ++j) {
      LCN = CNLIST(j);
      bind_constituent_transport_views(LCN);
      transport_branch(false);
    }
  });
}

void constituent_transport() {
  kinetics_and_constituent_sources();
  transport_constituents();
  if (DERIVON) derived_constituents();
}

}  // namespace veldra
