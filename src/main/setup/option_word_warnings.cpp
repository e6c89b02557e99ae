// Warnings of option words that are probably typing errors. An option word
// that matches none of its card's keywords keeps its meaning ("any other
// word"), so a misspelt "      ON" or "    MANN" would otherwise change the
// run without a word. Each word below is checked once at start-up:
//   - a switch word (keywords "      ON" and "     OFF") that is neither of
//     them nor blank;
//   - any other option word that is none of its card's keywords but differs
//     from one of them only in letter case or justification, or in one
//     character (one letter changed, added or left out).
// Each finding is one warning line naming the card, the item, the variable,
// the word found and the keywords of the card.
#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>

#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr const char* kOn = "      ON";
constexpr const char* kOff = "     OFF";

// The keywords of a word and what any other word means.
struct Keywords {
  std::initializer_list<const char*> words;
  const char* other;  // the meaning of a word that matches none
};

// A switch word: "      ON" or "     OFF"; any other word acts as `taken_as`.
struct Switch {
  const char* taken_as;
};

constexpr Switch kOnSwitch{kOff};   // an unmatched word leaves the feature off
constexpr Switch kOffSwitch{kOn};   // card 16: an unmatched word leaves the input on

std::string quoted(const Word& w) { return "\"" + w.str() + "\""; }
std::string quoted(const char* k) { return "\"" + std::string(k) + "\""; }

