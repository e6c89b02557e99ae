// Cards 86 to 125: constituent names and switches, derived-quantity and flux
// selections, initial values, input-file columns and every kinetic
// coefficient, read back from the builder's files plain and poisoned; the
// epiphyton placeholder without epiphyton groups; implied decimals of the
// reaeration coefficients.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "main/input/late_cards_fixture.hpp"

namespace veldra {
namespace {

using late_cards_test::read_plain_and_poisoned;
using late_cards_test::refusal;
using late_cards_test::text_of;
using late_cards_test::word;
using test::InputFile;
using test::ModelInput;
using test::ModelLayout;
using test::OFF;
using test::ON;

double R(double v) { return test::round_for_field(v); }

// An empty list means that the single value holds for every item. Otherwise i counts from 1 and
// the list must reach it, as nothing checks the bound. The result refers to one of the arguments,
// so it must not outlive them.
const std::string& pick(const std::vector<std::string>& by_item, int i, const std::string& one) {
  return by_item.empty() ? one : by_item[static_cast<std::size_t>(i - 1)];
}
// Same rule for numbers: with {2.5, 3.5}, item 2 gives 3.5; with an empty list every item gives
// `one`.
double pick(const std::vector<double>& by_item, int i, double one) {
  return by_item.empty() ? one : by_item[static_cast<std::size_t>(i - 1)];
}

// Constituents on, NGENC = 2, NSSG = 1, NCBODG = 1, NALG = 2, the given number
// of epiphyton groups, one tributary; every constituent, derived quantity and
// flux with its own name, words and values, so that a value read into the
// wrong place shows.
ModelInput constituents_model(int waterbodies, int epiphyton_groups, int tributaries) {
  ModelInput m = test::model_with(waterbodies, 2, 3, 8);
  m.constituents_word = ON;
  m.algae_word = ON;
  m.kinetics_frequency = 3;
  m.generics.resize(2);
  m.generics[0] = {1.024, 0.5, 0.125, 0.75};
  m.generics[1] = {0.0, 0.0, 2.5, -0.25};
  m.solids.resize(1);
  m.solids[0].SSSETV = 1.75;
  m.cbod.resize(1);
  m.cbod[0] = {0.3, 1.02, 2.1, 0.005, 0.07, 0.33};
  m.algae.resize(2);
  for (int g = 1; g <= 2; ++g) {
    test::AlgalGroup& a = m.algae[static_cast<std::size_t>(g - 1)];
    a.ALGEXT = 0.1 * g;
    a.ALGGMAX = 1.0 + g;
    // Negative, so that a sign lost in writing or reading would show.
    a.ALGSETV = -0.05 * g;
    a.ALGISAT = 90.0 + g;
    a.ALGTC4 = 30.0 + g;
    a.ALGKC4 = 0.05 * g;
    a.ALGPOMFR = 0.7 + 0.1 * g;
    a.ALGNH4OPT = g;
    a.ALGNH4KS = 0.002 * g;
    a.ALGZPREF = 0.5 * g;
    a.ALGO2R = 1.0 + 0.01 * g;
    a.ALGO2G = 1.5 + 0.01 * g;
  }
  m.tributaries.resize(static_cast<std::size_t>(tributaries));
  m.epiphyton.resize(static_cast<std::size_t>(epiphyton_groups));
  for (int g = 1; g <= epiphyton_groups; ++g) {
    test::EpiphytonGroup& e = m.epiphyton[static_cast<std::size_t>(g - 1)];
    for (int w = 1; w <= waterbodies; ++w) {
      // This pattern is symmetric in w and g, so it cannot reveal swapped indices. The initial
      // values below can: w = 2, g = 1 gives 2.5, while w = 1, g = 2 gives -1.
      e.compute_by_wb.push_back((w + g) % 2 == 0 ? ON : OFF);
      e.output_by_wb.push_back(w == g ? ON : "      on");
      e.initial_by_wb.push_back(w == 1 ? -1.0 : 0.5 * g + w);
    }
    e.EPIGMAX = 1.0 + g;
    e.EPIK97E = 0.001 * g;
    e.EPIKSSI = 0.01 * g;
    e.EPIISAT = 100.0 + g;
    e.EPINH4OPT = g;
    e.EPINH4KS = 0.003 * g;
    e.EPITC1 = 2.0 + g;
    e.EPIKC4 = 0.2 * g;
    e.EPIS100E = 60.0 + g;
    e.EPIPOMFR = 0.6 + 0.1 * g;
    e.EPIO2R = 1.2 + 0.1 * g;
    e.EPIO2G = 1.3 + 0.1 * g;
  }
  m.zooplankton.ZOOFLOOR = 0.002;
  m.zooplankton.SETLVEL = -0.5;
  m.zooplankton.TCZOOK4 = 0.15;
  m.DOANOX = 0.25;
  m.DOSINKCOEF = 1.5;

  // The layout is worked out from the model as it stands, so the groups and tributaries must have
  // been sized before this; the loops below take their bounds from it.
  const ModelLayout L = test::layout_of(m);
  for (int p = 1; p <= L.cix.NCONST; ++p) {
    test::ConstituentInput c;
    c.name = "CN" + std::to_string(p);
    c.active = p % 3 == 0 ? OFF : ON;
    // Constituents 4 and 5 get negative initial values, the others a quarter of their position,
    // 1.5 for p = 6. These single values are what the check expects only with one waterbody; with
    // more, the list filled below takes precedence.
    c.initial = p == 4 ? -1.0 : (p == 5 ? -2.5 : 0.25 * p);
    for (int w = 1; w <= L.NWBOD; ++w) c.output_by_wb.push_back((p + w) % 2 == 0 ? ON : OFF);
    for (int b = 1; b <= L.NBRAN; ++b) {
      c.inflow_by_branch.push_back((p + b) % 3 == 0 ? ON : OFF);
      // The product is even for an even branch, so only odd branches can be ON here: p = 5 with b
      // = 1 gives 5 % 4 = 1.
      c.distributed_by_branch.push_back((p * b) % 4 == 1 ? ON : OFF);
      c.precipitation_by_branch.push_back(b == 2 ? ON : OFF);
    }
    // One constituent is ON for each tributary: the second for tributary 1, the third for
    // tributary 2. Without tributaries the list stays empty.
    for (int t = 1; t <= L.NTRIB; ++t) c.tributary_by_trib.push_back(p == t + 1 ? ON : OFF);
    if (L.NWBOD > 1) {
      // Unequal weights make a swap of the two indices visible: p = 1, w = 2 gives 2.5, but p = 2,
      // w = 1 gives 2.
      for (int w = 1; w <= L.NWBOD; ++w) c.initial_by_wb.push_back(0.5 * p + w);
    }
    m.constituents[p] = c;
  }
  // Every derived quantity and flux needs an entry with a full by_wb list, because the check
  // indexes those lists directly, without the fallback that pick gives the constituents.
  for (int j = 1; j <= NDERIV; ++j) {
    test::DerivedInput d;
    d.name = "DQ" + std::to_string(j);
    for (int w = 1; w <= L.NWBOD; ++w) d.by_wb.push_back((j + w) % 4 == 0 ? ON : OFF);
    m.derived[j] = d;
  }
  for (int k = 1; k <= NFLUXK; ++k) {
    test::FluxInput f;
    // ON where k or w is a multiple of 5: flux 5 is ON in every waterbody, and waterbody 5, where
    // there is one, has every flux ON.
    for (int w = 1; w <= L.NWBOD; ++w) f.by_wb.push_back((k * w) % 5 == 0 ? ON : OFF);
    m.fluxes[k] = f;
  }
  for (int w = 1; w <= L.NWBOD; ++w) {
    test::WaterbodyKinetics& k = m.waterbodies[static_cast<std::size_t>(w - 1)].kinetics;
    k.EXTWATER = 0.4 + 0.01 * w;
    k.WBK87SW = w == 1 ? ON : OFF;
    k.WBK87WB = ON;
    k.LRDOMK = 0.02 * w;
    k.POMSETV = 0.15 * w;
    k.OMSIFR = 0.2 + 0.01 * w;
    k.OMKC2 = 0.95;
    k.PO4PART = 0.001 * w;
    k.NITKC1 = 0.12;
    k.NO3SEDK = 0.05 * w;
    k.DNTTC2 = 20.0 + w;
    // Distinct silica values: release, dissolution, settling, partition.
    k.DSISODFR = 0.11 * w;
    k.PBSIDK = 0.22 * w;
    k.PBSISETV = 0.33 * w;
    k.DSIPART = 0.44 * w;
    k.FESETV = 1.5 * w;
    k.TICSODFR = 0.2 * w;
    k.O2OMR = 1.3 + 0.01 * w;
    k.SEDWORD1 = ON;
    k.SEDWORD2 = w == 1 ? ON : OFF;
    k.SEDINIT = w == 1 ? -1.0 : 2.5;
    k.SEDK122E = 0.5 * w;
    k.SEDK122F = 0.25 * w;
    k.SEDKC2 = 0.9;
    k.sod = 0.2 * w;
    k.REAWORD = w == 1 ? "   RIVER" : " ESTUARY";
    k.REAEQN = w + 2;
    k.REAK125A = 1.25 * w;
    k.REAK125D = -0.5;
  }
  // Keyed by segment number, not by position in a list. Only segment 3 departs from the 0.2 that
  // the first waterbody has elsewhere.
  m.waterbodies[0].kinetics.sod_at[3] = 1.125;
  return m;
}

// Cards 86 to 125 as the description says they are written.
void expect_constituent_cards_hold(const ModelInput& m, const std::string& name) {
  SCOPED_TRACE(name);
  const ModelLayout L = test::layout_of(m);
  // The bounds here are the counts held by the program after the read, not those of the layout.
  for (int p = 1; p <= NCONST; ++p) {
    const test::ConstituentInput& c = m.constituents.at(p);
    EXPECT_EQ(text_of(CONSTNAME(p)), word(c.name)) << p;
    EXPECT_EQ(text_of(CONSTTAG(p)), word(c.active)) << p;
    for (int w = 1; w <= NWBOD; ++w) {
      // Falls back to c.initial when the model has one waterbody, since initial_by_wb is then
      // empty.
      EXPECT_EQ(CONSTINIT(p, w), R(pick(c.initial_by_wb, w, c.initial))) << p << " " << w;
      EXPECT_EQ(text_of(CONSTWBSW(p, w)), word(pick(c.output_by_wb, w, c.output)));
    }
    for (int b = 1; b <= NBRAN; ++b) {
      EXPECT_EQ(text_of(CONSTINBRSW(p, b)), word(pick(c.inflow_by_branch, b, c.inflow)));
      EXPECT_EQ(text_of(CONSTDTSW(p, b)),
                word(pick(c.distributed_by_branch, b, c.distributed)));
      EXPECT_EQ(text_of(CONSTPRSW(p, b)),
                word(pick(c.precipitation_by_branch, b, c.precipitation)));
    }
    for (int t = 1; t <= NTRIB; ++t)
      EXPECT_EQ(text_of(CONSTTRSW(p, t)), word(pick(c.tributary_by_trib, t, c.tributary)));
  }
  for (int j = 1; j <= NDERIV; ++j) {
    const test::DerivedInput& d = m.derived.at(j);
    EXPECT_EQ(text_of(DERIVNAME(j)), word(d.name));
    for (int w = 1; w <= NWBOD; ++w)
      EXPECT_EQ(text_of(DERIVWBSW(j, w)), word(d.by_wb[w - 1])) << j << " " << w;
  }
  for (int k = 1; k <= NFLUXK; ++k)
    for (int w = 1; w <= NWBOD; ++w)
      EXPECT_EQ(text_of(FLUXWBSW(k, w)), word(m.fluxes.at(k).by_wb[w - 1])) << k << " " << w;

// Uses the loop variable i of the place where it is expanded, so every loop that calls it must
// name its 1-based index i. The array name goes into the failure message, as in "EXTWATER 2".
#define PER_ITEM(ARRAY, ITEM, FIELD) EXPECT_EQ(ARRAY(i), R(ITEM.FIELD)) << #ARRAY << " " << i
// Works only where the program's array and the model's field have the same name.
#define SAME(ITEM, FIELD) PER_ITEM(FIELD, ITEM, FIELD)
  for (int i = 1; i <= NWBOD; ++i) {
    const test::WaterbodyKinetics& k = m.waterbodies[static_cast<std::size_t>(i - 1)].kinetics;
    SAME(k, EXTWATER); SAME(k, EXTISS); SAME(k, EXTORG); SAME(k, SWSURFFR);
    // Words are compared as text and whole numbers directly; only real numbers go through SAME and
    // its rounding.
    EXPECT_EQ(text_of(WBK87SW(i)), word(k.WBK87SW));
    EXPECT_EQ(text_of(WBK87WB(i)), word(k.WBK87WB));
    SAME(k, LDOMDK); SAME(k, RDOMDK); SAME(k, LRDOMK);
    SAME(k, LPOMDK); SAME(k, RPOMDK); SAME(k, LRPOMK); SAME(k, POMSETV);
    SAME(k, OMPFR); SAME(k, OMNFR); SAME(k, OMCFR); SAME(k, OMSIFR);
    SAME(k, OMTC1); SAME(k, OMTC2); SAME(k, OMKC1); SAME(k, OMKC2);
    SAME(k, PO4SODFR); SAME(k, PO4PART); SAME(k, NH4SODFR); SAME(k, NH4NITK);
    SAME(k, NITTC1); SAME(k, NITTC2); SAME(k, NITKC1); SAME(k, NITKC2);
    SAME(k, DENITK); SAME(k, NO3SEDK);
    SAME(k, DNTTC1); SAME(k, DNTTC2); SAME(k, DNTKC1); SAME(k, DNTKC2);
    SAME(k, DSISODFR); SAME(k, PBSIDK); SAME(k, PBSISETV); SAME(k, DSIPART);
    SAME(k, FESODFR); SAME(k, FESETV); SAME(k, TICSODFR); SAME(k, O2NH4R); SAME(k, O2OMR);
    EXPECT_EQ(text_of(SEDWORD1(i)), word(k.SEDWORD1));
    EXPECT_EQ(text_of(SEDWORD2(i)), word(k.SEDWORD2));
    SAME(k, SEDINIT); SAME(k, SEDDK); SAME(k, SEDK122E); SAME(k, SEDK122F);
    SAME(k, SEDTC1); SAME(k, SEDTC2); SAME(k, SEDKC1); SAME(k, SEDKC2);
    EXPECT_EQ(text_of(REAWORD(i)), word(k.REAWORD));
    EXPECT_EQ(REAEQN(i), k.REAEQN);
    SAME(k, REAK125A); SAME(k, REAK125B); SAME(k, REAK125C); SAME(k, REAK125D);
  }
  for (int s = 1; s <= NSEG; ++s) {
    // 0 stands for a segment that belongs to no waterbody; it is expected to carry the value of
    // the first one.
    int w = L.waterbody_of_segment(s);
    const test::WaterbodyKinetics& k = m.waterbodies[static_cast<std::size_t>(w == 0 ? 0 : w - 1)].kinetics;
    // An override counts only if it is stored with the waterbody that owns the segment; otherwise
    // the waterbody's general value is expected.
    auto it = k.sod_at.find(s);
    EXPECT_EQ(SODSEG(s), R(it == k.sod_at.end() ? k.sod : it->second)) << s;
  }
  for (int i = 1; i <= NGENC; ++i) {
    const test::GenericConstituent& g = m.generics[static_cast<std::size_t>(i - 1)];
    SAME(g, GENTHETA); SAME(g, GENK0); SAME(g, GENK1); SAME(g, GENSETV);
  }
  for (int i = 1; i <= NSSG; ++i) SAME(m.solids[static_cast<std::size_t>(i - 1)], SSSETV);
  for (int i = 1; i <= NALG; ++i) {
    const test::AlgalGroup& a = m.algae[static_cast<std::size_t>(i - 1)];
    SAME(a, ALGEXT);
    SAME(a, ALGGMAX); SAME(a, ALGRMAX); SAME(a, ALGEMAX); SAME(a, ALGMMAX); SAME(a, ALGSETV);
    SAME(a, ALGKSP); SAME(a, ALGKSN); SAME(a, ALGKSSI); SAME(a, ALGISAT);
    SAME(a, ALGTC1); SAME(a, ALGTC2); SAME(a, ALGTC3); SAME(a, ALGTC4);
    SAME(a, ALGKC1); SAME(a, ALGKC2); SAME(a, ALGKC3); SAME(a, ALGKC4);
    SAME(a, ALGPFR); SAME(a, ALGNFR); SAME(a, ALGCFR); SAME(a, ALGSIFR); SAME(a, ALGCHLR);
    SAME(a, ALGPOMFR);
    EXPECT_EQ(ALGNH4OPT(i), a.ALGNH4OPT);
    SAME(a, ALGNH4KS); SAME(a, ALGZPREF); SAME(a, ALGO2R); SAME(a, ALGO2G);
  }
  for (int i = 1; i <= NCBODG; ++i) {
    const test::CbodGroup& c = m.cbod[static_cast<std::size_t>(i - 1)];
    SAME(c, CBODK); SAME(c, CBODTHETA); SAME(c, CBODRATIO);
    SAME(c, CBODPFR); SAME(c, CBODNFR); SAME(c, CBODCFR);
  }
  // Does nothing for a model without epiphyton groups; what the placeholder leaves behind is
  // checked in a test of its own. The waterbody is the first index of these arrays, whereas
  // CONSTWBSW and CONSTINIT have it second.
  for (int i = 1; i <= NEPIG; ++i) {
    const test::EpiphytonGroup& e = m.epiphyton[static_cast<std::size_t>(i - 1)];
    for (int w = 1; w <= NWBOD; ++w) {
      EXPECT_EQ(text_of(EPIWBSW(w, i)), word(e.compute_by_wb[w - 1])) << w << " " << i;
      EXPECT_EQ(text_of(EPIWBSWB(w, i)), word(e.output_by_wb[w - 1])) << w << " " << i;
      EXPECT_EQ(EPIINIT(w, i), R(e.initial_by_wb[w - 1])) << w << " " << i;
    }
    SAME(e, EPIGMAX); SAME(e, EPIRMAX); SAME(e, EPIEMAX); SAME(e, EPIMMAX); SAME(e, EPIK97E);
    SAME(e, EPIKSP); SAME(e, EPIKSN); SAME(e, EPIKSSI);
    SAME(e, EPIISAT); SAME(e, EPIKSB);
    EXPECT_EQ(EPINH4OPT(i), e.EPINH4OPT);
    SAME(e, EPINH4KS);
    SAME(e, EPITC1); SAME(e, EPITC2); SAME(e, EPITC3); SAME(e, EPITC4);
    SAME(e, EPIKC1); SAME(e, EPIKC2); SAME(e, EPIKC3); SAME(e, EPIKC4);
    SAME(e, EPIPFR); SAME(e, EPINFR); SAME(e, EPICFR); SAME(e, EPISIFR); SAME(e, EPIS100E);
    SAME(e, EPIPOMFR); SAME(e, EPIO2R); SAME(e, EPIO2G);
  }
#undef SAME
#undef PER_ITEM
  const test::Zooplankton& z = m.zooplankton;
  const double zoo[] = {ZOOGRZMAX, ZOORATE2, ZOORATE3, ZOOASSIM, ZOOHSAT, ZOOPOMPREF, ZOOFDMIN,
                        ZOOFLOOR,  STOICHP,  STOICHN,  STOICHC,  SETLVEL, TCZOOT1,    TCZOOT2,
                        TCZOOT3,   TCZOOT4,  TCZOOK1,  TCZOOK2,  TCZOOK3, TCZOOK4};
  // Must list the same coefficients in the same order as zoo, although the rows break differently.
  // Entries are paired by position and a failure prints only that position, counted from 0: 7 is
  // ZOOFLOOR, 11 is SETLVEL, 19 is TCZOOK4.
  const double zoo_in[] = {z.ZOOGRZMAX, z.ZOORATE2, z.ZOORATE3, z.ZOOASSIM, z.ZOOHSAT,
                           z.ZOOPOMPREF, z.ZOOFDMIN, z.ZOOFLOOR, z.STOICHP,  z.STOICHN,
                           z.STOICHC,   z.SETLVEL,  z.TCZOOT1,  z.TCZOOT2,  z.TCZOOT3,
                           z.TCZOOT4,   z.TCZOOK1,  z.TCZOOK2,  z.TCZOOK3,  z.TCZOOK4};
  for (std::size_t i = 0; i < std::size(zoo); ++i) EXPECT_EQ(zoo[i], R(zoo_in[i])) << i;
  EXPECT_EQ(DOANOX, R(m.DOANOX));
  EXPECT_EQ(DOSINKCOEF, R(m.DOSINKCOEF));
}

TEST(ControlConstituentCards, ShapesReadBackPlainAndPoisoned) {
  struct Shape {
    const char* name;
    // A function rather than a finished model, so each model is built only when the loop reaches
    // its shape.
    std::function<ModelInput()> make;
  };
  // Fields are 8 columns wide and the first begins in column 9, so nine waterbodies end exactly at
  // column 80 and a tenth needs another line.
  const Shape shapes[] = {
      {"no_epiphyton", [] { return constituents_model(1, 0, 1); }},
      {"three_epiphyton_groups", [] { return constituents_model(2, 3, 2); }},
      // 86.2 with a continuation line; 86.7 with no tributary.
      {"ten_waterbodies", [] { return constituents_model(10, 1, 0); }},
      {"nine_waterbodies", [] { return constituents_model(9, 2, 1); }},
  };
  for (const Shape& s : shapes) {
    ModelInput m = s.make();
    // Has to come before the check, which reads the globals and not the returned file.
    InputFile f = read_plain_and_poisoned(m, std::string("cst_") + s.name);
    expect_constituent_cards_hold(m, s.name);
  }
}

// Without epiphyton groups cards 94 to 96 still hold one list each, and card
// 120 one line: the list is read, but no epiphyton word or initial value is
// kept from it, so no switch or initial source can come from it; the oxygen
// coefficients of card 120 are kept.
TEST(ControlConstituentCards, EpiphytonPlaceholderSetsNothing) {
  ModelInput m = constituents_model(2, 0, 1);
  // ON and -1 differ from the blank words and the 0 expected after the read, so a placeholder
  // value that was kept would show.
  m.epiphyton_placeholder.compute = ON;
  m.epiphyton_placeholder.output = ON;
  m.epiphyton_placeholder.initial = -1.0;
  m.epiphyton_placeholder.EPIO2R = 1.75;
  m.epiphyton_placeholder.EPIO2G = 2.25;
  InputFile f = read_plain_and_poisoned(m, "cst_placeholder");
  EXPECT_EQ(f.card("94").data_lines, 1);
  EXPECT_EQ(f.card("97").data_lines, 1);
  // An assertion that stops the test, because the loop below indexes group 1.
  ASSERT_EQ(EPIWBSW.extent(2), 1);
  for (int w = 1; w <= 2; ++w) {
    EXPECT_TRUE(EPIWBSW(w, 1).blank());
    EXPECT_TRUE(EPIWBSWB(w, 1).blank());
    EXPECT_EQ(EPIINIT(w, 1), 0.0);
  }
  // 1.75 and 2.25 are exact in binary, so they can be compared without R.
  EXPECT_EQ(EPIO2R(1), 1.75);
  EXPECT_EQ(EPIO2G(1), 2.25);
  // The ignored lines of cards 97 to 100 are not read at all.
  for (const char* card : {"97", "98", "99", "100"})
    f.replace_field(f.data_line(card), 1, "   ?????");
  // An empty string means the file was accepted. The question marks are no number, so reading any
  // of those four fields as one would have produced a report.
  EXPECT_EQ(refusal(m, f, "cst_placeholder_ignored"), "");
  // The placeholder list itself is read: a bad number there is reported.
  f.replace_field(f.data_line("96"), 2, "   -1.x");
  std::string report = refusal(m, f, "cst_placeholder_bad");
  // Field 2 is the value of the second waterbody and covers columns 17 to 24. The edits to cards
  // 97 to 100 are still in the file, so the report must name card 96 in spite of them. A search is
  // used because other text comes before this part.
  EXPECT_NE(report.find(", card 96, epiphyton group 1: columns 17-24: expected a number"),
            std::string::npos)
      << report;
}

// The reaeration coefficients are F8.2: digits without a decimal point are
// hundredths; a point or an exponent is taken as written. Words stay as
// written in their 8 columns.
TEST(ControlConstituentCards, ImpliedDecimalsAndWordsAsWritten) {
  ModelInput m = constituents_model(1, 1, 0);
  // Only builds the file; nothing is read until refusal is called, so all the edits must come
  // before that.
  InputFile f = test::control_file(m);
  int line = f.data_line("125");
  // Left-justified, where the model writes the word right-justified, so a reader that shifted
  // words would fail the comparison below.
  f.replace_field(line, 1, "RIVER   ");
  f.replace_field(line, 3, "     125");
  f.replace_field(line, 4, "      -5");
  f.replace_field(line, 5, "   1.5E1");
  f.replace_field(line, 6, "    250.");
  // Other coefficients are F8.0: the same digits are whole numbers.
  f.replace_field(f.data_line("121"), 1, "     125");
  // This call also loads the state that the lines below examine.
  EXPECT_EQ(refusal(m, f, "cst_implied"), "");
  EXPECT_EQ(text_of(REAWORD(1)), "RIVER   ");
  EXPECT_EQ(REAK125A(1), 1.25);
  // -5 hundredths; the comparison is exact, so the scaling must give the very double of the
  // literal -0.05.
  EXPECT_EQ(REAK125B(1), -0.05);
  EXPECT_EQ(REAK125C(1), 15.0);
  EXPECT_EQ(REAK125D(1), 250.0);
  // The digits that gave 1.25 on card 125 give 125 here, which shows that the implied decimals
  // belong to the card's format and not to the reader as a whole.
  EXPECT_EQ(DOANOX, 125.0);
}

}  // namespace
}  // namespace veldra
