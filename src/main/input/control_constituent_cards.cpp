// Cards 86 to 125 of the control file: constituent names and switches, the
// derived-quantity and kinetic-flux selections, the initial concentrations,
// the columns of the concentration input files, and every kinetic
// coefficient (light extinction, generic constituents, suspended solids,
// algae, epiphyton, zooplankton, organic matter, CBOD, nutrients, iron,
// oxygen, sediment, sediment oxygen demand, reaeration).
//
// Per-group cards hold one line per group and, with no group, one ignored
// line. The epiphyton cards 94 to 96 always hold one list per group of
// max(1, NEPIG); without epiphyton groups that single list is a placeholder:
// it is read (a bad field is still reported) but kept out of the state, so
// that no epiphyton switch or initial-value source can come from it.
#include <string>

#include "core/fields.hpp"
#include "core/units.hpp"
#include "main/input/control_cards.hpp"
#include "main/input/control_file.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

using cards::col;
using cards::read_item_lines;
using cards::read_table;
using cards::reals_at;
using cards::reals_to;

// ---- card 86: nine lists

// 86.1: name and word of each constituent, without label field.
void read_constituent_names(Unit& u, ReadContext& ctx) {
  read_item_lines(u, ctx, NCONST, "constituent", [&](int c, std::string_view line) {
    CONSTNAME(c) = field_word(u, line, 1);
    CONSTTAG(c) = field_word(u, line, 9);
  });
}

// 86.2: for each derived quantity its name in columns 1-8, then one word per
// waterbody: nine in columns 9-80 of the first line, further words nine to
// a line from column 1 (continuation lines have no label field).
void read_derived_switches(Unit& u, ReadContext& ctx) {
  u.skip_lines(2);
  for (int j = 1; j <= NDERIV; ++j) {
    ctx.item("derived quantity", j);
    std::string_view line = u.read_line();
    DERIVNAME(j) = field_word(u, line, 1);
    for (int w = 1; w <= NWBOD; ++w) {
      int p = w - 1;  // position of the word in the quantity's list
      int column = 0;
      if (p < kValuesPerLine) {
        column = col(p + 1);
      } else {
        int q = (p - kValuesPerLine) % kValuesPerLine;
        if (q == 0) line = u.read_line();
        column = 1 + q * kFieldWidth;
      }
      DERIVWBSW(j, w) = field_word(u, line, column);
    }
  }
  ctx.item("");
}

// 86.3 to 86.9: tables of one list of `n` words or values per item (flux or
// constituent), each item on a new line.
void read_constituent_card(Unit& u) {
  ReadContext ctx(u, 86);
  read_constituent_names(u, ctx);
  read_derived_switches(u, ctx);
  read_table(u, ctx, NFLUXK, NWBOD, FLUXWBSW, "kinetic flux");
  read_table(u, ctx, NCONST, NWBOD, CONSTINIT, "constituent");
  read_table(u, ctx, NCONST, NWBOD, CONSTWBSW, "constituent");
  read_table(u, ctx, NCONST, NBRAN, CONSTINBRSW, "constituent");
  read_table(u, ctx, NCONST, NTRIB, CONSTTRSW, "constituent");
  read_table(u, ctx, NCONST, NBRAN, CONSTDTSW, "constituent");
  read_table(u, ctx, NCONST, NBRAN, CONSTPRSW, "constituent");
}

// ---- cards 87 to 125

// A card of one line per item whose value fields all go to per-item arrays.
void per_item_reals(Unit& u, int card, int count, const char* kind,
                    std::initializer_list<const Array<double, 1>*> targets,
                    int implied_decimals = 0) {
  ReadContext ctx(u, card);
  read_item_lines(u, ctx, count, kind, [&](int i, std::string_view line) {
    reals_at(u, line, i, targets, implied_decimals);
  });
}

// A one-line card of scalars.
void scalar_card(Unit& u, int card, std::initializer_list<double*> targets) {
  ReadContext ctx(u, card);
  reals_to(u, read_card(u), targets);
}

// A list card (9 values to a line).
void list_card(Unit& u, int card, int n, const Array<double, 1>& out) {
  ReadContext ctx(u, card);
  u.skip_lines(2);
  read_real_list(u, n, out);
}

