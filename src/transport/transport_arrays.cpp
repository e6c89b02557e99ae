/*
 * Creates and zeroes the work storage of the transport passes. The array shapes come from NLAY,
 * NSEG and NWBOD, so those must be set before the call. The coefficient tables and their
 * pre-divided forms get storage but no values here, so they must be filled before a pass reads
 * them.
 */
#include "transport/transport_arrays.hpp"

#include "state/dimensions.hpp"
#include "state/hydro.hpp"

namespace veldra {

void allocate_transport_arrays() {
  for (Array<double, 1>* a : {&HULTRAT, &HCURVL, &HCURVM, &HCURVR}) a->allocate(NSEG);
  TRIG.allocate(NLAY);
  for (Array<double, 2>* a : {&HDXFACE, &HDWL, &HDWM, &HDWR, &HAWL, &HAWM, &HAWR, &VAWL, &VAWM,
                              &VAWR, &TRIA, &TRIB, &TRIC, &TRIADV, &TRIBETA, &TRIRHS,
                              &VFACEFLUX})
    a->allocate(NLAY, NSEG);
  for (Array<double, 3>* a : {&HLINUW, &HLINDN, &HDXCSQ, &HDENL, &HDENM, &HDENR, &HGRDL, &HGRDM,
                              &HGRDR, &HDIFL, &HDIFM, &HDIFR})
    a->allocate(NLAY, NSEG, 2);
  for (Array<double, 2>* a : {&VDZFACE, &VULTRAT, &VCURVL, &VCURVM, &VCURVR})
    a->allocate(NLAY, NWBOD);
  for (Array<double, 3>* a :
       {&VLINUW, &VLINDN, &VDZCSQ, &VDENL, &VDENM, &VDENR, &VGRDL, &VGRDM, &VGRDR})
    a->allocate(NLAY, 2, NWBOD);

  for (Array<double, 3>* a : {&HQCURVL, &HQCURVM, &HQCURVR, &HQSLOPEL, &HQSLOPEM, &HQSLOPER})
    a->allocate(NLAY, NSEG, 2);
  HRDXSQ.allocate(NLAY, NSEG);
  for (Array<double, 3>* a : {&VQCURVL, &VQCURVM, &VQCURVR, &VQSLOPEL, &VQSLOPEM, &VQSLOPER})
    a->allocate(NLAY, 2, NWBOD);
  VRDZFACE.allocate(NLAY, NWBOD);

  TRIG.fill(0.0);
  // TRANSCELL is zeroed with the others but gets no storage in this function, so it must already
  // be allocated. TRIG, being one-dimensional, is filled on its own above.
  for (Array<double, 2>* a : {&TRIA, &TRIB, &TRIC, &TRIADV, &TRIBETA, &TRIRHS, &HDWL, &HDWM,
                              &HDWR, &HAWL, &HAWM, &HAWR, &VAWL, &VAWM, &VAWR, &VFACEFLUX,
                              &TRANSCELL})
    a->fill(0.0);
}

}  // namespace veldra
