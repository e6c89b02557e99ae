#include "main/input/control_dimensions.hpp"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  int card = 0;   // the card and line it was read from
  long line = 0;
};

// One dimension card: counts in consecutive fields from column 9, none of
// them negative; each count learns its card and line.
void read_count_card(Unit& u, int card, std::span<Count> counts) {
  ReadContext ctx(u, card);
  std::string_view line = read_card(u, cards::kHeaderLines);
  int k = 1;
  for (Count& c : counts) {
    *c.value = field_int(u, line, col(k++));
    c.card = card;
    c.line = u.line();
  }
  for (const Count& c : counts) cards::check_not_negative(u, c.name, *c.value);
}

// "115 GB", "2.31 GB", "640 MB"
std::string size_text(index_t bytes) {
  const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
  double v = static_cast<double>(bytes);
  int u = 0;
  while (v >= 1000.0 && u < 6) {
    v /= 1000.0;
    ++u;
  }
  if (u == 0) return std::to_string(bytes) + " bytes";
  char text[32];
  std::snprintf(text, sizeof text, v < 10.0 ? "%.2f %s" : v < 100.0 ? "%.1f %s" : "%.0f %s", v,
                units[u]);
  return text;
}

// The memory plan: the bytes the model's arrays will take, counted before any
// is taken, must fit in the memory the process may use. A count typed with
// extra digits is refused at once, naming the counts that make the size
// (those whose lowering to 1 alone would make the model fit, else the one
// whose lowering saves most), instead of failing after minutes of
// allocation or being killed by the system without a word.
void check_memory_plan(Unit& u, std::span<const Count> counts) {
  const MemoryLimit limit = memory_limit();
  if (limit.bytes <= 0) return;
  const index_t need = planned_model_storage_bytes();
  if (need <= limit.bytes) return;

  // The need with each count in turn lowered to 1.
  std::vector<std::pair<index_t, const Count*>> lowered;
  for (const Count& c : counts) {
    const int v = *c.value;
    if (v <= 1) continue;
    *c.value = 1;
    compute_constituent_layout();
    lowered.emplace_back(planned_model_storage_bytes(), &c);
    *c.value = v;
  }
  compute_constituent_layout();
  std::vector<const Count*> named;  // in card order
  for (const auto& [without, c] : lowered)
    if (without <= limit.bytes) named.push_back(c);
  if (named.empty() && !lowered.empty()) {
    const auto least = [](const auto& a, const auto& b) { return a.first < b.first; };
    named.push_back(std::min_element(lowered.begin(), lowered.end(), least)->second);
  }

  std::string what;
  for (const Count* c : named) {
    if (!what.empty()) what += " and ";
    what += cards::named(c->name, *c->value);
    if (c->card != named.front()->card) what += " (card " + std::to_string(c->card) + ")";
  }
  if (what.empty()) what = "the dimensions";
  what += ": the model needs " + size_text(need) + ", " + limit.source + " " +
          size_text(static_cast<index_t>(limit.bytes));
  const int card = named.empty() ? 2 : named.front()->card;
  const long line = named.empty() ? 0 : named.front()->line;
  ReadContext ctx(u, card);
  u.fail_at(line, what);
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

  Count counts[] = {
      {"NWBOD", &NWBOD}, {"NBRAN", &NBRAN},   {"NSEG", &NSEG},     {"NLAY", &NLAY},
      {"NTRIB", &NTRIB}, {"MXBSTR", &MXBSTR}, {"NINWR", &NINWR},   {"NWDRAW", &NWDRAW},
      {"NGATE", &NGATE}, {"NSPILL", &NSPILL}, {"NPIPE", &NPIPE},   {"NPUMP", &NPUMP},
      {"NGENC", &NGENC}, {"NSSG", &NSSG},     {"NALG", &NALG},     {"NEPIG", &NEPIG},
      {"NCBODG", &NCBODG}, {"MXDATES", &MXDATES}};
  const std::span<Count> all(counts);
  read_count_card(u, 2, all.subspan(0, 4));
  read_count_card(u, 3, all.subspan(4, 8));
  read_count_card(u, 4, all.subspan(12, 5));
  read_count_card(u, 5, all.subspan(17, 1));
  {
    // Every date and frequency list has MXDATES entries, and the time-step
    // schedule needs at least one.
    ReadContext ctx(u, 5);
    if (MXDATES < 1)
      cards::refuse(u, cards::named("MXDATES", MXDATES) +
                           ": the date lists need at least one entry");
  }

  compute_constituent_layout();
  check_memory_plan(u, all);
}

}  // namespace veldra
