#include "structures/culvert_arrays.hpp"

#include "state/dimensions.hpp"
#include "state/structures.hpp"

namespace veldra {

void allocate_culvert_solver_arrays() {
  for (Array<double, 1>* a :
       {&CVNODE, &CVNODEOLD, &CVVEXT, &CVAREA, &CVTOPW, &CVHRAD, &CVRHS, &CVWORK01, &CVWORK02,
        &CVWORK03, &CVWORK04, &CVWORK05, &CVWORK06, &CVWORK07, &CVWORK08, &CVWORK09, &CVWORK10})
    a->allocate(NCVWRK);
  CVPIVOT.allocate(NCVWRK);
  CVWORKX2.allocate(NCVWRK, 2);
  CVMATRIX.allocate(NCVWRK, NCVWRK);
}

void allocate_culvert_arrays() {
  PIPEFLAG2.allocate(NPIPE);
  PIPENOFLOW.allocate(NPIPE);
  PIPEVEL.allocate(NPIPE);
  PIPEFLOWOLD.fill(0.01);
  PIPEVEL.fill(0.01);
  PIPEFLAG2.fill(true);
  PIPENOFLOW.fill(true);
}

}  // namespace veldra
