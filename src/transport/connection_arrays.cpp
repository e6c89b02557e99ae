#include "transport/connection_arrays.hpp"

#include "state/dimensions.hpp"

namespace veldra {

void allocate_connection_arrays() {
  ELCOL1.allocate(NLAY);
  ELCOL2.allocate(NLAY);
  CONNSUM.allocate(NCONST);
  QUPCONN.allocate(NLAY, NSEG);
  QDNCONN.allocate(NLAY, NSEG);
  for (Array<double, 1>* a : {&ELCOL1, &ELCOL2, &CONNSUM}) a->fill(0.0);
  QUPCONN.fill(0.0);
  QDNCONN.fill(0.0);
}

}  // namespace veldra
