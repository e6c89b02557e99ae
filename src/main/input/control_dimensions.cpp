#include "main/input/control_dimensions.hpp"

#include <initializer_list>
#include <string_view>

#include "core/fields.hpp"
#include "core/platform.hpp"
#include "core/units.hpp"
#include "main/input/control_cards.hpp"
#include "state/dimensions.hpp"
#include "state/graph.hpp"
#include "state/schedules.hpp"
#include "main/input/storage.hpp"

namespace veldra {

namespace {

using cards::col;

constexpr int kTitleLines = 10;    // read from card 1
constexpr int kHeadlnLines = 11;   // the last holds the run stamp
constexpr int kTitleHeaderLines = 3;

struct Count {
  std::string_view name;
  int* value;
};

// One dimension card: counts in consecutive fields from column 9, none of
// them negative.
void read_count_card(Unit& u, int card, std::initializer_list<Count> counts) {
  ReadContext ctx(u, card);
  std::string_view line = read_card(u, cards::kHeaderLines);
  int k = 1;
  for (const Count& c : counts) *c.value = field_int(u, line, col(k++));
  for (const Count& c : counts) cards::check_not_negative(u, c.name, *c.value);
}

}  // namespace

void read_control_dimensions() {
  CPUSTART = cpu_seconds();
  Unit& u = open_unit(kControlFileUnit, "vd_con.npt", OpenMode::read, OpenStatus::old);
  HEADLN.allocate(kHeadlnLines);

  {
    ReadContext ctx(u, 1);
    u.skip_lines(kTitleHeaderLines);
    for (int i = 1; i <= kTitleLines; ++i) {
      ctx.item("title line", i);
      std::string_view line = u.read_line();
      HEADLN(i) = field_text<72>(u, line, col(1));
    }
  }

  read_count_card(u, 2, {{"NWBOD", &NWBOD}, {"NBRAN", &NBRAN}, {"NSEG", &NSEG},
                         {"NLAY", &NLAY}});
  read_count_card(u, 3, {{"NTRIB", &NTRIB}, {"MXBSTR", &MXBSTR}, {"NINWR", &NINWR},
                         {"NWDRAW", &NWDRAW}, {"NGATE", &NGATE}, {"NSPILL", &NSPILL},
                         {"NPIPE", &NPIPE}, {"NPUMP", &NPUMP}});
  read_count_card(u, 4, {{"NGENC", &NGENC}, {"NSSG", &NSSG}, {"NALG", &NALG},
                         {"NEPIG", &NEPIG}, {"NCBODG", &NCBODG}});
  read_count_card(u, 5, {{"MXDATES", &MXDATES}});
  {
    // Every date and frequency list has MXDATES entries, and the time-step
    // schedule needs at least one.
    ReadContext ctx(u, 5);
    if (MXDATES < 1)
      cards::refuse(u, cards::named("MXDATES", MXDATES) +
                           ": the date lists need at least one entry");
  }

  compute_constituent_layout();
}

}  // namespace veldra