// Cards 94 to 96: the first group's list after the two header lines, every
// further group's list on the next line; with no epiphyton group the single
// placeholder list is read and dropped.
template <class Store>
void epiphyton_group_card(Unit& u, int card, Store store) {
  ReadContext ctx(u, card);
  u.skip_lines(2);
  for (int g = 1; g <= NEPIM; ++g) {
    ctx.item("epiphyton group", g);
    read_list_fields(u, NWBOD, kValuesPerLine, kLabelWidth, kFieldWidth,
                     [&](int i, std::string_view line, int column) {
                       store(i + 1, g, line, column, NEPIG > 0);
                     });
  }
}

void read_light_and_algae_cards(Unit& u) {
  {
    ReadContext ctx(u, 87);
    read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      reals_at(u, line, w, {&EXTWATER, &EXTISS, &EXTORG, &SWSURFFR});
      WBK87SW(w) = field_word(u, line, col(5));
      WBK87WB(w) = field_word(u, line, col(6));
    });
  }
  list_card(u, 88, NALG, ALGEXT);
  per_item_reals(u, 89, NGENC, "generic constituent", {&GENTHETA, &GENK0, &GENK1, &GENSETV});
  list_card(u, 90, NSSG, SSSETV);
  per_item_reals(u, 91, NALG, "algal group",
                 {&ALGGMAX, &ALGRMAX, &ALGEMAX, &ALGMMAX, &ALGSETV, &ALGKSP, &ALGKSN, &ALGKSSI,
                  &ALGISAT});
  per_item_reals(u, 92, NALG, "algal group",
                 {&ALGTC1, &ALGTC2, &ALGTC3, &ALGTC4, &ALGKC1, &ALGKC2, &ALGKC3, &ALGKC4});
  {
    ReadContext ctx(u, 93);
    read_item_lines(u, ctx, NALG, "algal group", [&](int a, std::string_view line) {
      reals_at(u, line, a, {&ALGPFR, &ALGNFR, &ALGCFR, &ALGSIFR, &ALGCHLR, &ALGPOMFR});
      ALGNH4OPT(a) = field_int(u, line, col(7));
      ALGNH4KS(a) = field_real(u, line, col(8));
      ALGZPREF(a) = field_real(u, line, col(9));
    });
  }
}

void read_epiphyton_cards(Unit& u) {
  epiphyton_group_card(u, 94, [&](int w, int g, std::string_view line, int column, bool keep) {
    Word word = field_word(u, line, column);
    if (keep) EPIWBSW(w, g) = word;
  });
  epiphyton_group_card(u, 95, [&](int w, int g, std::string_view line, int column, bool keep) {
    Word word = field_word(u, line, column);
    if (keep) EPIWBSWB(w, g) = word;
  });
  epiphyton_group_card(u, 96, [&](int w, int g, std::string_view line, int column, bool keep) {
    double v = field_real(u, line, column);
    if (keep) EPIINIT(w, g) = v;
  });
  per_item_reals(u, 97, NEPIG, "epiphyton group",
                 {&EPIGMAX, &EPIRMAX, &EPIEMAX, &EPIMMAX, &EPIK97E, &EPIKSP, &EPIKSN,
                  &EPIKSSI});
  {
    ReadContext ctx(u, 98);
    read_item_lines(u, ctx, NEPIG, "epiphyton group", [&](int g, std::string_view line) {
      reals_at(u, line, g, {&EPIISAT, &EPIKSB});
      EPINH4OPT(g) = field_int(u, line, col(3));
      EPINH4KS(g) = field_real(u, line, col(4));
    });
  }
  per_item_reals(u, 99, NEPIG, "epiphyton group",
                 {&EPITC1, &EPITC2, &EPITC3, &EPITC4, &EPIKC1, &EPIKC2, &EPIKC3, &EPIKC4});
  per_item_reals(u, 100, NEPIG, "epiphyton group",
                 {&EPIPFR, &EPINFR, &EPICFR, &EPISIFR, &EPIS100E, &EPIPOMFR});
}

void read_zooplankton_cards(Unit& u) {
  scalar_card(u, 101, {&ZOOGRZMAX, &ZOORATE2, &ZOORATE3, &ZOOASSIM, &ZOOHSAT, &ZOOPOMPREF,
                       &ZOOFDMIN, &ZOOFLOOR});
  scalar_card(u, 102, {&STOICHP, &STOICHN, &STOICHC, &SETLVEL});
  scalar_card(u, 103, {&TCZOOT1, &TCZOOT2, &TCZOOT3, &TCZOOT4, &TCZOOK1, &TCZOOK2, &TCZOOK3,
                       &TCZOOK4});
}

