/*
 * Turns a ModelInput description into the fixed-column text that a model run reads: the control
 * file, one geometry file per waterbody and the graph file. layout_of comes first, deriving
 * counts, segment ranges and constituent numbers from the lists of the description; Resolver then
 * replaces values left automatic, using that layout and the layer thicknesses. ControlFileBuilder
 * appends the cards in ascending order through CardWriter, which collects them in one InputFile.
 * An InputFile remembers which lines belong to which card, so lines can be edited, removed or
 * inserted before saving. Numbers and words pass through the format functions, which throw when a
 * field cannot hold them.
 */
#include "support/input_builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace veldra::test {

namespace {

// Errors in a description leave as std::invalid_argument, while a file that cannot be written
// gives std::runtime_error in save, so a test can tell the two apart.
[[noreturn]] void fail(const std::string& what) { throw std::invalid_argument(what); }

// A real left automatic is stored as NaN. Comparing with == would not find it, because NaN is
// unequal even to itself; integers use AUTO_INT for the same purpose.
bool is_auto(double v) { return std::isnan(v); }

// ---------------------------------------------------------------------------
// Real numbers in a fixed field

struct RealCandidate {
  std::string text;
  // The number that the text reads back as, which differs from the requested one when digits had
  // to be dropped.
  double value = 0.0;
  // Absolute difference between value and the requested number; it decides first when two
  // candidates are compared.
  double error = 0.0;
  bool dropped_zero = false;
  bool exponent = false;
};

// Accuracy comes first; the style rules only settle ties. For 0.5 both "0.5" and ".5" read back
// exactly, so the one with its leading zero wins, and fixed notation beats an exponent. The last
// rule prefers the shorter text. On a full tie neither is better, and the candidate found first
// stays.
bool better(const RealCandidate& a, const RealCandidate& b) {
  if (a.error != b.error) return a.error < b.error;
  if (a.dropped_zero != b.dropped_zero) return !a.dropped_zero;
  if (a.exponent != b.exponent) return !a.exponent;
  return a.text.size() < b.text.size();
}

// fmt must take the precision as an int and then the double, as "%.*f" does. Text beyond 63
// characters is cut by snprintf; for the narrow fields used here such a text is far too long
// anyway and best_real drops it.
std::string printf_real(const char* fmt, int digits, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, digits, v);
  return buf;
}

// Removes trailing zeros after the decimal point, keeping one digit.
std::string trim_fraction(std::string s) {
  // "2.500" becomes "2.5" and "3.000" becomes "3.0".
  std::size_t p = s.find('.');
  // Precision 0 prints a whole number without a point, so "3" becomes "3.0" here and every
  // fixed-notation candidate has a decimal point.
  if (p == std::string::npos) return s + ".0";
  std::size_t end = s.size();
  while (end > p + 2 && s[end - 1] == '0') --end;
  s.resize(end);
  if (s.size() == p + 1) s += '0';
  return s;
}

// The candidate that reads back closest to v, or nothing when no text with
// a decimal point fits.
std::optional<RealCandidate> best_real(double v, int width) {
  // NaN and infinity have no field text. An automatic value that was not resolved before
  // formatting therefore ends as an exception in format_real, not as "nan" in a file.
  if (!std::isfinite(v)) return std::nullopt;
  // Zero is handled apart from the search. Negative zero compares equal to 0.0 and so loses its
  // sign, a two-column field gets "0." and a one-column field gets nothing.
  if (v == 0.0) {
    std::string z = width >= 3 ? "0.0" : "0.";
    if (static_cast<int>(z.size()) > width) return std::nullopt;
    return RealCandidate{z, 0.0, 0.0, false, false};
  }
  std::optional<RealCandidate> best;
  // Measures a text by reading it back with strtod, so the error covers what rounding and trimming
  // did to the number. Texts wider than the field are dropped before that; on equal merit the
  // earlier candidate is kept.
  auto consider = [&](std::string text, bool dropped, bool exponent) {
    if (static_cast<int>(text.size()) > width) return;
    double r = std::strtod(text.c_str(), nullptr);
    RealCandidate c{std::move(text), r, std::fabs(r - v), dropped, exponent};
    if (!best || better(c, *best)) best = std::move(c);
  };
  // Tries each number of decimals that could fit. For 0.125 precision 0 gives "0.0" and precision
  // 3 gives "0.125" with no error; higher precisions trim back to the same text and change
  // nothing.
  for (int d = 0; d < width; ++d) {
    // With 8 columns, 1234567 prints as "1234567.0", one too long, and is shortened to "1234567."
    // below. 12345678 would still need nine columns with its point and is refused in this
    // notation.
    std::string s = trim_fraction(printf_real("%.*f", d, v));
    // Drop a trailing ".0" only when that is what makes the text fit.
    if (static_cast<int>(s.size()) > width && s.size() >= 2 &&
        s.compare(s.size() - 2, 2, ".0") == 0)
      s.pop_back();
    consider(s, false, false);
    // Without the leading zero: "0.12" -> ".12", "-0.12" -> "-.12".
    if (s.rfind("0.", 0) == 0) consider(s.substr(1), true, false);
    if (s.rfind("-0.", 0) == 0) consider("-" + s.substr(2), true, false);
  }
  // Exponent forms are rebuilt to save columns: "1.50e-07" gives the mantissa "1.5" and the
  // exponent -7, hence "1.5E-7". The plus sign and leading zeros of the exponent disappear because
  // atoi reads it as a number.
  for (int d = 0; d < width; ++d) {
    std::string s = printf_real("%.*e", d, v);
    std::size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    int expo = std::atoi(s.c_str() + e + 1);
    // Precision 0 has no point in its mantissa, so "2e-07" becomes "2.E-7". In the other case the
    // zeros are stripped only as far as the point, which stays.
    if (mant.find('.') == std::string::npos) {
      mant += '.';
    } else {
      while (mant.back() == '0') mant.pop_back();
    }
    consider(mant + "E" + std::to_string(expo), false, true);
  }
  return best;
}

// ---------------------------------------------------------------------------
// Small helpers

std::string lenient_text(std::string_view s, int width, bool right) {
  // Text that is too long is cut here, whereas format_text throws. That suits headings, which
  // carry no data. After the cut the text is no longer than the width, so the subtraction for the
  // padding cannot wrap around.
  std::string t(s.substr(0, static_cast<std::size_t>(width)));
  std::string pad(static_cast<std::size_t>(width) - t.size(), ' ');
  return right ? pad + t : t + pad;
}

