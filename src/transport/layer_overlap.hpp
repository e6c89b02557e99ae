// The layer-overlap walk: matches the layers of two columns of different waterbodies
// (different layer thicknesses and datums) by the elevations of their layer interfaces.
//
// The walked column's layers k = kt .. kb are visited from the top, and each receives a
// result made of pieces of the source column's layers j = jt .. jb, which are consumed from
// the top. ew(k) and es(j) are the face elevations of the two columns: ew(k) is the top of
// walked layer k and ew(k + 1) its bottom (the same for es); both are given for their
// layers and the bottom of the column (ew(kb + 1), es(jb + 1)). The source column's water
// starts at the reference surface `ref`; the walked top layer takes everything of the
// source above its bottom, whatever its own surface.
//
// For each walked layer k with bottom eb, the walk calls
//   v.layer(k, contained)   contained: eb lies within the current source layer (or at its
//                           bottom), so k is made of one piece of that layer;
//   v.piece(k, j, h, full)  for each piece: the part of source layer j of height h (m,
//                           never negative) that lies within k; `full` when the piece
//                           reaches the bottom of layer j (the rest of j is consumed);
//   v.done(k)               after its pieces;
// and, once the source column is exhausted, v.uncovered(k) for every walked layer below
// the one where that happened. Every part of the source column down to its bottom is given
// to exactly one walked layer; nothing below the source column's bottom is ever read. With
// `extend_bottom`, the walked bottom layer takes the whole rest of the source column below
// it (so that a deeper source column gives every layer to some walked layer); otherwise
// the walk ends at the walked bottom layer and the source layers below it are left over.
//
// Elevations are compared exactly. The walk is one pass over both columns and allocates
// nothing.
#pragma once

#include <algorithm>
#include <limits>

#include "core/array.hpp"

namespace veldra {

template <class Visitor>
void layer_overlap_walk(const Array<double, 1>& ew, int kt, int kb, const Array<double, 1>& es,
                        int jt, int jb, double ref, bool extend_bottom, Visitor& v) {
  if (kb < kt || jb < jt) return;
  int j = jt + 1;  // the current source layer is j - 1; es(j) is its bottom
  double prev = ref;  // top of the part of the current source layer not yet given away
  const auto height = [](double top, double bottom) { return std::max(0.0, top - bottom); };
  for (int k = kt; k <= kb; ++k) {
    const double eb =
        extend_bottom && k == kb ? -std::numeric_limits<double>::infinity() : ew(k + 1);
    const bool contained = eb >= es(j);
    v.layer(k, contained);
    if (contained) {
      const bool reaches = eb == es(j);
      v.piece(k, j - 1, height(prev, eb), reaches);
      prev = std::min(prev, eb);
      if (reaches) ++j;
    } else {
      // Spanning: every source layer that ends within k, then the part of the next one.
      do {
        v.piece(k, j - 1, height(prev, es(j)), true);
        prev = std::min(prev, es(j));
        ++j;
      } while (j <= jb + 1 && es(j) >= eb);
      if (j <= jb + 1) {
        v.piece(k, j - 1, height(prev, eb), false);
        prev = std::min(prev, eb);
      }
    }
    v.done(k);
    if (j > jb + 1) {
      // The source column is exhausted: nothing of it lies below.
      for (int kk = k + 1; kk <= kb; ++kk) v.uncovered(kk);
      return;
    }
  }
}

}  // namespace veldra
