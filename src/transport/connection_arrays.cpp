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
  // A walk gives at most one piece per walked layer that it ends and one per source layer
  // that it consumes.
  const int pieces = 2 * NLAY;
  CONNPIECES.allocate(2, NBRAN);
  CONNSEG.allocate(2, NBRAN);
  CONNWALKED.allocate(pieces, 2, NBRAN);
  CONNSOURCE.allocate(pieces, 2, NBRAN);
  CONNSHARE.allocate(pieces, 2, NBRAN);
  CONNPIECES.fill(0);
  CONNSEG.fill(0);
  CONNWALKED.fill(0);
  CONNSOURCE.fill(0);
  CONNSHARE.fill(0.0);
}

}  // namespace veldra
