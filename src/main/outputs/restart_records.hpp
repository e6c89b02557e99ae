// The one layout of the restart file, shared by its writer
// (main/outputs/restart_file.cpp) and its reader (main/input/restart_input.cpp).
//
// The file is a sequence of list-directed records (core/listdir.hpp: 17
// significant digits for every real, integers in the fewest digits,
// logicals T or F). Every record ends with a slash, the list-directed end of
// a read, so that the reader can tell how many values each record holds and
// refuse a file of other dimensions. Whole arrays are written in storage
// order (first index fastest).
//
// Records 1 to 12 hold the state of the end of the step that wrote the file:
//   1  NIT, NV, KMIN, IMIN, KLIM, ILIM; NPRFOUT, ZLOW, IZLOW (per waterbody)
//   2  date pointers DPDLT, SNAPDP, DPTS, VECDP, PROFDP, CONTDP, SPRDDP, DPRS,
//      SCRNDP, FLUXDP, DPWD
//   3  JDAY, CALYEAR, ELTSEC, FLUXELTSEC, DLT, DLTAV, DLTLAST, MINDLT, JDMIN,
//      DLTNEXT
//   4  next output days SNAPNEXT, NXTTSDAY, PROFNEXT, CONTNEXT, VECNEXT,
//      NXTRSDAY, SCRNNEXT, SPRDNEXT, FLUXNEXT, NXTWDDAY
//   5  volume balance VOLINB, VOLOUTB, VOLUHB, VOLDHB, VOLPRB, VOLTRB, VOLDTB,
//      VOLWDB, VOLEV, VOLSBR (per branch), CMBRT, VOLTR, VOLSR
//   6  heat balance HEATEVB .. HEATICEB, ESBR, ETBR, HEATREFB (per branch)
//   7  head-boundary fluxes TQUPJOIN, TQDNJOIN, CQUPJOIN, CQDNJOIN, QUPJOIN,
//      QDNJOIN
//   8  water surface Z, ZSAVE, ELWS, DZKTSAVE
//   9  KTSURF, KTSEG, KTSEGSAVE, BKTSAVE
//  10  ICEON, ICETH, KINFREQ, QOUT, HKTSEG
//  11  U, WVEL, USAVE, WVELSAVE, EDDYVISC, EDDYVSAVE, SEGSAVE9
//  12  T2, TOLD, CONCNEW, CONC, CONCOLD, EPIBIO, SEDCELL, KINFLUXSUM,
//      LIMCOUNT, CKINSRC
// Records 13 to 17 carry what the continuation needs besides (without it a
// restarted run would not continue as the uninterrupted one):
//  13  clock, calendar and run counters: DAYCOUNT, NEXTIDAY, NXTCTRL,
//      DLTNEXT (the start-up sets it again), ELTMJD, KINUPD (the kinetics
//      update of the next step; the counter is NIT), ICESEASON, NCELLACT,
//      NCELLMAX, NCELLMIN, LIMMAX, NDLTMINACCEPT, the once-only warning
//      switches VBALONCE, LAY2WARNED, WARNED, the flux-file page FLUXNEWPG,
//      FLUXLINE, and the day of the last restart file written in the run
//      (RSOLASTDAY, RSOWRITTEN)
//  14  grid and surface heat: the bottom layers and active upstream segments
//      as the layer and segment changes moved them (KBOT, KBFACE, ONELAYER
//      per segment; CUS, DNJOINSEG, VOLREFB per branch), DXCELL (cells),
//      ICEFREE, ET, CSHE (per segment), SKYLWRAD (per waterbody); the
//      surface cells as the steps left them (the start-up would rebuild them
//      from Z, not always to the last bit, and not in the boundary columns
//      that segment changes moved): BHKT1, BHKT1OLD, BHRKT1, BHRKT1OLD,
//      BKTSEG, VOLKTSEG, HKTSEG2, HKTFACE, DZKTSEG (per segment), DEPTHBOT,
//      DEPTHMID (cells), WINDFETCH (per segment), ELKT (per waterbody); the
//      head-boundary face flows of the last step QUPFACE, QDNFACE, TQUPFACE,
//      TQDNFACE, CQUPFACE, CQDNFACE; the layer walks that the connections
//      between waterbodies keep (CONNPIECES, CONNSEG, CONNWALKED,
//      CONNSOURCE, CONNSHARE)
//  15  water quality kept between steps: EPICONC, DRVQTY (with the pH that
//      the next pH search starts from), the kinetic rates of the last update
//      ALGRATE, EPIRATE, ZOORATE, CBODDECAY, the limits ALGLIM*, EPILIM*, the
//      rate multipliers, the fluxes KINFLUX, the oxic switches, reaeration and
//      the work values of the last update
//  16  structures: PUMPSW, the culvert state (PIPEFLOWOLD, PIPEAUX1..3,
//      PIPENODE1..8, PIPEFLAG2, PIPENOFLOW, PIPEVEL, CVWRNDAY), the gas
//      warnings GATEGASWRN, SPILLGASWRN, and the selective withdrawal of the
//      last control: RATIO, EWD, QGRPLAST
//  17  the byte lengths of the output files that a restart cuts back, as
//      they stood when the file was written (restart_cut_lengths)
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "kinetics/kinetics_arrays.hpp"
#include "state/model_state.hpp"
#include "structures/culvert_arrays.hpp"
#include "transport/connection_arrays.hpp"

