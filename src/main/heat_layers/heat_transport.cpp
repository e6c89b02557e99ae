// Heat carried by the flows of an accepted step, and the transport of
// temperature.
//
// The source terms of a branch turn every flow that crosses its cells from
// outside into a heat rate of the receiving or losing cell in TSSHEAT
// (degC m^3/s): water that enters carries its own temperature (inflow,
// tributary, precipitation, the upwind cell of a head-boundary face); water
// that leaves carries the temperature of the cell it leaves at the start of
// the step. Each term also enters, times DLT, the branch's cumulative heat
// term of its kind, and the flow, times DLT, the matching volume term, so the
// balances can compare the heat and water in the cells with what crossed the
// branch's boundaries.
//
// A head-boundary junction inside one waterbody moves the water and heat
// that crossed the face in the previous step (QUPJOIN, TQUPJOIN, ...) into
// the current junction segment of the joined branch, exactly where the
// sources and sinks put the water: layers of the boundary column below the
// junction segment's bottom go to its bottom cell. A junction with a branch
// of another waterbody moves that heat with the layer mapping of the
// connection flows of the step (the branch connections), and the inflow of a
// branch that continues a branch of another waterbody brings the heat that
// left that branch's last face, with the mapping of its face velocities; the
// heat and volume terms are the same as within one waterbody.
#include <algorithm>

#include "state/branch_loops.hpp"
#include "main/heat_layers/heat_stages.hpp"
#include "state/model_state.hpp"
#include "transport/branch_connections.hpp"
#include "transport/transport.hpp"

