// Cards 23 to 62: outlet structures of the branches, pipes, spillways, gates,
// pumps, internal barriers, withdrawals, blending updates, avoidance rules
// and tributaries.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/fields.hpp"
#include "core/units.hpp"
#include "main/input/control_cards.hpp"
#include "main/input/control_file.hpp"
#include "state/dimensions.hpp"
#include "state/structures.hpp"

namespace veldra {

namespace {

using cards::col;
using cards::named;

// ---- card 23: outlet structures of each branch, seven lists

// Lists 23.2 to 23.7: two header lines, then for each branch its NSTRBR
// values (structure 1 first), nine to a line, each branch on a new line.
template <class T, class Read>
void read_structure_list(Unit& u, ReadContext& ctx, const Array<T, 2>& out, Read&& read) {
  // The headers are skipped once per list, not once per branch, so the values of all branches
  // follow one another without a break between them.
  u.skip_lines(cards::kHeaderLines);
  for (int b = 1; b <= NBRAN; ++b) {
    const std::string branch = "branch " + std::to_string(b);
    // The values go in through this slice and nothing is copied back afterwards, so it has to
    // refer to the storage of `out` itself.
    Array<T, 1> column = out.slice(b);
    // The count is the branch's own NSTRBR, so a branch with 2 structures fills elements 1 and 2
    // of its slice. A branch with none is still passed on, with count 0.
    cards::read_list_lines(
        u, ctx, NSTRBR(b), "structure",
        [&](int j, std::string_view line, int c) { column(j) = read(line, c); }, branch);
  }
  ctx.item(std::string_view());
}

// The first list gives the structure count of each branch and must be read first, because the six
// lists after it take their lengths from NSTRBR. A single context for card 23 stays open over all
// seven lists.
void read_branch_structures(Unit& u) {
  ReadContext ctx(u, 23);
  cards::read_item_lines(u, ctx, NBRAN, "branch", [&](int b, std::string_view line) {
    const int n = field_int(u, line, col(1));
    // The limit is tested on the number as read, before it is stored, since the stored count later
    // sets how far the structure index runs in lists 23.2 to 23.7.
    cards::check_at_most(u, "NSTRBR", n, "MXBSTR", MXBSTR);
    NSTRBR(b) = std::max(0, n);  // a negative count is taken as zero
  });
  auto word = [&](std::string_view line, int c) { return field_word(u, line, c); };
  auto real = [&](std::string_view line, int c) { return field_real(u, line, c); };
  // Builds a reader for one layer list. The returned function outlives this call, so it holds
  // `name` by value; `u` may be held by reference because it belongs to the caller.
  auto layer = [&](const char* name) {
    return [&u, name](std::string_view line, int c) {
      const int k = field_int(u, line, c);
      cards::check_layer(u, name, k);
      return k;
    };
  };
  // The six calls must stay in the order of the lists in the file: 23.2 fills STRINTPW, 23.3
  // STRKTOPIN, and so on to 23.7 for STRWIDTHIN. Swapping the two layer lists would still compile
  // and read, but would exchange tops and bottoms.
  read_structure_list(u, ctx, STRINTPW, word);
  read_structure_list(u, ctx, STRKTOPIN, layer("STRKTOPIN"));
  read_structure_list(u, ctx, STRKBOTIN, layer("STRKBOTIN"));
  read_structure_list(u, ctx, STRSINKIN, word);
  read_structure_list(u, ctx, STRELEVIN, real);
  read_structure_list(u, ctx, STRWIDTHIN, real);
}

// ---- one end of a transfer structure, one line per structure,
// (//(:8X,A8,2F8.0,2I8))
struct EndSpecArrays {
  // The members are filled by position from a braced list, so their order is part of the
  // interface: `etop` and `ebot` share a type, as do `ktop` and `kbot`, and a swap would go
  // unnoticed by the compiler. The references are const, yet the elements are written through
  // them.
  const Array<Word, 1>& place;
  const Array<double, 1>& etop;
  const Array<double, 1>& ebot;
  const Array<int, 1>& ktop;
  const Array<int, 1>& kbot;
  // These two texts go with `ktop` and `kbot` into the layer checks and must name the same arrays
  // that the caller passes.
  const char* ktop_name;
  const char* kbot_name;
};

// Shared by pipes, spillways, gates and pumps. Line i of the card fills element i of all five
// arrays, and both layer numbers are checked once the line is stored.
void read_end_spec(Unit& u, int card, int n, std::string_view kind, const EndSpecArrays& a) {
  ReadContext ctx(u, card);
  cards::read_item_lines(u, ctx, n, kind, [&](int i, std::string_view line) {
    // By the format above, field 1 takes columns 9 to 16 and field 5 columns 41 to 48, after a
    // label of 8 columns.
    a.place(i) = field_word(u, line, col(1));
    a.etop(i) = field_real(u, line, col(2));
    a.ebot(i) = field_real(u, line, col(3));
    a.ktop(i) = field_int(u, line, col(4));
    a.kbot(i) = field_int(u, line, col(5));
    cards::check_layer(u, a.ktop_name, a.ktop(i));
    cards::check_layer(u, a.kbot_name, a.kbot(i));
  });
}

// ---- dissolved gas below a structure, (//(:8X,A8,I8,3F8.0))
struct GasSpecArrays {
  const Array<Word, 1>& word;
  const Array<int, 1>& equation;
  // The three coefficients have the same type and are matched by position, so callers must list
  // them in the order of fields 3 to 5.
  const Array<double, 1>& a;
  const Array<double, 1>& b;
  const Array<double, 1>& c;
};

// Serves card 30 with NSPILL lines and card 35 with NGATE lines; line i fills element i of each
// array in `g`.
void read_gas_spec(Unit& u, int card, int n, std::string_view kind, const GasSpecArrays& g) {
  ReadContext ctx(u, card);
  cards::read_item_lines(u, ctx, n, kind, [&](int i, std::string_view line) {
    g.word(i) = field_word(u, line, col(1));
    g.equation(i) = field_int(u, line, col(2));
    g.a(i) = field_real(u, line, col(3));
    g.b(i) = field_real(u, line, col(4));
    g.c(i) = field_real(u, line, col(5));
  });
}

// ---- cards 24 to 26: pipes

// A pipe needs a length, a diameter, and an invert drop no larger than its
// length (the drop is the sine of the pipe's angle times its length).
void check_pipe_shape(const Unit& u, int i) {
  using cards::named;
  // Written as a negated comparison so that a NaN is refused along with zero and negative values;
  // a plain `<= 0.0` would let NaN through.
  if (!(PIPELEN(i) > 0.0))
    cards::refuse(u, named("PIPELEN", PIPELEN(i)) + ": a pipe needs a length above 0");
  if (!(PIPEDIAM(i) > 0.0))
    cards::refuse(u, named("PIPEDIAM", PIPEDIAM(i)) + ": a pipe needs a diameter above 0");
  // The drop is signed and may be negative when the downstream invert is higher, hence the
  // absolute value below. With inverts 100 and 110 the drop is -10: a length of 8 is refused,
  // while a length of 10, a vertical pipe, passes.
  const double drop = PIPEEUP(i) - PIPEEDN(i);
  if (std::fabs(drop) > PIPELEN(i))
    cards::refuse(u, "the invert drop PIPEEUP - PIPEEDN = " + cards::show(drop) +
                         " is larger than the length " + named("PIPELEN", PIPELEN(i)));
}

// The inner block ends the context of card 24 before `read_end_spec` opens its own for card 25.
// The other readers here use blocks for the same purpose.
void read_pipes(Unit& u) {
  {
    // (//(:8X,2I8,6F8.0,A8))
    ReadContext ctx(u, 24);
    cards::read_item_lines(u, ctx, NPIPE, "pipe", [&](int i, std::string_view line) {
      PIPEUSEG(i) = field_int(u, line, col(1));
      PIPEDSEG(i) = field_int(u, line, col(2));
      PIPEEUP(i) = field_real(u, line, col(3));
      PIPEEDN(i) = field_real(u, line, col(4));
      PIPEDIAM(i) = field_real(u, line, col(5));
      PIPELEN(i) = field_real(u, line, col(6));
      PIPEFRIC(i) = field_real(u, line, col(7));
      PIPELOSS(i) = field_real(u, line, col(8));
      PIPEDIR(i) = field_word(u, line, col(9));
      cards::check_segment(u, "PIPEUSEG", PIPEUSEG(i));
      // The downstream segment goes through the check that also admits no segment, unlike the
      // upstream one, which must be a segment.
      cards::check_segment_or_none(u, "PIPEDSEG", PIPEDSEG(i));
      // Comes after the assignments because it reads the length, diameter and inverts back from
      // the arrays at index i.
      check_pipe_shape(u, i);
    });
  }
  read_end_spec(u, 25, NPIPE, "pipe",
                {PIPEUPPLACE, PIPEUPETOP, PIPEUPEBOT, PIPEUPKTOP, PIPEUPKBOT, "PIPEUPKTOP",
                 "PIPEUPKBOT"});
  read_end_spec(u, 26, NPIPE, "pipe",
                {PIPEDNPLACE, PIPEDNETOP, PIPEDNEBOT, PIPEDNKTOP, PIPEDNKBOT, "PIPEDNKTOP",
                 "PIPEDNKBOT"});
}

// ---- cards 27 to 30: spillways
void read_spillways(Unit& u) {
  {
    // (//(:8X,2I8,5F8.0,A8))
    ReadContext ctx(u, 27);
    cards::read_item_lines(u, ctx, NSPILL, "spillway", [&](int i, std::string_view line) {
      SPILLUSEG(i) = field_int(u, line, col(1));
      SPILLDSEG(i) = field_int(u, line, col(2));
      SPILLCREST(i) = field_real(u, line, col(3));
      SPILLFCOEF(i) = field_real(u, line, col(4));
      SPILLFEXP(i) = field_real(u, line, col(5));
      SPILLSCOEF(i) = field_real(u, line, col(6));
      SPILLSEXP(i) = field_real(u, line, col(7));
      SPILLDIR(i) = field_word(u, line, col(8));
      cards::check_segment(u, "SPILLUSEG", SPILLUSEG(i));
      cards::check_segment_or_none(u, "SPILLDSEG", SPILLDSEG(i));
    });
  }
  // Cards 28 and 29 share one line layout, so only the arrays passed tell the upstream end from
  // the downstream end.
  read_end_spec(u, 28, NSPILL, "spillway",
                {SPILLUPPLACE, SPILLUPETOP, SPILLUPEBOT, SPILLUPKTOP, SPILLUPKBOT,
                 "SPILLUPKTOP", "SPILLUPKBOT"});
  read_end_spec(u, 29, NSPILL, "spillway",
                {SPILLDNPLACE, SPILLDNETOP, SPILLDNEBOT, SPILLDNKTOP, SPILLDNKBOT,
                 "SPILLDNKTOP", "SPILLDNKBOT"});
  read_gas_spec(u, 30, NSPILL, "spillway",
                {SPILLGASW, SPILLGASEQN, SPILLGASA, SPILLGASB, SPILLGASC});
}

// ---- cards 31 to 35: gates
void read_gates(Unit& u) {
  {
    // (//(:8X,2I8,7F8.0,A8))
    ReadContext ctx(u, 31);
    cards::read_item_lines(u, ctx, NGATE, "gate", [&](int i, std::string_view line) {
      GATEUSEG(i) = field_int(u, line, col(1));
      GATEDSEG(i) = field_int(u, line, col(2));
      GATECREST(i) = field_real(u, line, col(3));
      GATEFCOEF(i) = field_real(u, line, col(4));
      GATEFHEXP(i) = field_real(u, line, col(5));
      GATEFOEXP(i) = field_real(u, line, col(6));
      GATESCOEF(i) = field_real(u, line, col(7));
      GATESHEXP(i) = field_real(u, line, col(8));
      GATESOEXP(i) = field_real(u, line, col(9));
      GATEDIR(i) = field_word(u, line, col(10));
      cards::check_segment(u, "GATEUSEG", GATEUSEG(i));
      cards::check_segment_or_none(u, "GATEDSEG", GATEDSEG(i));
    });
  }
  {
    // (//(:8X,4F8.0,A8))
    ReadContext ctx(u, 32);
    // Gates have a second card of their own values; line i here belongs to the same gate as line i
    // of card 31.
    cards::read_item_lines(u, ctx, NGATE, "gate", [&](int i, std::string_view line) {
      GATEWFCOEF(i) = field_real(u, line, col(1));
      GATEWFEXP(i) = field_real(u, line, col(2));
      GATEWSCOEF(i) = field_real(u, line, col(3));
      GATEWSEXP(i) = field_real(u, line, col(4));
      GATEMODE(i) = field_word(u, line, col(5));
    });
  }
  read_end_spec(u, 33, NGATE, "gate",
                {GATEUPPLACE, GATEUPETOP, GATEUPEBOT, GATEUPKTOP, GATEUPKBOT, "GATEUPKTOP",
                 "GATEUPKBOT"});
  read_end_spec(u, 34, NGATE, "gate",
                {GATEDNPLACE, GATEDNETOP, GATEDNEBOT, GATEDNKTOP, GATEDNKBOT, "GATEDNKTOP",
                 "GATEDNKBOT"});
  read_gas_spec(u, 35, NGATE, "gate", {GATEGASW, GATEGASEQN, GATEGASA, GATEGASB, GATEGASC});
}

// ---- cards 36 and 37: pumps
void read_pumps(Unit& u) {
  {
    // (//(:8X,2I8,6F8.0,A8))
    ReadContext ctx(u, 36);
    cards::read_item_lines(u, ctx, NPUMP, "pump", [&](int i, std::string_view line) {
      PUMPUSEG(i) = field_int(u, line, col(1));
      PUMPDSEG(i) = field_int(u, line, col(2));
      PUMPELEV(i) = field_real(u, line, col(3));
      PUMPSTART(i) = field_real(u, line, col(4));
      PUMPEND(i) = field_real(u, line, col(5));
      PUMPEON(i) = field_real(u, line, col(6));
      PUMPEOFF(i) = field_real(u, line, col(7));
      PUMPFLOW(i) = field_real(u, line, col(8));
      PUMPDIR(i) = field_word(u, line, col(9));
      cards::check_segment(u, "PUMPUSEG", PUMPUSEG(i));
      cards::check_segment_or_none(u, "PUMPDSEG", PUMPDSEG(i));
    });
  }
  // A pump has one such card, where pipes, spillways and gates have one for each end.
  read_end_spec(u, 37, NPUMP, "pump",
                {PUMPPLACE, PUMPETOP, PUMPEBOT, PUMPKTOP, PUMPKBOT, "PUMPKTOP", "PUMPKBOT"});
}

// ---- cards 38 to 40: internal barriers, lists of NINWR values
void read_barriers(Unit& u) {
  {
    ReadContext ctx(u, 38);
    // The check ignores the list index and looks only at the value.
    cards::read_list_card(u, ctx, NINWR, BARSEG, "barrier",
                          [&](int, int v) { cards::check_segment(u, "BARSEG", v); });
  }
  {
    ReadContext ctx(u, 39);
    cards::read_list_card(u, ctx, NINWR, BARKTOP, "barrier",
                          [&](int, int v) { cards::check_layer(u, "BARKTOP", v); });
  }
  {
    ReadContext ctx(u, 40);
    cards::read_list_card(u, ctx, NINWR, BARKBOT, "barrier",
                          [&](int, int v) { cards::check_layer(u, "BARKBOT", v); });
  }
}

// ---- cards 41 to 53: withdrawals, lists of NWDRAW values
void read_withdrawals(Unit& u) {
  // Each call of this helper and the two below reads one whole card under its own context, which
  // ends when the call returns.
  auto words = [&](int card, const Array<Word, 1>& out) {
    ReadContext ctx(u, card);
    cards::read_list_card(u, ctx, NWDRAW, out, "withdrawal");
  };
  auto reals = [&](int card, const Array<double, 1>& out) {
    ReadContext ctx(u, card);
    cards::read_list_card(u, ctx, NWDRAW, out, "withdrawal");
  };
  // The check is a required argument of generic type, because each lambda passed in has a type of
  // its own.
  auto ints = [&](int card, const Array<int, 1>& out, auto check) {
    ReadContext ctx(u, card);
    cards::read_list_card(u, ctx, NWDRAW, out, "withdrawal", check);
  };
  auto layer = [&](const char* name) {
    return [&u, name](int, int v) { cards::check_layer(u, name, v); };
  };
  words(41, WDINTPW);
  words(42, WDELTYPE);
  words(43, WDSINK);
  reals(44, WDWIDTH);
  reals(45, WDDEPTH);
  // There can be no more groups than withdrawals. With NWDRAW = 3, values 1 to 3 pass while 0 and
  // 4 are refused. Gaps are not noticed here: 1, 1, 3 passes although group 2 has no withdrawal.
  ints(46, WDGROUP, [&](int, int v) {
    if (v < 1 || v > NWDRAW)
      cards::refuse(u, named("WDGROUP", v) + " is not a blending group (1 to " +
                           named("NWDRAW", NWDRAW) + ")");
  });
  reals(47, WDQLIM);
  // The empty check accepts any integer as a priority, since `ints` cannot be called without one.
  ints(48, WDPRIOR, [](int, int) {});
  ints(49, IWD, [&](int, int v) { cards::check_segment(u, "IWD", v); });
  reals(50, EWD);
  reals(51, WDEMIN);
  ints(52, WDKTOP, layer("WDKTOP"));
  ints(53, WDKBOT, layer("WDKBOT"));
}

// ---- cards 54 to 57: blending updates and avoidance rules
void read_blending_and_avoidance(Unit& u) {
  {
    // (//(:8X,A8,I8))
    ReadContext ctx(u, 54);
    std::string_view line = read_card(u, cards::kHeaderLines);
    BLENDWORD = field_word(u, line, col(1));
    const int n = field_int(u, line, col(2));
    // The count is tested against MXDATES before it is stored, because NBLENDT sets how many
    // update times card 55 reads into BLENDTIMES.
    cards::check_at_most(u, "NBLENDT", n, "MXDATES", MXDATES);
    NBLENDT = std::max(0, n);  // a negative count is taken as zero
  }
  {
    ReadContext ctx(u, 55);
    cards::read_list_card(u, ctx, NBLENDT, BLENDTIMES, "update time");
  }
  {
    ReadContext ctx(u, 56);
    std::string_view line = read_card(u, cards::kHeaderLines);
    AVOIDWORD = field_word(u, line, col(1));
    // No upper limit is tested, unlike for NBLENDT: the rule arrays are sized from this count just
    // below.
    NAVRULE = std::max(0, field_int(u, line, col(2)));  // a negative count is taken as zero
  }
  // The rule arrays take their extent from card 56.
  AVVAR.allocate(NAVRULE);
  AVMINMAX.allocate(NAVRULE);
  // Card 57 gives no values for AVINDEX or AVKIND; they are only sized here, together with the
  // arrays it does fill.
  AVINDEX.allocate(NAVRULE);
  AVLIMIT.allocate(NAVRULE);
  AVGROUP.allocate(NAVRULE);
  AVKIND.allocate(NAVRULE);
  {
    // (//(:8X,2A8,F8.0,I8))
    ReadContext ctx(u, 57);
    // Must follow the allocations above, as each line stores straight into element i.
    cards::read_item_lines(u, ctx, NAVRULE, "rule", [&](int i, std::string_view line) {
      AVVAR(i) = field_word(u, line, col(1));
      AVMINMAX(i) = field_word(u, line, col(2));
      AVLIMIT(i) = field_real(u, line, col(3));
      AVGROUP(i) = field_int(u, line, col(4));
    });
  }
}

// ---- cards 58 to 62: tributaries, lists of NTRIB values
void read_tributaries(Unit& u) {
  {
    // Element i of all five tributary lists describes the same tributary; only the segment list on
    // card 60 carries a check.
    ReadContext ctx(u, 58);
    cards::read_list_card(u, ctx, NTRIB, TRPLACE, "tributary");
  }
  {
    ReadContext ctx(u, 59);
    cards::read_list_card(u, ctx, NTRIB, TRINTPW, "tributary");
  }
  {
    ReadContext ctx(u, 60);
    cards::read_list_card(u, ctx, NTRIB, ITR, "tributary",
                          [&](int, int v) { cards::check_segment(u, "ITR", v); });
  }
  {
    ReadContext ctx(u, 61);
    cards::read_list_card(u, ctx, NTRIB, TRETOP, "tributary");
  }
  {
    ReadContext ctx(u, 62);
    cards::read_list_card(u, ctx, NTRIB, TREBOT, "tributary");
  }
}

}  // namespace

// Reads the control unit forward from card 23 to card 62, so the calls must keep card order. The
// counts NBRAN, NPIPE, NSPILL, NGATE, NPUMP, NINWR, NWDRAW and NTRIB must be set beforehand and
// their arrays sized; NSTRBR, NBLENDT and NAVRULE are set on the way.
void read_structure_cards() {
  Unit& u = cards::control_unit();
  read_branch_structures(u);
  read_pipes(u);
  read_spillways(u);
  read_gates(u);
  read_pumps(u);
  read_barriers(u);
  read_withdrawals(u);
  read_blending_and_avoidance(u);
  read_tributaries(u);
}

}  // namespace veldra