namespace veldra {

// The last record that the restart input reads before the start-up stages
// (the clock and calendar of record 13 are needed by them), and the number of
// records; after the stages every record is read again and applied over what
// they set (restore_restart_continuation).
inline constexpr int kEarlyRestartRecords = 13;
inline constexpr int kRestartRecords = 17;

// A count that sizes the values of a record, for the reader's report.
struct RestartDim {
  const char* name;
  std::int64_t value;
};

// Calls v.record(n, dims) at the start of record n, v(x) for every item (a
// scalar or a whole array) in order and v.end_record() at its end. `cut`
// holds the cut-back lengths of record 17.
template <class V>
void for_each_restart_record(V& v, Array<std::int64_t, 1>& cut) {
  const RestartDim wb{"NWBOD", NWBOD}, br{"NBRAN", NBRAN}, seg{"NSEG", NSEG}, lay{"NLAY", NLAY},
      con{"NCONST", NCONST}, epi{"NEPIM", NEPIM};

  v.record(1, {wb});
  v(NIT), v(NV), v(KMIN), v(IMIN), v(KLIM), v(ILIM), v(NPRFOUT), v(ZLOW), v(IZLOW);
  v.end_record();

  v.record(2, {wb});
  v(DPDLT), v(SNAPDP), v(DPTS), v(VECDP), v(PROFDP), v(CONTDP), v(SPRDDP), v(DPRS), v(SCRNDP),
      v(FLUXDP), v(DPWD);
  v.end_record();

  v.record(3, {wb});
  v(JDAY), v(CALYEAR), v(ELTSEC), v(FLUXELTSEC), v(DLT), v(DLTAV), v(DLTLAST), v(MINDLT), v(JDMIN),
      v(DLTNEXT);
  v.end_record();

  v.record(4, {wb});
  v(SNAPNEXT), v(NXTTSDAY), v(PROFNEXT), v(CONTNEXT), v(VECNEXT), v(NXTRSDAY), v(SCRNNEXT),
      v(SPRDNEXT), v(FLUXNEXT), v(NXTWDDAY);
  v.end_record();

  v.record(5, {br, con, wb});
  v(VOLINB), v(VOLOUTB), v(VOLUHB), v(VOLDHB), v(VOLPRB), v(VOLTRB), v(VOLDTB), v(VOLWDB), v(VOLEV),
      v(VOLSBR), v(CMBRT), v(VOLTR), v(VOLSR);
  v.end_record();

  v.record(6, {br});
  v(HEATEVB), v(HEATPRB), v(HEATTRB), v(HEATDTB), v(HEATWDB), v(HEATUHB), v(HEATDHB), v(HEATINB),
      v(HEATOUTB), v(HEATSEB), v(HEATSWB), v(HEATICEB), v(ESBR), v(ETBR), v(HEATREFB);
  v.end_record();

  v.record(7, {lay, con, br});
  v(TQUPJOIN), v(TQDNJOIN), v(CQUPJOIN), v(CQDNJOIN), v(QUPJOIN), v(QDNJOIN);
  v.end_record();

  v.record(8, {seg});
  v(Z), v(ZSAVE), v(ELWS), v(DZKTSAVE);
  v.end_record();

  v.record(9, {wb, seg});
  v(KTSURF), v(KTSEG), v(KTSEGSAVE), v(BKTSAVE);
  v.end_record();

  v.record(10, {seg, br});
  v(ICEON), v(ICETH), v(KINFREQ), v(QOUT), v(HKTSEG);
  v.end_record();

  v.record(11, {lay, seg});
  v(U), v(WVEL), v(USAVE), v(WVELSAVE), v(EDDYVISC), v(EDDYVSAVE), v(SEGSAVE9);
  v.end_record();

  v.record(12, {lay, seg, con, epi});
  v(T2), v(TOLD), v(CONCNEW), v(CONC), v(CONCOLD), v(EPIBIO), v(SEDCELL), v(KINFLUXSUM),
      v(LIMCOUNT), v(CKINSRC);
  v.end_record();

  v.record(13, {});
  v(DAYCOUNT), v(NEXTIDAY), v(NXTCTRL), v(DLTNEXT), v(ELTMJD), v(KINUPD), v(ICESEASON), v(NCELLACT),
      v(NCELLMAX), v(NCELLMIN), v(LIMMAX), v(NDLTMINACCEPT), v(VBALONCE), v(LAY2WARNED), v(WARNED),
      v(FLUXNEWPG), v(FLUXLINE), v(RSOLASTDAY), v(RSOWRITTEN);
  v.end_record();

  v.record(14, {seg, br, lay, wb});
  v(KBOT), v(KBFACE), v(ONELAYER), v(CUS), v(DNJOINSEG), v(VOLREFB), v(DXCELL), v(ICEFREE), v(ET),
      v(CSHE), v(SKYLWRAD), v(BHKT1), v(BHKT1OLD), v(BHRKT1), v(BHRKT1OLD), v(BKTSEG), v(VOLKTSEG),
      v(HKTSEG2), v(HKTFACE), v(DZKTSEG), v(DEPTHBOT), v(DEPTHMID), v(WINDFETCH), v(ELKT),
      v(QUPFACE), v(QDNFACE), v(TQUPFACE), v(TQDNFACE), v(CQUPFACE), v(CQDNFACE), v(CONNPIECES),
      v(CONNSEG), v(CONNWALKED), v(CONNSOURCE), v(CONNSHARE);
  v.end_record();

  v.record(15,
           {lay, seg, {"NDERIV", NDERIV}, {"NALG", NALG}, {"NEPIG", NEPIG}, {"NCBODG", NCBODG}});
  v(EPICONC), v(DRVQTY), v(ALGRATE), v(EPIRATE), v(ZOORATE), v(CBODDECAY), v(ALGLIMLT), v(ALGLIMP),
      v(ALGLIMN), v(ALGLIMSI), v(EPILIMLT), v(EPILIMP), v(EPILIMN), v(EPILIMSI), v(OMTMULT),
      v(SEDTMULT), v(NITTMULT), v(DNTTMULT), v(ZTMULT), v(ZTMRISE), v(ZTMFALL), v(ATMULT),
      v(ATMRISE), v(ATMFALL), v(ETMULT), v(ETMRISE), v(ETMFALL), v(KINFLUX), v(KINCELL1),
      v(KINCELL2), v(KINCELL3), v(REAERSEG), v(DOMTOT), v(POMTOT), v(PO4WORK), v(NH4WORK),
      v(TICWORK), v(ZOOFOOD), v(PARTSETIN), v(PARTSETOUT), v(IONSTRENGTH), v(ALTFAC);
  v.end_record();

  v.record(16, {{"NPUMP", NPUMP},
                {"NPIPE", NPIPE},
                {"NGATE", NGATE},
                {"NSPILL", NSPILL},
                {"NWDRAW", NWDRAW},
                {"NSINKB", NSINKB}});
  v(PUMPSW), v(PIPEFLOWOLD), v(PIPEAUX1), v(PIPEAUX2), v(PIPEAUX3), v(PIPENODE1), v(PIPENODE2),
      v(PIPENODE3), v(PIPENODE4), v(PIPENODE5), v(PIPENODE6), v(PIPENODE7), v(PIPENODE8),
      v(PIPEFLAG2), v(PIPENOFLOW), v(PIPEVEL), v(CVWRNDAY), v(GATEGASWRN), v(SPILLGASWRN), v(RATIO),
      v(EWD), v(QGRPLAST);
  v.end_record();

  v.record(17, {{"output files cut back", cut.size()}});
  v(cut);
  v.end_record();
}

}  // namespace veldra
