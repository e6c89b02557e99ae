// Start-up checks of the kinetic coefficients that only the control file
// protects, made for the processes and groups that run (a process that is
// off often has a blank card): the temperature curves, the settling
// velocities of the generic constituents and suspended-solids groups, the
// temperature coefficients of the generic constituents, the divisors of the
// algal, epiphyton and sediment kinetics, the ammonium-preference options,
// and the slope of the river reaeration formulas that take its root; and the
// warnings of a reaeration card that selects no formula or whose
// coefficients were typed without a decimal point.
#include <string>
#include <string_view>

#include "kinetics/kinetics.hpp"
#include "main/input/control_cards.hpp"
#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

using cards::named;
using cards::refuse_control_input;

// Builds the place label that opens a refusal, for example item(107, "waterbody", 2) gives "card
// 107, waterbody 2". An empty kind drops the number as well, so the label is just "card 103" for a
// card that is not repeated per group.
std::string item(int card, std::string_view kind, int number) {
  std::string s = "card " + std::to_string(card);
  if (!kind.empty()) s += ", " + std::string(kind) + " " + std::to_string(number);
  return s;
}

// One limb of a curve: temperatures ta, tb and fractions ka, kb with their
// names.
struct Limb {
  // Filled by position at every call: four names, then four values, temperatures before fractions
  // in both halves. All values are doubles, so a swapped pair would still compile and would be
  // reported under the wrong name. The names are views and own nothing; the callers pass string
  // literals.
  std::string_view ta_name, tb_name, ka_name, kb_name;
  double ta, tb, ka, kb;
};

// Tests the two fractions first, then the two equalities. The equalities are exact and the order
// of the pair is not looked at: temperatures 10 and 30 pass, as do 30 and 10, while 20 and 20 are
// refused.
void check_limb(const std::string& where, const Limb& l) {
  // The condition is the negated range, not k <= 0 or k >= 1, so that a NaN, which fails every
  // comparison, is refused too. The limits themselves are refused: 0.99 passes, 1.0 does not.
  for (auto [name, k] : {std::pair{l.ka_name, l.ka}, std::pair{l.kb_name, l.kb}})
    if (!(k > 0.0 && k < 1.0))
      refuse_control_input(where, named(name, k) +
                                      ": the fractions of a temperature curve lie between 0 "
                                      "and 1, both excluded");
  if (l.ka == l.kb)
    refuse_control_input(where, std::string(l.ka_name) + " = " + named(l.kb_name, l.kb) +
                                    ": a temperature curve needs two different fractions");
  if (l.ta == l.tb)
    refuse_control_input(where, std::string(l.ta_name) + " = " + named(l.tb_name, l.tb) +
                                    ": a temperature curve needs two different temperatures");
}

// Works from the per-waterbody curves to the per-group ones. The four process switches hold for
// the whole run, so once one is set the curve of every waterbody is tested. Groups have two limbs,
// tested separately; nothing compares the second temperature with the third.
void check_temperature_curves() {
  for (int w = 1; w <= NWBOD; ++w) {
    if (OMDECAYRUN)
      check_limb(item(107, "waterbody", w),
                 {"OMTC1", "OMTC2", "OMKC1", "OMKC2", OMTC1(w), OMTC2(w), OMKC1(w), OMKC2(w)});
    if (NITRIFRUN)
      check_limb(item(112, "waterbody", w), {"NITTC1", "NITTC2", "NITKC1", "NITKC2", NITTC1(w),
                                             NITTC2(w), NITKC1(w), NITKC2(w)});
    if (DENITRUN)
      check_limb(item(114, "waterbody", w), {"DNTTC1", "DNTTC2", "DNTKC1", "DNTKC2", DNTTC1(w),
                                             DNTTC2(w), DNTKC1(w), DNTKC2(w)});
    if (SEDDECAYRUN)
      check_limb(item(123, "waterbody", w), {"SEDTC1", "SEDTC2", "SEDKC1", "SEDKC2", SEDTC1(w),
                                             SEDTC2(w), SEDKC1(w), SEDKC2(w)});
  }
  for (int j = 1; j <= NALG; ++j) {
    // Algal groups occupy consecutive constituent numbers from CIXALG1, so group 1 is CIXALG1
    // itself and group 3 is CIXALG1 + 2. A group that is not computed may keep unusable curve
    // values.
    if (!constituent_computed(CIXALG1 + j - 1)) continue;
    const std::string where = item(92, "algal group", j);
    check_limb(where, {"ALGTC1", "ALGTC2", "ALGKC1", "ALGKC2", ALGTC1(j), ALGTC2(j), ALGKC1(j),
                       ALGKC2(j)});
    check_limb(where, {"ALGTC3", "ALGTC4", "ALGKC3", "ALGKC4", ALGTC3(j), ALGTC4(j), ALGKC3(j),
                       ALGKC4(j)});
  }
  for (int g = 1; g <= NEPIG; ++g) {
    // The curve belongs to the group but the switch to a waterbody and group, so one waterbody
    // that computes the group is enough to have its curve tested.
    bool computed = false;
    for (int w = 1; w <= NWBOD; ++w) computed = computed || EPIONWB(w, g);
    if (!computed) continue;
    const std::string where = item(99, "epiphyton group", g);
    check_limb(where, {"EPITC1", "EPITC2", "EPIKC1", "EPIKC2", EPITC1(g), EPITC2(g), EPIKC1(g),
                       EPIKC2(g)});
    check_limb(where, {"EPITC3", "EPITC4", "EPIKC3", "EPIKC4", EPITC3(g), EPITC4(g), EPIKC3(g),
                       EPIKC4(g)});
  }
  if (ZOOACTIVE) {
    const std::string where = item(103, "", 0);
    check_limb(where,
               {"TCZOOT1", "TCZOOT2", "TCZOOK1", "TCZOOK2", TCZOOT1, TCZOOT2, TCZOOK1, TCZOOK2});
    check_limb(where,
               {"TCZOOT3", "TCZOOT4", "TCZOOK3", "TCZOOK4", TCZOOT3, TCZOOT4, TCZOOK3, TCZOOK4});
  }
}

