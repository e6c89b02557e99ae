// The spreadsheet file of a waterbody: one heading line, then per output one
// line per layer and quantity in 10-column fields: the quantity's label
// (38 columns), the day (columns 39 to 48), the layer depth at the
// downstream end of the waterbody's first branch, and for every spreadsheet
// segment the elevation of the layer centre and the cell value, or the
// missing-cell text "     m    " where the segment has no cell.
#include <string>
#include <string_view>

#include "main/outputs/output_files.hpp"
#include "output/record_writer.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

struct SpreadsheetWork {
  RecordWriter out;
  CellEditor cell;
};

SpreadsheetWork& work() {
  static SpreadsheetWork s;
  return s;
}

constexpr std::string_view kRecord = "(A38,2F10.3,1000(F10.3,A))";

// The cells of every spreadsheet segment from the surface layer down to the
// segment's bottom get value(k, i) written through `layout`; cells below
// keep what they hold.
template <class Value>
void fill_cells(std::string_view layout, Value&& value) {
  const int w = LWB;
  const Format& f = Format::get(layout);
  CellEditor& cell = work().cell;
  for (int j = 1; j <= SPRDNSEG(w); ++j) {
    const int i = SPRDSEG(j, w);
    for (int k = KTSURF(w); k <= KBOT(i); ++k) cell(CELLLAB2(k, i), f, value(k, i));
  }
}

// One line per layer from the surface layer to KBMAX of the waterbody.
template <class Label>
void layer_records(int u, const Label& label) {
  const int w = LWB;
  const int reference = DSEG(BRFIRST(w));
  RecordWriter& out = work().out;
  for (int k = KTSURF(w); k <= KBMAX(w); ++k) {
    FormatItems& items = out.items();
    items.add(label).add(JDAY).add(DEPTHMID(k, reference));
    for (int j = 1; j <= SPRDNSEG(w); ++j) {
      const int i = SPRDSEG(j, w);
      items.add(ELWS(i) - DEPTHMID(k, i)).add(CELLLAB2(k, i));
    }
    out.write(u, kRecord);
  }
}

}  // namespace

void write_spreadsheet_header() {
  const int w = LWB;
  RecordWriter& out = work().out;
  FormatItems& items = out.items();
  items.add("Constituent").add("Julian_day").add("Depth");
  for (int j = 1; j <= SPRDNSEG(w); ++j) {
    SPRLABEL(j) = Word("Seg_" + std::to_string(SPRDSEG(j, w)));
    items.add(SPRLABEL(j));
  }
  out.write(SPRDUNIT(w), "(A,27X,A,5X,A,1000(1X,'Elevation',2X,A7))");
}

void write_spreadsheet_output() {
  const int w = LWB;
  const int u = SPRDUNIT(w);
  CELLLAB2.fill(LBLM10);

  fill_cells("(F10.2)", [](int k, int i) { return TOLD(k, i); });
  layer_records(u, std::string_view("Temperature       "));

  for (int l = 1; l <= NACTIVE; ++l) {
    const int cn = CNLIST(l);
    if (!CONPRINTWB(cn, w)) continue;
    fill_cells("(E10.3)", [cn](int k, int i) { return CONC(k, i, cn) * CONMULT(cn); });
    layer_records(u, CONTITLE(cn));
  }

  if (!(WQON && NDRVSEL(w) > 0)) return;
  for (int m = 1; m <= NDRVSEL(w); ++m) {
    const int j = DRVSEL(m, w);
    if (!DRVPRINTWB(j, w)) continue;
    fill_cells("(E10.3)", [j](int k, int i) { return DRVQTY(k, i, j) * DRVMULT(j); });
    layer_records(u, DRVTITLE(j));
  }
}

}  // namespace veldra