void read_matter_and_nutrient_cards(Unit& u) {
  per_item_reals(u, 104, NWBOD, "waterbody", {&LDOMDK, &RDOMDK, &LRDOMK});
  per_item_reals(u, 105, NWBOD, "waterbody", {&LPOMDK, &RPOMDK, &LRPOMK, &POMSETV});
  per_item_reals(u, 106, NWBOD, "waterbody", {&OMPFR, &OMNFR, &OMCFR, &OMSIFR});
  per_item_reals(u, 107, NWBOD, "waterbody", {&OMTC1, &OMTC2, &OMKC1, &OMKC2});
  per_item_reals(u, 108, NCBODG, "CBOD group", {&CBODK, &CBODTHETA, &CBODRATIO});
  per_item_reals(u, 109, NCBODG, "CBOD group", {&CBODPFR, &CBODNFR, &CBODCFR});
  per_item_reals(u, 110, NWBOD, "waterbody", {&PO4SODFR, &PO4PART});
  per_item_reals(u, 111, NWBOD, "waterbody", {&NH4SODFR, &NH4NITK});
  per_item_reals(u, 112, NWBOD, "waterbody", {&NITTC1, &NITTC2, &NITKC1, &NITKC2});
  per_item_reals(u, 113, NWBOD, "waterbody", {&DENITK, &NO3SEDK});
  per_item_reals(u, 114, NWBOD, "waterbody", {&DNTTC1, &DNTTC2, &DNTKC1, &DNTKC2});
  // Silica: release, dissolution rate, settling velocity, partition.
  per_item_reals(u, 115, NWBOD, "waterbody", {&DSISODFR, &PBSIDK, &PBSISETV, &DSIPART});
  per_item_reals(u, 116, NWBOD, "waterbody", {&FESODFR, &FESETV});
  per_item_reals(u, 117, NWBOD, "waterbody", {&TICSODFR});
  per_item_reals(u, 118, NWBOD, "waterbody", {&O2NH4R, &O2OMR});
  per_item_reals(u, 119, NALG, "algal group", {&ALGO2R, &ALGO2G});
  // One line per epiphyton group, one even without groups.
  per_item_reals(u, 120, NEPIM, "epiphyton group", {&EPIO2R, &EPIO2G});
  scalar_card(u, 121, {&DOANOX, &DOSINKCOEF});
}

void read_sediment_and_reaeration_cards(Unit& u) {
  {
    ReadContext ctx(u, 122);
    read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      SEDWORD1(w) = field_word(u, line, col(1));
      SEDWORD2(w) = field_word(u, line, col(2));
      SEDINIT(w) = field_real(u, line, col(3));
      SEDDK(w) = field_real(u, line, col(4));
      SEDK122E(w) = field_real(u, line, col(5));
      SEDK122F(w) = field_real(u, line, col(6));
    });
  }
  per_item_reals(u, 123, NWBOD, "waterbody", {&SEDTC1, &SEDTC2, &SEDKC1, &SEDKC2});
  list_card(u, 124, NSEG, SODSEG);
  {
    // The four coefficients are F8.2: digits without a decimal point are
    // hundredths. The fields so typed are noted (one bit each) for the
    // start-up warning.
    ReadContext ctx(u, 125);
    read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      REAWORD(w) = field_word(u, line, col(1));
      REAEQN(w) = field_int(u, line, col(2));
      const Array<double, 1>* coefficients[] = {&REAK125A, &REAK125B, &REAK125C, &REAK125D};
      REAHUNDREDTHS(w) = 0;
      for (int f = 0; f < 4; ++f) {
        const double v = field_real(u, line, col(3 + f), kFieldWidth, 2);
        (*coefficients[f])(w) = v;
        if (v != field_real(u, line, col(3 + f), kFieldWidth, 0)) REAHUNDREDTHS(w) |= 1 << f;
      }
    });
  }
}

}  // namespace

void read_constituent_cards() {
  Unit& u = cards::control_unit();
  read_constituent_card(u);
  read_light_and_algae_cards(u);
  read_epiphyton_cards(u);
  read_zooplankton_cards(u);
  read_matter_and_nutrient_cards(u);
  read_sediment_and_reaeration_cards(u);
}

}  // namespace veldra