// The settling terms have no upward flux: a negative velocity would make the
// surface cell gain what no cell loses.
void check_settling_velocity(int card, std::string_view kind, int number, std::string_view name,
                             double v) {
  // Zero is accepted and means no settling.
  if (v < 0.0)
    refuse_control_input(item(card, kind, number),
                         named(name, v) +
                             ": a settling velocity cannot be negative (these "
                             "constituents do not rise)");
}

// The ammonium-preference option of a group that takes up dissolved
// nitrogen: 1 or 2, and option 2 with a positive half-saturation.
void check_ammonium_option(int card, std::string_view kind, int number, std::string_view opt_name,
                           int option, std::string_view ks_name, double ks) {
  if (option != 1 && option != 2)
    refuse_control_input(item(card, kind, number),
                         named(opt_name, option) + ": the ammonium-preference option is 1 or 2");
  // The half-saturation is looked at only under option 2, so with option 1 it may hold any value.
  // The negated test refuses zero, negative values and NaN.
  if (option == 2 && !(ks > 0.0))
    refuse_control_input(item(card, kind, number),
                         named(ks_name, ks) +
                             ": ammonium-preference option 2 needs a positive "
                             "half-saturation");
}

// For values that later serve as divisors. Only an exact 0 is refused; a value whose sign matters
// needs its own test, as EPIKSB has in check_biota.
void refuse_zero(int card, std::string_view kind, int number, std::string_view name, double v,
                 std::string_view why) {
  if (v == 0.0)
    refuse_control_input(item(card, kind, number), named(name, v) + ": " + std::string(why));
}

void check_biota() {
  // The ammonium-preference options are tested only if ammonium or nitrate is computed; one of the
  // two is enough.
  const bool nitrogen = constituent_computed(CIXNH4) || constituent_computed(CIXNO3);
  for (int j = 1; j <= NALG; ++j) {
    if (!constituent_computed(CIXALG1 + j - 1)) continue;
    refuse_zero(91, "algal group", j, "ALGISAT", ALGISAT(j),
                "the saturating light of a computed algal group cannot be 0");
    // The ratio is demanded only when DERIVON is set, so a run without it may leave ALGCHLR at 0.
    if (DERIVON)
      refuse_zero(93, "algal group", j, "ALGCHLR", ALGCHLR(j),
                  "the biomass to chlorophyll ratio of a computed algal group cannot be 0");
    // An algal group with ALGKSN of 0 skips the option test. The epiphyton groups below have no
    // such exemption.
    if (nitrogen && ALGKSN(j) > 0.0)
      check_ammonium_option(93, "algal group", j, "ALGNH4OPT", ALGNH4OPT(j), "ALGNH4KS",
                            ALGNH4KS(j));
  }
  for (int g = 1; g <= NEPIG; ++g) {
    bool computed = false;
    for (int w = 1; w <= NWBOD; ++w) computed = computed || EPIONWB(w, g);
    if (!computed) continue;
    refuse_zero(98, "epiphyton group", g, "EPIISAT", EPIISAT(g),
                "the saturating light of a computed epiphyton group cannot be 0");
    // Stricter than refuse_zero: a negative value is refused as well as 0.
    if (!(EPIKSB(g) > 0.0))
      refuse_control_input(item(98, "epiphyton group", g),
                           named("EPIKSB", EPIKSB(g)) +
                               ": the biomass that halves the growth of a computed epiphyton "
                               "group must be positive");
    if (nitrogen)
      check_ammonium_option(98, "epiphyton group", g, "EPINH4OPT", EPINH4OPT(g), "EPINH4KS",
                            EPINH4KS(g));
  }
  for (int w = 1; w <= NWBOD; ++w)
    if (SEDWB(w))
      refuse_zero(122, "waterbody", w, "SEDDK", SEDDK(w),
                  "the sediment compartment needs a decay rate (the settling of organic matter "
                  "into it is weighted by its inverse)");
}

