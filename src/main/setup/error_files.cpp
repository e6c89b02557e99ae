// The error and warning files, and the zeroing of the model state at the
// start of the initial set-up.
#include "core/units.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

template <class... A>
void zero(A&... arrays) {
  (arrays.fill(typename A::value_type{}), ...);
}

}  // namespace

void open_error_and_warning_files() {
  // Write mode with status "unknown" creates a missing file and cuts an
  // existing one to empty.
  open_unit(ERRUNIT, "vd.err", OpenMode::write, OpenStatus::unknown);
  open_unit(WRNUNIT, "vd.wrn", OpenMode::write, OpenStatus::unknown);
}

void write_startup_warning(std::string_view text) {
  if (unit_open(WRNUNIT)) unit(WRNUNIT).write_line(text);
  Unit& out = console();
  out.write_line(text);
  out.flush();
  WARNED = true;
}

void zero_state_arrays() {
  // Every run: grid indices and counts.
  zero(KBOT, KTQIN, KBQIN, SNAPKBOTMAX, KBMAX, NDRVSEL, FLUXCNT, CINNCON, CTRNCON, CDTNCON,
       PRCNCON);
  NACTIVE = 0;

  // Run statistics and work scalars.
  LAYHMAX = 0.0;
  SEGLENMAX = 0.0;
  NPRFDATES = 0;
  PCTERR = 0.0;
  DLTINPUT = 0.0;
  ICEHTA = 0.0;
  ICEHTB = 0.0;
  TAUWAVE = 0.0;
  TAUHDIF = 0.0;
  TAUVDIF = 0.0;
  KLOC = 1;
  ILOC = 1;

  // Pipe solver tables.
  zero(PIPENODE1, PIPENODE2, PIPENODE3, PIPENODE4, PIPENODE5, PIPENODE6, PIPENODE7, PIPENODE8);
  zero(PIPEAUX1, PIPEAUX2, PIPEAUX3, PIPEFLOWOLD);

  // Boundary values of a step.
  zero(QIN, TIN, CIN, QDTR, TDTR, TTR, CTR, SRON, CSHE, EV, ET);

  // Grid and hydrodynamic work arrays.
  zero(ELTOP, DXCELL, EDDYDIFF, EDDYDIFFLIM, RHOCELL, PRESSCELL, QCELL, QC, QDNFACE,
       JUNCQCROSS, JUNCMOMX, AREARHOF, SURFDIAG, SURFSUB, SURFSUP, SURFRHS, QFORCE, QAREACOL,
       WINDFETCH, DISTUP, DISTDN, TSSHEAT);
  zero(HYDQ07, HYDQ08, HYDQ09, HYDQ10, HYDQ11, HYDQ12, HYDQ13, HYDQ14, HYDQ15);

  // Constituent work arrays.
  zero(CEXTSRC, CELLWORK1, REAERSEG, DQTISS);

  if (RSTREAD) return;

  // Fresh run only: the state a restart file supplies.
  zero(T2, TOLD, CONCNEW, CONC, CONCOLD, CKINSRC, DRVQTY, KINFLUX, KINFLUXSUM, CIN, QINREAD,
       TINREAD, CINREAD);
  zero(U, WVEL, USAVE, WVELSAVE, EDDYVISC, EDDYVSAVE, LIMCOUNT, WINDDECAY);
  zero(VOLINB, VOLOUTB, VOLUHB, VOLDHB, VOLPRB, VOLTRB, VOLDTB, VOLWDB, VOLEV, VOLSBR, ESBR,
       ETBR, HEATREFB, VOLREFB, HEATICEB, CMBRT);
  zero(QUPFACE, QUPJOIN, QDNJOIN, TQUPFACE, TQUPJOIN, TQDNFACE, TQDNJOIN, CQUPFACE, CQUPJOIN,
       CQDNFACE, CQDNJOIN);
  zero(Z, DZKTSAVE, SEGSAVE9, KTSURF);
  zero(EPIRATE, EPICONC, EPIBIO, ALGRATE, ZOORATE, SEDCELL);
  zero(NPRFOUT, FLUXELTSEC);
  KLIM = 1;
  ILIM = 1;
}

}  // namespace veldra
