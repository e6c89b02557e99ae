/*
 * Turns the counts of the control cards into the storage of a run, all of it held in the global
 * model state. compute_constituent_layout fixes the constituent positions and the derived extents,
 * and create_model_arrays sizes the arrays from them, either for real or only to add up their
 * bytes. bind_array_views then points the named arrays, such as CDO or FLX01, at parts of the
 * large shared ones. So the layout must be known before the allocation, and the allocation done
 * before the views, the zeroing or any element access. number_file_units needs only NWBOD and
 * GEOUNIT, VPRUNIT and LPRUNIT allocated; it leaves in NEXTUNIT the number from which
 * number_output_units goes on.
 */
#include "main/input/storage.hpp"

#include <algorithm>
#include <initializer_list>

#include "core/units.hpp"
#include "kinetics/kinetics_arrays.hpp"
#include "state/model_state.hpp"
#include "structures/culvert_arrays.hpp"
#include "structures/selective_withdrawal.hpp"
#include "transport/connection_arrays.hpp"
#include "transport/transport_arrays.hpp"

namespace veldra {

// The four unit numbers exist under two sets of names. Changing one set alone stops the build
// here, instead of leaving some code to open a file on one unit and other code to use another.
static_assert(CONTROLUNIT == kControlFileUnit && RSTINUNIT == kRestartInputUnit &&
              RSTOUTUNIT == kRestartOutputUnit && ERRUNIT == kErrorFileUnit);

namespace {

// Creates each array of a group that shares one element type, rank and extents.
template <class T, int R, class... N>
void allocate_each(std::initializer_list<Array<T, R>*> arrays, N... n) {
  // T and R are deduced from the pointers, so a list that mixes element types or ranks does not
  // compile; such arrays need a call of their own. The extents go unchanged to each array of the
  // list.
  for (Array<T, R>* a : arrays) a->allocate(n...);
}

// Fills whole arrays, over the full extents they were allocated with, and so has to follow the
// allocation. It writes to the arrays given and does not resize them.
template <class T, int R>
void zero_each(std::initializer_list<Array<T, R>*> arrays) {
  // T{} is the value-initialised element, which is 0 for the number types, so one template serves
  // integer and real arrays alike.
  for (Array<T, R>* a : arrays) a->fill(T{});
}

}  // namespace

// Lays the constituents end to end along one index and derives the extents that depend on several
// counts. NCONST, NSINKA, NSINKB and NEPIM are extents in create_model_arrays, so a count changed
// after this call needs the layout computed again before anything is allocated.
void compute_constituent_layout() {
  // The loop runs over addresses, so the clamped values are stored back in the counts themselves.
  // A negative count would pull later positions back over earlier ones: with NALG = -1, CIXDO
  // would fall on CIXCBODN. At zero, a group simply takes no room.
  for (int* count : {&NWBOD, &NBRAN, &NSEG, &NLAY, &NTRIB, &MXBSTR, &NINWR, &NWDRAW, &NGATE,
                     &NSPILL, &NPIPE, &NPUMP, &NGENC, &NSSG, &NALG, &NEPIG, &NCBODG, &MXDATES})
    *count = std::max(0, *count);

  // Dissolved solids or salinity hold position 1; each position follows the previous one.
  CIXGENN = NGENC + 1;
  // Worked example with NGENC = 2 and one member in each other group: the generic group takes 2 to
  // 3, CIXSS1 and CIXSSN are both 4, CIXPO4 is 5, CIXRPOM 14, CIXCBOD1 15, CIXALG1 16, CIXDO 17
  // and CIXZOO 20.
  CIXSS1 = CIXGENN + 1;
  // An empty group ends one before it starts. With NSSG = 0, CIXSSN is CIXSS1 - 1 and CIXPO4 takes
  // the number CIXSS1 itself, so a loop from first to last does nothing and no position is left
  // unused. The CBOD and algal groups below work the same way.
  CIXSSN = CIXSS1 + NSSG - 1;
  CIXPO4 = CIXSSN + 1;
  CIXNH4 = CIXPO4 + 1;
  CIXNO3 = CIXNH4 + 1;
  CIXDSI = CIXNO3 + 1;
  CIXPBSI = CIXDSI + 1;
  CIXFE = CIXPBSI + 1;
  CIXLDOM = CIXFE + 1;
  CIXRDOM = CIXLDOM + 1;
  CIXLPOM = CIXRDOM + 1;
  CIXRPOM = CIXLPOM + 1;
  CIXCBOD1 = CIXRPOM + 1;
  CIXCBODN = CIXCBOD1 + NCBODG - 1;
  CIXALG1 = CIXCBODN + 1;
  CIXALGN = CIXALG1 + NALG - 1;
  CIXDO = CIXALGN + 1;
  CIXTIC = CIXDO + 1;
  CIXALK = CIXTIC + 1;
  CIXZOO = CIXALK + 1;
  // The last position is also the number of constituents, 15 single ones plus the members of the
  // four groups. A constituent added after CIXZOO has to move this line along, or the arrays sized
  // by NCONST end too early.
  NCONST = CIXZOO;

  // Inflow places: one for each tributary and one for each gate, spillway, pipe and pump, since a
  // structure also delivers water to a segment. With 3 tributaries and 2 gates alone this gives 5.
  NSINKA = NTRIB + NGATE + NSPILL + NPIPE + NPUMP;
  // Outflow places are counted in the same way, with the withdrawals instead of the tributaries.
  // The two totals differ in general, so an index into the arrays of one kind is not valid for the
  // other.
  NSINKB = NWDRAW + NGATE + NSPILL + NPIPE + NPUMP;
  // Arrays sized by NEPIM keep one column even when there is no epiphyton group, while those sized
  // by NEPIG are then empty. Loops over the groups should therefore run to NEPIG.
  NEPIM = std::max(1, NEPIG);
}

namespace {

// Every array of the model state and of the modules' own storage, from the
// counts (under an AllocationPlan: only their bytes are counted).
void create_model_arrays() {
  // Cell arrays, layer by segment
  allocate_each({&BWIDTH, &ELTOP, &EDDYDIFF, &EDDYDIFFLIM, &DXCELL, &PRESSCELL, &USAVE, &WVELSAVE,
                 &EDDYVSAVE, &T2, &TSSHEAT, &QCELL, &BFACEV, &BWFACE, &BH, &BHFACE, &VOLCELL,
                 &CELLWORK1, &WINDDECAY, &DEPTHBOT, &DEPTHMID, &SURFSTRESS, &FRICPERIM, &JUNCMOMX,
                 &JUNCQCROSS, &TRANSCELL, &KINCELL1, &KINCELL2, &KINCELL3, &SEDCELL, &VTRIOFF2, &VTRIOFF,
                 &VTRIAUX}, NLAY, NSEG);
  allocate_each({&CELLLAB1, &CELLLAB2, &CELLLAB3}, NLAY, NSEG);
  CELLBLOCK.allocate(NLAY, NSEG);

  // Per-cell arrays with a third or fourth index
  allocate_each({&CKINSRC, &CONCNEW, &CONC, &CONCOLD, &CEXTSRC}, NLAY, NSEG, NCONST);
  // The third index is the flux number. bind_array_views gives each slice of KINFLUX a name of its
  // own; KINFLUXSUM has the same shape but is reached by number here.
  allocate_each({&KINFLUX, &KINFLUXSUM}, NLAY, NSEG, NFLUXK);
  // bind_array_views slices this array at the fixed positions 1 to 23, so NDERIV may not be
  // smaller than 23.
  DRVQTY.allocate(NLAY, NSEG, NDERIV);
  // The named slices of this array go up to position 15, which NTRANQ has to cover.
  HYDQ.allocate(NLAY, NSEG, NTRANQ);
  // The last extents of ALGRATE, EPIRATE and ZOORATE, 6, 5 and 4, equal the numbers of rate views
  // taken from them in bind_array_views. A new rate needs both places changed.
  ALGRATE.allocate(NLAY, NSEG, NALG, 6);
  EPIRATE.allocate(NLAY, NSEG, NEPIG, 5);
  ZOORATE.allocate(NLAY, NSEG, 4);
  allocate_each({&ALGLIMLT, &ALGLIMP, &ALGLIMN, &ALGLIMSI}, NLAY, NSEG, NALG);
  allocate_each({&EPILIMLT, &EPILIMP, &EPILIMN, &EPILIMSI}, NLAY, NSEG, NEPIG);
  // NEPIM, unlike the NEPIG of the limitation arrays above, leaves one column here when there are
  // no groups.
  allocate_each({&EPICONC, &EPIBIO}, NLAY, NSEG, NEPIM);
  CBODDECAY.allocate(NLAY, NSEG, NCBODG);

  // Per segment
  allocate_each({&WINDSHELT, &CSHE, &ET, &RSHORT, &RNET, &RBACK, &RCOND, &REVAP, &SHADE,
                 &SEGBNDVAL, &REAERSEG, &Z, &HKTSEG2, &HKTSEG, &DZKTSEG, &BKTSEG, &BHKT1,
                 &BHKT1OLD, &DZKTSAVE, &SEGSAVE9, &BHRKT1, &BHRKT1OLD, &SEGLEN, &SEGDIST,
                 &VOLKTSEG, &EV, &QDTSEG, &PR, &BKTSAVE, &AREARHOF, &ELWS, &SURFSUB, &SURFSUP,
                 &SURFRHS, &QFORCE, &SURFDIAG, &SURFBETA, &SURFGAMMA, &ZSAVE, &WINDSTRX, &WINDSTRY,
                 &WINDSEG, &WINDDRAG, &WINDFETCH, &SEGORIENT, &SEGFRIC, &SODRATE, &ICETH, &ICEFREE,
                 &HKTFACE, &PGRADFAC, &QAREACOL, &QC, &SURFWORK2, &QSRCCOL, &SODSEG, &SHADESEG01,
                 &SHADESEG02, &SHADESEG03, &SHADESEG04, &SHADESEG05, &SHADESEG06, &SHADESEG07,
                 &SHADESEG08, &SHADESEG09, &SHADESEG10, &SHADESEG11}, NSEG);
  allocate_each({&SHADEDYN, &ICEON, &COLDCOL, &ONELAYER}, NSEG);
  allocate_each({&KBOT, &KTSEGSAVE, &KBFACE, &KTSEG, &KBOTORIG}, NSEG);
  SPRLABEL.allocate(NSEG);
  TOPOANGLE.allocate(NSEG, 18);
  SHADEAZ.allocate(18);

  // Per layer
  WZWORK.allocate(NLAY);

  // Values the step keeps with their arguments
  RADIUSPOWER.allocate(NLAY, NSEG);
  allocate_each({&FETCHFACTOR, &FETCHPOWER, &WINDCOSINE}, NSEG);
  LAYERTRANSMIT.allocate(NLAY);

  // Per branch
  allocate_each({&BRSW17A, &BRSW17B, &BRSW17C, &BRDISTRSW}, NBRAN);
  allocate_each({&STRTOBR, &NSTRTOT, &KTQIN, &KBQIN, &NSTRBR, &USEG, &DSEG, &CUS, &BRCARD3,
                 &BRCARD4, &BRCARD5, &BRCARD6, &DNJOINSEG, &UPJUNCSEG, &UPJOINBR, &DNJOINBR,
                 &NLAYMIN, &ELEVDONE, &PRCNCON, &CINNCON, &CDTNCON}, NBRAN);
  allocate_each({&QSTRIN, &TSTRIN, &TINREAD, &QINREAD, &QOUT, &ELUH, &ELDH, &QIN, &PRERATE,
                 &PRFLOWBR, &QDTR, &BREVAP, &TIN, &BRSINKAUX, &PRTEMP, &TDTR, &PBACKT, &BRSLOPE,
                 &BRANGLE, &BRCOS, &BRSIN, &VOLEV, &VOLPRB, &VOLTRB, &VOLDTB, &VOLUHB, &VOLDHB,
                 &VOLINB, &VOLOUTB, &VOLWDB, &VOLSBR, &VOLTBR, &VOLCHGBR, &HEATEVB, &HEATPRB,
                 &HEATTRB, &HEATDTB, &HEATWDB, &HEATUHB, &HEATDHB, &HEATINB, &HEATOUTB, &HEATSEB,
                 &HEATSWB, &HEATICEB, &ESBR, &ETBR, &HEATREFB, &VOLREFB}, NBRAN);
  allocate_each({&QINFILE, &TINFILE, &CINFILE, &DHCFILE, &QDTRFILE, &TDTRFILE, &CDTFILE, &PRFILE,
                 &PRTFILE, &PRCFILE, &ELUHFILE, &UHTFILE, &UHCFILE, &ELDHFILE, &DHTFILE,
                 &QSTRFILE}, NBRAN);
  allocate_each({&UHEADEXT, &DHEADEXT, &UHEAD, &DHEAD, &QINON, &STRON, &UPHEADANY, &DNHEADANY,
                 &UPINTERNAL, &UPINTFLAG2, &UPFLOWJOIN, &PBACKSRC, &PBACKON, &TRFINON, &ICEINBR,
                 &DTRON, &HEADINTP, &QININTP, &DTRINTP, &HEADLOWWARNED}, NBRAN);
  allocate_each({&QUPFACE, &QDNFACE, &QUPJOIN, &QDNJOIN, &UHTPROF, &DHTPROF, &TQUPFACE, &TQUPJOIN,
                 &TQDNFACE, &TQDNJOIN, &QINFRAC, &QOUTLAY}, NLAY, NBRAN);
  allocate_each({&DISTDN, &DISTUP}, NSEG, NBRAN);
  allocate_each({&CINREAD, &CBRWORK1, &CMBRS, &CMBRT, &CIN, &CDT, &PRCONC, &PBACKC,
                 &CBRWORK2}, NCONST, NBRAN);
  allocate_each({&CONSTINBRSW, &CONSTDTSW, &CONSTPRSW}, NCONST, NBRAN);
  allocate_each({&CINSW, &CDTSW, &CPRSW}, NCONST, NBRAN);
  allocate_each({&UHCPROF, &DHCPROF, &CQUPFACE, &CQUPJOIN, &CQDNFACE,
                 &CQDNJOIN}, NLAY, NCONST, NBRAN);
  allocate_each({&STRSINKIN, &STRINTPW}, MXBSTR, NBRAN);
  allocate_each({&STRELEVIN, &STRWIDTHIN}, MXBSTR, NBRAN);
  allocate_each({&STRKTOPIN, &STRKBOTIN}, MXBSTR, NBRAN);
  STRINTP.allocate(MXBSTR, NBRAN);

  // Per waterbody
  allocate_each({&WBSW15A, &WBSW15B, &WBSW15C, &WBSW15D, &WBSW15E, &WBPRECIPSW, &WBSW16A, &WBSW16B,
                 &WBSW16C, &WBSW16D, &WBSW18A, &WBSW18D, &WBK87SW, &WBK87WB, &WBSCHEME,
                 &WBFRICTION, &WBSW19A, &WBSW19B, &WBSW18C, &WBSW18E, &WBWATERTYPE, &WBCLOSURE,
                 &SEDWORD1, &SEDWORD2, &SNAPWORD, &SCRNWORD, &PROFWORD, &SPRDWORD, &CONTWORD,
                 &VECWORD, &FLUXWORD, &WBSW11A, &WBSW11B, &WBWD22B, &REAWORD, &WBSW18B}, NWBOD);
  allocate_each({&WBR20B, &FLUXELTSEC, &ZLOW, &WBR14B, &WBR19C, &WBR19D, &WBR19E, &WBR19F, &WBR19G,
                 &WBR19H, &EXTWATER, &SWSURFFR, &EXTORG, &EXTISS, &WBR21B, &WBR21C, &WBR21D,
                 &WBR21F, &WBR21E, &WBR18F, &WBR18G, &WBR18H, &WBR18I, &WBR21A, &WBR22C,
                 &WBSTEPWORK1, &WBSTEPWORK2, &SEDDK, &SEDK122E, &SEDK122F, &SEDINIT, &TAIR, &TDEW,
                 &WINDSPD, &PHI, &CLOUD, &SRON, &SKYLWRAD, &SNAPNEXT, &SCRNNEXT, &PROFNEXT,
                 &SPRDNEXT, &CONTNEXT, &VECNEXT, &FLUXNEXT, &WBTINIT, &ELKT, &WBLAT, &WBLONG,
                 &WBELBOT, &VOLPCTERR, &ESR, &ETR, &LDOMDK, &RDOMDK, &LRDOMK, &LPOMDK, &RPOMDK,
                 &LRPOMK, &POMSETV, &OMPFR, &OMNFR, &OMCFR, &OMSIFR, &OMTC1, &OMTC2, &OMKC1,
                 &OMKC2, &PO4SODFR, &PO4PART, &NH4SODFR, &NH4NITK, &REAK125A, &REAK125B, &REAK125C,
                 &REAK125D, &NITTC1, &NITTC2, &NITKC1, &NITKC2, &DENITK, &NO3SEDK, &DNTTC1,
                 &DNTTC2, &DNTKC1, &DNTKC2, &DSISODFR, &PBSIDK, &PBSISETV, &DSIPART, &FESODFR,
                 &FESETV, &TICSODFR, &O2NH4R, &O2OMR, &SEDTC1, &SEDTC2, &SEDKC1, &SEDKC2, &VOLSR,
                 &VOLTR, &SHADEWB1, &SHADEWB2, &SHADEWB3}, NWBOD);
  allocate_each({&FLUXCNT, &IZLOW, &WBCARD6, &NPRFOUT, &SNAPDP, &SCRNDP, &PROFDP, &SPRDDP, &CONTDP,
                 &VECDP, &FLUXDP, &SNAPNDATE, &SCRNNDATE, &PROFNDATE, &SPRDNDATE, &CONTNDATE,
                 &VECNDATE, &FLUXNDATE, &KTSURF, &SNAPKBOTMAX, &SNAPFIRST, &KBMAX, &GEOUNIT,
                 &VPRUNIT, &LPRUNIT, &NSNAPSKIP, &SNAPNSEG, &PROFNSEG, &SPRDNSEG, &REAEQN,
                 &REAHUNDREDTHS, &BRFIRST, &BRLAST, &NDRVSEL}, NWBOD);
  allocate_each({&FLATWB, &HEADEXTWB, &SEDWB, &WBHEATSW1, &SRONREAD, &ICEDETAIL, &ICECALCWB,
                 &TUNIFWB, &TVPRFWB, &TLPRFWB, &VPRFWB, &LPRFWB, &SEDUNIFWB, &SEDVPRFWB,
                 &SEDLPRFWB, &FRESHWB, &SALTWB, &DIFFLIMON, &WAVELIMON, &SEDPRINTWB, &SNAPON,
                 &PROFON, &VECON, &CONTON, &SPRDON, &SCRNON, &FLUXOUTON, &FLUXASCII, &FLUXBINARY,
                 &FLUXINTON, &WBWINDSW, &VISCIMPL, &LIMSTEPON, &HEATTERM, &MANNINGON, &INFLOWDENS,
                 &EVAPON, &PRECIPON, &CARBONWB, &VOLBALON, &HEATBALON, &MASSBALON, &WBINPSWA,
                 &WBINPSWB, &WBINPSWC, &WBINPSWD, &UPWINDON, &ULTIMATEON, &METEOINTP, &WBCINTP,
                 &WBCON}, NWBOD);
  allocate_each({&SNAPFILE, &PROFFILE, &SPRDFILE, &CONTFILE, &VECFILE, &FLUXFILE, &GEOFILE,
                 &METEOFILE, &VPROFILE, &LPROFILE, &WBCOEFFILE}, NWBOD);
  // One column for each kind of output file, one row for each waterbody. number_output_units fills
  // all 7 columns with its own fixed bound, so the two sevens have to change together; columns 1
  // to 6 get views.
  OUTUNIT.allocate(NWBOD, 7);
  allocate_each({&TPROF0, &SEDPROF0, &HLAY, &HLAYAVG}, NLAY, NWBOD);
  allocate_each({&PROFSEG, &SNAPSEG, &SPRDSEG, &SNAPSKIP}, NSEG, NWBOD);
  CONCPROF0.allocate(NLAY, NCONST, NWBOD);
  // The index order differs from CONCPROF0 just above: here the waterbody comes second and the
  // group last, there the constituent comes second and the waterbody last.
  EPIPROF0.allocate(NLAY, NWBOD, NEPIG);
  allocate_each({&EPIWBSW, &EPIWBSWB}, NWBOD, NEPIM);
  EPIINIT.allocate(NWBOD, NEPIM);
  allocate_each({&EPIONWB, &EPIINITSWA, &EPIINITSWB, &EPIINITSWC, &EPIPRINTWB}, NWBOD, NEPIM);
  CONSTWBSW.allocate(NCONST, NWBOD);
  CONSTINIT.allocate(NCONST, NWBOD);
  allocate_each({&CINITSWA, &CINITSWB, &CINITSWC, &CONPRINTWB}, NCONST, NWBOD);
  DERIVWBSW.allocate(NDERIV, NWBOD);
  DRVSEL.allocate(NDERIV, NWBOD);
  DRVPRINTWB.allocate(NDERIV, NWBOD);
  FLUXWBSW.allocate(NFLUXK, NWBOD);
  FLUXSEL.allocate(NFLUXK, NWBOD);
  HQPRINTWB.allocate(NTRANQ, NWBOD);
  SLOTSW.allocate(NTRANQ, NWBOD);

  // Per constituent, constituent group, derived quantity, flux and hydrodynamic slot
  CONLAB10.allocate(NCONST);
  allocate_each({&CONGRAFOPT, &CONSTTAG, &CONSTNAME, &CONLAB8}, NCONST);
  allocate_each({&CONGRAF2, &CONGRAF3, &CONMULT, &CONWORK1}, NCONST);
  CONGRAFON.allocate(NCONST);
  allocate_each({&CONUNIT, &CONCUNIT}, NCONST);
  CONMUNIT.allocate(NCONST);
  CONTITLE.allocate(NCONST);
  CONLABEL.allocate(NCONST);
  CNLIST.allocate(NCONST);
  allocate_each({&GENTHETA, &GENK0, &GENK1, &GENSETV}, NGENC);
  SSSETV.allocate(NSSG);
  allocate_each({&ALGO2R, &ALGO2G, &ALGPOMFR, &ALGNH4KS, &ALGZPREF, &ALGGMAX, &ALGRMAX, &ALGEMAX,
                 &ALGMMAX, &ALGSETV, &ALGEXT, &ALGISAT, &ALGPFR, &ALGNFR, &ALGCFR, &ALGSIFR,
                 &ALGCHLR, &ALGKSP, &ALGKSN, &ALGKSSI, &ALGTC1, &ALGTC2, &ALGTC3, &ALGTC4, &ALGKC1,
                 &ALGKC2, &ALGKC3, &ALGKC4}, NALG);
  ALGNH4OPT.allocate(NALG);
  ALGPRINT.allocate(NALG);
  EPILAB10.allocate(NEPIM);
  allocate_each({&EPIO2R, &EPIO2G, &EPIGMAX, &EPIRMAX, &EPIEMAX, &EPIMMAX, &EPIK97E, &EPIISAT,
                 &EPIPFR, &EPINFR, &EPICFR, &EPISIFR, &EPIS100E, &EPIKSP, &EPIKSN, &EPIKSSI,
                 &EPIPOMFR, &EPIKSB, &EPINH4KS, &EPITC1, &EPITC2, &EPITC3, &EPITC4, &EPIKC1,
                 &EPIKC2, &EPIKC3, &EPIKC4}, NEPIM);
  EPINH4OPT.allocate(NEPIM);
  allocate_each({&CBODPFR, &CBODNFR, &CBODCFR, &CBODK, &CBODTHETA, &CBODRATIO}, NCBODG);
  DRVLAB10.allocate(NDERIV);
  allocate_each({&DRVGRAFOPT, &DERIVNAME, &DRVLAB8}, NDERIV);
  allocate_each({&DRVGRAF2, &DRVGRAF3, &DRVWORK1, &DRVMULT, &DRVWORK2}, NDERIV);
  DRVGRAFON.allocate(NDERIV);
  DRVTITLE.allocate(NDERIV);
  FLUXNAME.allocate(NFLUXK);
  HQGRAFOPT.allocate(NTRANQ);
  allocate_each({&HQGRAF1, &HQGRAF2}, NTRANQ);
  HQGRAFON.allocate(NTRANQ);
  HQTITLE.allocate(NTRANQ);
  HQFMT.allocate(NTRANQ);

  // Tributaries and the inflows of structures
  TRINTPW.allocate(NTRIB);
  TRINTP.allocate(NTRIB);
  CTRNCON.allocate(NTRIB);
  allocate_each({&QTRFILE, &TTRFILE, &CTRFILE}, NTRIB);
  CONSTTRSW.allocate(NCONST, NTRIB);
  CTRSW.allocate(NCONST, NTRIB);
  // From here to CTR the arrays have NSINKA places, while the file names, interpolation words and
  // switches above have only NTRIB. An index above NTRIB belongs to a structure's inflow and is
  // out of range in those.
  allocate_each({&TRDENS, &TRSPEC}, NSINKA);
  allocate_each({&ITR, &TRBR, &TRKTOP, &TRKBOT}, NSINKA);
  allocate_each({&TRETOP, &TREBOT, &QTR, &TTR}, NSINKA);
  TRPLACE.allocate(NSINKA);
  TRQLAY.allocate(NLAY, NSINKA);
  CTR.allocate(NCONST, NSINKA);

  // Withdrawals and the outflows of structures
  allocate_each({&WDINTPW, &WDELTYPE, &WDSINK, &BLENDENAME, &BLENDRNAME, &BLENDQNAME}, NWDRAW);
  allocate_each({&WDINTP, &GRPINTP, &WDPOINT}, NWDRAW);
  allocate_each({&TGRP, &WDEMIN, &RATIO, &WDWIDTH, &WDDEPTH, &WDQLIM, &QGRP, &QGRPLAST}, NWDRAW);
  allocate_each({&GRPNMEM, &WDGROUP, &WDPRIOR, &WDGRPIDX}, NWDRAW);
  // Square, to leave room both for all withdrawals in one group and for as many groups as
  // withdrawals.
  GRPMEM.allocate(NWDRAW, NWDRAW);
  // Sized by withdrawal. The units of the withdrawal-output segments, WDOSEGUNIT, are not in this
  // list: number_output_units allocates them along with TSUNIT, once the control file has been
  // read.
  WDOUNIT.allocate(NWDRAW, 4);
  // These have NSINKB places, for the withdrawals and the structures' outflows together, whereas
  // the group and selection arrays above cover the withdrawals alone.
  allocate_each({&WDLIST2, &IWD, &KTW, &KBW, &WDKTOP, &WDKBOT, &WDBR}, NSINKB);
  allocate_each({&QWD, &EWD}, NSINKB);
  WDFILEON.allocate(NSINKB);
  QSW.allocate(NLAY, NSINKB);
  GATEWDSW.allocate(NSINKB, NGATE);
  SPILLWDSW.allocate(NSINKB, NSPILL);
  GATEGASWRN.allocate(NGATE);
  SPILLGASWRN.allocate(NSPILL);

  // Gates, spillways, pipes, pumps and internal barriers
  allocate_each({&GATEDIR, &GATEMODE, &GATEUPPLACE, &GATEDNPLACE, &GATEGASW}, NGATE);
  GATECTRLEV.allocate(NGATE);
  allocate_each({&GATEWFCOEF, &GATEWFEXP, &GATEWSCOEF, &GATEWSEXP, &GATEOPEN, &GATECREST,
                 &GATEFCOEF, &GATEFHEXP, &GATEFOEXP, &GATESCOEF, &GATESHEXP, &GATESOEXP,
                 &GATEUPETOP, &GATEUPEBOT, &GATEDNETOP, &GATEDNEBOT, &GATEGASA, &GATEGASB,
                 &GATEGASC, &GATEFLOW}, NGATE);
  allocate_each({&GATEUSEG, &GATEDSEG, &GATEUPKTOP, &GATEUPKBOT, &GATEDNKTOP, &GATEDNKBOT,
                 &GATEGASEQN, &GATEUBR, &GATEDBR, &GATEUWB, &GATEDWB}, NGATE);
  allocate_each({&SPILLDIR, &SPILLUPPLACE, &SPILLDNPLACE, &SPILLGASW}, NSPILL);
  SPILLCTRLEV.allocate(NSPILL);
  allocate_each({&SPILLUPETOP, &SPILLUPEBOT, &SPILLDNETOP, &SPILLDNEBOT, &SPILLCREST, &SPILLFCOEF,
                 &SPILLFEXP, &SPILLSCOEF, &SPILLSEXP, &SPILLGASA, &SPILLGASB, &SPILLGASC,
                 &SPILLFLOW}, NSPILL);
  allocate_each({&SPILLUPKTOP, &SPILLUPKBOT, &SPILLDNKTOP, &SPILLDNKBOT, &SPILLUSEG, &SPILLDSEG,
                 &SPILLGASEQN, &SPILLUBR, &SPILLDBR, &SPILLUWB, &SPILLDWB}, NSPILL);
  allocate_each({&PIPEFLOWOLD, &PIPEAUX2, &PIPEAUX1, &PIPEAUX3, &PIPEEUP, &PIPEEDN, &PIPEDIAM,
                 &PIPELEN, &PIPEFRIC, &PIPELOSS, &PIPEUPETOP, &PIPEUPEBOT, &PIPEDNETOP,
                 &PIPEDNEBOT, &PIPEFLOW}, NPIPE);
  allocate_each({&PIPEDIR, &PIPEUPPLACE, &PIPEDNPLACE}, NPIPE);
  PIPECTRLEV.allocate(NPIPE);
  allocate_each({&PIPEUSEG, &PIPEDSEG, &PIPEUPKTOP, &PIPEUPKBOT, &PIPEDNKTOP, &PIPEDNKBOT,
                 &PIPEUBR, &PIPEDBR, &PIPEUWB, &PIPEDWB}, NPIPE);
  allocate_each({&PIPENODE6, &PIPENODE5, &PIPENODE8, &PIPENODE7, &PIPENODE1, &PIPENODE2,
                 &PIPENODE4, &PIPENODE3}, NPIPEP, NPIPE);
  allocate_each({&PUMPDIR, &PUMPPLACE}, NPUMP);
  allocate_each({&PUMPCTRLEV, &PUMPSW}, NPUMP);
  allocate_each({&PUMPUSEG, &PUMPDSEG, &PUMPKTOP, &PUMPKBOT, &PUMPUWB, &PUMPDWB, &PUMPUBR,
                 &PUMPDBR}, NPUMP);
  allocate_each({&PUMPELEV, &PUMPSTART, &PUMPEND, &PUMPEON, &PUMPEOFF, &PUMPFLOW, &PUMPETOP,
                 &PUMPEBOT}, NPUMP);
  allocate_each({&BARSEG, &BARKTOP, &BARKBOT}, NINWR);

  // Date and frequency lists
  allocate_each({&RSODATE, &RSOFREQ, &DLTDATE, &DLTFRAC, &DLTMAXT, &WDOWORK1, &WDOWORK2, &TSDATE,
                 &TSFREQ, &WDODATE, &WDOFREQ, &BLENDTIMES}, MXDATES);
  // Each waterbody gets its own column of MXDATES entries, so their lists may differ in length up
  // to that limit.
  allocate_each({&SNAPDATE, &SNAPFREQ, &SCRNDATE, &SCRNFREQ, &PROFDATE, &PROFFREQ, &SPRDDATE,
                 &SPRDFREQ, &CONTDATE, &CONTFREQ, &VECDATE, &VECFREQ, &FLUXDATE,
                 &FLUXFREQ}, MXDATES, NWBOD);
  CDATEWORK.allocate(NCONST, MXDATES);
  DRVDATEWORK.allocate(NDERIV, MXDATES);

  // The modules' own arrays are created inside this function, not in allocate_model_storage, so
  // that the planned byte count includes them as well. They too come after the layout, whose
  // counts are already final here.
  allocate_transport_arrays();
  allocate_kinetics_arrays();
  allocate_connection_arrays();
  allocate_culvert_solver_arrays();
  allocate_culvert_arrays();
  allocate_selective_withdrawal_arrays();
}

}  // namespace

// Runs the very list that the real allocation runs, so an array added to create_model_arrays
// enters the estimate without further work. The layout must be computed first, since the total
// follows from the current counts.
index_t planned_model_storage_bytes() {
  // The plan takes effect by existing: it has to be constructed before the allocate calls and
  // still be alive when its total is read. No views are bound, because no storage is there to
  // refer to.
  AllocationPlan plan;
  create_model_arrays();
  return plan.bytes();
}

void allocate_model_storage() {
  create_model_arrays();
  // Only now do the parent arrays have the storage that the views refer to.
  bind_array_views();
}

// Each slice fixes the last index of its parent, and each range keeps a run of it, so a view has
// the same cells as the parent and a value written through one is seen through the other.
// number_output_units relies on this: it fills OUTUNIT after SNAPUNIT and the others are bound. If
// a parent is allocated again, its views have to be bound again.
void bind_array_views() {
  SNAPUNIT = OUTUNIT.slice(1);
  PROFUNIT = OUTUNIT.slice(2);
  VECUNIT = OUTUNIT.slice(3);
  CONTUNIT = OUTUNIT.slice(4);
  SPRDUNIT = OUTUNIT.slice(5);
  FLUXUNIT = OUTUNIT.slice(6);

  // The constituents and groups of CONC and, but for dissolved solids and
  // alkalinity, their kinetic sources in CKINSRC.
  struct Single {
    int index;
    Array<double, 2>* conc;
    Array<double, 2>* source;
  };
  // The positions come from compute_constituent_layout, apart from the fixed 1. The names
  // therefore follow the constituents when a group grows: one more algal group moves CDO and SDO
  // together to the next slice.
  for (const Single& v : {Single{1, &CDSOL, nullptr}, Single{CIXPO4, &CPO4, &SPO4},
                          Single{CIXNH4, &CNH4, &SNH4}, Single{CIXNO3, &CNO3, &SNO3},
                          Single{CIXDSI, &CDSI, &SDSI}, Single{CIXPBSI, &CPBSI, &SPBSI},
                          Single{CIXFE, &CFE, &SFE}, Single{CIXLDOM, &CLDOM, &SLDOM},
                          Single{CIXRDOM, &CRDOM, &SRDOM}, Single{CIXLPOM, &CLPOM, &SLPOM},
                          Single{CIXRPOM, &CRPOM, &SRPOM}, Single{CIXDO, &CDO, &SDO},
                          Single{CIXTIC, &CTIC, &STIC}, Single{CIXALK, &CALK, nullptr},
                          Single{CIXZOO, &CZOO, &SZOO}}) {
    *v.conc = CONC.slice(v.index);
    // A null source marks an entry without a source view; the test keeps it from being written
    // through.
    if (v.source) *v.source = CKINSRC.slice(v.index);
  }
  struct Group {
    int first;
    int count;
    Array<double, 3>* conc;
    Array<double, 3>* source;
  };
  // The generic group starts at 2 because position 1 is taken. Member a of a group lies at first +
  // a - 1. An empty group gives a range of count 0 whose start is the next constituent's position,
  // still within NCONST because four single constituents follow the last group.
  for (const Group& v : {Group{2, NGENC, &CGEN, &SGEN}, Group{CIXSS1, NSSG, &CSS, &SSS},
                         Group{CIXCBOD1, NCBODG, &CCBOD, &SCBOD},
                         Group{CIXALG1, NALG, &CALG, &SALG}}) {
    *v.conc = CONC.range(v.first, v.count);
    *v.source = CKINSRC.range(v.first, v.count);
  }

  // The numbers are fixed positions in DRVQTY, not computed ones. Swapping two of them changes
  // which quantity every user of the numbered array sees, so code that goes by number must change
  // with them.
  DQDOC = DRVQTY.slice(1);
  DQPOC = DRVQTY.slice(2);
  DQTOC = DRVQTY.slice(3);
  DQDON = DRVQTY.slice(4);
  DQPON = DRVQTY.slice(5);
  DQTON = DRVQTY.slice(6);
  DQTKN = DRVQTY.slice(7);
  DQTN = DRVQTY.slice(8);
  DQDOP = DRVQTY.slice(9);
  DQPOP = DRVQTY.slice(10);
  DQTOP = DRVQTY.slice(11);
  DQTP = DRVQTY.slice(12);
  DQAPP = DRVQTY.slice(13);
  DQCHLA = DRVQTY.slice(14);
  DQALGT = DRVQTY.slice(15);
  DQO2SAT = DRVQTY.slice(16);
  DQTSS = DRVQTY.slice(17);
  DQTISS = DRVQTY.slice(18);
  DQUOD = DRVQTY.slice(19);
  DQPH = DRVQTY.slice(20);
  DQCO2 = DRVQTY.slice(21);
  DQHCO3 = DRVQTY.slice(22);
  DQCO3 = DRVQTY.slice(23);

  AGROW = ALGRATE.slice(1);
  ARESP = ALGRATE.slice(2);
  AEXCR = ALGRATE.slice(3);
  AMORT = ALGRATE.slice(4);
  ASETTLE = ALGRATE.slice(5);
  AGRAZE = ALGRATE.slice(6);

  EGROW = EPIRATE.slice(1);
  ERESP = EPIRATE.slice(2);
  EEXCR = EPIRATE.slice(3);
  EMORT = EPIRATE.slice(4);
  ERATE5 = EPIRATE.slice(5);

  ZINGEST = ZOORATE.slice(1);
  ZRESP = ZOORATE.slice(2);
  ZMORT = ZOORATE.slice(3);
  ZSETTLE = ZOORATE.slice(4);

  // The views share HYDQ with code that picks a slot by number; HQPRINTWB, SLOTSW and the other
  // slot tables have the same extent NTRANQ.
  LIMCOUNT = HYDQ.slice(1);
  U = HYDQ.slice(2);
  WVEL = HYDQ.slice(3);
  TOLD = HYDQ.slice(4);
  RHOCELL = HYDQ.slice(5);
  EDDYVISC = HYDQ.slice(6);
  HYDQ07 = HYDQ.slice(7);
  HYDQ08 = HYDQ.slice(8);
  HYDQ09 = HYDQ.slice(9);
  HYDQ10 = HYDQ.slice(10);
  HYDQ11 = HYDQ.slice(11);
  HYDQ12 = HYDQ.slice(12);
  HYDQ13 = HYDQ.slice(13);
  HYDQ14 = HYDQ.slice(14);
  HYDQ15 = HYDQ.slice(15);

  // The order of this table defines the flux numbers. It holds 79 addresses and must match NFLUXK:
  // a smaller NFLUXK does not compile, and a larger one would fill the rest with null pointers,
  // which the loop below dereferences.
  Array<double, 2>* const flux_views[NFLUXK] = {
      &FLX01, &FLX02, &FLX03, &FLX04, &FLX05, &FLX06, &FLX07, &FLX08, &FLX09, &FLX10, &FLX11,
      &FLX12, &FLX13, &FLX14, &FLX15, &FLX16, &FLX17, &FLX18, &FLX19, &FLX20, &FLX21, &FLX22,
      &FLX23, &FLX24, &FLX25, &FLX26, &FLX27, &FLX28, &FLX29, &FLX30, &FLX31, &FLX32, &FLX33,
      &FLX34, &FLX35, &FLX36, &FLX37, &FLX38, &FLX39, &FLX40, &FLX41, &FLX42, &FLX43, &FLX44,
      &FLX45, &FLX46, &FLX47, &FLX48, &FLX49, &FLX50, &FLX51, &FLX52, &FLX53, &FLX54, &FLX55,
      &FLX56, &FLX57, &FLX58, &FLX59, &FLX60, &FLX61, &FLX62, &FLX63, &FLX64, &FLX65, &FLX66,
      &FLX67, &FLX68, &FLX69, &FLX70, &FLX71, &FLX72, &FLX73, &FLX74, &FLX75, &FLX76, &FLX77,
      &FLX78, &FLX79};
  // Slices count from 1 and the C++ table from 0, so flux 1 goes to entry 0, FLX01, and flux 79 to
  // entry 78, FLX79.
  for (int n = 1; n <= NFLUXK; ++n) *flux_views[n - 1] = KINFLUX.slice(n);
}

// Gives the inflow places and the date lists a defined start. In read_control_input it stands
// between the allocation and read_control_file; run later, it would wipe whatever that stage had
// stored in these arrays.
void zero_model_arrays() {
  zero_each({&ITR, &TRBR, &TRKTOP, &TRKBOT});
  zero_each({&QTR, &TTR});
  CTR.fill(0.0);
  TRQLAY.fill(0.0);
  zero_each({&SNAPDATE, &PROFDATE, &SPRDDATE, &CONTDATE, &VECDATE, &SCRNDATE, &FLUXDATE});
  zero_each({&TSDATE, &WDODATE, &RSODATE});
  zero_each({&TREBOT, &TRETOP});
}

// Gives each waterbody three consecutive units from 40 on, for its geometry, vertical profile and
// longitudinal profile files. It must come before read_geometry_files and number_output_units,
// which depend on these numbers.
void number_file_units() {
  for (int w = 1; w <= NWBOD; ++w) {
    // Steps of three keep the waterbodies apart: the first has 40, 41 and 42, the second 43, 44
    // and 45.
    GEOUNIT(w) = 40 + 3 * (w - 1);
    VPRUNIT(w) = 41 + 3 * (w - 1);
    LPRUNIT(w) = 42 + 3 * (w - 1);
  }
  // The first number after the last triple. With two waterbodies the graph file gets 46 and
  // NEXTUNIT becomes 47, where the snapshot units start; without any waterbody they are 40 and 41.
  GRAPHUNIT = 40 + 3 * NWBOD;
  NEXTUNIT = GRAPHUNIT + 1;
}

}  // namespace veldra