// A heading line: a title in columns 1-8 and names right-justified in the
// following 8-column fields.
std::string heading(std::string_view title, std::initializer_list<std::string_view> names) {
  std::string s = lenient_text(title, 8, false);
  // Names are cut to 7 characters so that a blank separates neighbouring columns: "STRINTPW"
  // appears as " STRINTP". The title may use its full 8 columns.
  for (std::string_view n : names) s += lenient_text(n.substr(0, 7), 8, true);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Non-numeric text without blanks, so that every field of the line is
// unreadable as a number.
std::string poison_line(int k, std::string_view id) {
  // For card 23.2 the first line starts "HEADER*1/23.2" and is filled up to 80 characters. Ending
  // at column 80 covers the label and nine data fields, so a reader that mistakes a header for
  // data meets a bad number in whichever field it reads.
  std::string s = "HEADER*" + std::to_string(k) + "/" + std::string(id);
  const char fill[] = "?*x#";
  for (std::size_t i = 0; s.size() < 80; ++i) s += fill[i % 4];
  return s;
}

// Both labels must be exactly 8 characters long, because the data fields after them are counted
// from column 9. The poisoned one cannot be read as a number.
const char* const POISON_LABEL = "LABEL*?!";
const char* const PLAIN_LABEL = "        ";

// The fields of `count` items: by_item[n] for item n + 1 when by_item is
// given (it must then hold `count` entries), else `single` for every item.
template <class T, class Format>
std::vector<std::string> item_fields(const std::vector<T>& by_item, const T& single, int count,
                                     const char* what, Format format) {
  // A list of the wrong size is an error, with one exception: when count is 0 it is ignored, so
  // tributary words may stay in a description that has no tributaries. An empty list is the normal
  // case and repeats the single value.
  if (count > 0 && !by_item.empty() && static_cast<int>(by_item.size()) != count)
    fail(std::string(what) + ": " + std::to_string(by_item.size()) +
         " entries given, " + std::to_string(count) + " expected");
  std::vector<std::string> v;
  for (int n = 0; n < count; ++n)
    v.push_back(format(by_item.empty() ? single : by_item[static_cast<std::size_t>(n)]));
  return v;
}
std::vector<std::string> word_fields(const std::vector<std::string>& by_item,
                                     const std::string& single, int count, const char* what) {
  // The words are widened to full fields here, so callers can simply join them into lines.
  return item_fields(by_item, single, count, what,
                     [](const std::string& w) { return format_word(w); });
}
std::vector<std::string> real_fields(const std::vector<double>& by_item, double single,
                                     int count, const char* what) {
  // Values must already be resolved: a NaN that gets this far makes format_real throw.
  return item_fields(by_item, single, count, what, [](double v) { return format_real(v); });
}

std::string numbered(std::string_view stem, std::string_view kind, int n,
                     std::string_view ext) {
  // The stem "qin", kind "br", number 2 and extension ".npt" give "qin_br2.npt".
  return std::string(stem) + "_" + std::string(kind) + std::to_string(n) +
         std::string(ext);
}

std::string or_default(const std::string& given, std::string fallback) {
  // An empty name in the description means that none was given, so a blank file name cannot be
  // requested this way.
  return given.empty() ? fallback : given;
}

// ---------------------------------------------------------------------------
// File names of cards 126 to 163

// A file-name card: the member of the description that names the file of
// each item (of the model, a waterbody, a branch or a tributary) and the
// default name: "<stem>_<wb|br|tr><n><ext>", or `stem` itself for the cards
// of one file.
struct NameCard {
  const char* head;
  const char* stem;
  // Exactly one of the four member pointers is set in a row of the table. name_count and name_of
  // find out by testing which one is not null, and take the model pointer when the other three are
  // null, so a row with none set would dereference a null member pointer.
  std::string ModelInput::*model = nullptr;
  std::string WaterbodyInput::*waterbody = nullptr;
  std::string BranchInput::*branch = nullptr;
  std::string Tributary::*tributary = nullptr;
  const char* ext = ".npt";
};

// The first and last card number fix the size of the table below and the loop in file_cards.
constexpr int FIRST_NAME_CARD = 126, LAST_NAME_CARD = 163;

// The index is the card number minus 126, so the order of the rows is the order of the cards. Row
// 6, "BTH FILE", is card 132, the number that geometry_file_name asks for. A row left out would
// still compile: later rows would shift to wrong cards and the last one would hold null pointers.
const NameCard NAME_CARDS[LAST_NAME_CARD - FIRST_NAME_CARD + 1] = {
    {.head = "RSI FILE", .stem = "rsi.npt", .model = &ModelInput::restart_file},
    {.head = "QGRP FILE", .stem = "qgrp.npt", .model = &ModelInput::group_flow_file},
    {.head = "TGRP FILE", .stem = "tgrp.npt", .model = &ModelInput::group_temperature_file},
    {.head = "GATE FILE", .stem = "gate.npt", .model = &ModelInput::gate_file},
    {.head = "WSC FILE", .stem = "wsc.npt", .model = &ModelInput::shelter_file},
    {.head = "SHD FILE", .stem = "shade.npt", .model = &ModelInput::shade_file},
    {.head = "BTH FILE", .stem = "geo", .waterbody = &WaterbodyInput::geometry_file},
    {.head = "MET FILE", .stem = "met", .waterbody = &WaterbodyInput::meteorology_file},
    {.head = "EXT FILE", .stem = "ext", .waterbody = &WaterbodyInput::extinction_file},
    {.head = "VPR FILE", .stem = "vpr", .waterbody = &WaterbodyInput::vprofile_file},
    {.head = "LPR FILE", .stem = "lpr", .waterbody = &WaterbodyInput::lprofile_file},
    {.head = "QIN FILE", .stem = "qin", .branch = &BranchInput::inflow_file},
    {.head = "TIN FILE", .stem = "tin", .branch = &BranchInput::inflow_temperature_file},
    {.head = "CIN FILE", .stem = "cin", .branch = &BranchInput::inflow_concentration_file},
    {.head = "QOT FILE", .stem = "qot", .branch = &BranchInput::outflow_file},
    {.head = "QTR FILE", .stem = "qtr", .tributary = &Tributary::flow_file},
    {.head = "TTR FILE", .stem = "ttr", .tributary = &Tributary::temperature_file},
    {.head = "CTR FILE", .stem = "ctr", .tributary = &Tributary::concentration_file},
    {.head = "QDT FILE", .stem = "qdt", .branch = &BranchInput::distributed_file},
    {.head = "TDT FILE", .stem = "tdt", .branch = &BranchInput::distributed_temperature_file},
    {.head = "CDT FILE", .stem = "cdt", .branch = &BranchInput::distributed_concentration_file},
    {.head = "PRE FILE", .stem = "pre", .branch = &BranchInput::precipitation_file},
    {.head = "TPR FILE", .stem = "tpr", .branch = &BranchInput::precipitation_temperature_file},
    {.head = "CPR FILE", .stem = "cpr", .branch = &BranchInput::precipitation_concentration_file},
    {.head = "EUH FILE", .stem = "euh", .branch = &BranchInput::up_head_file},
    {.head = "TUH FILE", .stem = "tuh", .branch = &BranchInput::up_head_temperature_file},
    {.head = "CUH FILE", .stem = "cuh", .branch = &BranchInput::up_head_concentration_file},
    {.head = "EDH FILE", .stem = "edh", .branch = &BranchInput::down_head_file},
    {.head = "TDH FILE", .stem = "tdh", .branch = &BranchInput::down_head_temperature_file},
    {.head = "CDH FILE", .stem = "cdh", .branch = &BranchInput::down_head_concentration_file},
    {.head = "SNP FILE", .stem = "snp", .waterbody = &WaterbodyInput::snapshot_file, .ext = ".opt"},
    {.head = "PRF FILE", .stem = "prf", .waterbody = &WaterbodyInput::profile_file, .ext = ".opt"},
    {.head = "VPL FILE", .stem = "vec", .waterbody = &WaterbodyInput::vector_file, .ext = ".opt"},
    {.head = "CPL FILE", .stem = "cnt", .waterbody = &WaterbodyInput::contour_file, .ext = ".opt"},
    {.head = "SPR FILE", .stem = "spr", .waterbody = &WaterbodyInput::spreadsheet_file, .ext = ".opt"},
    {.head = "FLX FILE", .stem = "flx", .waterbody = &WaterbodyInput::flux_file, .ext = ".opt"},
    {.head = "TSR FILE", .stem = "tsr.opt", .model = &ModelInput::time_series_file},
    {.head = "UNUSED", .stem = "unused.npt", .model = &ModelInput::unused_file},
};

// Number of names the card holds.
int name_count(const ModelInput& m, const NameCard& c) {
  // A model without tributaries gives 0 for their cards, and file_cards then writes a line without
  // a name. Waterbodies and branches cannot be 0 in a model that passed layout_of.
  if (c.waterbody) return static_cast<int>(m.waterbodies.size());
  if (c.branch) return static_cast<int>(m.branches.size());
  if (c.tributary) return static_cast<int>(m.tributaries.size());
  return 1;
}

// The name of item n (1 .. name_count) of the card.
std::string name_of(const ModelInput& m, const NameCard& c, int n) {
  // n is not checked here; callers keep it within 1 to name_count. Both the control file and
  // card_file_name take their names from this function, so the name a test saves under is the one
  // the control file mentions.
  const auto i = static_cast<std::size_t>(n - 1);
  if (c.waterbody) return or_default(m.waterbodies[i].*c.waterbody, numbered(c.stem, "wb", n, c.ext));
  if (c.branch) return or_default(m.branches[i].*c.branch, numbered(c.stem, "br", n, c.ext));
  if (c.tributary) return or_default(m.tributaries[i].*c.tributary, numbered(c.stem, "tr", n, c.ext));
  return or_default(m.*c.model, c.stem);
}

// ---------------------------------------------------------------------------
// Default names and titles

struct ConstituentDefault {
  std::string name, title;
  double initial;
};

// Finds the default name, title and initial value by comparing p with the numbering made in
// layout_of. A group without members has its last index one below its first, so its range test
// matches nothing. Number 1 must be tested before the generic group, whose test has no lower
// bound.
ConstituentDefault constituent_default(const ModelLayout& L, int p) {
  const ConstituentIndex& c = L.cix;
  auto group = [&](const char* stem, int first, const char* title, double init) {
    // Members are numbered from 1 within their group: with the generic group starting at 2,
    // constituent 3 becomes "GEN2".
    int g = p - first + 1;
    return ConstituentDefault{stem + std::to_string(g),
                              std::string(title) + " " + std::to_string(g) + ", mg/l", init};
  };
  if (p == 1) return {"TDS", "Total dissolved solids, mg/l", 0.0};
  if (p <= c.CIXGENN) return group("GEN", 2, "Generic constituent", 0.0);
  if (p >= c.CIXSS1 && p <= c.CIXSSN) return group("SS", c.CIXSS1, "Suspended solids", 1.0);
  if (p == c.CIXPO4) return {"PO4", "Phosphate, mg/l", 0.01};
  if (p == c.CIXNH4) return {"NH4", "Ammonium, mg/l", 0.05};
  if (p == c.CIXNO3) return {"NO3", "Nitrate-nitrite, mg/l", 0.2};
  if (p == c.CIXDSI) return {"DSI", "Dissolved silica, mg/l", 5.0};
  if (p == c.CIXPBSI) return {"PBSI", "Particulate biogenic silica, mg/l", 0.0};
  if (p == c.CIXFE) return {"FE", "Iron, mg/l", 0.1};
  if (p == c.CIXLDOM) return {"LDOM", "Labile DOM, mg/l", 0.5};
  if (p == c.CIXRDOM) return {"RDOM", "Refractory DOM, mg/l", 1.0};
  if (p == c.CIXLPOM) return {"LPOM", "Labile POM, mg/l", 0.1};
  if (p == c.CIXRPOM) return {"RPOM", "Refractory POM, mg/l", 0.2};
  if (p >= c.CIXCBOD1 && p <= c.CIXCBODN) return group("CBOD", c.CIXCBOD1, "CBOD", 1.0);
  if (p >= c.CIXALG1 && p <= c.CIXALGN) return group("ALG", c.CIXALG1, "Algae", 0.1);
  if (p == c.CIXDO) return {"DO", "Dissolved oxygen, mg/l", 10.0};
  if (p == c.CIXTIC) return {"TIC", "Inorganic carbon, mg/l", 10.0};
  if (p == c.CIXALK) return {"ALK", "Alkalinity, mg/l", 50.0};
  // What is left is the last number, zooplankton. p is not checked, so a number beyond the
  // constituents would get this entry too.
  return {"ZOO", "Zooplankton, mg/l", 0.1};
}

// A pair of default texts. In the hydrodynamic table the first member holds an output format,
// which graph_file writes as such.
struct NameTitle {
  const char* name;
  const char* title;
};

// Quantity j is at index j - 1. The length 23 is repeated as loop bound in card 86.2, graph_file
// and compute_all_water_quality, so the four must change together.
const NameTitle DERIVED_DEFAULTS[23] = {
    {"DOC", "Dissolved organic carbon, mg/l"},
    {"POC", "Particulate organic carbon, mg/l"},
    {"TOC", "Total organic carbon, mg/l"},
    {"DON", "Dissolved organic nitrogen, mg/l"},
    {"PON", "Particulate organic nitrogen, mg/l"},
    {"TON", "Total organic nitrogen, mg/l"},
    {"TKN", "Total Kjeldahl nitrogen, mg/l"},
    {"TN", "Total nitrogen, mg/l"},
    {"DOP", "Dissolved organic phosphorus, mg/l"},
    {"POP", "Particulate organic phosphorus, mg/l"},
    {"TOP", "Total organic phosphorus, mg/l"},
    {"TP", "Total phosphorus, mg/l"},
    {"APP", "Algal production, g/m^2/day"},
    {"CHLA", "Chlorophyll a, ug/l"},
    {"ATOT", "Total algae, mg/l"},
    {"DOSAT", "Oxygen saturation, %"},
    {"TSS", "Total suspended solids, mg/l"},
    {"TISS", "Total inorganic suspended solids, mg/l"},
    {"UOD", "Ultimate oxygen demand, mg/l"},
    {"PH", "pH, -"},
    {"CO2", "Carbon dioxide, mg/l"},
    {"HCO3", "Bicarbonate, mg/l"},
    {"CO3", "Carbonate, mg/l"},
};

// Quantity q is at index q - 1, and name holds the format. The length 15 is also the loop bound of
// card 65.2 and of the second table in graph_file.
const NameTitle HYDRO_DEFAULTS[15] = {
    {"(F10.0)", "Time step limit count, -"},
    {"(F10.4)", "Horizontal velocity, m/s"},
    {"(E10.2)", "Vertical velocity, m/s"},
    {"(F10.2)", "Temperature, C"},
    {"(F10.3)", "Density, kg/m^3"},
    {"(E10.2)", "Vertical eddy viscosity, m^2/s"},
    {"(E10.2)", "Vertical shear squared, 1/s^2"},
    {"(E10.2)", "Momentum term 8, m/s"},
    {"(E10.2)", "Momentum term 9, m/s"},
    {"(E10.2)", "Momentum term 10, m/s"},
    {"(E10.2)", "Momentum term 11, m/s"},
    {"(E10.2)", "Momentum term 12, m/s"},
    {"(E10.2)", "Momentum term 13, m/s"},
    {"(E10.2)", "Momentum term 14, m/s"},
    {"(E10.2)", "Momentum term 15, m/s"},
};

template <class T>
T entry(const std::map<int, T>& m, int k) {
  // A number without an entry gives a default-built T. The lookup uses find because operator[]
  // would insert into the map, which a const description does not allow. The result is a copy that
  // callers may change freely.
  auto it = m.find(k);
  return it == m.end() ? T{} : it->second;
}

// ---------------------------------------------------------------------------
// Values derived from the description

struct Resolver {
  // Holds references, so the description and the layout must outlive the resolver.
  const ModelInput& m;
  const ModelLayout& L;

  // An automatic bottom layer is NLAY - 1, the same last layer that depth counts. A given number
  // passes unchecked, so tests can write layers outside the grid.
  int kbot(int k) const { return k == AUTO_INT ? L.NLAY - 1 : k; }
  int last_seg_br1() const { return L.dseg[0]; }
  int first_seg_br1() const { return L.useg[0]; }
  int seg(int s, int fallback) const { return s == AUTO_INT ? fallback : s; }

  std::vector<double> hlay(int w) const { return layer_thicknesses(m, w); }
  // Depth of layers 2 to NLAY - 1 of waterbody w.
  double depth(int w) const {
    std::vector<double> h = hlay(w);
    double d = 0.0;
    // Layers 1 and NLAY are left out: six layers of 1 m give a depth of 4 m, not 6. Layer k is at
    // index k - 1.
    for (int k = 2; k <= L.NLAY - 1; ++k) d += h[static_cast<std::size_t>(k - 1)];
    return d;
  }
  double bottom(int w) const { return m.waterbodies[static_cast<std::size_t>(w - 1)].bottom_elevation; }
  // A fraction of 0 is the bottom and 1 the top of layer 2. With the bottom at 100 m and a depth
  // of 4 m, 0.1 gives 100.4 m.
  double level(int w, double fraction) const { return bottom(w) + fraction * depth(w); }
  int wb_of(int segment) const {
    // A segment that lies in no waterbody falls back on waterbody 1. A description with a segment
    // number outside the grid can thus still be written, with default elevations taken from there.
    int w = L.waterbody_of_segment(segment);
    return w == 0 ? 1 : w;
  }
  double elev(double v, int segment, double fraction) const {
    // segment matters only for an automatic value, where it selects the waterbody whose bottom and
    // depth are used.
    return is_auto(v) ? level(wb_of(segment), fraction) : v;
  }
  // An automatic date becomes the first day of the run, so a schedule entry left automatic starts
  // with the simulation.
  double date(double v) const { return is_auto(v) ? m.start_day : v; }
  std::vector<double> dates(const std::vector<double>& d) const {
    std::vector<double> r;
    for (double v : d) r.push_back(date(v));
    return r;
  }
  const WaterbodyInput& wb(int w) const { return m.waterbodies[static_cast<std::size_t>(w - 1)]; }
  const BranchInput& br(int b) const { return m.branches[static_cast<std::size_t>(b - 1)]; }

  std::vector<int> all_active(int w) const {
    std::vector<int> s;
    // Goes branch by branch, so the boundary segments between branches are skipped. Two branches
    // of three segments give 2, 3, 4, 7, 8, 9.
    for (int b = L.brfirst[static_cast<std::size_t>(w - 1)];
         b <= L.brlast[static_cast<std::size_t>(w - 1)]; ++b)
      for (int i = L.useg[static_cast<std::size_t>(b - 1)];
           i <= L.dseg[static_cast<std::size_t>(b - 1)]; ++i)
        s.push_back(i);
    return s;
  }
  std::vector<int> segments(const OutputSchedule& o, int w) const {
    // An explicit list wins over all_segments, and with neither the result is empty. The schedule
    // cards use this function for both the count and the list, which keeps the two in step.
    if (o.segments.empty() && o.all_segments) return all_active(w);
    return o.segments;
  }
};

// ---------------------------------------------------------------------------
// Card writer: header lines, label fields and lists of the control file

std::vector<std::string> reals(const std::vector<double>& v) {
  std::vector<std::string> r;
  for (double x : v) r.push_back(format_real(x));
  return r;
}
std::vector<std::string> ints(const std::vector<int>& v) {
  std::vector<std::string> r;
  for (int x : v) r.push_back(format_int(x));
  return r;
}

class CardWriter {
 public:
  // When poisoned, header lines and label fields get text that no number can be read from, which
  // shows whether a reader really skips them.
  explicit CardWriter(bool poisoned) : poisoned_(poisoned) { f.name = "vd_con.npt"; }

  // The file under construction. Lines are appended only, so the order of calls is the order in
  // the file; build moves it out at the end.
  InputFile f;

  // Writes one card (or one list of a card): its header lines and the data
  // lines that body writes; records the span.
  template <class Body>
  void card(const std::string& id, const std::string& head, Body body,
            int header_lines = 2) {
    // Without poison the heading is the last header line and those before it are blank, except
    // that the first line of card 1 names the file. With poison the heading is replaced as well.
    std::vector<std::string> header;
    for (int k = 1; k <= header_lines; ++k) {
      if (poisoned_)
        header.push_back(poison_line(k, id));
      else
        header.push_back(k == header_lines ? head
                                           : (id == "1" && k == 1 ? "Veldra control file" : ""));
    }
    f.add_card(id, std::move(header), body, "control file card");
  }

  // A data line: label field, then the fields.
  void data(const Line& fields) { f.add(label() + fields.str()); }
  void data(const std::vector<std::string>& fields) {
    std::string s = label();
    for (const std::string& x : fields) s += x;
    f.add(std::move(s));
  }
  // A line read without a label field.
  void bare(const std::string& s) { f.add(s); }

  // Values 9 to a line, each line with its label field; one line (label
  // only) when there are none.
  void values(const std::vector<std::string>& v) {
    // The test stands at the end of the loop so that an empty list still gives its label line.
    // Nine values take one line, not one and an empty one, and ten take two.
    std::size_t i = 0;
    do {
      std::string s = label();
      for (std::size_t n = 0; n < 9 && i < v.size(); ++n, ++i) s += v[i];
      f.add(std::move(s));
    } while (i < v.size());
  }

 private:
  std::string label() const { return poisoned_ ? POISON_LABEL : PLAIN_LABEL; }
  bool poisoned_;
};

// ---------------------------------------------------------------------------
// The control file, card by card

class ControlFileBuilder {
 public:
  // The builder keeps references to the model and the layout, which must therefore stay alive
  // until build has returned. The layout has to be the one made from the same model, since counts
  // come from it and values from the model.
  ControlFileBuilder(const ModelInput& m, const ModelLayout& L)
      : m_(m), L_(L), r_{m, L}, w_(m.poisoned) {}

  // Each group appends its cards, so the order of these calls is the order in the file and follows
  // the card numbers. Moving the file out at the end leaves the builder spent: call this once per
  // builder.
  InputFile build() {
    dimensions();
    run_cards();
    structure_cards();
    output_cards();
    constituent_cards();
    kinetic_cards();
    file_cards();
    return std::move(w_.f);
  }

 private:
  const ModelInput& m_;
  const ModelLayout& L_;
  Resolver r_;
  CardWriter w_;

  int nwb() const { return L_.NWBOD; }
  int nbr() const { return L_.NBRAN; }

  template <class F>
  void per_wb(const std::string& id, const std::string& head, F line) {
    // One data line per waterbody; the callback gets the description and the 1-based number, which
    // it needs when it looks something up in the layout.
    w_.card(id, head, [&] {
      for (int w = 1; w <= nwb(); ++w) w_.data(line(r_.wb(w), w));
    });
  }
  template <class F>
  void per_br(const std::string& id, const std::string& head, F line) {
    // The same for branches, numbered through the whole model and not within their waterbody.
    w_.card(id, head, [&] {
      for (int b = 1; b <= nbr(); ++b) w_.data(line(r_.br(b), b));
    });
  }
  // One line per item; one ignored line when there are none.
  template <class T, class F>
  void per_item(const std::string& id, const std::string& head,
                const std::vector<T>& items, F line) {
    // With no items the card still gets a line, a label without fields, so a card occupies at
    // least one data line whatever the model contains.
    w_.card(id, head, [&] {
      if (items.empty()) w_.data(Line());
      for (std::size_t n = 0; n < items.size(); ++n)
        w_.data(line(items[n], static_cast<int>(n) + 1));
    });
  }
  void list(const std::string& id, const std::string& head,
            const std::vector<std::string>& v) {
    // The values of one list run on over as many lines as they need, 9 to a line.
    w_.card(id, head, [&] { w_.values(v); });
  }

  // ---- cards 1 to 5
  void dimensions() {
    // The only card with three header lines; the others use the default of two.
    w_.card("1", heading("TITLE", {}), [&] {
      for (const std::string& t : m_.title) {
        // The label takes 8 columns, so 72 characters fill the line up to column 80.
        if (t.size() > 72) fail("title line longer than 72 characters");
        w_.data(Line().raw(t));
      }
    }, 3);
    // Counts are taken from the layout and not counted again here, so they agree with the number
    // of lines that later cards write.
    w_.card("2", heading("GRID", {"NWBOD", "NBRAN", "NSEG", "NLAY"}), [&] {
      w_.data(Line().i(L_.NWBOD).i(L_.NBRAN).i(L_.NSEG).i(L_.NLAY));
    });
    // MXBSTR may have been set by hand in the description and then need not match the structures
    // listed in cards 23.1 to 23.7.
    w_.card("3", heading("IN/OUT", {"NTRIB", "MXBSTR", "NINWR", "NWDRAW", "NGATE",
                                    "NSPILL", "NPIPE", "NPUMP"}), [&] {
      w_.data(Line().i(L_.NTRIB).i(L_.MXBSTR).i(L_.NINWR).i(L_.NWDRAW)
                  .i(L_.NGATE).i(L_.NSPILL).i(L_.NPIPE).i(L_.NPUMP));
    });
    w_.card("4", heading("CONSTIT", {"NGENC", "NSSG", "NALG", "NEPIG", "NCBODG"}), [&] {
      w_.data(Line().i(L_.NGENC).i(L_.NSSG).i(L_.NALG).i(L_.NEPIG).i(L_.NCBODG));
    });
    w_.card("5", heading("DATES", {"MXDATES"}), [&] { w_.data(Line().i(L_.MXDATES)); });
  }

  // ---- cards 6 to 22
  void run_cards() {
    w_.card("6", heading("TIME", {"STARTDAY", "DAYEND", "CALYEAR"}), [&] {
      w_.data(Line().f(m_.start_day).f(m_.end_day).i(m_.year));
    });
    // Card 7 writes a single count for the three lists on cards 8 to 10. Lists of unequal length
    // would make the reader take values from the wrong lines, so they are refused before card 7 is
    // written.
    const std::size_t n = m_.step_dates.size();
    if (m_.max_steps.size() != n || m_.step_fractions.size() != n)
      fail("step_dates, max_steps and step_fractions differ in size");
    w_.card("7", heading("DLT CON", {"NDLTDATE", "DLTFLOOR"}), [&] {
      w_.data(Line().i(static_cast<long long>(n)).f(m_.min_step));
    });
    // Automatic dates become the start day here; the step lists after it have no automatic value,
    // so a NaN in them throws.
    list("8", heading("DLT DATE", {"DLTDATE"}), reals(r_.dates(m_.step_dates)));
    list("9", heading("DLT MAX", {"DLTMAXT"}), reals(m_.max_steps));
    list("10", heading("DLT FRN", {"DLTFRAC"}), reals(m_.step_fractions));

    per_wb("11", heading("DLT LIMT", {"WBSW11A", "WBSW11B"}), [](const WaterbodyInput& w, int) {
      return Line().a(w.diffusion_limit).a(w.wave_limit);
    });
    per_br("12", heading("BRANCH G", {"USEG", "DSEG", "BRCARD3", "BRCARD4", "BRCARD5",
                                      "BRCARD6", "NLAYMIN", "BRSLOPE"}),
           [&](const BranchInput& b, int n) {
             // The segment range comes from the numbering in layout_of, while the neighbours are
             // written as the description gives them. chain_branches can fill those in beforehand.
             return Line().i(L_.useg[static_cast<std::size_t>(n - 1)])
                 .i(L_.dseg[static_cast<std::size_t>(n - 1)])
                 .i(b.upstream).i(b.downstream).i(b.card5).i(b.card6).i(b.min_layers)
                 .f(b.slope);
           });
    per_wb("13", heading("LOCATION", {"WBLAT", "WBLONG", "WBELBOT", "BRFIRST", "BRLAST",
                                      "WBCARD6"}),
           [&](const WaterbodyInput& w, int n) {
             // The branch range is derived from the branch counts of the waterbodies. An automatic
             // reference branch is the waterbody's first branch, so with counts of 2 and 1 the
             // second waterbody refers to branch 3.
             int first = L_.brfirst[static_cast<std::size_t>(n - 1)];
             return Line().f(w.latitude).f(w.longitude).f(w.bottom_elevation).i(first)
                 .i(L_.brlast[static_cast<std::size_t>(n - 1)])
                 .i(w.reference_branch == AUTO_INT ? first : w.reference_branch);
           });
    per_wb("14", heading("INIT CND", {"WBTINIT", "WBR14B", "WATERTYP"}),
           [](const WaterbodyInput& w, int) {
             return Line().f(w.initial_temperature).f(w.initial_ice).a(w.water_type);
           });
    per_wb("15", heading("CALCULAT", {"VBC", "EBC", "MBC", "PQC", "EVC", "PRC"}),
           [](const WaterbodyInput& w, int) {
             return Line().a(w.volume_balance).a(w.heat_balance).a(w.mass_balance)
                 .a(w.inflow_density).a(w.evaporation).a(w.precipitation);
           });
    per_wb("16", heading("DEAD SEA", {"WINDC", "QINC", "QOUTC", "HEATC"}),
           [](const WaterbodyInput& w, int) {
             return Line().a(w.wind_input).a(w.inflow_input).a(w.outflow_input)
                 .a(w.radiation_input);
           });
    per_br("17", heading("INTERPOL", {"QINIC", "DTRIC", "HDIC"}), [](const BranchInput& b, int) {
      return Line().a(b.inflow_interpolate).a(b.distributed_interpolate).a(b.head_interpolate);
    });
    per_wb("18", heading("HEAT EXCH", {"SLHTC", "SROC", "RHEVC", "METIC", "FETCHC", "AFW",
                                       "BFW", "CFW", "WINDH"}),
           [](const WaterbodyInput& w, int) {
             return Line().a(w.heat_exchange).a(w.read_short_wave).a(w.virtual_wind)
                 .a(w.meteo_interpolate).a(w.wind_fetch)
                 .f(w.wind_a).f(w.wind_b).f(w.wind_c).f(w.wind_height);
           });
    per_wb("19", heading("ICE COVER", {"ICEC", "SLICEC", "ALBEDO", "HWI", "BETAI",
                                       "GAMMAI", "ICEMIN", "ICET2"}),
           [](const WaterbodyInput& w, int) {
             return Line().a(w.ice).a(w.ice_detail).f(w.ice_albedo).f(w.ice_heat_transfer)
                 .f(w.ice_absorbed).f(w.ice_extinction).f(w.ice_thickness_limit)
                 .f(w.ice_temperature_limit);
           });
    per_wb("20", heading("TRANSPORT", {"SLTRC", "THETA"}), [](const WaterbodyInput& w, int) {
      return Line().a(w.scheme).f(w.implicit_weight);
    });
    per_wb("21", heading("HYD COEF", {"AX", "DX", "CBHE", "TSED", "FI", "TSEDF", "FRICC"}),
           [](const WaterbodyInput& w, int) {
             return Line().f(w.horizontal_viscosity).f(w.horizontal_diffusivity)
                 .f(w.sediment_heat_coef).f(w.sediment_temperature).f(w.surface_friction)
                 .f(w.sediment_sw_fraction).a(w.friction_word);
           });
    per_wb("22", heading("EDDY VISC", {"AZC", "AZSLC", "AZMAX"}), [](const WaterbodyInput& w, int) {
      return Line().a(w.closure).a(w.implicit_viscosity).f(w.max_viscosity);
    });
  }

  // ---- cards 23 to 62
  static Line end_spec(const EndSpec& e, const Resolver& r, int segment) {
    // An automatic range covers the whole depth, from the top of layer 2 down to the bottom. The
    // segment serves only to find the waterbody; the callers pass the upstream segment for both
    // ends of a structure.
    int w = r.wb_of(segment);
    return Line().a(e.placement)
        .f(is_auto(e.etop) ? r.level(w, 1.0) : e.etop)
        .f(is_auto(e.ebot) ? r.bottom(w) : e.ebot)
        .i(e.ktop).i(r.kbot(e.kbot));
  }
  static Line gas_spec(const GasSpec& g) {
    // Spillways and gates share this form on cards 30 and 35.
    return Line().a(g.word).i(g.equation).f(g.a).f(g.b).f(g.c);
  }

  void structure_cards() {
    // These counts tell how many structures of a branch to expect in the lists that follow.
    w_.card("23.1", heading("N STRC", {"NSTRBR"}), [&] {
      for (int b = 1; b <= nbr(); ++b)
        w_.data(Line().i(static_cast<long long>(r_.br(b).structures.size())));
    });
    // One property per card, with the lines grouped by branch. A branch starts on a new line even
    // when the previous one did not fill its last, and a branch without structures gives a
    // label-only line, so the number of lines depends on the counts of card 23.1.
    auto per_branch_list = [&](const std::string& id, const std::string& head, auto field) {
      w_.card(id, head, [&] {
        for (int b = 1; b <= nbr(); ++b) {
          std::vector<std::string> v;
          for (const OutletStructure& s : r_.br(b).structures) v.push_back(field(s, b));
          w_.values(v);
        }
      });
    };
    per_branch_list("23.2", heading("STR INT", {"STRINTPW"}),
                    [](const OutletStructure& s, int) { return format_word(s.interpolate); });
    per_branch_list("23.3", heading("STR TOP", {"STRKTOP"}),
                    [](const OutletStructure& s, int) { return format_int(s.ktop); });
    per_branch_list("23.4", heading("STR BOT", {"STRKBOT"}),
                    [&](const OutletStructure& s, int) { return format_int(r_.kbot(s.kbot)); });
    per_branch_list("23.5", heading("SINK TYP", {"STRSINK"}),
                    [](const OutletStructure& s, int) { return format_word(s.sink); });
    per_branch_list("23.6", heading("E STR", {"STRELEV"}), [&](const OutletStructure& s, int b) {
      // An automatic outlet lies a tenth of the depth above the bottom of the branch's waterbody:
      // 0.4 m above it for a depth of 4 m. branch_wb is indexed from 0 but holds numbers from 1.
      int w = L_.branch_wb[static_cast<std::size_t>(b - 1)];
      return format_real(is_auto(s.elevation) ? r_.level(w, 0.1) : s.elevation);
    });
    per_branch_list("23.7", heading("W STR", {"STRWIDTH"}),
                    [](const OutletStructure& s, int) { return format_real(s.width); });

    // pipes
    auto pseg = [&](int s) { return r_.seg(s, r_.last_seg_br1()); };
    per_item("24", heading("PIPES", {"IUPI", "IDPI", "EUPI", "EDPI", "WPI", "DLXPI", "FPI",
                                     "FMINPI", "LATPIC"}),
             m_.pipes, [&](const Pipe& p, int) {
               // The upstream segment is resolved first because automatic elevations depend on its
               // waterbody. It defaults to the last active segment of branch 1, and both pipe ends
               // then lie a tenth of the depth above the bottom.
               int u = pseg(p.useg);
               return Line().i(u).i(p.dseg).f(r_.elev(p.eup, u, 0.1)).f(r_.elev(p.edn, u, 0.1))
                   .f(p.diameter).f(p.length).f(p.friction).f(p.loss).a(p.direction);
             });
    per_item("25", heading("PIPE UP", {"PUPIC", "ETUPI", "EBUPI", "KTUPI", "KBUPI"}), m_.pipes,
             [&](const Pipe& p, int) { return end_spec(p.up, r_, pseg(p.useg)); });
    per_item("26", heading("PIPE DOWN", {"PDPIC", "ETDPI", "EBDPI", "KTDPI", "KBDPI"}), m_.pipes,
             [&](const Pipe& p, int) { return end_spec(p.down, r_, pseg(p.useg)); });

    // spillways
    per_item("27", heading("SPILLWAY", {"IUSP", "IDSP", "ESP", "A1SP", "B1SP", "A2SP", "B2SP",
                                        "LATSPC"}),
             m_.spillways, [&](const Spillway& s, int) {
               // The default crest is at 0.9 of the depth. With the default water surface near
               // 0.75 of the depth, water usually has to rise before it spills.
               int u = pseg(s.useg);
               return Line().i(u).i(s.dseg).f(r_.elev(s.crest, u, 0.9)).f(s.free_coef)
                   .f(s.free_exp).f(s.sub_coef).f(s.sub_exp).a(s.direction);
             });
    per_item("28", heading("SPILL UP", {"PUSPC", "ETUSP", "EBUSP", "KTUSP", "KBUSP"}),
             m_.spillways, [&](const Spillway& s, int) { return end_spec(s.up, r_, pseg(s.useg)); });
    per_item("29", heading("SPILL DOWN", {"PDSPC", "ETDSP", "EBDSP", "KTDSP", "KBDSP"}),
             m_.spillways, [&](const Spillway& s, int) { return end_spec(s.down, r_, pseg(s.useg)); });
    per_item("30", heading("SPILL GAS", {"GASSPC", "EQSP", "AGASSP", "BGASSP", "CGASSP"}),
             m_.spillways, [](const Spillway& s, int) { return gas_spec(s.gas); });

    // gates
    per_item("31", heading("GATES", {"IUGT", "IDGT", "EGT", "A1GT", "B1GT", "G1GT", "A2GT",
                                     "B2GT", "G2GT", "LATGTC"}),
             m_.gates, [&](const Gate& g, int) {
               // Unlike a spillway, a gate has its default crest low, at a tenth of the depth, so
               // it lies under the default water surface.
               int u = pseg(g.useg);
               return Line().i(u).i(g.dseg).f(r_.elev(g.crest, u, 0.1)).f(g.free_coef)
                   .f(g.free_head_exp).f(g.free_open_exp).f(g.sub_coef).f(g.sub_head_exp)
                   .f(g.sub_open_exp).a(g.direction);
             });
    per_item("32", heading("GATE WEIR", {"GTA1", "GTB1", "GTA2", "GTB2", "DYNGTC"}), m_.gates,
             [](const Gate& g, int) {
               return Line().f(g.weir_free_coef).f(g.weir_free_exp).f(g.weir_sub_coef)
                   .f(g.weir_sub_exp).a(g.mode);
             });
    per_item("33", heading("GATE UP", {"PUGTC", "ETUGT", "EBUGT", "KTUGT", "KBUGT"}), m_.gates,
             [&](const Gate& g, int) { return end_spec(g.up, r_, pseg(g.useg)); });
    per_item("34", heading("GATE DOWN", {"PDGTC", "ETDGT", "EBDGT", "KTDGT", "KBDGT"}), m_.gates,
             [&](const Gate& g, int) { return end_spec(g.down, r_, pseg(g.useg)); });
    per_item("35", heading("GATE GAS", {"GASGTC", "EQGT", "AGASGT", "BGASGT", "CGASGT"}),
             m_.gates, [](const Gate& g, int) { return gas_spec(g.gas); });

    // pumps
    per_item("36", heading("PUMPS 1", {"IUPU", "IDPU", "EPU", "STRTPU", "ENDPU", "EONPU",
                                       "EOFFPU", "QPU", "LATPUC"}),
             m_.pumps, [&](const Pump& p, int) {
               // Automatic pump values make it available throughout: from the start day to one day
               // past the end of the run. The switch-on level at half the depth lies above the
               // switch-off level at a quarter; for a depth of 4 m that is 2 m and 1 m above the
               // bottom.
               int u = pseg(p.useg);
               return Line().i(u).i(p.dseg).f(r_.elev(p.elevation, u, 0.1))
                   .f(is_auto(p.start) ? m_.start_day : p.start)
                   .f(is_auto(p.end) ? m_.end_day + 1.0 : p.end)
                   .f(r_.elev(p.elevation_on, u, 0.5)).f(r_.elev(p.elevation_off, u, 0.25))
                   .f(p.flow).a(p.direction);
             });
    per_item("37", heading("PUMPS 2", {"PPUC", "ETPU", "EBPU", "KTPU", "KBPU"}), m_.pumps,
             [&](const Pump& p, int) {
               // The same defaults as end_spec, but read from the pump itself, which has a single
               // set of placement values and no separate ends.
               int u = pseg(p.useg);
               int w = r_.wb_of(u);
               return Line().a(p.placement)
                   .f(is_auto(p.etop) ? r_.level(w, 1.0) : p.etop)
                   .f(is_auto(p.ebot) ? r_.bottom(w) : p.ebot)
                   .i(p.ktop).i(r_.kbot(p.kbot));
             });

    // internal barriers
    auto bseg = [&](const Barrier& b) {
      // The default is the second active segment of branch 1. In a branch of one segment the
      // minimum brings it back to that segment, so the number stays inside the branch.
      return r_.seg(b.segment, std::min(r_.first_seg_br1() + 1, r_.last_seg_br1()));
    };
    {
      // The file stores these by property and not by barrier, so one pass fills three columns in
      // the same order; entry n of each card belongs to barrier n.
      std::vector<int> seg, top, bot;
      for (const Barrier& b : m_.barriers) {
        seg.push_back(bseg(b));
        top.push_back(b.ktop);
        bot.push_back(r_.kbot(b.kbot));
      }
      list("38", heading("INT WEIR", {"BARSEG"}), ints(seg));
      list("39", heading("INT TOP", {"BARKTOP"}), ints(top));
      list("40", heading("INT BOT", {"BARKBOT"}), ints(bot));
    }

    // withdrawals
    {
      // One column for each of the cards 41 to 53. They are filled in a single pass, so a new
      // property needs a column, a push_back in the loop and a list call at the right place in the
      // card order.
      std::vector<std::string> intp, eltype, sink, width, depth, group, qlim, prior, seg,
          elev, emin, ktop, kbot;
      int n = 0;
      for (const Withdrawal& d : m_.withdrawals) {
        // Counts from 1 and serves as the default group below: the third withdrawal goes into
        // group 3, so withdrawals left automatic do not share a group.
        ++n;
        // Resolved before the elevations, because the waterbody of this segment supplies the
        // default level and the lowest elevation.
        int s = r_.seg(d.segment, r_.last_seg_br1());
        int w = r_.wb_of(s);
        intp.push_back(format_word(d.interpolate));
        eltype.push_back(format_word(d.elevation_type));
        sink.push_back(format_word(d.sink));
        width.push_back(format_real(d.width));
        depth.push_back(format_real(d.depth));
        group.push_back(format_int(d.group == AUTO_INT ? n : d.group));
        qlim.push_back(format_real(d.flow_limit));
        prior.push_back(format_int(d.priority));
        seg.push_back(format_int(s));
        // By default a withdrawal sits a tenth of the depth above the bottom and may draw down to
        // the bottom itself.
        elev.push_back(format_real(is_auto(d.elevation) ? r_.level(w, 0.1) : d.elevation));
        emin.push_back(format_real(is_auto(d.min_elevation) ? r_.bottom(w) : d.min_elevation));
        ktop.push_back(format_int(d.ktop));
        kbot.push_back(format_int(r_.kbot(d.kbot)));
      }
      list("41", heading("WD INT", {"WDINTPW"}), intp);
      list("42", heading("WD ETYPE", {"WDELTYPE"}), eltype);
      list("43", heading("WD SINK", {"WDSINK"}), sink);
      list("44", heading("WD WIDTH", {"WDWIDTH"}), width);
      list("45", heading("WD DEPTH", {"WDDEPTH"}), depth);
      list("46", heading("WD GROUP", {"WDGROUP"}), group);
      list("47", heading("WD QLIM", {"WDQLIM"}), qlim);
      list("48", heading("WD PRIOR", {"WDPRIOR"}), prior);
      list("49", heading("WD SEG", {"IWD"}), seg);
      list("50", heading("WD ELEV", {"EWD"}), elev);
      list("51", heading("WD EMIN", {"WDEMIN"}), emin);
      list("52", heading("WD KTOP", {"WDKTOP"}), ktop);
      list("53", heading("WD KBOT", {"WDKBOT"}), kbot);
    }

    // The count is taken from the list that card 55 writes, so the two cannot disagree. Card 56
    // does the same for the rules of card 57.
    w_.card("54", heading("BLENDING", {"BLENDWD", "NBLENDT"}), [&] {
      w_.data(Line().a(m_.blend_word).i(static_cast<long long>(m_.blend_times.size())));
    });
    list("55", heading("BLEND T", {"BLENDT"}), reals(m_.blend_times));
    w_.card("56", heading("AVOID", {"AVOIDWD", "NAVRULE"}), [&] {
      w_.data(Line().a(m_.avoid_word).i(static_cast<long long>(m_.avoidance_rules.size())));
    });
    per_item("57", heading("AV RULES", {"AVVAR", "AVMINMAX", "AVLIMIT", "AVGROUP"}),
             m_.avoidance_rules, [](const AvoidanceRule& a, int) {
               return Line().a(a.quantity).a(a.minmax).f(a.limit).i(a.group);
             });

    // tributaries
    {
      std::vector<std::string> place, intp, seg, top, bot;
      for (const Tributary& t : m_.tributaries) {
        // Tributaries default to the first active segment of branch 1, at the upstream end,
        // whereas withdrawals default to the last.
        int s = r_.seg(t.segment, r_.first_seg_br1());
        int w = r_.wb_of(s);
        place.push_back(format_word(t.placement));
        intp.push_back(format_word(t.interpolate));
        seg.push_back(format_int(s));
        // An automatic range spans the full depth of the waterbody that the tributary enters.
        top.push_back(format_real(is_auto(t.etop) ? r_.level(w, 1.0) : t.etop));
        bot.push_back(format_real(is_auto(t.ebot) ? r_.bottom(w) : t.ebot));
      }
      list("58", heading("TRIB PL", {"TRPLACE"}), place);
      list("59", heading("TRIB INT", {"TRINTPW"}), intp);
      list("60", heading("TRIB SEG", {"ITR"}), seg);
      list("61", heading("TRIB TOP", {"TRETOP"}), top);
      list("62", heading("TRIB BOT", {"TREBOT"}), bot);
    }
  }

  // ---- cards 63 to 85
  void schedule(const std::string& card, const char* name, bool with_segments,
                OutputSchedule WaterbodyInput::*member) {
    // The sizes are checked for all waterbodies before the first card is written, because one
    // count stands for both dates and frequencies. member selects which of a waterbody's schedules
    // is meant.
    for (int w = 1; w <= nwb(); ++w) {
      const OutputSchedule& o = r_.wb(w).*member;
      if (o.dates.size() != o.freqs.size())
        fail(std::string(name) + " schedule of waterbody " + std::to_string(w) +
             ": dates and freqs differ in size");
    }
    // The heading has an empty third name when the schedule has no segment list; heading strips
    // the blanks that this leaves at the end.
    w_.card(card + ".1", heading(name, {"WORD", "NDATE", with_segments ? "NSEG" : ""}), [&] {
      for (int w = 1; w <= nwb(); ++w) {
        const OutputSchedule& o = r_.wb(w).*member;
        Line l;
        l.a(o.word).i(static_cast<long long>(o.dates.size()));
        // Counts the resolved segments, so an automatic list is announced with the same number of
        // entries as card .4 writes.
        if (with_segments) l.i(static_cast<long long>(r_.segments(o, w).size()));
        w_.data(l);
      }
    });
    w_.card(card + ".2", heading(name, {"DATES"}), [&] {
      // The lists are grouped by waterbody, each starting on its own line. A waterbody without
      // dates still gets a label-only line.
      for (int w = 1; w <= nwb(); ++w) w_.values(reals(r_.dates((r_.wb(w).*member).dates)));
    });
    w_.card(card + ".3", heading(name, {"FREQS"}), [&] {
      for (int w = 1; w <= nwb(); ++w) w_.values(reals((r_.wb(w).*member).freqs));
    });
    // Schedules without segments have three cards, not four, so the card number alone does not
    // tell how many parts follow.
    if (with_segments)
      w_.card(card + ".4", heading(name, {"SEGMENTS"}), [&] {
        for (int w = 1; w <= nwb(); ++w) w_.values(ints(r_.segments(r_.wb(w).*member, w)));
      });
  }

  static void check_dates(const std::vector<double>& d, const std::vector<double>& f,
                          const char* what) {
    // The counterpart of the size check in schedule, for the schedules that belong to the model
    // and not to a waterbody.
    if (d.size() != f.size()) fail(std::string(what) + ": dates and freqs differ in size");
  }

  void output_cards() {
    per_br("63", heading("DST TRIB", {"DTRC"}), [](const BranchInput& b, int) {
      return Line().a(b.distributed_tributary);
    });
    w_.card("64", heading("TRANSFER", {"TRFBRSRC", "TRFKTSRC", "TRFKBSRC", "TRFBRDST",
                                       "TRFKTDST", "TRFKBDST"}), [&] {
      Line l;
      for (int v : m_.transfer) l.i(v);
      w_.data(l);
    });
    w_.card("65.1", heading("PRINTER", {"PRINTWD"}), [&] { w_.data(Line().a(m_.printer)); });
    w_.card("65.2", heading("HYD PRIN", {"SLOTSW"}), [&] {
      // One group per quantity with a word for each waterbody. Quantities missing from the map are
      // written with their default word, so the card has all 15 groups whatever the description
      // sets.
      for (int q = 1; q <= 15; ++q) {
        const HydroQuantityInput h = entry(m_.hydro, q);
        w_.values(word_fields(h.by_wb, h.word, nwb(), "hydro quantity words"));
      }
    });
    // Snapshot, profile and spreadsheet output have a segment list; the other four schedules do
    // not.
    schedule("66", "SNP", true, &WaterbodyInput::snapshot);
    schedule("67", "SCR", false, &WaterbodyInput::screen);
    schedule("68", "PRF", true, &WaterbodyInput::profile);
    schedule("69", "SPR", true, &WaterbodyInput::spreadsheet);
    schedule("70", "VPL", false, &WaterbodyInput::vector);
    schedule("71", "CPL", false, &WaterbodyInput::contour);
    schedule("72", "FLX", false, &WaterbodyInput::flux);

    const TimeSeriesOutput& ts = m_.time_series;
    check_dates(ts.dates, ts.freqs, "time-series schedule");
    w_.card("73", heading("TSR PLOT", {"TSWORD", "NTSDATE", "NTSOUT"}), [&] {
      w_.data(Line().a(ts.word).i(static_cast<long long>(ts.dates.size()))
                  .i(static_cast<long long>(ts.stations.size())));
    });
    list("74", heading("TSR DATE", {"TSDATE"}), reals(r_.dates(ts.dates)));
    list("75", heading("TSR FREQ", {"TSFREQ"}), reals(ts.freqs));
    {
      std::vector<int> seg;
      std::vector<double> depth;
      for (const TimeSeriesStation& s : ts.stations) {
        // A station without a segment is placed in the last active segment of branch 1. Segments
        // and depths are collected together so that entry n of cards 76 and 77 describes the same
        // station.
        seg.push_back(r_.seg(s.segment, r_.last_seg_br1()));
        depth.push_back(s.depth);
      }
      list("76", heading("TSR SEG", {"TSSEG"}), ints(seg));
      list("77", heading("TSR DEPTH", {"TSDEPTH"}), reals(depth));
    }

    const WithdrawalOutput& wo = m_.withdrawal_output;
    check_dates(wo.dates, wo.freqs, "withdrawal-output schedule");
    w_.card("78", heading("WDO PLOT", {"WDOUTWD", "NWDODATE", "NSEGOUT", "WDOUTWDW",
                                       "BLENDOUT"}), [&] {
      // The segments written here and on card 81 are the given ones; there is no automatic list as
      // in the waterbody schedules.
      w_.data(Line().a(wo.word).i(static_cast<long long>(wo.dates.size()))
                  .i(static_cast<long long>(wo.segments.size())).a(wo.per_withdrawal)
                  .a(wo.blending));
    });
    list("79", heading("WDO DATE", {"WDODATE"}), reals(r_.dates(wo.dates)));
    list("80", heading("WDO FREQ", {"WDOFREQ"}), reals(wo.freqs));
    list("81", heading("WDO SEG", {"WDOSEG"}), ints(wo.segments));

    const RestartControl& rs = m_.restart;
    check_dates(rs.dates, rs.freqs, "restart schedule");
    w_.card("82", heading("RESTART", {"RSOWD", "NRSODATE", "RSIWD"}), [&] {
      // The number of dates stands between the two words, and cards 83 and 84 each hold that many
      // values.
      w_.data(Line().a(rs.write).i(static_cast<long long>(rs.dates.size())).a(rs.read));
    });
    list("83", heading("RSO DATE", {"RSODATE"}), reals(r_.dates(rs.dates)));
    list("84", heading("RSO FREQ", {"RSOFREQ"}), reals(rs.freqs));

    w_.card("85", heading("CST COMP", {"CONSTWD", "ALGWD", "KINFREQ"}), [&] {
      w_.data(Line().a(m_.constituents_word).a(m_.algae_word).i(m_.kinetics_frequency));
    });
  }

  // ---- card 86
  ConstituentInput constituent(int p) const {
    // Works on a copy and fills in what the description leaves out. The cards 86.1 and 86.4 to
    // 86.9 go through here, so a constituent that the description does not mention still has a
    // name, a title and an initial value.
    ConstituentInput c = entry(m_.constituents, p);
    ConstituentDefault d = constituent_default(L_, p);
    if (c.name.empty()) c.name = d.name;
    if (c.title.empty()) c.title = d.title;
    if (is_auto(c.initial)) c.initial = d.initial;
    return c;
  }

  void constituent_cards() {
    const int nc = L_.cix.NCONST;
    w_.card("86.1", heading("CST ACTV", {"NAME", "ACTIVE"}), [&] {
      for (int p = 1; p <= nc; ++p) {
        ConstituentInput c = constituent(p);
        // The name itself stands in the first field, so no label is put before it and poisoning
        // cannot touch it.
        w_.bare(Line().a(c.name).a(c.active).str());
      }
    });
    w_.card("86.2", heading("CST DERI", {"NAME", "WORDS"}), [&] {
      for (int j = 1; j <= 23; ++j) {
        const DerivedInput d = entry(m_.derived, j);
        const std::vector<std::string> words =
            word_fields(d.by_wb, d.word, nwb(), "derived quantity words");
        // As on card 86.1 the name takes the place of the label. It is widened to a full field so
        // that the words after it start in column 9.
        std::string s = format_word(d.name.empty() ? DERIVED_DEFAULTS[j - 1].name : d.name);
        // The first 9 words follow the name; further words run 9 to a line
        // from column 1 (no label field).
        for (std::size_t n = 0; n < words.size(); ++n) {
          // With ten waterbodies the first line holds the name and nine words, and the tenth word
          // starts a new line in column 1. Testing before the word is added avoids an empty line
          // when there are exactly nine.
          if (n > 0 && n % 9 == 0) {
            w_.bare(s);
            s.clear();
          }
          s += words[n];
        }
        w_.bare(s);
      }
    });
    w_.card("86.3", heading("CST FLUX", {"WORDS"}), [&] {
      // The fluxes are known by number only. Those without an entry in the map get the default
      // word, so the number of groups does not depend on the description.
      for (int k = 1; k <= 79; ++k) {
        const FluxInput fl = entry(m_.fluxes, k);
        w_.values(word_fields(fl.by_wb, fl.word, nwb(), "flux words"));
      }
    });
    // Builds cards 86.4 to 86.9: one group per constituent, each starting a new line. The width of
    // a group differs by card: waterbodies, branches or tributaries.
    auto per_constituent = [&](const std::string& id, const std::string& head, auto fields) {
      w_.card(id, head, [&] {
        for (int p = 1; p <= nc; ++p) w_.values(fields(constituent(p)));
      });
    };
    per_constituent("86.4", heading("CST ICON", {"CONSTINIT"}), [&](const ConstituentInput& c) {
      return real_fields(c.initial_by_wb, c.initial, nwb(), "initial values");
    });
    per_constituent("86.5", heading("CST PRIN", {"CONSTWBSW"}), [&](const ConstituentInput& c) {
      return word_fields(c.output_by_wb, c.output, nwb(), "output words");
    });
    per_constituent("86.6", heading("CIN CON", {"INFLOW"}), [&](const ConstituentInput& c) {
      return word_fields(c.inflow_by_branch, c.inflow, nbr(), "inflow words");
    });
    // Without tributaries the count is 0 and a constituent gives a label-only line, so the card
    // keeps one line per constituent.
    per_constituent("86.7", heading("CTR CON", {"TRIB"}), [&](const ConstituentInput& c) {
      return word_fields(c.tributary_by_trib, c.tributary, L_.NTRIB, "tributary words");
    });
    per_constituent("86.8", heading("CDT CON", {"DISTRIB"}), [&](const ConstituentInput& c) {
      return word_fields(c.distributed_by_branch, c.distributed, nbr(), "distributed words");
    });
    per_constituent("86.9", heading("CPR CON", {"PRECIP"}), [&](const ConstituentInput& c) {
      return word_fields(c.precipitation_by_branch, c.precipitation, nbr(), "precipitation words");
    });
  }

  // ---- cards 87 to 125
  const EpiphytonGroup& epi(int g) const {
    // With no epiphyton groups the placeholder stands in for group 1. Without it the index would
    // reach into an empty vector, since callers loop to NEPIM, which is at least 1.
    return m_.epiphyton.empty() ? m_.epiphyton_placeholder
                                : m_.epiphyton[static_cast<std::size_t>(g - 1)];
  }

  // Cards 94 to 96: the first group after the header lines, every further
  // group on the following lines without header lines.
  template <class F>
  void epiphyton_card(const std::string& id, const std::string& head, F fields) {
    // Loops to NEPIM and not NEPIG, so the card holds one group of values even in a model without
    // epiphyton.
    w_.card(id, head, [&] {
      for (int g = 1; g <= L_.NEPIM; ++g) w_.values(fields(epi(g)));
    });
  }

  void kinetic_cards() {
    using K = WaterbodyKinetics;
    // Narrows per_wb to the kinetics of a waterbody, so the callbacks for these cards deal with
    // nothing else.
    auto kin = [&](const std::string& id, const std::string& head, auto line) {
      per_wb(id, head, [&](const WaterbodyInput& w, int) { return line(w.kinetics); });
    };
    kin("87", heading("EX COEF", {"EXH2O", "EXSS", "EXOM", "BETA", "EXC", "EXIC"}),
        [](const K& k) {
          return Line().f(k.EXTWATER).f(k.EXTISS).f(k.EXTORG).f(k.SWSURFFR).a(k.WBK87SW)
              .a(k.WBK87WB);
        });
    {
      // One value per algal group in a running list, unlike cards 91 to 93, which use a line per
      // group.
      std::vector<double> ext;
      for (const AlgalGroup& a : m_.algae) ext.push_back(a.ALGEXT);
      list("88", heading("ALG EX", {"ALGEXT"}), reals(ext));
    }
    per_item("89", heading("GENERIC", {"CGQ10", "CG0DK", "CG1DK", "CGS"}), m_.generics,
             [](const GenericConstituent& g, int) {
               return Line().f(g.GENTHETA).f(g.GENK0).f(g.GENK1).f(g.GENSETV);
             });
    {
      std::vector<double> s;
      for (const SuspendedSolids& x : m_.solids) s.push_back(x.SSSETV);
      list("90", heading("S SOLIDS", {"SSS"}), reals(s));
    }
    per_item("91", heading("ALGAL RATE", {"AG", "AR", "AE", "AM", "AS", "AHSP", "AHSN",
                                          "AHSSI", "ASAT"}),
             m_.algae, [](const AlgalGroup& a, int) {
               return Line().f(a.ALGGMAX).f(a.ALGRMAX).f(a.ALGEMAX).f(a.ALGMMAX).f(a.ALGSETV)
                   .f(a.ALGKSP).f(a.ALGKSN).f(a.ALGKSSI).f(a.ALGISAT);
             });
    per_item("92", heading("ALGAL TEMP", {"AT1", "AT2", "AT3", "AT4", "AK1", "AK2", "AK3",
                                          "AK4"}),
             m_.algae, [](const AlgalGroup& a, int) {
               return Line().f(a.ALGTC1).f(a.ALGTC2).f(a.ALGTC3).f(a.ALGTC4).f(a.ALGKC1)
                   .f(a.ALGKC2).f(a.ALGKC3).f(a.ALGKC4);
             });
    per_item("93", heading("ALG STOI", {"ALGP", "ALGN", "ALGC", "ALGSI", "ACHLA", "ALPOM",
                                        "ANEQN", "ANPR", "ZPREF"}),
             m_.algae, [](const AlgalGroup& a, int) {
               return Line().f(a.ALGPFR).f(a.ALGNFR).f(a.ALGCFR).f(a.ALGSIFR).f(a.ALGCHLR)
                   .f(a.ALGPOMFR).i(a.ALGNH4OPT).f(a.ALGNH4KS).f(a.ALGZPREF);
             });
    // Words and values per waterbody, so a group can take several lines when there are more than
    // nine waterbodies.
    epiphyton_card("94", heading("EPIPHYTE", {"EPIC"}), [&](const EpiphytonGroup& e) {
      return word_fields(e.compute_by_wb, e.compute, nwb(), "epiphyton words");
    });
    epiphyton_card("95", heading("EPI PRIN", {"EPRC"}), [&](const EpiphytonGroup& e) {
      return word_fields(e.output_by_wb, e.output, nwb(), "epiphyton output words");
    });
    epiphyton_card("96", heading("EPI INIT", {"EPICI"}), [&](const EpiphytonGroup& e) {
      return real_fields(e.initial_by_wb, e.initial, nwb(), "epiphyton initial values");
    });
    // From here to card 100 the real groups are used. With none, per_item writes an empty line and
    // the placeholder's rates do not appear.
    per_item("97", heading("EPI RATE", {"EG", "ER", "EE", "EM", "EB", "EHSP", "EHSN", "EHSSI"}),
             m_.epiphyton, [](const EpiphytonGroup& e, int) {
               return Line().f(e.EPIGMAX).f(e.EPIRMAX).f(e.EPIEMAX).f(e.EPIMMAX).f(e.EPIK97E)
                   .f(e.EPIKSP).f(e.EPIKSN).f(e.EPIKSSI);
             });
    per_item("98", heading("EPI HALF", {"ESAT", "EHS", "ENEQN", "ENPR"}), m_.epiphyton,
             [](const EpiphytonGroup& e, int) {
               return Line().f(e.EPIISAT).f(e.EPIKSB).i(e.EPINH4OPT).f(e.EPINH4KS);
             });
    per_item("99", heading("EPI TEMP", {"ET1", "ET2", "ET3", "ET4", "EK1", "EK2", "EK3", "EK4"}),
             m_.epiphyton, [](const EpiphytonGroup& e, int) {
               return Line().f(e.EPITC1).f(e.EPITC2).f(e.EPITC3).f(e.EPITC4).f(e.EPIKC1)
                   .f(e.EPIKC2).f(e.EPIKC3).f(e.EPIKC4);
             });
    per_item("100", heading("EPI STOI", {"EP", "EN", "EC", "ESI", "ECHLA", "EPOM"}),
             m_.epiphyton, [](const EpiphytonGroup& e, int) {
               return Line().f(e.EPIPFR).f(e.EPINFR).f(e.EPICFR).f(e.EPISIFR).f(e.EPIS100E)
                   .f(e.EPIPOMFR);
             });
    // Zooplankton is a single set without a count, so cards 101 to 103 are written in full whether
    // or not it is simulated.
    const Zooplankton& z = m_.zooplankton;
    w_.card("101", heading("ZOOP RATE", {"ZG", "ZR", "ZM", "ZEFF", "PREFP", "ZOOMIN", "ZS2P",
                                         "ZFLOOR"}), [&] {
      w_.data(Line().f(z.ZOOGRZMAX).f(z.ZOORATE2).f(z.ZOORATE3).f(z.ZOOASSIM).f(z.ZOOHSAT)
                  .f(z.ZOOPOMPREF).f(z.ZOOFDMIN).f(z.ZOOFLOOR));
    });
    w_.card("102", heading("ZOOP STOI", {"ZP", "ZN", "ZC", "ZS"}), [&] {
      w_.data(Line().f(z.STOICHP).f(z.STOICHN).f(z.STOICHC).f(z.SETLVEL));
    });
    w_.card("103", heading("ZOOP TEMP", {"ZT1", "ZT2", "ZT3", "ZT4", "ZK1", "ZK2", "ZK3", "ZK4"}),
            [&] {
              w_.data(Line().f(z.TCZOOT1).f(z.TCZOOT2).f(z.TCZOOT3).f(z.TCZOOT4).f(z.TCZOOK1)
                          .f(z.TCZOOK2).f(z.TCZOOK3).f(z.TCZOOK4));
            });
    kin("104", heading("DOM", {"LDOMDK", "RDOMDK", "LRDDK"}), [](const K& k) {
      return Line().f(k.LDOMDK).f(k.RDOMDK).f(k.LRDOMK);
    });
    kin("105", heading("POM", {"LPOMDK", "RPOMDK", "LRPDK", "POMS"}), [](const K& k) {
      return Line().f(k.LPOMDK).f(k.RPOMDK).f(k.LRPOMK).f(k.POMSETV);
    });
    kin("106", heading("OM STOIC", {"ORGP", "ORGN", "ORGC", "ORGSI"}), [](const K& k) {
      return Line().f(k.OMPFR).f(k.OMNFR).f(k.OMCFR).f(k.OMSIFR);
    });
    kin("107", heading("OM RATE", {"OMT1", "OMT2", "OMK1", "OMK2"}), [](const K& k) {
      return Line().f(k.OMTC1).f(k.OMTC2).f(k.OMKC1).f(k.OMKC2);
    });
    per_item("108", heading("CBOD", {"KBOD", "TBOD", "RBOD"}), m_.cbod, [](const CbodGroup& c, int) {
      return Line().f(c.CBODK).f(c.CBODTHETA).f(c.CBODRATIO);
    });
    per_item("109", heading("CBOD STOI", {"BODP", "BODN", "BODC"}), m_.cbod,
             [](const CbodGroup& c, int) { return Line().f(c.CBODPFR).f(c.CBODNFR).f(c.CBODCFR); });
    kin("110", heading("PHOSPHOR", {"PO4R", "PARTP"}), [](const K& k) {
      return Line().f(k.PO4SODFR).f(k.PO4PART);
    });
    kin("111", heading("AMMONIUM", {"NH4R", "NH4DK"}), [](const K& k) {
      return Line().f(k.NH4SODFR).f(k.NH4NITK);
    });
    kin("112", heading("NH4 RATE", {"NH4T1", "NH4T2", "NH4K1", "NH4K2"}), [](const K& k) {
      return Line().f(k.NITTC1).f(k.NITTC2).f(k.NITKC1).f(k.NITKC2);
    });
    kin("113", heading("NITRATE", {"NO3DK", "NO3S"}), [](const K& k) {
      return Line().f(k.DENITK).f(k.NO3SEDK);
    });
    kin("114", heading("NO3 RATE", {"NO3T1", "NO3T2", "NO3K1", "NO3K2"}), [](const K& k) {
      return Line().f(k.DNTTC1).f(k.DNTTC2).f(k.DNTKC1).f(k.DNTKC2);
    });
    kin("115", heading("SILICA", {"DSIR", "PSIDK", "PSIS", "PARTSI"}), [](const K& k) {
      return Line().f(k.DSISODFR).f(k.PBSIDK).f(k.PBSISETV).f(k.DSIPART);
    });
    kin("116", heading("IRON", {"FER", "FES"}), [](const K& k) {
      return Line().f(k.FESODFR).f(k.FESETV);
    });
    kin("117", heading("SED CO2", {"CO2R"}), [](const K& k) { return Line().f(k.TICSODFR); });
    kin("118", heading("STOICH 1", {"O2NH4", "O2OM"}), [](const K& k) {
      return Line().f(k.O2NH4R).f(k.O2OMR);
    });
    per_item("119", heading("STOICH 2", {"O2AR", "O2AG"}), m_.algae, [](const AlgalGroup& a, int) {
      return Line().f(a.ALGO2R).f(a.ALGO2G);
    });
    // Like cards 94 to 96, and unlike 97 to 100, this one includes the placeholder group: without
    // epiphyton it still holds two numbers.
    w_.card("120", heading("STOICH 3", {"O2ER", "O2EG"}), [&] {
      for (int g = 1; g <= L_.NEPIM; ++g) w_.data(Line().f(epi(g).EPIO2R).f(epi(g).EPIO2G));
    });
    w_.card("121", heading("O2 LIMIT", {"O2LIM", "O2SINK"}), [&] {
      w_.data(Line().f(m_.DOANOX).f(m_.DOSINKCOEF));
    });
    kin("122", heading("SEDIMENT", {"SEDC", "PRNSC", "SEDCI", "SEDK", "FSOD", "FSED"}),
        [](const K& k) {
          return Line().a(k.SEDWORD1).a(k.SEDWORD2).f(k.SEDINIT).f(k.SEDDK).f(k.SEDK122E)
              .f(k.SEDK122F);
        });
    kin("123", heading("SOD RATE", {"SODT1", "SODT2", "SODK1", "SODK2"}), [](const K& k) {
      return Line().f(k.SEDTC1).f(k.SEDTC2).f(k.SEDKC1).f(k.SEDKC2);
    });
    {
      std::vector<double> sod;
      // Runs over the segment numbers from 1 to NSEG, boundary segments included, so position in
      // the list equals segment number. Ten segments give a line of nine values and one of a
      // single value.
      for (int s = 1; s <= L_.NSEG; ++s) {
        int w = r_.wb_of(s);
        const WaterbodyKinetics& k = r_.wb(w).kinetics;
        // A value given for the segment replaces the waterbody's general one. It is looked up in
        // the waterbody that holds the segment, so an entry stored under another waterbody has no
        // effect.
        auto it = k.sod_at.find(s);
        sod.push_back(it == k.sod_at.end() ? k.sod : it->second);
      }
      list("124", heading("S DEMAND", {"SOD"}), reals(sod));
    }
    kin("125", heading("REAERATN", {"TYPE", "EQN#", "COEF1", "COEF2", "COEF3", "COEF4"}),
        [](const K& k) {
          return Line().a(k.REAWORD).i(k.REAEQN).f(k.REAK125A).f(k.REAK125B).f(k.REAK125C)
              .f(k.REAK125D);
        });
  }

  // ---- cards 126 to 163: one line per name, one ignored line when there is none
  void file_cards() {
    // The card number is both the id of the card and, less the first number, the row in the table.
    for (int card = FIRST_NAME_CARD; card <= LAST_NAME_CARD; ++card) {
      const NameCard& c = NAME_CARDS[card - FIRST_NAME_CARD];
      w_.card(std::to_string(card), heading(c.head, {}), [&] {
        const int n = name_count(m_, c);
        // Happens for the tributary cards of a model without tributaries.
        if (n == 0) w_.data(Line());
        for (int item = 1; item <= n; ++item) w_.data(Line().text(name_of(m_, c, item), 72));
      });
    }
  }
};

void values_10(InputFile& f, const std::vector<double>& v) {
  // The geometry file has no label fields, so ten values of 8 columns fill a line of 80.
  // Twenty-five values take three lines; an empty list would still add one line.
  std::size_t i = 0;
  do {
    Line l;
    for (std::size_t n = 0; n < 10 && i < v.size(); ++n, ++i) l.f(v[i]);
    f.add(l);
  } while (i < v.size());
}

}  // namespace