// Card 125 of a waterbody whose surface exchange is computed (dissolved
// oxygen, or the carbon dioxide of its carbonate system).
void check_reaeration(int w) {
  // Problems of the card itself only give warnings, and the run goes on. The one refusal is the
  // negative slope at the end, which depends on the formula chosen.
  const Word& family = REAWORD(w);
  const std::string where = "Warning: card 125, waterbody " + std::to_string(w) + ": ";
  const std::string floor = "; the transfer velocity is the floor of 0.6 m/day";
  // The words are compared with their leading blanks, so "RIVER" typed at the left of the field
  // gets the warning. An equation number has meaning only within a known family, hence the else:
  // at most one of these two warnings appears.
  if (family != "   RIVER" && family != "    LAKE" && family != " ESTUARY") {
    write_startup_warning(where + "REAWORD = \"" + family.str() +
                          "\" is none of \"   RIVER\", \"    LAKE\" and \" ESTUARY\"" + floor);
  } else if (!reaeration_equation_listed(family, REAEQN(w))) {
    write_startup_warning(where + named("REAEQN", REAEQN(w)) + " is not an equation of \"" +
                          family.str() + "\" (river 0 to 10, lake 1 to 14, estuary 0 and 1)" +
                          floor);
  }
  // A bit mask with one bit per coefficient, bit 0 for REAK125A up to bit 3 for REAK125D. A value
  // of 5 (bits 0 and 2) lists REAK125A and REAK125C, separated by a comma, in a single warning.
  if (REAHUNDREDTHS(w) != 0) {
    static const char* const names[] = {"REAK125A", "REAK125B", "REAK125C", "REAK125D"};
    // Must stay in the same order as the names above, since one index f picks the name, the value
    // and the bit.
    const Array<double, 1>* values[] = {&REAK125A, &REAK125B, &REAK125C, &REAK125D};
    std::string list;
    for (int f = 0; f < 4; ++f)
      if (REAHUNDREDTHS(w) & (1 << f))
        list += (list.empty() ? "" : ", ") + named(names[f], (*values[f])(w));
    write_startup_warning(where + list +
                          ": typed without a decimal point, read in hundredths (the "
                          "coefficients of card 125 are F8.2)");
  }
  // The formula is chosen per waterbody but the slope is given per branch, so every branch of the
  // waterbody is tested. A slope of 0 passes.
  if (reaeration_takes_slope_root(family, REAEQN(w)))
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      if (BRSLOPE(b) < 0.0)
        refuse_control_input("card 12, branch " + std::to_string(b),
                             named("BRSLOPE", BRSLOPE(b)) + ": river reaeration equation " +
                                 std::to_string(REAEQN(w)) + " of card 125 (waterbody " +
                                 std::to_string(w) +
                                 ") takes a root or power of the slope, "
                                 "which cannot be negative");
}

}  // namespace

// Has to run before convert_rate_units, so that the reports show the numbers as typed on the
// cards, not values per second. The reaeration checks come last, so their warnings are written
// only when all the earlier checks have passed.
void check_kinetic_coefficients() {
  if (!WQON) return;
  check_temperature_curves();
  for (int j = 1; j <= NGENC; ++j) {
    // Generic constituent j has constituent number 1 + j, so the first one is constituent 2.
    if (!constituent_computed(1 + j)) continue;
    if (GENTHETA(j) < 0.0)
      refuse_control_input(item(89, "generic constituent", j),
                           named("GENTHETA", GENTHETA(j)) +
                               ": a temperature coefficient cannot be negative (0: none)");
    check_settling_velocity(89, "generic constituent", j, "GENSETV", GENSETV(j));
  }
  for (int j = 1; j <= NSSG; ++j)
    if (constituent_computed(CIXSS1 + j - 1))
      check_settling_velocity(90, "suspended-solids group", j, "SSSETV", SSSETV(j));
  check_biota();
  // DOACTIVE brings in every waterbody; without it only those with CARBONWB set are checked.
  for (int w = 1; w <= NWBOD; ++w)
    if (DOACTIVE || CARBONWB(w)) check_reaeration(w);
}

}  // namespace veldra
