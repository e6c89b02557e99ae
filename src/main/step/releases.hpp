// Outflow totals and the upstream inflow of a branch, shared by the step
// start (outlet structures and their routing to another branch) and the
// releases of pumps, culverts, spillways and gates.
#pragma once

namespace veldra {

// Outflow totals of branch b through the outlet face of its last segment id,
// over the layers KT..KBOT(id) of QOUTLAY(., b): QOUT(b), the heat sum SUMQT
// (flow x TOLD) and the constituent sums CONWORK1 (flow x CONC), and, when
// QOUT(b) is not 0, the flow-weighted BRSINKAUX(b) and CBRWORK2(., b) (else
// they keep their values). Returns QOUT(b).
double refresh_outflow_totals(int b, int id);

// Water of flow q (m^3/s), heat sum qt (flow x temperature) and constituent
// sums CONWORK1 joins the upstream inflow of branch b: QSTRIN(b) grows by q,
// TSTRIN(b) and CBRWORK1(., b) become the flow-weighted means (unchanged when
// the new total is 0).
void mix_into_upstream_inflow(int b, double q, double qt);

}  // namespace veldra