// ---------------------------------------------------------------------------
// Formatting

std::string format_int(long long v, int width) {
  std::string s = std::to_string(v);
  // A number that is too long would push later fields out of their columns, so it is refused. The
  // minus sign counts as a column.
  if (static_cast<int>(s.size()) > width)
    fail("integer " + s + " does not fit in " + std::to_string(width) + " columns");
  return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string format_real(double v, int width) {
  // Finds the closest text and then insists that it is the same number. A test that needs rounding
  // must ask for it through round_for_field.
  std::optional<RealCandidate> c = best_real(v, width);
  char buf[64];
  // Seventeen significant digits identify a double exactly, so the message shows the value that
  // was passed and not a rounded one.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  if (!c) fail(std::string("real ") + buf + " cannot be written in " + std::to_string(width) + " columns");
  // The tolerance is relative. 0.1 passes, while one third in 8 columns becomes ".3333333", off by
  // about 3e-8, and throws. For zero both sides are 0, so it passes.
  if (c->error > 1e-12 * std::fabs(v))
    fail(std::string("real ") + buf + " cannot be written in " + std::to_string(width) +
         " columns without changing it (closest: \"" + c->text + "\")");
  return std::string(static_cast<std::size_t>(width) - c->text.size(), ' ') + c->text;
}

double round_for_field(double v, int width) {
  // Returns the number that the field text stands for: one third in 8 columns gives 0.3333333. The
  // result can be passed to format_real with the same width, which then finds a text without
  // error.
  std::optional<RealCandidate> c = best_real(v, width);
  if (!c) fail("real cannot be written in " + std::to_string(width) + " columns");
  return c->value;
}

std::string format_word(std::string_view w, int width) {
  // Words are right-justified, so "ON" in 8 columns gets six blanks before it. A word that already
  // carries its leading blanks passes unchanged if it fills the width.
  if (static_cast<int>(w.size()) > width)
    fail("word \"" + std::string(w) + "\" longer than " + std::to_string(width) + " columns");
  return std::string(static_cast<std::size_t>(width) - w.size(), ' ') + std::string(w);
}

std::string format_text(std::string_view s, int width) {
  // Left-justified, the opposite of format_word; used for text such as titles and file names.
  if (static_cast<int>(s.size()) > width)
    fail("text \"" + std::string(s) + "\" longer than " + std::to_string(width) + " columns");
  return std::string(s) + std::string(static_cast<std::size_t>(width) - s.size(), ' ');
}

// ---------------------------------------------------------------------------
// InputFile

const CardSpan& InputFile::card(std::string_view id) const {
  // Unknown ids throw with the name of the file, since a misspelt card in a test would otherwise
  // be hard to find.
  auto it = cards.find(std::string(id));
  if (it == cards.end()) fail(name + ": no card " + std::string(id));
  return it->second;
}

// k counts data lines from 1, and the result is a line number of the whole file that can go
// straight into line or replace_field. Header lines are not reachable this way.
int InputFile::data_line(std::string_view id, int k) const {
  const CardSpan& s = card(id);
  if (k < 1 || k > s.data_lines)
    fail(name + ": card " + std::string(id) + " has no data line " + std::to_string(k));
  return s.first_data + k - 1;
}

std::string& InputFile::line(int n) {
  // Line numbers start at 1, as in an editor. Both overloads check the range, so a test that edits
  // a line that does not exist fails at once.
  if (n < 1 || n > line_count()) fail(name + ": no line " + std::to_string(n));
  return lines[static_cast<std::size_t>(n - 1)];
}

const std::string& InputFile::line(int n) const {
  if (n < 1 || n > line_count()) fail(name + ": no line " + std::to_string(n));
  return lines[static_cast<std::size_t>(n - 1)];
}

void InputFile::replace_columns(int n, int first, int last, std::string_view t) {
  // Columns count from 1 and last is included. The new text is right-justified and the rest of the
  // range is blanked, so no character of the old field survives.
  if (first < 1 || last < first) fail("bad column range");
  int width = last - first + 1;
  if (static_cast<int>(t.size()) > width) fail("replacement text wider than its columns");
  std::string& s = line(n);
  // Lines may end before the wanted columns, as label-only ones do. Without the padding,
  // std::string::replace would throw when the line stops before the first column.
  if (static_cast<int>(s.size()) < last) s.resize(static_cast<std::size_t>(last), ' ');
  std::string field = std::string(static_cast<std::size_t>(width) - t.size(), ' ') + std::string(t);
  s.replace(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(width), field);
}

void InputFile::replace_field(int n, int field, std::string_view t) {
  // Field 0 is columns 1 to 8, normally the label, so field 2 is columns 17 to 24.
  replace_columns(n, 8 * field + 1, 8 * field + 8, t);
}

void InputFile::remove_line(int n) {
  line(n);  // range check
  lines.erase(lines.begin() + (n - 1));
  for (auto& [id, s] : cards) {
    // For a card without data this is one less than first_data, so the last branch cannot match
    // it.
    int last = s.first_data + s.data_lines - 1;
    if (n < s.first) {
      --s.first;
      --s.first_data;
    } else if (n < s.first_data) {
      --s.header_lines;
      --s.first_data;
    } else if (n <= last) {
      --s.data_lines;
    }
  }
}

void InputFile::insert_line(int n, std::string t) {
  // One past the last line is allowed and appends.
  if (n < 1 || n > line_count() + 1) fail(name + ": cannot insert at line " + std::to_string(n));
  lines.insert(lines.begin() + (n - 1), std::move(t));
  for (auto& [id, s] : cards) {
    int last = s.first_data + s.data_lines - 1;
    if (n <= s.first) {
      ++s.first;
      ++s.first_data;
    } else if (n < s.first_data) {
      ++s.header_lines;
      ++s.first_data;
    } else if (n <= last) {
      ++s.data_lines;
    }
  }
}

std::string InputFile::text() const {
  std::string t;
  // The last line gets its newline too, so the text ends with one unless the file is empty.
  for (const std::string& l : lines) {
    t += l;
    t += '\n';
  }
  return t;
}

void InputFile::save(const std::filesystem::path& file) const {
  // Binary mode keeps the newlines as they are on every platform, so the saved bytes equal text().
  // An existing file is replaced; the directory must exist already, because a stream does not
  // create it.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + file.string());
  out << text();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// ---------------------------------------------------------------------------
// Layout

int ModelLayout::waterbody_of_segment(int s) const {
  for (int w = 1; w <= NWBOD; ++w)
    if (s >= first_segment(w) && s <= last_segment(w)) return w;
  // 0 means that the segment lies in no waterbody. Callers must handle it before using it as a
  // number from 1; Resolver::wb_of replaces it with 1.
  return 0;
}

bool ModelLayout::boundary_segment(int s) const {
  // A boundary segment is the one just before or just after the active range of a branch.
  for (int b = 0; b < NBRAN; ++b)
    if (s == useg[static_cast<std::size_t>(b)] - 1 || s == dseg[static_cast<std::size_t>(b)] + 1)
      return true;
  return false;
}

// The single place where counts and numbering are derived; writers call it again for each file, so
// a change to the description takes effect at the next call. The lists are checked before they are
// used for numbering, and an inconsistent model throws.
ModelLayout layout_of(const ModelInput& m) {
  ModelLayout L;
  L.NWBOD = static_cast<int>(m.waterbodies.size());
  L.NBRAN = static_cast<int>(m.branches.size());
  L.NLAY = m.nlay;
  if (L.NWBOD < 1) fail("a model needs at least one waterbody");
  if (L.NBRAN < 1) fail("a model needs at least one branch");
  if (m.nlay < 3) fail("a model needs at least 3 layers");
  // b is the next free branch number. Branch counts of 2 and 1 give first branches 1 and 3, last
  // branches 2 and 3, and the owners 1, 1, 2.
  int b = 1;
  for (int w = 1; w <= L.NWBOD; ++w) {
    int n = m.waterbodies[static_cast<std::size_t>(w - 1)].branch_count;
    if (n < 1) fail("waterbody " + std::to_string(w) + " has no branch");
    L.brfirst.push_back(b);
    L.brlast.push_back(b + n - 1);
    for (int k = 0; k < n; ++k) L.branch_wb.push_back(w);
    b += n;
  }
  // Too few branches would leave a waterbody pointing past the list, and too many would leave
  // branches without one.
  if (b - 1 != L.NBRAN)
    fail("the branch counts of the waterbodies add up to " + std::to_string(b - 1) + ", but " +
         std::to_string(L.NBRAN) + " branches are given");
  // Segment 1 is the upstream boundary of the first branch, so active numbers start at 2. A branch
  // takes two numbers more than its active segments: branches of 3 and 4 segments get 2 to 4 and 7
  // to 10, with 5 and 6 as the boundaries between them.
  int next = 2;
  for (const BranchInput& br : m.branches) {
    if (br.segments < 1) fail("a branch needs at least one segment");
    if (!br.lengths.empty() && static_cast<int>(br.lengths.size()) != br.segments)
      fail("branch lengths: one length per active segment expected");
    L.useg.push_back(next);
    L.dseg.push_back(next + br.segments - 1);
    next += br.segments + 2;
  }
  // The downstream boundary of the last branch is the last segment: 11 in that example.
  L.NSEG = L.dseg.back() + 1;

  L.NTRIB = static_cast<int>(m.tributaries.size());
  L.NINWR = static_cast<int>(m.barriers.size());
  L.NWDRAW = static_cast<int>(m.withdrawals.size());
  L.NGATE = static_cast<int>(m.gates.size());
  L.NSPILL = static_cast<int>(m.spillways.size());
  L.NPIPE = static_cast<int>(m.pipes.size());
  L.NPUMP = static_cast<int>(m.pumps.size());
  L.MXBSTR = 0;
  for (const BranchInput& br : m.branches)
    L.MXBSTR = std::max(L.MXBSTR, static_cast<int>(br.structures.size()));
  // A value given by hand wins over the derived one even when it is too small, so a test can write
  // a count that does not fit the structures.
  if (m.mxbstr) L.MXBSTR = *m.mxbstr;

  L.NGENC = static_cast<int>(m.generics.size());
  L.NSSG = static_cast<int>(m.solids.size());
  L.NALG = static_cast<int>(m.algae.size());
  L.NEPIG = static_cast<int>(m.epiphyton.size());
  L.NCBODG = static_cast<int>(m.cbod.size());
  // The epiphyton cards need at least one group, so this is 1 when there are none, while NEPIG
  // stays 0.
  L.NEPIM = std::max(1, L.NEPIG);

  // Starts at 1, so the derived MXDATES is at least 1 even when no schedule has a date.
  std::size_t mx = 1;
  auto take = [&](std::size_t n) { mx = std::max(mx, n); };
  take(m.step_dates.size());
  for (const WaterbodyInput& w : m.waterbodies)
    for (const OutputSchedule* o : {&w.snapshot, &w.screen, &w.profile, &w.spreadsheet,
                                    &w.vector, &w.contour, &w.flux})
      take(o->dates.size());
  take(m.time_series.dates.size());
  take(m.withdrawal_output.dates.size());
  take(m.restart.dates.size());
  take(m.blend_times.size());
  // As with MXBSTR, a given value is used without comparing it with the lists.
  L.MXDATES = m.mxdates ? *m.mxdates : static_cast<int>(mx);

  // Constituents are numbered in one chain, so inserting a kind shifts those behind it. With one
  // generic, one solid, one algal and no CBOD group, the generic is 2, the solid 3, phosphate 4,
  // the alga 14, oxygen 15 and zooplankton 18. The empty CBOD group has first index 14 and last
  // 13. constituent_default depends on this order.
  ConstituentIndex& c = L.cix;
  c.CIXGENN = L.NGENC + 1;
  c.CIXSS1 = c.CIXGENN + 1;
  c.CIXSSN = c.CIXSS1 + L.NSSG - 1;
  c.CIXPO4 = c.CIXSSN + 1;
  c.CIXNH4 = c.CIXPO4 + 1;
  c.CIXNO3 = c.CIXNH4 + 1;
  c.CIXDSI = c.CIXNO3 + 1;
  c.CIXPBSI = c.CIXDSI + 1;
  c.CIXFE = c.CIXPBSI + 1;
  c.CIXLDOM = c.CIXFE + 1;
  c.CIXRDOM = c.CIXLDOM + 1;
  c.CIXLPOM = c.CIXRDOM + 1;
  c.CIXRPOM = c.CIXLPOM + 1;
  c.CIXCBOD1 = c.CIXRPOM + 1;
  c.CIXCBODN = c.CIXCBOD1 + L.NCBODG - 1;
  c.CIXALG1 = c.CIXCBODN + 1;
  c.CIXALGN = c.CIXALG1 + L.NALG - 1;
  c.CIXDO = c.CIXALGN + 1;
  c.CIXTIC = c.CIXDO + 1;
  c.CIXALK = c.CIXTIC + 1;
  c.CIXZOO = c.CIXALK + 1;
  c.NCONST = c.CIXZOO;
  return L;
}

int useg(const ModelInput& m, int branch) {
  // Goes through the full layout, so an inconsistent model throws here even if the branch number
  // is fine.
  ModelLayout L = layout_of(m);
  if (branch < 1 || branch > L.NBRAN) fail("no branch " + std::to_string(branch));
  return L.useg[static_cast<std::size_t>(branch - 1)];
}

int dseg(const ModelInput& m, int branch) {
  ModelLayout L = layout_of(m);
  if (branch < 1 || branch > L.NBRAN) fail("no branch " + std::to_string(branch));
  return L.dseg[static_cast<std::size_t>(branch - 1)];
}

std::vector<double> layer_thicknesses(const ModelInput& m, int waterbody) {
  // A waterbody number outside the model throws std::out_of_range from at, not the
  // invalid_argument used elsewhere.
  const WaterbodyInput& w = m.waterbodies.at(static_cast<std::size_t>(waterbody - 1));
  // Without a list the waterbody has uniform layers. Either way the result has nlay entries, with
  // layer k at index k - 1, including layers 1 and NLAY.
  if (w.layer_thickness.empty())
    return std::vector<double>(static_cast<std::size_t>(m.nlay), w.layer_height);
  if (static_cast<int>(w.layer_thickness.size()) != m.nlay)
    fail("layer_thickness of waterbody " + std::to_string(waterbody) + ": " +
         std::to_string(m.nlay) + " values expected");
  return w.layer_thickness;
}

// Chaining comes last because it needs the layout, which depends on the branch counts and segment
// numbers set before. Fewer than 3 layers or no branches therefore throw here already.
ModelInput model_with(int waterbodies, int branches_per_waterbody, int segments_per_branch,
                      int layers) {
  ModelInput m;
  m.nlay = layers;
  m.waterbodies.assign(static_cast<std::size_t>(waterbodies), WaterbodyInput{});
  for (WaterbodyInput& w : m.waterbodies) w.branch_count = branches_per_waterbody;
  m.branches.assign(static_cast<std::size_t>(waterbodies * branches_per_waterbody), BranchInput{});
  for (BranchInput& b : m.branches) b.segments = segments_per_branch;
  chain_branches(m);
  return m;
}

void compute_all_water_quality(ModelInput& m) {
  m.constituents_word = ON;
  m.algae_word = ON;
  // The number of constituents depends on the groups, so groups have to be added before this call:
  // one added later shifts the numbers and its own entries are not switched on.
  const ModelLayout L = layout_of(m);
  for (int p = 1; p <= L.cix.NCONST; ++p) {
    // operator[] creates the entry if it is missing; its other members keep their defaults and are
    // filled in when the files are written.
    ConstituentInput& c = m.constituents[p];
    c.active = ON;
    c.output = ON;
  }
  // Sets the general word only. Where by_wb has been filled, those words still decide.
  for (int d = 1; d <= 23; ++d) m.derived[d].word = ON;
  for (EpiphytonGroup& e : m.epiphyton) {
    e.compute = ON;
    e.output = ON;
  }
  for (WaterbodyInput& w : m.waterbodies) {
    w.kinetics.SEDWORD1 = ON;
    w.kinetics.SEDWORD2 = ON;
  }
}

void chain_branches(ModelInput& m) {
  ModelLayout L = layout_of(m);
  // Links each branch to the one before it, across waterbodies too. With two branches of three
  // segments, branch 2 gets 4 as its upstream segment and branch 1 gets 7 as its downstream one.
  // The upstream end of the first branch and the downstream end of the last stay as they were.
  for (int b = 2; b <= L.NBRAN; ++b) {
    m.branches[static_cast<std::size_t>(b - 1)].upstream = L.dseg[static_cast<std::size_t>(b - 2)];
    m.branches[static_cast<std::size_t>(b - 2)].downstream = L.useg[static_cast<std::size_t>(b - 1)];
  }
}

// ---------------------------------------------------------------------------
// File writers

InputFile control_file(const ModelInput& m) {
  // The layout needs a name of its own because the builder refers to it until build returns.
  ModelLayout L = layout_of(m);
  return ControlFileBuilder(m, L).build();
}

std::string control_file_text(const ModelInput& m) { return control_file(m).text(); }

std::string card_file_name(const ModelInput& m, int card, int item) {
  if (card < FIRST_NAME_CARD || card > LAST_NAME_CARD)
    fail("card " + std::to_string(card) + " holds no file name");
  const NameCard& c = NAME_CARDS[card - FIRST_NAME_CARD];
  // Cards with one file for the model ignore item, so any number may be passed for them.
  if (c.model) return name_of(m, c, 1);
  // Tributary cards of a model without tributaries refuse every item, because name_count is 0.
  if (item < 1 || item > name_count(m, c))
    fail(std::string("no ") + (c.waterbody ? "waterbody" : c.branch ? "branch" : "tributary") +
         " " + std::to_string(item));
  return name_of(m, c, item);
}

std::string geometry_file_name(const ModelInput& m, int waterbody) {
  // 132 is the "BTH FILE" row of the name table.
  return card_file_name(m, 132, waterbody);
}

InputFile geometry_file(const ModelInput& m, int w) {
  // The waterbody is checked against the layout before the resolver uses it as an index without a
  // check.
  ModelLayout L = layout_of(m);
  if (w < 1 || w > L.NWBOD) fail("no waterbody " + std::to_string(w));
  Resolver r{m, L};
  const WaterbodyInput& wb = r.wb(w);
  InputFile f;
  f.name = geometry_file_name(m, w);
  const int first = L.first_segment(w), last = L.last_segment(w);
  const std::vector<double> h = layer_thicknesses(m, w);
  const int nlay = L.NLAY;

  // Segment values: lengths (boundary segments copy their neighbours),
  // surface elevations, orientations, friction.
  std::vector<double> seglen(static_cast<std::size_t>(L.NSEG + 2), 0.0);
  // seglen is indexed by the segment number itself, which is why it is larger than NSEG; only the
  // branches of this waterbody are filled.
  for (int b = L.brfirst[static_cast<std::size_t>(w - 1)];
       b <= L.brlast[static_cast<std::size_t>(w - 1)]; ++b) {
    const BranchInput& br = r.br(b);
    int u = L.useg[static_cast<std::size_t>(b - 1)], d = L.dseg[static_cast<std::size_t>(b - 1)];
    for (int i = u; i <= d; ++i)
      seglen[static_cast<std::size_t>(i)] =
          br.lengths.empty() ? br.segment_length : br.lengths[static_cast<std::size_t>(i - u)];
    seglen[static_cast<std::size_t>(u - 1)] = seglen[static_cast<std::size_t>(u)];
    seglen[static_cast<std::size_t>(d + 1)] = seglen[static_cast<std::size_t>(d)];
  }
  const double depth = r.depth(w);
  // Default surface: the middle of the layer that holds the level 75 % of
  // the depth above the bottom, so that it lies on no layer interface.
  double surface = wb.water_surface;
  if (is_auto(surface)) {
    // With the bottom at 0 and six layers of 1 m the depth is 4 m and the level 3 m, which is
    // exactly an interface. Layer 2 spans 4 to 3 m and does not count as holding it, so layer 3 is
    // taken and the surface becomes 2.5 m.
    const double level = wb.bottom_elevation + 0.75 * depth;
    double top = wb.bottom_elevation + depth;
    surface = level;
    for (int k = 2; k <= nlay - 1; ++k) {
      double bottom = top - h[static_cast<std::size_t>(k - 1)];
      // The comparison is strict so that a level on an interface goes to the layer below. The
      // second condition makes the lowest layer the answer if rounding lets the level slip past
      // the others.
      if (level > bottom || k == nlay - 1) {
        surface = 0.5 * (top + bottom);
        break;
      }
      top = bottom;
    }
  }
  // The default depends on the friction word: 0.035 for the one compared here and 70.0 otherwise.
  // The comparison includes the leading blanks.
  const double friction = is_auto(wb.friction)
                              ? (wb.friction_word == "    MANN" ? 0.035 : 70.0)
                              : wb.friction;
  // Gives one value for each segment of the waterbody, boundary segments included. Overrides are
  // keyed by segment number of the whole model, not by position in the waterbody.
  auto per_segment = [&](double single, const std::map<int, double>& at) {
    std::vector<double> v;
    for (int i = first; i <= last; ++i) {
      auto it = at.find(i);
      v.push_back(it == at.end() ? single : it->second);
    }
    return v;
  };
  std::vector<double> len;
  for (int i = first; i <= last; ++i) len.push_back(seglen[static_cast<std::size_t>(i)]);

  auto block = [&](const std::string& id, const std::string& title, const std::vector<double>& v) {
    // The id makes the block findable through card(), and the two header lines are a blank one and
    // the title.
    f.add_card(id, {"", title}, [&] { values_10(f, v); }, f.name + " block");
  };

  // The first line stands before the blocks and belongs to none of their spans.
  f.add("Geometry of waterbody " + std::to_string(w));
  block("SEGLEN", "Segment lengths, m", len);
  // On sloped branches the default surface rises upstream with the bottom:
  // by the branch's sine times the distance from the centre of its last
  // segment (rounded to what the field holds).
  std::vector<double> elws = per_segment(surface, wb.water_surface_at);
  // A surface given by hand stays level in all branches; only the default follows the slope.
  if (is_auto(wb.water_surface)) {
    for (int b = L.brfirst[static_cast<std::size_t>(w - 1)];
         b <= L.brlast[static_cast<std::size_t>(w - 1)]; ++b) {
      const double slope = r.br(b).slope;
      if (slope == 0.0) continue;
      // The slope is a rise over a horizontal run, and distances are measured along the bottom, so
      // the rise per metre of segment is the sine of the angle.
      const double sine = std::sin(std::atan(slope));
      int u = L.useg[static_cast<std::size_t>(b - 1)], d = L.dseg[static_cast<std::size_t>(b - 1)];
      double dist = 0.0;
      // Goes upstream from the boundary segment below the branch. With active segments 2 to 4 of
      // 100 m the distances are 0 for 5 and 4, 100 for 3, and 200 for 2 and 1, so the boundary
      // segments copy their neighbours.
      for (int i = d + 1; i >= u - 1; --i) {
        if (i < d && i >= u)
          dist += 0.5 * (seglen[static_cast<std::size_t>(i)] + seglen[static_cast<std::size_t>(i + 1)]);
        // A level given for the segment is kept. The computed one has to be rounded, because
        // format_real would throw on its surplus digits.
        if (wb.water_surface_at.count(i) == 0)
          elws[static_cast<std::size_t>(i - first)] = round_for_field(surface + sine * dist);
      }
    }
  }
  block("ELWS", "Initial water-surface elevations, m", elws);
  block("SEGORIENT", "Segment orientations, rad", per_segment(wb.orientation, wb.orientation_at));
  block("SEGFRIC", "Bottom friction", per_segment(friction, wb.friction_at));
  block("HLAY", "Layer thicknesses, m", h);

  const CrossSection& cs = wb.cross_section;
  const int kb = r.kbot(cs.bottom_layer);
  // Boundary segments get a block too, so the number of blocks equals the number of segments in
  // the waterbody.
  for (int i = first; i <= last; ++i) {
    std::vector<double> width;
    for (int k = 1; k <= nlay; ++k) {
      double v = 0.0;
      // A width function decides alone: it is asked for every layer of every segment, boundary
      // cells included, and must return 0 itself where there is no cell.
      if (cs.width_at) {
        v = cs.width_at(i, k);
      } else if (!L.boundary_segment(i) && k >= 2 && k <= kb) {
        // Height of the middle of the layer above the section's bottom: half the layer plus the
        // layers beneath it down to kb. With 1 m layers and kb = 5, layer 3 gives 0.5 + 1 + 1 =
        // 2.5 m, so a bottom width of 10 m and a side slope of 1 give a width of 15 m.
        double height = 0.5 * h[static_cast<std::size_t>(k - 1)];
        for (int j = k + 1; j <= kb; ++j) height += h[static_cast<std::size_t>(j - 1)];
        v = cs.bottom_width + 2.0 * cs.side_slope * height;
      }
      width.push_back(v);
    }
    block("BWIDTH " + std::to_string(i), "Cell widths of segment " + std::to_string(i) + ", m",
          width);
  }
  return f;
}

InputFile graph_file(const ModelInput& m) {
  ModelLayout L = layout_of(m);
  InputFile f;
  f.name = "graph.npt";
  auto table = [&](const std::string& id, std::vector<std::string> header, auto body) {
    f.add_card(id, std::move(header), body, "graph.npt table");
  };
  // The first table carries the file's title and a blank line in front of its own heading, so it
  // has three header lines where the other two have two.
  table("CONSTITUENTS", {"Graph file", "", "Constituents"}, [&] {
    for (int p = 1; p <= L.cix.NCONST; ++p) {
      ConstituentInput c = entry(m.constituents, p);
      // Uses the default title only, not ControlFileBuilder's constituent, since this table needs
      // no name or initial value. Both fall back on the same function, so titles agree between the
      // two files.
      std::string title = c.title.empty() ? constituent_default(L, p).title : c.title;
      f.add(Line().text(title, 43).skip(2).f(c.multiplier).f(c.graph2).f(c.graph3).a(c.graph));
    }
  });
  table("HYDRO", {"", "Hydrodynamic quantities"}, [&] {
    // The format is a text column of its own here, between title and numbers, which the other two
    // tables do not have.
    for (int q = 1; q <= 15; ++q) {
      HydroQuantityInput h = entry(m.hydro, q);
      std::string title = h.title.empty() ? HYDRO_DEFAULTS[q - 1].title : h.title;
      std::string format = h.format.empty() ? HYDRO_DEFAULTS[q - 1].name : h.format;
      f.add(Line().text(title, 43).skip(1).text(format, 9).f(h.graph1).f(h.graph2).a(h.graph));
    }
  });
  table("DERIVED", {"", "Derived quantities"}, [&] {
    for (int j = 1; j <= 23; ++j) {
      DerivedInput d = entry(m.derived, j);
      std::string title = d.title.empty() ? DERIVED_DEFAULTS[j - 1].title : d.title;
      f.add(Line().text(title, 43).skip(2).f(d.multiplier).f(d.graph2).f(d.graph3).a(d.graph));
    }
  });
  return f;
}

void write_geometry_files(const ModelInput& m, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (int w = 1; w <= static_cast<int>(m.waterbodies.size()); ++w) {
    // The file knows its own name, which is the one card 132 lists for the waterbody, so the
    // control file and the saved files match.
    InputFile g = geometry_file(m, w);
    g.save(dir / g.name);
  }
}

void write_model_input(const ModelInput& m, const std::filesystem::path& dir) {
  // Creates missing parent directories as well and accepts a directory that is already there. The
  // control and graph files have fixed names; boundary files are not part of this set.
  std::filesystem::create_directories(dir);
  control_file(m).save(dir / "vd_con.npt");
  write_geometry_files(m, dir);
  graph_file(m).save(dir / "graph.npt");
}

std::filesystem::path scratch_directory(std::string_view name, std::filesystem::path base) {
  // Without a base the directory goes under "scratch" in the current working directory, so its
  // place depends on where the test is started.
  if (base.empty()) base = std::filesystem::current_path() / "scratch";
  std::filesystem::path p = base / std::string(name);
  // Removes what an earlier run left, so a test cannot pass on old files. Two tests that run at
  // the same time must therefore use different names, or one deletes the other's files.
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace veldra::test
