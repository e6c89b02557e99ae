// The layer-overlap walk as a table of hand-drawn columns: the pieces it gives every
// walked layer, the layers it leaves uncovered below an exhausted source column, and
// the source heights it gives away, which add up to each source layer's height. The
// source column's elevations end at its bottom (a read below it is an index error in the
// checked builds).
#include "transport/layer_overlap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace veldra {
namespace {

struct Piece {
  int k, j;
  double h;
  bool full;
  bool operator==(const Piece& o) const {
    return k == o.k && j == o.j && std::abs(h - o.h) < 1e-12 && full == o.full;
  }
};

struct Recorder {
  std::vector<Piece> pieces;
  std::vector<int> contained;
  void layer(int k, bool c) {
    if (c) contained.push_back(k);
  }
  void piece(int k, int j, double h, bool full) { pieces.push_back({k, j, h, full}); }
  void done(int k) { done_layers.push_back(k); }
  void uncovered(int k) { uncovered_layers.push_back(k); }
  std::vector<int> done_layers, uncovered_layers;
};

// A column's face elevations e(top .. bottom + 1), 1-based, nothing below the bottom.
Array<double, 1> column(int top, const std::vector<double>& e) {
  Array<double, 1> a(top - 1 + static_cast<int>(e.size()));
  for (std::size_t n = 0; n < e.size(); ++n) a(top + static_cast<int>(n)) = e[n];
  return a;
}

struct Case {
  const char* name;
  std::vector<double> walked;  // elevations of walked layers 2 .. from their top
  std::vector<double> source;  // elevations of source layers 2 ..
  double ref;
  bool extend;
  std::vector<Piece> pieces;
  std::vector<int> contained, uncovered;
};

std::ostream& operator<<(std::ostream& o, const Piece& p) {
  return o << "(" << p.k << "," << p.j << "," << p.h << (p.full ? ",full)" : ")");
}

class LayerOverlapWalk : public testing::TestWithParam<Case> {};

TEST_P(LayerOverlapWalk, GivesEachWalkedLayerItsPieces) {
  const Case& c = GetParam();
  // Layers 2 .. kb (jb): the elevations hold their tops and the column's bottom.
  const int kb = static_cast<int>(c.walked.size());
  const int jb = static_cast<int>(c.source.size());
  const Array<double, 1> ew = column(2, c.walked), es = column(2, c.source);
  Recorder r;
  layer_overlap_walk(ew, 2, kb, es, 2, jb, c.ref, c.extend, r);
  EXPECT_EQ(r.pieces, c.pieces);
  EXPECT_EQ(r.contained, c.contained);
  EXPECT_EQ(r.uncovered_layers, c.uncovered);
  // Every walked layer is done or, below an exhausted source, uncovered, in order.
  std::vector<int> all = r.done_layers, expected;
  all.insert(all.end(), r.uncovered_layers.begin(), r.uncovered_layers.end());
  for (int k = 2; k <= kb; ++k) expected.push_back(k);
  EXPECT_EQ(all, expected);
  // A source layer that is consumed to its bottom is given away whole, from the
  // reference surface for the first.
  for (int j = 2; j <= jb; ++j) {
    double h = 0.0;
    bool full = false;
    for (const Piece& p : r.pieces)
      if (p.j == j) {
        h += p.h;
        full = full || p.full;
      }
    if (full) {
      EXPECT_NEAR(h, (j == 2 ? c.ref : es(j)) - es(j + 1), 1e-12) << "source layer " << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerOverlapWalk,
    testing::Values(
        // Two 1 m layers within one 4 m layer.
        Case{"contained", {105, 104, 103}, {106, 102}, 104.6, false,
             {{2, 2, 0.6, false}, {3, 2, 1.0, false}}, {2, 3}, {}},
        // One 5 m layer over three: two whole, the third in part.
        Case{"spanning", {105, 100}, {105, 104, 103, 99}, 104.5, false,
             {{2, 2, 0.5, true}, {2, 3, 1.0, true}, {2, 4, 3.0, false}}, {}, {}},
        // A thick source layer split between a contained and a spanning walked layer.
        Case{"contained_then_spanning", {105, 104, 103, 102}, {105, 102.5, 100}, 104.5, false,
             {{2, 2, 0.5, false}, {3, 2, 1.0, false}, {4, 2, 0.5, true}, {4, 3, 0.5, false}},
             {2, 3},
             {}},
        // The source ends half-way down walked layer 3: layer 4 lies below it.
        Case{"exhausted_source", {105, 104, 103, 102}, {105, 103.5}, 104.5, false,
             {{2, 2, 0.5, false}, {3, 2, 0.5, true}}, {2}, {4}},
        // Interfaces that coincide: each walked layer takes one source layer whole; the
        // walk ends at the source's bottom and reads nothing below it.
        Case{"equal_bottoms", {105, 104, 103, 102}, {105, 104, 103}, 104.5, false,
             {{2, 2, 0.5, true}, {3, 3, 1.0, true}}, {2, 3}, {4}},
        // A source of one layer deeper than the walked column: the rest is left over ...
        Case{"one_layer", {105, 104, 103, 102}, {105, 101}, 104.5, false,
             {{2, 2, 0.5, false}, {3, 2, 1.0, false}, {4, 2, 1.0, false}}, {2, 3, 4}, {}},
        // ... or, with the bottom extended, goes to the walked bottom layer.
        Case{"one_layer_extended", {105, 104, 103, 102}, {105, 101}, 104.5, true,
             {{2, 2, 0.5, false}, {3, 2, 1.0, false}, {4, 2, 2.0, true}}, {2, 3}, {}},
        // A deeper source of several layers, extended: the walked bottom layer takes them.
        Case{"deeper_extended", {105, 103}, {105, 104, 102, 101, 100}, 104.5, true,
             {{2, 2, 0.5, true}, {2, 3, 2.0, true}, {2, 4, 1.0, true}, {2, 5, 1.0, true}},
             {},
             {}},
        // A walked column of one layer.
        Case{"walked_one_layer", {105, 102}, {106, 104, 103}, 104.5, false,
             {{2, 2, 0.5, true}, {2, 3, 1.0, true}}, {}, {}},
        // The source's surface below the walked top layer's bottom: that layer gets a
        // piece of no height.
        Case{"surface_below", {105, 104, 103}, {106, 102}, 103.5, false,
             {{2, 2, 0.0, false}, {3, 2, 0.5, false}}, {2, 3}, {}}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace veldra
