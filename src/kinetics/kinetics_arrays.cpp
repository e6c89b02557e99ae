/*
 * Sizes the shared kinetics work arrays once the grid and group dimensions are set, and zeroes
 * branch columns before entries accumulate into them.
 */
#include "kinetics/kinetics_arrays.hpp"

#include "state/dimensions.hpp"
#include "state/loop_indices.hpp"

namespace veldra {

void allocate_kinetics_arrays() {
  for (Array<double, 2>* a :
       {&OMTMULT, &SEDTMULT, &NITTMULT, &DNTTMULT, &DOMTOT, &POMTOT, &PO4WORK, &NH4WORK, &TICWORK})
    a->allocate(NLAY, NSEG);
  for (Array<double, 3>* a : {&ATMULT, &ATMRISE, &ATMFALL}) a->allocate(NLAY, NSEG, NALG);
  for (Array<double, 3>* a : {&ETMULT, &ETMRISE, &ETMFALL}) a->allocate(NLAY, NSEG, NEPIG);
  // ZGRAZPOM needs no entry here: it is a reference to ZOOFOOD and shares its storage.
  for (Array<double, 2>* a : {&ZTMULT, &ZTMRISE, &ZTMFALL, &ZOOFOOD, &PARTSETIN, &PARTSETOUT})
    a->allocate(NLAY, NSEG);
}

void clear_branch_columns(std::initializer_list<const Array<double, 2>*> arrays) {
  // Callers add group terms with +=, so without this reset the previous update's sums would carry
  // over.
  for (const Array<double, 2>* a : arrays)
    for (int i = SEGUP; i <= SEGDN; ++i)
      for (int k = 1; k <= NLAY; ++k) (*a)(k, i) = 0.0;
}

}  // namespace veldra
