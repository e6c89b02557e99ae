// The graph file "graph.npt": display names, output multipliers or number
// formats, and option words of the constituents, the hydrodynamic quantities
// and the derived quantities; then the label and unit texts of each
// constituent.
//
// Layout (fixed columns, no label field):
//   three lines not read, one line per constituent:
//     1-43 CONTITLE, 46-53 CONMULT, 54-61 CONGRAF2, 62-69 CONGRAF3, 70-77 CONGRAFOPT
//   two lines not read, one line per hydrodynamic quantity (15):
//     1-43 HQTITLE, 45-53 HQFMT, 54-61 HQGRAF1, 62-69 HQGRAF2, 70-77 HQGRAFOPT
//   two lines not read, one line per derived quantity (23):
//     1-43 DRVTITLE, 46-53 DRVMULT, 54-61 DRVGRAF2, 62-69 DRVGRAF3, 70-77 DRVGRAFOPT
//
// A number format is stored left-justified and must be one real edit
// descriptor, F, E or G, of width 1 to 10, such as "(F10.3)" or "(E10.2)":
// the snapshot tables print each cell through it in a fixed column.
#include <cctype>
#include <string>
#include <string_view>

#include "core/fatal.hpp"
#include "core/fields.hpp"
#include "core/format.hpp"
#include "core/units.hpp"
#include "main/input/startup.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr int kTitleWidth = 43;

// Character p (1-based) of a display name; positions past its 43 columns
// are blanks.
char title_char(const Text<43>& t, int p) { return p >= 1 && p <= kTitleWidth ? t.c[p - 1] : ' '; }

// Label and unit texts of constituent jc from its display name "name, unit".
void derive_label_and_unit(int jc) {
  const Text<43>& t = CONTITLE(jc);
  int c = 0;  // first comma, 0 when none
  for (int p = 1; p <= kTitleWidth; ++p)
    if (t.c[p - 1] == ',') {
      c = p;
      break;
    }
  const int p = c + 2;  // after the comma and its blank
  CONLABEL(jc) = std::string_view(t.c, static_cast<std::size_t>(c > 1 ? c - 1 : 0));

  int b = 0;  // first blank at or after p within the name
  for (int q = p; q <= kTitleWidth; ++q)
    if (t.c[q - 1] == ' ') {
      b = q;
      break;
    }
  // The unit, the blank that ends it and the character after that blank;
  // without a following blank only the character at p.
  std::string unit;
  const int end = b > 0 ? b + 1 : p;
  for (int q = p; q <= end && unit.size() < 6; ++q) unit += title_char(t, q);
  CONUNIT(jc) = std::string_view(unit);

  const char u1 = CONUNIT(jc).c[0], u2 = CONUNIT(jc).c[1];
  if (u1 == 'm' && u2 == 'g') {
    CONCUNIT(jc) = "g/m^3 ";
    CONMUNIT(jc) = "g   ";
  } else if (u1 == 'g' && u2 == '/') {
    CONCUNIT(jc) = "g";
    CONMUNIT(jc) = "g   ";
  } else {
    CONCUNIT(jc) = std::string_view(&u1, 1);
    CONMUNIT(jc) = "";
  }
}

// Leading blanks moved to the end.
Text<9> left_justified(const Text<9>& t) {
  std::string_view v = t.view();
  const auto first = v.find_first_not_of(' ');
  return first == std::string_view::npos ? Text<9>() : Text<9>(v.substr(first));
}

// One real edit descriptor in parentheses: "(Fw.d)", "(Ew.d)", "(Ew.dEe)",
// "(Gw.d)", "(Gw.dEe)", letters in either case, blanks ignored, an optional
// repeat count of 1; w from 1 to 10.
bool single_real_descriptor(std::string_view text) {
  std::string s;
  for (char ch : text)
    if (ch != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::size_t i = 0;
  auto digits = [&](int& value) {
    const std::size_t start = i;
    value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < 4)
      value = value * 10 + (s[i++] - '0');
    return i > start && (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])));
  };
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
  i = 1;
  int repeat = 1;
  if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && !digits(repeat))
    return false;
  if (repeat != 1 || i >= s.size()) return false;
  const char letter = s[i++];
  if (letter != 'F' && letter != 'E' && letter != 'G') return false;
  int w = 0, d = 0, e = 0;
  if (!digits(w) || i >= s.size() || s[i++] != '.' || !digits(d)) return false;
  if (letter != 'F' && i < s.size() && s[i] == 'E') {
    ++i;
    if (!digits(e)) return false;
  }
  return i == s.size() - 1 && w >= 1 && w <= 10;
}

// The format of hydrodynamic quantity q, checked on the line just read: it
// is compiled once by the edit-list engine (so every later use finds it
// compiled) and must be a single real edit descriptor of width at most 10.
void check_hydro_format(const Unit& u, int q) {
  const std::string_view text = HQFMT(q).trimmed();
  const std::string refusal = "columns 45-53: number format HQFMT \"" + std::string(text) +
                              "\" is not a single real edit descriptor (F, E or G) of width 1 "
                              "to 10, such as \"(F10.3)\"";
  try {
    Format::get(text);
  } catch (const FatalError& e) {
    std::string_view why = e.report();
    constexpr std::string_view prefix = "Fatal error: ";
    if (why.substr(0, prefix.size()) == prefix) why.remove_prefix(prefix.size());
    u.fail(refusal + " (" + std::string(why) + ")");
  }
  if (!single_real_descriptor(text)) u.fail(refusal);
}

}  // namespace

void read_graph_file() {
  Unit& u = open_unit(GRAPHUNIT, "graph.npt", OpenMode::read, OpenStatus::old);
  {
    ReadContext ctx(u, 0);
    u.skip_lines(3);
    for (LCN = 1; LCN <= NCONST; ++LCN) {
      ctx.item("constituent", LCN);
      const std::string_view line = u.read_line();
      CONTITLE(LCN) = field_text<43>(u, line, 1);
      CONMULT(LCN) = field_real(u, line, 46);
      CONGRAF2(LCN) = field_real(u, line, 54);
      CONGRAF3(LCN) = field_real(u, line, 62);
      CONGRAFOPT(LCN) = field_word(u, line, 70);
    }
    u.skip_lines(2);
    for (int q = 1; q <= NTRANQ; ++q) {
      ctx.item("hydrodynamic quantity", q);
      const std::string_view line = u.read_line();
      HQTITLE(q) = field_text<43>(u, line, 1);
      HQFMT(q) = left_justified(field_text<9>(u, line, 45));
      HQGRAF1(q) = field_real(u, line, 54);
      HQGRAF2(q) = field_real(u, line, 62);
      HQGRAFOPT(q) = field_word(u, line, 70);
      check_hydro_format(u, q);
    }
    u.skip_lines(2);
    for (int j = 1; j <= NDERIV; ++j) {
      ctx.item("derived quantity", j);
      const std::string_view line = u.read_line();
      DRVTITLE(j) = field_text<43>(u, line, 1);
      DRVMULT(j) = field_real(u, line, 46);
      DRVGRAF2(j) = field_real(u, line, 54);
      DRVGRAF3(j) = field_real(u, line, 62);
      DRVGRAFOPT(j) = field_word(u, line, 70);
    }
  }
  close_unit(GRAPHUNIT);
  for (LCN = 1; LCN <= NCONST; ++LCN) derive_label_and_unit(LCN);
}

}  // namespace veldra
