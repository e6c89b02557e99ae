// The contour file of a waterbody: a header describing the grid (branches,
// bottom layers, segment lengths, layer thicknesses, the active constituents'
// labels), then per output the date, the tributary flows, temperatures and
// printed concentrations, and for every branch of the waterbody labelled
// blocks of values over its active segments (layer index fastest within a
// segment), nine values to a line.
#include <span>
#include <string_view>
#include <vector>

#include "main/outputs/output_files.hpp"
#include "output/record_writer.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

struct ContourWork {
  RecordWriter out;
  std::vector<double> values;  // the values of one block
};

ContourWork& work() {
  static ContourWork c;
  return c;
}

constexpr std::string_view kWideBlock = "(A38/(9(E13.6,2X)))";
constexpr std::string_view kNarrowBlock = "(A38/(9(E10.3,2X)))";

// A labelled block: the label left-justified in 38 columns (its first 38
// characters when longer), then the values.
void block(int u, std::string_view layout, std::string_view label, const std::vector<double>& v) {
  work().out(u, layout, Text<38>(label), std::span<const double>(v.data(), v.size()));
}

// value(k, i) over the cells of branch b: segments CUS..DSEG, layers from
// `top_offset` below the surface layer down to each segment's bottom.
template <class Value>
const std::vector<double>& branch_cells(int b, int top_offset, Value&& value) {
  std::vector<double>& v = work().values;
  v.clear();
  const int kt = KTSURF(LWB) + top_offset;
  for (int i = CUS(b); i <= DSEG(b); ++i)
    for (int k = kt; k <= KBOT(i); ++k) v.push_back(value(k, i));
  return v;
}

// segment_value(i) over the segments CUS..DSEG of branch b.
template <class Value>
const std::vector<double>& branch_segments(int b, Value&& segment_value) {
  std::vector<double>& v = work().values;
  v.clear();
  for (int i = CUS(b); i <= DSEG(b); ++i) v.push_back(segment_value(i));
  return v;
}

}  // namespace

void write_contour_header() {
  const int w = LWB;
  const int u = CONTUNIT(w);
  RecordWriter& out = work().out;
  out(u, "(A)", list_part(HEADLN, 1, 11));
  out(u, "(8(I8,2X))", NBRAN);
  out(u, "(8(I8,2X))", NSEG, NLAY);
  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
    out(u, "(9(I8,2X))", USEG(b), DSEG(b));
    out(u, "(9(I8,2X))", list_part(KBOT, USEG(b), DSEG(b) - USEG(b) + 1));
  }
  out(u, "(8(E13.6,2X))", SEGLEN);
  out(u, "(8(E13.6,2X))", HLAY);
  out(u, "(8(I8,2X))", NACTIVE);
  for (int l = 1; l <= NACTIVE; ++l) out.items().add(CONLABEL(CNLIST(l)));
  out.write(u, "(A)");
}

void write_contour_output() {
  const int w = LWB;
  const int u = CONTUNIT(w);
  RecordWriter& out = work().out;

  out(u, "(F12.4,5X,A9,5X,I2,5X,I4)", JDAY, MONTHNAME, DAYOFMON, CALYEAR);
  out(u, "(9(I8,2X))", KTSURF(w));
  out(u, "(9(E13.6,2X))", list_part(QTR, 1, NTRIB));
  out(u, "(9(E13.6,2X))", list_part(TTR, 1, NTRIB));
  for (int jt = 1; jt <= NTRIB; ++jt) {
    for (int l = 1; l <= CTRNCON(jt); ++l) {
      const int cn = CTRSW(l, jt);
      if (CONPRINTWB(cn, w)) out(u, "(9(E13.6,2X))", CTR(cn, jt));
    }
  }

  for (int b = BRFIRST(w); b <= BRLAST(w); ++b) {
    out(u, "(9(I8,2X))", CUS(b));
    out(u, "(9(E13.6,2X))", QIN(b), QOUT(b));
    block(u, kWideBlock, "BHKT1", branch_segments(b, [](int i) { return BHKT1(i); }));
    block(u, kWideBlock, "BH", branch_cells(b, 1, [](int k, int i) { return BH(k, i); }));
    block(u, kWideBlock, "U", branch_cells(b, 0, [](int k, int i) { return U(k, i); }));
    block(u, kWideBlock, "QC", branch_segments(b, [](int i) { return QC(i); }));
    block(u, kWideBlock, "Z", branch_segments(b, [](int i) { return Z(i); }));
    block(u, kWideBlock, "Temperature", branch_cells(b, 0, [](int k, int i) { return TOLD(k, i); }));
    for (int l = 1; l <= NACTIVE; ++l) {
      const int cn = CNLIST(l);
      if (!CONPRINTWB(cn, w)) continue;
      block(u, kNarrowBlock, CONTITLE(cn).view(),
            branch_cells(b, 0, [cn](int k, int i) { return CONC(k, i, cn) * CONMULT(cn); }));
    }
    for (int je = 1; je <= NEPIG; ++je) {
      if (!EPIPRINTWB(w, je)) continue;
      block(u, kNarrowBlock, "Epiphyton",
            branch_cells(b, 0, [je](int k, int i) { return EPIBIO(k, i, je); }));
    }
    if (!(WQON && NDRVSEL(w) > 0)) continue;
    for (int m = 1; m <= NDRVSEL(w); ++m) {
      const int j = DRVSEL(m, w);
      if (!DRVPRINTWB(j, w)) continue;
      block(u, kNarrowBlock, DRVTITLE(j).view(),
            branch_cells(b, 0, [j](int k, int i) { return DRVQTY(k, i, j) * DRVMULT(j); }));
    }
  }
}

}  // namespace veldra