namespace veldra {

namespace {

void evaporation_heat(int b, int kt, int iu, int id) {
  double heat = 0.0, volume = 0.0;
  for (int i = iu; i <= id; ++i) {
    const double q = EV(i);
    const double h = q * TOLD(kt, i);
    TSSHEAT(kt, i) -= h;
    heat += h;
    volume += q;
  }
  HEATEVB(b) -= heat * DLT;
  VOLEV(b) -= volume * DLT;
}

void precipitation_heat(int b, int kt, int iu, int id) {
  const double t = PRTEMP(b);
  double heat = 0.0, volume = 0.0;
  for (int i = iu; i <= id; ++i) {
    const double q = PR(i);
    TSSHEAT(kt, i) += q * t;
    heat += q * t;
    volume += q;
  }
  HEATPRB(b) += heat * DLT;
  VOLPRB(b) += volume * DLT;
}

void tributary_heat(int b) {
  double heat = 0.0, volume = 0.0;
  for (int jt = 1; jt <= NTRTOT; ++jt) {
    if (TRBR(jt) != b) continue;
    const int i = std::max(ITR(jt), CUS(b));
    const double q = QTR(jt);
    for (int k = TRKTOP(jt); k <= TRKBOT(jt); ++k) {
      const double t = q >= 0.0 ? TTR(jt) : TOLD(k, i);
      const double h = t * q * TRQLAY(k, jt);
      TSSHEAT(k, i) += h;
      heat += h;
    }
    volume += q;
  }
  HEATTRB(b) += heat * DLT;
  VOLTRB(b) += volume * DLT;
}

void distributed_heat(int b, int kt, int iu, int id) {
  const double tin = TDTR(b);
  double heat = 0.0, volume = 0.0;
  for (int i = iu; i <= id; ++i) {
    const double q = QDTSEG(i);
    const double h = (q >= 0.0 ? tin : TOLD(kt, i)) * q;
    TSSHEAT(kt, i) += h;
    heat += h;
    volume += q;
  }
  HEATDTB(b) += heat * DLT;
  VOLDTB(b) += volume * DLT;
}

void withdrawal_heat(int b) {
  double heat = 0.0, volume = 0.0;
  for (int jw = 1; jw <= NWDTOT; ++jw) {
    if (QWD(jw) == 0.0 || WDBR(jw) != b) continue;
    const int i = std::max(CUS(b), IWD(jw));
    for (int k = KTW(jw); k <= KBW(jw); ++k) {
      const double h = TOLD(k, i) * QSW(k, jw);
      TSSHEAT(k, i) -= h;
      heat += h;
    }
    volume += QWD(jw);
  }
  HEATWDB(b) -= heat * DLT;
  VOLWDB(b) -= volume * DLT;
}

// Flow through the upstream boundary face of the branch in layer k (the face
// of the boundary column iu-1).
double upstream_face_flow(int k, int kt, int iu) {
  const double area = k == kt ? BHRKT1(iu - 1) : BHFACE(k, iu - 1);
  return U(k, iu - 1) * area;
}

void inflow_heat(int b, int kt, int iu) {
  const int kb = KBOT(iu);
  double heat = 0.0;
  if (UPFLOWJOIN(b) && !PBACKSRC(b)) {
    // A continuation: the flow of the continued branch's last face enters at
    // the temperature of the cell it comes from.
    for (int k = kt; k <= kb; ++k) {
      const double q = upstream_face_flow(k, kt, iu);
      const double h = q * (q < 0.0 ? T2(k, iu) : T2(k, iu - 1));
      TSSHEAT(k, iu) += h;
      heat += h;
    }
  } else {
    // Water pumped back out of this branch leaves its first segment's cells at
    // their own temperature, so it changes their volume, not their
    // temperature.
    const double q = QIN(b);
    for (int k = kt; k <= kb; ++k) {
      const double t = PBACKSRC(b) ? TOLD(k, iu) : TIN(b);
      const double h = QINFRAC(k, b) * q * t;
      TSSHEAT(k, iu) += h;
      heat += h;
    }
  }
  HEATINB(b) += heat * DLT;
  VOLINB(b) += DLT * QIN(b);
}

// The inflow of branch b, which continues branch j of another waterbody: the
// heat that left j through its last face in this step, over the layers that
// its water entered.
void continuation_inflow_heat(int b, int j) {
  const double heat = upstream_continuation_transport(TQDNFACE.slice(j), TSSHEAT);
  HEATINB(b) += heat * DLT;
  VOLINB(b) += DLT * QIN(b);
}

void outlet_heat(int b, int kt, int id) {
  double heat = 0.0, volume = 0.0;
  for (int k = kt; k <= KBOT(id); ++k) {
    const double q = QOUTLAY(k, b);
    const double h = q * TOLD(k, id + 1);
    TSSHEAT(k, id) -= h;
    heat += h;
    volume += q;
  }
  HEATOUTB(b) -= heat * DLT;
  VOLOUTB(b) -= volume * DLT;
}

// The rows of the upstream head face that carry water: those of the boundary
// column, which never reaches below the first segment's bottom.
void upstream_face_heat(int b, int kt, int iu) {
  const int kb = std::min(KBOT(iu), KBOT(iu - 1));
  double heat = 0.0, volume = 0.0;
  for (int k = kt; k <= kb; ++k) {
    const double q = QUPFACE(k, b);
    const double h = q * (q >= 0.0 ? TOLD(k, iu - 1) : TOLD(k, iu));
    TQUPFACE(k, b) = h;
    TSSHEAT(k, iu) += h;
    heat += h;
    volume += q;
  }
  HEATUHB(b) += heat * DLT;
  VOLUHB(b) += volume * DLT;
}

// Water and heat that entered branch b through its upstream face in the
// previous step leave the joined segment of branch j of the same waterbody.
void upstream_junction_heat(int b, int j, int kt, int iu) {
  const int js = UPJUNCSEG(b);
  if (js < 1 || js > NSEG) return;
  const int kbj = KBOT(js);
  const double rdlt = 1.0 / DLT;
  double heat = 0.0, volume = 0.0;
  for (int k = kt; k <= KBOT(iu - 1); ++k) {
    TSSHEAT(std::min(k, kbj), js) -= TQUPJOIN(k, b) * rdlt;
    heat += TQUPJOIN(k, b);
    volume += QUPJOIN(k, b);
  }
  HEATUHB(j) -= heat;
  VOLUHB(j) -= volume;
}

void downstream_face_heat(int b, int kt, int id) {
  const int kb = std::min(KBOT(id + 1), KBOT(id));
  double heat = 0.0, volume = 0.0;
  for (int k = kt; k <= kb; ++k) {
    const double q = QDNFACE(k, b);
    const double h = q * (q >= 0.0 ? TOLD(k, id) : TOLD(k, id + 1));
    TQDNFACE(k, b) = h;
    TSSHEAT(k, id) -= h;
    heat += h;
    volume += q;
  }
  HEATDHB(b) -= heat * DLT;
  VOLDHB(b) -= volume * DLT;
}

// Water and heat that left branch b through its downstream face in the
// previous step enter the joined segment of branch j of the same waterbody.
void downstream_junction_heat(int b, int j, int kt, int id) {
  const int js = DNJUNCSEG(b);
  if (js < 1 || js > NSEG) return;
  const int kbj = KBOT(js);
  const double rdlt = 1.0 / DLT;
  double heat = 0.0, volume = 0.0;
  for (int k = kt; k <= KBOT(id + 1); ++k) {
    TSSHEAT(std::min(k, kbj), js) += TQDNJOIN(k, b) * rdlt;
    heat += TQDNJOIN(k, b);
    volume += QDNJOIN(k, b);
  }
  HEATDHB(j) += heat;
  VOLDHB(j) += volume;
}

// Water and heat that crossed the upstream (downstream) end of branch b in
// the previous step, rows kt to kb, leave (enter) the connected column of
// branch j of another waterbody with the shares of this step's connection
// flows: moved once, then summed into j's heat and volume terms.
void connection_heat(bool upstream, int b, int j, int kt, int kb) {
  const Array<double, 2>& heat_in = upstream ? TQUPJOIN : TQDNJOIN;
  const Array<double, 2>& water_in = upstream ? QUPJOIN : QDNJOIN;
  if (upstream)
    upstream_connection_transport(heat_in.slice(b), TSSHEAT);
  else
    downstream_connection_transport(heat_in.slice(b), TSSHEAT);
  double heat = 0.0, volume = 0.0;
  for (int k = kt; k <= kb; ++k) {
    heat += heat_in(k, b);
    volume += water_in(k, b);
  }
  const double sign = upstream ? -1.0 : 1.0;
  (upstream ? HEATUHB : HEATDHB)(j) += sign * heat;
  (upstream ? VOLUHB : VOLDHB)(j) += sign * volume;
}

}  // namespace

void heat_source_terms() {
  const int w = LWB, b = LBR, kt = KT;
  const int iu = SEGUP, id = SEGDN;

  if (EVAPON(w)) evaporation_heat(b, kt, iu, id);
  if (PRECIPON(w)) precipitation_heat(b, kt, iu, id);
  if (NTRTOT > 0) tributary_heat(b);
  if (DTRON(b)) distributed_heat(b, kt, iu, id);
  if (NWDTOT > 0) withdrawal_heat(b);
  if (QINON(b)) {
    if (upstream_waterbody_continuation(b, w) && !PBACKSRC(b))
      continuation_inflow_heat(b, UPJOINBR(b));
    else
      inflow_heat(b, kt, iu);
  }
  if (STRON(b)) outlet_heat(b, kt, id);
  if (UPHEADANY(b)) upstream_face_heat(b, kt, iu);
  if (UHEAD(b) && !upstream_continuation(b)) {
    const int j = UPJOINBR(b);
    if (j >= 1 && branch_in_waterbody(j, w)) upstream_junction_heat(b, j, kt, iu);
  }
  if (upstream_waterbody_connection(b, w)) connection_heat(true, b, UPJOINBR(b), kt, KBOT(iu - 1));
  if (DNHEADANY(b)) downstream_face_heat(b, kt, id);
  if (DHEAD(b) && !downstream_continuation(b)) {
    const int j = DNJOINBR(b);
    if (j >= 1 && branch_in_waterbody(j, w)) downstream_junction_heat(b, j, kt, id);
  }
  if (downstream_waterbody_connection(b, w))
    connection_heat(false, b, DNJOINBR(b), kt, KBOT(id + 1));
}

void heat_transport() {
  bind_heat_transport_views();
  for (int w = 1; w <= NWBOD; ++w) for_each_branch_of(w, [] { transport_branch(true); });
}

}  // namespace veldra