// The word without its leading and trailing blanks, in capitals.
std::string normalised(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The number of single characters to change, add or remove to turn a into b
// (texts of at most 8 characters).
int edit_distance(const std::string& a, const std::string& b) {
  std::array<int, 9> row{};
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// "card 21, waterbody 1: WBFRICTION = "    MANM""
std::string where(int card, const std::string& item, const char* name, const Word& w) {
  std::string s = "Warning: card " + std::to_string(card);
  if (!item.empty()) s += ", " + item;
  s += ": ";
  s += name;
  s += " = ";
  s += quoted(w);
  return s;
}

void check(int card, const std::string& item, const char* name, const Word& w, Switch sw) {
  if (w == kOn || w == kOff || w.blank()) return;
  write_startup_warning(where(card, item, name, w) + " is none of " + quoted(kOn) + ", " +
                        quoted(kOff) + " and blank; it is taken as " + quoted(sw.taken_as));
}

void check(int card, const std::string& item, const char* name, const Word& w,
           const Keywords& k) {
  for (const char* keyword : k.words)
    if (w == keyword) return;
  const std::string found = normalised(w.view());
  for (const char* keyword : k.words) {
    const std::string key = normalised(keyword);
    const char* how = nullptr;
    if (found == key) how = " only in letter case or justification";
    else if (edit_distance(found, key) == 1) how = " in one character";
    if (how == nullptr) continue;
    std::string list;
    for (const char* each : k.words) list += (list.empty() ? "" : ", ") + quoted(each);
    write_startup_warning(where(card, item, name, w) + " differs from the keyword " +
                          quoted(keyword) + how + " (the keywords of card " +
                          std::to_string(card) + ": " + list + "; any other word: " + k.other +
                          ")");
    return;
  }
}

std::string item(const char* kind, int i) { return std::string(kind) + " " + std::to_string(i); }

// Every word of a per-item list, items 1 .. n.
template <class Rule>
void each(int card, const char* kind, int n, const char* name, const Array<Word, 1>& words,
          const Rule& rule) {
  const int last = std::min(n, static_cast<int>(words.extent(1)));
  for (int i = 1; i <= last; ++i) check(card, item(kind, i), name, words(i), rule);
}

// Every word of a table of items by items, (1 .. n1) x (1 .. n2).
template <class Rule>
void each(int card, const char* kind1, int n1, const char* kind2, int n2, const char* name,
          const Array<Word, 2>& words, const Rule& rule) {
  n1 = std::min(n1, static_cast<int>(words.extent(1)));
  n2 = std::min(n2, static_cast<int>(words.extent(2)));
  for (int j = 1; j <= n2; ++j)
    for (int i = 1; i <= n1; ++i)
      check(card, item(kind1, i) + ", " + item(kind2, j), name, words(i, j), rule);
}

void check_run_cards() {
  const int nw = NWBOD;
  each(11, "waterbody", nw, "WBSW11A", WBSW11A, kOnSwitch);
  each(11, "waterbody", nw, "WBSW11B", WBSW11B, kOnSwitch);
  each(14, "waterbody", nw, "WBWATERTYPE", WBWATERTYPE,
       Keywords{{"   FRESH", "    SALT"}, "neither fresh nor salt water"});
  const std::pair<const char*, const Array<Word, 1>*> card15[] = {
      {"WBSW15A", &WBSW15A}, {"WBSW15B", &WBSW15B}, {"WBSW15C", &WBSW15C},
      {"WBSW15D", &WBSW15D}, {"WBSW15E", &WBSW15E}, {"WBPRECIPSW", &WBPRECIPSW}};
  for (const auto& [name, words] : card15) each(15, "waterbody", nw, name, *words, kOnSwitch);
  const std::pair<const char*, const Array<Word, 1>*> card16[] = {
      {"WBSW16A", &WBSW16A}, {"WBSW16B", &WBSW16B}, {"WBSW16C", &WBSW16C}, {"WBSW16D", &WBSW16D}};
  for (const auto& [name, words] : card16) each(16, "waterbody", nw, name, *words, kOffSwitch);
  each(17, "branch", NBRAN, "BRSW17A", BRSW17A, kOnSwitch);
  each(17, "branch", NBRAN, "BRSW17B", BRSW17B, kOnSwitch);
  each(17, "branch", NBRAN, "BRSW17C", BRSW17C, kOnSwitch);
  each(18, "waterbody", nw, "WBSW18A", WBSW18A,
       Keywords{{"    TERM"}, "the equilibrium-temperature method"});
  const std::pair<const char*, const Array<Word, 1>*> card18[] = {
      {"WBSW18B", &WBSW18B}, {"WBSW18C", &WBSW18C}, {"WBSW18D", &WBSW18D}, {"WBSW18E", &WBSW18E}};
  for (const auto& [name, words] : card18) each(18, "waterbody", nw, name, *words, kOnSwitch);
  each(19, "waterbody", nw, "WBSW19A", WBSW19A, kOnSwitch);
  each(19, "waterbody", nw, "WBSW19B", WBSW19B,
       Keywords{{"  DETAIL"}, "no detailed heat balance of the ice"});
  each(20, "waterbody", nw, "WBSCHEME", WBSCHEME,
       Keywords{{"  UPWIND", "ULTIMATE"}, "higher-order face values without the limiter"});
  each(21, "waterbody", nw, "WBFRICTION", WBFRICTION,
       Keywords{{"    MANN"}, "the friction values are Chezy coefficients"});
  each(22, "waterbody", nw, "WBCLOSURE", WBCLOSURE,
       Keywords{{"    NICK", "   PARAB", "     RNG", "     VDN"}, "the default closure"});
  each(22, "waterbody", nw, "WBWD22B", WBWD22B,
       Keywords{{"     IMP"}, "explicit vertical eddy viscosity"});
}

void check_structure_cards() {
  // Card 23: the lists of each branch's structures 1 .. NSTRBR.
  for (int b = 1; b <= NBRAN && b <= static_cast<int>(STRINTPW.extent(2)); ++b) {
    for (int s = 1; s <= NSTRBR(b) && s <= static_cast<int>(STRINTPW.extent(1)); ++s) {
      const std::string it = item("branch", b) + ", " + item("structure", s);
      check(23, it, "STRINTPW", STRINTPW(s, b), kOnSwitch);
      check(23, it, "STRSINKIN", STRSINKIN(s, b), Keywords{{"   POINT"}, "a line sink"});
    }
  }
  // Cards 24 to 37: pipes, spillways, gates and pumps. Every direction word
  // but "    DOWN" takes the controlling level upstream.
  const Keywords direction{{"    DOWN"}, "the controlling level at the upstream segment"};
  const Keywords placement{{" SPECIFY", " DENSITY"}, "spread over the whole water column"};
  each(24, "pipe", NPIPE, "PIPEDIR", PIPEDIR, direction);
  each(25, "pipe", NPIPE, "PIPEUPPLACE", PIPEUPPLACE, placement);
  each(26, "pipe", NPIPE, "PIPEDNPLACE", PIPEDNPLACE, placement);
  each(27, "spillway", NSPILL, "SPILLDIR", SPILLDIR, direction);
  each(28, "spillway", NSPILL, "SPILLUPPLACE", SPILLUPPLACE, placement);
  each(29, "spillway", NSPILL, "SPILLDNPLACE", SPILLDNPLACE, placement);
  each(30, "spillway", NSPILL, "SPILLGASW", SPILLGASW, kOnSwitch);
  each(31, "gate", NGATE, "GATEDIR", GATEDIR, direction);
  each(32, "gate", NGATE, "GATEMODE", GATEMODE,
       Keywords{{"     ZGT"}, "the gate file gives the gate's opening"});
  each(33, "gate", NGATE, "GATEUPPLACE", GATEUPPLACE, placement);
  each(34, "gate", NGATE, "GATEDNPLACE", GATEDNPLACE, placement);
  each(35, "gate", NGATE, "GATEGASW", GATEGASW, kOnSwitch);
  each(36, "pump", NPUMP, "PUMPDIR", PUMPDIR, direction);
  each(37, "pump", NPUMP, "PUMPPLACE", PUMPPLACE, placement);
  const int nd = NWDRAW;
  each(41, "withdrawal", nd, "WDINTPW", WDINTPW, kOnSwitch);
  each(42, "withdrawal", nd, "WDELTYPE", WDELTYPE,
       Keywords{{"   FLOAT", "   FIXED", "   SLIDE"}, "not fixed"});
  each(43, "withdrawal", nd, "WDSINK", WDSINK, Keywords{{"   POINT"}, "a line sink"});
  check(54, "", "BLENDWORD", BLENDWORD, kOnSwitch);
  check(56, "", "AVOIDWORD", AVOIDWORD, kOnSwitch);
  each(58, "tributary", NTRIB, "TRPLACE", TRPLACE, placement);
  each(59, "tributary", NTRIB, "TRINTPW", TRINTPW, kOnSwitch);
}

void check_output_cards() {
  const int nw = NWBOD;
  each(63, "branch", NBRAN, "BRDISTRSW", BRDISTRSW, kOnSwitch);
  check(65, "", "PRINTWORD", PRINTWORD,
        Keywords{{"      II", "     III", "      IV"}, "no printer control"});
  each(65, "hydrodynamic quantity", NTRANQ, "waterbody", nw, "SLOTSW", SLOTSW, kOnSwitch);
  const std::pair<const char*, const Array<Word, 1>*> schedules[] = {
      {"SNAPWORD", &SNAPWORD}, {"SCRNWORD", &SCRNWORD}, {"PROFWORD", &PROFWORD},
      {"SPRDWORD", &SPRDWORD}, {"VECWORD", &VECWORD},   {"CONTWORD", &CONTWORD}};
  int card = 66;
  for (const auto& [name, words] : schedules) each(card++, "waterbody", nw, name, *words, kOnSwitch);
  each(72, "waterbody", nw, "FLUXWORD", FLUXWORD,
       Keywords{{"   ASCII", "  BINARY"}, "no kinetic-flux file"});
  check(73, "", "TSWORD", TSWORD, kOnSwitch);
  check(78, "", "WDOUTWORD", WDOUTWORD, kOnSwitch);
  check(78, "", "WDOUTWDWORD", WDOUTWDWORD, kOnSwitch);
  check(78, "", "BLENDOUTWORD", BLENDOUTWORD, kOnSwitch);
  check(82, "", "RSTWRWORD", RSTWRWORD, kOnSwitch);
  check(82, "", "RSTRDWORD", RSTRDWORD, kOnSwitch);
  check(85, "", "CONSTWORD", CONSTWORD, kOnSwitch);
  check(85, "", "ALGWORD", ALGWORD, kOnSwitch);
}

void check_constituent_cards() {
  const int nw = NWBOD, nc = NCONST;
  each(86, "constituent", nc, "CONSTTAG", CONSTTAG, kOnSwitch);
  each(86, "derived quantity", NDERIV, "waterbody", nw, "DERIVWBSW", DERIVWBSW, kOnSwitch);
  each(86, "kinetic flux", NFLUXK, "waterbody", nw, "FLUXWBSW", FLUXWBSW, kOnSwitch);
  each(86, "constituent", nc, "waterbody", nw, "CONSTWBSW", CONSTWBSW, kOnSwitch);
  each(86, "constituent", nc, "branch", NBRAN, "CONSTINBRSW", CONSTINBRSW, kOnSwitch);
  each(86, "constituent", nc, "tributary", NTRIB, "CONSTTRSW", CONSTTRSW, kOnSwitch);
  each(86, "constituent", nc, "branch", NBRAN, "CONSTDTSW", CONSTDTSW, kOnSwitch);
  each(86, "constituent", nc, "branch", NBRAN, "CONSTPRSW", CONSTPRSW, kOnSwitch);
  each(87, "waterbody", nw, "WBK87SW", WBK87SW, kOnSwitch);
  each(87, "waterbody", nw, "WBK87WB", WBK87WB, kOnSwitch);
  each(94, "waterbody", nw, "epiphyton group", NEPIG, "EPIWBSW", EPIWBSW, kOnSwitch);
  each(95, "waterbody", nw, "epiphyton group", NEPIG, "EPIWBSWB", EPIWBSWB, kOnSwitch);
  each(122, "waterbody", nw, "SEDWORD1", SEDWORD1, kOnSwitch);
  each(122, "waterbody", nw, "SEDWORD2", SEDWORD2, kOnSwitch);
  // The reaeration word of card 125 is checked with its equation where the
  // reaeration is computed (check_kinetic_coefficients).
}

}  // namespace

void warn_of_unmatched_option_words() {
  check_run_cards();
  check_structure_cards();
  check_output_cards();
  check_constituent_cards();
}

}  // namespace veldra
