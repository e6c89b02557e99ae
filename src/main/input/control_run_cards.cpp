// Cards 6 to 22: run period, time-step schedule, and the per-waterbody and
// per-branch run cards.
#include <string>
#include <string_view>

#include "core/fields.hpp"
#include "core/units.hpp"
#include "main/input/control_cards.hpp"
#include "main/input/control_file.hpp"
#include "state/branches.hpp"
#include "state/dimensions.hpp"
#include "state/schedules.hpp"
#include "state/waterbodies.hpp"

namespace veldra {

namespace {

using cards::col;
using cards::named;
using cards::refuse;

// ---- card 6: run period, (//8X,2F8.0,I8)
void read_run_period(Unit& u) {
  ReadContext ctx(u, 6);
  // The two slashes of the format are the card's two header lines, passed over before the line
  // that holds the values.
  std::string_view line = read_card(u, cards::kHeaderLines);
  // An 8-column label comes first, so value 1 stands in columns 9-16, value 2 in 17-24 and value 3
  // in 25-32.
  STARTDAY = field_real(u, line, col(1));
  DAYEND = field_real(u, line, col(2));
  CALYEAR = field_int(u, line, col(3));
}

// ---- cards 7 to 10: time-step schedule
void read_step_schedule(Unit& u) {
  // Keeps the position of card 7 for the test at the end of this function. By then cards 8 to 10
  // have been read and u.line() points past the line that holds the count.
  long count_line = 0;
  {
    // Card 7, (//8X,I8,8F8.0): only NDLTDATE and DLTFLOOR are read.
    ReadContext ctx(u, 7);
    std::string_view line = read_card(u, cards::kHeaderLines);
    count_line = u.line();
    NDLTDATE = field_int(u, line, col(1));
    DLTFLOOR = field_real(u, line, col(2));
    // The upper bound must hold before cards 8 to 10 use the count as their list length. A count
    // of 0 or less passes here and is refused only after those lists.
    cards::check_at_most(u, "NDLTDATE", NDLTDATE, "MXDATES", MXDATES);
    // Written as a negated comparison so that a NaN is refused too; DLTFLOOR <= 0.0 would let one
    // through. The checks of cards 9 and 10 use the same form.
    if (!(DLTFLOOR > 0.0))
      refuse(u, named("DLTFLOOR", DLTFLOOR) + ": the smallest time step must be greater than 0");
  }
  {
    ReadContext ctx(u, 8);
    cards::read_list_card(u, ctx, NDLTDATE, DLTDATE, "period");
  }
  {
    ReadContext ctx(u, 9);
    cards::read_list_card(u, ctx, NDLTDATE, DLTMAXT, "period", [&](int, double v) {
      if (!(v > 0.0))
        refuse(u, named("DLTMAXT", v) + ": the largest time step of a period must be greater "
                                        "than 0");
    });
  }
  {
    ReadContext ctx(u, 10);
    // The upper end is included: 1.0 is accepted, while 0.0 and 1.01 are refused. The test runs
    // value by value, so the report comes at the first bad period.
    cards::read_list_card(u, ctx, NDLTDATE, DLTFRAC, "period", [&](int, double v) {
      if (!(v > 0.0 && v <= 1.0))
        refuse(u, named("DLTFRAC", v) + ": the time-step fraction of a period must be greater "
                                        "than 0 and at most 1");
    });
  }
  if (NDLTDATE < 1) {
    // The three lists each took their one line; the schedule itself is empty.
    ReadContext ctx(u, 7);
    // Reports at the saved line with card 7 as context, so the user is sent to the count and not
    // to the end of card 10, where the unit now stands.
    u.fail_at(count_line, named("NDLTDATE", NDLTDATE) +
                              ": the time-step schedule needs at least one period");
  }
}

// ---- card 12: branch geometry, (//(8X,7I8,F8.3))
void check_branch_segments(const Unit& u, int b) {
  // Works on the stored values of branch b and on DSEG(b - 1), so the branches must be checked in
  // rising order, each after its whole line has been stored.
  const int up = USEG(b);
  const int dn = DSEG(b);
  // Segments 1 and NSEG are kept out because every branch needs a boundary segment on each side,
  // up - 1 and dn + 1, inside the grid. With NSEG = 30 the accepted range is 2 to 29.
  if (up < 2 || up > NSEG - 1)
    refuse(u, named("USEG", up) + " is not a segment that can be active (2 to NSEG - 1 = " +
                  std::to_string(NSEG - 1) + ")");
  if (dn < 2 || dn > NSEG - 1)
    refuse(u, named("DSEG", dn) + " is not a segment that can be active (2 to NSEG - 1 = " +
                  std::to_string(NSEG - 1) + ")");
  // Equal values pass, so a branch may consist of a single segment.
  if (dn < up) refuse(u, named("DSEG", dn) + " is less than " + named("USEG", up));
  // Neighbouring branches may not share a boundary segment. If branch 1 ends at DSEG = 10, its
  // boundary is 11, so branch 2 needs up - 1 >= 12, that is USEG >= 13; USEG = 12 is refused. Gaps
  // between branches are allowed. Branch 1 has no predecessor, hence the test on b.
  if (b > 1 && up - 1 <= DSEG(b - 1) + 1)
    refuse(u, named("USEG", up) + ": the branch's segments " + std::to_string(up - 1) + " to " +
                  std::to_string(dn + 1) +
                  " (boundary segments included) must follow those of branch " +
                  std::to_string(b - 1) + ", which end at segment " +
                  std::to_string(DSEG(b - 1) + 1));
  // A segment stays active while its column holds at least NLAYMIN layers; with less than one
  // a column whose surface has fallen below its bottom would stay in the grid without water.
  if (NLAYMIN(b) < 1)
    refuse(u, named("NLAYMIN", NLAYMIN(b)) +
                  ": an active segment must hold at least 1 layer");
  // Upstream end: 0 none, -1 the upstream head file, otherwise a segment
  // whose sign selects the kind of connection.
  const int c = BRCARD3(b);
  // As -1 is taken by the head file, segment 1 can be given only with a positive sign. With NSEG =
  // 30, the accepted segment values are 1 to 30 and -30 to -2.
  if (c != 0 && c != -1 && (c < -NSEG || c > NSEG))
    refuse(u, named("BRCARD3", c) + " is neither 0, -1 nor a segment of the grid, signed "
                                    "(1 to " + named("NSEG", NSEG) + ")");
  // Downstream end: 0 none, -1 the downstream head file, or a segment.
  const int d = BRCARD4(b);
  // The sign has no meaning at this end, so a value such as -5, valid for BRCARD3, is refused
  // here.
  if (d != 0 && d != -1 && (d < 1 || d > NSEG))
    refuse(u, named("BRCARD4", d) + " is neither 0, -1 nor a segment of the grid (1 to " +
                  named("NSEG", NSEG) + ")");
}

// ---- card 13: waterbody location, (//(8X,3F8.0,3I8))
void check_waterbody_branches(const Unit& u, int w) {
  // Together these tests make the waterbodies split branches 1 to NBRAN into consecutive ranges
  // without gap or overlap, so each branch belongs to exactly one waterbody.
  const int first = BRFIRST(w);
  const int last = BRLAST(w);
  // If waterbody 1 ends at branch 3, waterbody 2 must start at 4. BRLAST(w - 1) was checked when
  // its own line was read; waterbody 1 has no such entry and starts at 1.
  const int expected_first = w == 1 ? 1 : BRLAST(w - 1) + 1;
  if (first != expected_first)
    refuse(u, named("BRFIRST", first) + ": the waterbody must start at branch " +
                  std::to_string(expected_first) +
                  (w == 1 ? "" : " (the branch after the last of waterbody " +
                                     std::to_string(w - 1) + ")"));
  // A waterbody holds at least one branch. This also catches an earlier waterbody that has used up
  // all branches: the next would have to start at NBRAN + 1, and no last branch can then satisfy
  // both limits.
  if (last < first || last > NBRAN)
    refuse(u, named("BRLAST", last) + " is not a branch from " + named("BRFIRST", first) +
                  " to " + named("NBRAN", NBRAN));
  if (w == NWBOD && last != NBRAN)
    refuse(u, named("BRLAST", last) + ": the last waterbody must end at the last branch (" +
                  named("NBRAN", NBRAN) + ")");
  // sloped_elevation_walk() starts from this branch and treats one outside the waterbody as fatal,
  // so the error is caught here, at the card that holds it.
  const int ref = WBCARD6(w);
  if (ref < first || ref > last)
    refuse(u, named("WBCARD6", ref) + " is not a branch of the waterbody (" +
                  std::to_string(first) + " to " + std::to_string(last) + ")");
}

}  // namespace

// Needs unit 10 just after card 5 and the arrays allocated for the counts of cards 1 to 5. Each
// block continues where the one before it stopped, so the blocks must keep the card order. Each
// has its own scope, which ends the context of one card before the next card begins.
void read_run_cards() {
  Unit& u = cards::control_unit();
  read_run_period(u);
  read_step_schedule(u);

  {
    ReadContext ctx(u, 11);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBSW11A(w) = field_word(u, line, col(1));
      WBSW11B(w) = field_word(u, line, col(2));
    });
  }
  {
    ReadContext ctx(u, 12);
    cards::read_item_lines(u, ctx, NBRAN, "branch", [&](int b, std::string_view line) {
      USEG(b) = field_int(u, line, col(1));
      DSEG(b) = field_int(u, line, col(2));
      BRCARD3(b) = field_int(u, line, col(3));
      BRCARD4(b) = field_int(u, line, col(4));
      BRCARD5(b) = field_int(u, line, col(5));
      BRCARD6(b) = field_int(u, line, col(6));
      NLAYMIN(b) = field_int(u, line, col(7));
      // The 3 stands for the decimals of the F8.3 format: as in Fortran, a field without a decimal
      // point has its last three digits taken as decimals, so 1250 means 1.250. A written decimal
      // point takes precedence.
      BRSLOPE(b) = field_real(u, line, col(8), kFieldWidth, 3);
      // Called while the branch's line is still the current one, so a refusal points to that line.
      check_branch_segments(u, b);
    });
  }
  {
    ReadContext ctx(u, 13);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBLAT(w) = field_real(u, line, col(1));
      WBLONG(w) = field_real(u, line, col(2));
      WBELBOT(w) = field_real(u, line, col(3));
      BRFIRST(w) = field_int(u, line, col(4));
      BRLAST(w) = field_int(u, line, col(5));
      WBCARD6(w) = field_int(u, line, col(6));
      // Must follow the storing of all six values, since the check reads them back from the
      // arrays, along with BRLAST of the waterbody before.
      check_waterbody_branches(u, w);
    });
  }
  {
    ReadContext ctx(u, 14);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBTINIT(w) = field_real(u, line, col(1));
      WBR14B(w) = field_real(u, line, col(2));
      WBWATERTYPE(w) = field_word(u, line, col(3));
    });
  }
  {
    ReadContext ctx(u, 15);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBSW15A(w) = field_word(u, line, col(1));
      WBSW15B(w) = field_word(u, line, col(2));
      WBSW15C(w) = field_word(u, line, col(3));
      WBSW15D(w) = field_word(u, line, col(4));
      WBSW15E(w) = field_word(u, line, col(5));
      WBPRECIPSW(w) = field_word(u, line, col(6));
    });
  }
  {
    ReadContext ctx(u, 16);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBSW16A(w) = field_word(u, line, col(1));
      WBSW16B(w) = field_word(u, line, col(2));
      WBSW16C(w) = field_word(u, line, col(3));
      WBSW16D(w) = field_word(u, line, col(4));
    });
  }
  {
    ReadContext ctx(u, 17);
    cards::read_item_lines(u, ctx, NBRAN, "branch", [&](int b, std::string_view line) {
      BRSW17A(b) = field_word(u, line, col(1));
      BRSW17B(b) = field_word(u, line, col(2));
      BRSW17C(b) = field_word(u, line, col(3));
    });
  }
  {
    ReadContext ctx(u, 18);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBSW18A(w) = field_word(u, line, col(1));
      WBSW18B(w) = field_word(u, line, col(2));
      WBSW18C(w) = field_word(u, line, col(3));
      WBSW18D(w) = field_word(u, line, col(4));
      WBSW18E(w) = field_word(u, line, col(5));
      WBR18F(w) = field_real(u, line, col(6));
      WBR18G(w) = field_real(u, line, col(7));
      // An exponent of 0 is accepted: W^0 is 1, and the wind function becomes the constant a + b.
      WBR18H(w) = field_real(u, line, col(8));
      // The ninth value fills columns 73-80, the end of an 80-column line.
      WBR18I(w) = field_real(u, line, col(9));
      // The wind function a + b W^c of a calm wind would be infinite.
      if (WBR18H(w) < 0.0)
        refuse(u, named("WBR18H", WBR18H(w)) +
                      ": the exponent of the wind function cannot be negative");
    });
  }
  {
    ReadContext ctx(u, 19);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBSW19A(w) = field_word(u, line, col(1));
      WBSW19B(w) = field_word(u, line, col(2));
      WBR19C(w) = field_real(u, line, col(3));
      WBR19D(w) = field_real(u, line, col(4));
      WBR19E(w) = field_real(u, line, col(5));
      WBR19F(w) = field_real(u, line, col(6));
      WBR19G(w) = field_real(u, line, col(7));
      WBR19H(w) = field_real(u, line, col(8));
    });
  }
  {
    ReadContext ctx(u, 20);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBSCHEME(w) = field_word(u, line, col(1));
      WBR20B(w) = field_real(u, line, col(2));
    });
  }
  {
    ReadContext ctx(u, 21);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBR21A(w) = field_real(u, line, col(1));
      WBR21B(w) = field_real(u, line, col(2));
      WBR21C(w) = field_real(u, line, col(3));
      WBR21D(w) = field_real(u, line, col(4));
      WBR21E(w) = field_real(u, line, col(5));
      WBR21F(w) = field_real(u, line, col(6));
      WBFRICTION(w) = field_word(u, line, col(7));
      // Negative coefficients would diffuse backwards and turn the diffusion limit of the
      // time step negative.
      if (WBR21A(w) < 0.0)
        refuse(u, named("WBR21A", WBR21A(w)) +
                      ": the longitudinal eddy viscosity cannot be negative");
      // Tested apart from WBR21A so that the report names the coefficient at fault. Zero is
      // accepted for both and means no longitudinal mixing from that term.
      if (WBR21B(w) < 0.0)
        refuse(u, named("WBR21B", WBR21B(w)) +
                      ": the longitudinal eddy diffusivity cannot be negative");
    });
  }
  {
    // Last card of this reader; it leaves unit 10 at card 23, where read_structure_cards() goes
    // on.
    ReadContext ctx(u, 22);
    cards::read_item_lines(u, ctx, NWBOD, "waterbody", [&](int w, std::string_view line) {
      WBCLOSURE(w) = field_word(u, line, col(1));
      WBWD22B(w) = field_word(u, line, col(2));
      WBR22C(w) = field_real(u, line, col(3));
      // The damping of the turbulence closure takes the logarithm of the viscosity over it.
      if (!(WBR22C(w) > 0.0))
        refuse(u, named("WBR22C", WBR22C(w)) +
                      ": the largest vertical eddy viscosity must be greater than 0");
    });
  }
}

}  // namespace veldra
