// The profile file of a waterbody: a self-describing header (titles, counts,
// segment list, variable switches, names and numbers, bottom layers, layer
// thicknesses and the initial profiles), then one dated block of vertical
// profiles at the profile segments per output.
//
// Every line but the first of a dated block is free of commas; the first
// holds ", " after the day of the month, which is how a restarted run finds
// the blocks again.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/outputs/output_files.hpp"
#include "output/record_writer.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

struct ProfileWork {
  RecordWriter out;
  std::vector<double> values;  // one profile, multiplied out
};

ProfileWork& work() {
  static ProfileWork p;
  return p;
}

// An 8-character name with its leading blanks moved to the end.
Word left_adjusted(const Word& name) {
  std::string_view v = name.view();
  const std::size_t first = v.find_first_not_of(' ');
  return Word(first == std::string_view::npos ? std::string_view() : v.substr(first));
}

// Values top..bottom of column i of a layer-by-segment field (none when the
// column has no layer there).
std::span<const double> column(const Array<double, 2>& field, int top, int bottom, int i) {
  if (bottom < top) return {};
  return std::span<const double>(&field(top, i), static_cast<std::size_t>(bottom - top + 1));
}

// The same, times a multiplier, in the work list.
std::span<const double> scaled_column(const Array<double, 3>& field, int top, int bottom, int i,
                                      int slot, double factor) {
  std::vector<double>& v = work().values;
  v.clear();
  for (int k = top; k <= bottom; ++k) v.push_back(field(k, i, slot) * factor);
  return std::span<const double>(v.data(), v.size());
}

// One block per profile segment: the name, the number of layers from the
// surface layer to the segment's bottom, and the values of those layers.
template <class Values>
void profile_blocks(int u, std::string_view layout, const Word& name, Values&& values) {
  const int w = LWB;
  const int kt = KTSURF(w);
  for (int j = 1; j <= PROFNSEG(w); ++j) {
    const int i = PROFSEG(j, w);
    const int n = KBOT(i) - kt + 1;
    work().out(u, layout, name, n, values(kt, KBOT(i), i));
  }
}

// The temperature blocks, then those of the printed active constituents,
// then (when `derived`) those of the selected derived quantities.
void all_profile_blocks(int u, std::string_view temperature_layout, std::string_view other_layout,
                        bool derived) {
  const int w = LWB;
  profile_blocks(u, temperature_layout, Word("TEMP    "),
                 [](int top, int bottom, int i) { return column(TOLD, top, bottom, i); });
  for (int l = 1; l <= NACTIVE; ++l) {
    const int cn = CNLIST(l);
    if (!CONPRINTWB(cn, w)) continue;
    profile_blocks(u, other_layout, left_adjusted(CONSTNAME(cn)), [cn](int top, int bottom, int i) {
      return scaled_column(CONC, top, bottom, i, cn, CONMULT(cn));
    });
  }
  if (!derived) return;
  for (int m = 1; m <= NDRVSEL(w); ++m) {
    const int j = DRVSEL(m, w);
    profile_blocks(u, other_layout, left_adjusted(DERIVNAME(j)), [j](int top, int bottom, int i) {
      return scaled_column(DRVQTY, top, bottom, i, j, DRVMULT(j));
    });
  }
}

}  // namespace

void write_profile_header() {
  const int w = LWB;
  const int u = PROFUNIT(w);
  RecordWriter& out = work().out;

  NPRFDATES = 0;
  NPRFDATES += count_output_dates(STARTDAY, DAYEND, PROFFREQ(PROFDP(w), w));

  out(u, "(A)", list_part(HEADLN, 1, 11));
  out(u, "(8I8,L2)", NLAY, PROFNSEG(w), NPRFDATES, NCONST, NDERIV, NDRVSEL(w) + NACTIVE + 1,
      PROFDP(w), KTSURF(w), WQON);
  out(u, "(10I8)", column_part(PROFSEG, 1, PROFNSEG(w), w));

  // Switch texts: the last three characters of each option word.
  std::vector<std::string_view> switches;
  switches.push_back(" ON");
  for (int cn = 1; cn <= NCONST; ++cn) switches.push_back(CONSTWBSW(cn, w).view().substr(5, 3));
  for (int j = 1; j <= NDERIV; ++j) switches.push_back(DERIVWBSW(j, w).view().substr(5, 3));
  out(u, "(20(1X,A))", switches);

  // Variable titles, two to a line.
  std::vector<std::string> titles;
  titles.push_back(Text<26>(std::string_view("Temperature, \xF8" "C")).str());
  for (int cn = 1; cn <= NCONST; ++cn) titles.push_back(Text<26>(CONTITLE(cn).view()).str());
  for (int j = 1; j <= NDERIV; ++j) titles.push_back(DRVTITLE(j).str());
  out(u, "(2A)", titles);

  std::vector<int> numbers{1};
  for (int l = 1; l <= NACTIVE; ++l) numbers.push_back(CNLIST(l));
  for (int m = 1; m <= NDRVSEL(w); ++m) numbers.push_back(DRVSEL(m, w) + NCONST);
  out(u, "(20I4)", numbers);

  std::vector<int> bottoms;
  for (int j = 1; j <= PROFNSEG(w); ++j) bottoms.push_back(KBOT(PROFSEG(j, w)));
  out(u, "(20I4)", bottoms);

  out(u, "(10F8.2)", column_part(HLAY, 1, NLAY, w));

  all_profile_blocks(u, "(A8,I4/(8(F10.2)))", "(A,I4/(8(F10.2)))", true);
}

void write_profile_output() {
  const int w = LWB;
  const int u = PROFUNIT(w);
  NPRFOUT(w) += 1;

  std::string_view month = MONTHNAME.view();
  const std::size_t lead = month.find_first_not_of(' ');
  month = lead == std::string_view::npos ? std::string_view() : month.substr(lead, 3);
  work().out(u, "(F8.3,1X,A3,I3,A,2I4,F8.4,I4)", JDAY, month, DAYOFMON, ", ", CALYEAR, KTSURF(w),
             Z(DSEG(BRFIRST(w))), NPRFOUT(w));

  all_profile_blocks(u, "(A8,I4/(8F10.2))", "(A8,I4/(8E10.3))", WQON && NDRVSEL(w) > 0);
}

}  // namespace veldra
