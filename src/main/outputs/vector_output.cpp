// The vector file of a waterbody, in list-directed records (reals with 17
// significant digits): a header with the titles and the grid of the whole
// model, then per output the date, the vertical water-surface deviation of
// every segment of the waterbody and, layer by segment, the layer tops and
// the horizontal and vertical velocities.
#include <cstring>
#include <string_view>

#include "core/listdir.hpp"
#include "core/units.hpp"
#include "main/outputs/output_files.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

ListWriter& writer() {
  static ListWriter w;
  return w;
}

// Layers KTSURF..NLAY of every segment of the waterbody's range, layer
// index fastest.
void add_cells(ListWriter& list, const Array<double, 2>& field, int w, int first, int last) {
  for (int i = first; i <= last; ++i)
    for (int k = KTSURF(w); k <= NLAY; ++k) list.add_real(field(k, i));
}

}  // namespace

void write_vector_header() {
  const int u = VECUNIT(LWB);
  ListWriter& list = writer();
  for (int j = 1; j <= 11; ++j) list.add(HEADLN(j));
  unit(u).write(list.finish());
  list.write(HLAY, KBOT, USEG, DSEG, SEGLEN);
  unit(u).write(list.finish());
}

void write_vector_output() {
  const int w = LWB;
  const int u = VECUNIT(w);
  const int first = USEG(BRFIRST(w));
  const int last = DSEG(BRLAST(w));
  ListWriter& list = writer();

  Text<13> date;
  std::memcpy(date.c, MONTHNAME.c, 9);
  std::memcpy(date.c + 9, DAYTEXT.c, 3);
  date.c[12] = ',';
  list.write(JDAY, date, CALYEAR, KTSURF(w));
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) list.add(USEG(b));
  unit(u).write(list.finish());

  // The boundary segments between two branches go with the branch whose
  // boundary they are: up to DSEG + 1 with that branch, then the next one.
  int b = BRFIRST(w);
  for (int i = first; i <= last; ++i) {
    while (b < BRLAST(w) && i > DSEG(b) + 1) ++b;
    list.add_real(Z(i) * BRCOS(b));
  }
  unit(u).write(list.finish());

  add_cells(list, ELTOP, w, first, last);
  unit(u).write(list.finish());
  add_cells(list, U, w, first, last);
  unit(u).write(list.finish());
  add_cells(list, WVEL, w, first, last);
  unit(u).write(list.finish());
}

}  // namespace veldra
