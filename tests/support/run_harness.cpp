/*
 * Drives the model inside the test process: it derives neutral boundary files from a model
 * description, performs the start-up in a scratch directory and advances the time loop step by
 * step. The model state, the open units and the working directory belong to the whole process, so
 * a run claims them in its constructor and gives them back in its destructor. Stepping goes either
 * through the program's own step or, once a hook is set, through its separate stages with the
 * hooks called between them.
 */
#include "support/run_harness.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "core/units.hpp"
#include "main/end_of_step/run_end.hpp"
#include "main/input/startup.hpp"
#include "main/step/time_loop.hpp"
#include "state/model_state.hpp"

namespace veldra::test {

namespace {

namespace fs = std::filesystem;

// Days of the two records of every quiet file.
const std::vector<double> kQuietDays{0.0, 99999.0};

// Guards the process-wide state: set once the scratch directory is entered, cleared by the
// destructor or by a failed start-up.
bool run_alive = false;

bool is_on(const std::string& word) { return format_word(word) == format_word(ON); }

// For places where a second exception would do harm: in the destructor it would end the process,
// and in the start-up's handler it would replace the original error.
void close_units_quietly() {
  try {
    close_all_units();
  } catch (const std::exception&) {
  }
}

// Number of constituents whose column is listed in a concentration file: the
// words of the constituents for the kind of item, per item or single.
int listed_constituents(const ModelInput& m, int item,
                        const std::string ConstituentInput::*single,
                        const std::vector<std::string> ConstituentInput::*per_item) {
  // An empty per-item list means the single word holds for every item; otherwise item (1-based)
  // picks its own word, and a list too short for it throws std::out_of_range.
  int n = 0;
  for (const auto& [position, c] : m.constituents) {
    const std::vector<std::string>& v = c.*per_item;
    const std::string& w =
        v.empty() ? c.*single : v.at(static_cast<std::size_t>(item - 1));
    if (is_on(w)) ++n;
  }
  return n;
}

// Number of computed constituents with a block in a head-boundary
// concentration file: every one but a water-age counter named "AGE".
int head_concentration_blocks(const ModelInput& m) {
  if (!is_on(m.constituents_word)) return 0;
  int n = 0;
  for (const auto& [position, c] : m.constituents) {
    std::string name = c.name;
    // Blanks are trimmed at both ends, so a padded "AGE " is excluded too; a name of blanks only
    // becomes empty and still counts if active.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (is_on(c.active) && name != "AGE") ++n;
  }
  return n;
}

// With AUTO_INT the bottom is the last layer but one, so 12 layers give layer 11.
int bottom_layer(const ModelInput& m, int w) {
  const CrossSection& cs = m.waterbodies.at(static_cast<std::size_t>(w - 1)).cross_section;
  return cs.bottom_layer == AUTO_INT ? m.nlay - 1 : cs.bottom_layer;
}

}  // namespace

double initial_surface(const ModelInput& m, int segment) {
  const ModelLayout L = layout_of(m);
  const int w = L.waterbody_of_segment(segment);
  if (w == 0) throw std::invalid_argument("initial_surface: segment outside every waterbody");
  const InputFile g = geometry_file(m, w);
  const CardSpan& s = g.card("ELWS");
  // The block holds ten 8-column fields to a line: position 13 is on the second data line,
  // starting at column offset 24.
  const int index = segment - L.first_segment(w);  // 0-based position in the block
  const std::string& line = g.line(s.first_data + index / 10);
  return std::stod(line.substr(static_cast<std::size_t>(8 * (index % 10)), 8));
}

BoundaryInput quiet_boundaries(const ModelInput& m) {
  using K = BoundaryKind;
  const ModelLayout L = layout_of(m);
  BoundaryInput b;
  auto constant = [](std::vector<double> values) { return constant_series(kQuietDays, std::move(values)); };

  b(K::shelter) = constant(std::vector<double>(static_cast<std::size_t>(L.NSEG), 1.0));
  for (int w = 1; w <= L.NWBOD; ++w) {
    const WaterbodyInput& wb = m.waterbodies[static_cast<std::size_t>(w - 1)];
    // A negative initial temperature is not a usable water temperature here, so 10 degrees stands
    // in for it.
    const double t = wb.initial_temperature >= 0.0 ? wb.initial_temperature : 10.0;
    std::vector<double> meteo{t, t, 0.0, 0.0, 0.0};
    if (is_on(wb.read_short_wave)) meteo.push_back(0.0);
    b(K::meteorology, w) = constant(meteo);
    b(K::extinction, w) = constant({0.45});
  }
  if (!m.withdrawals.empty()) {
    // The files need a column up to the highest group number, not one per withdrawal: an automatic
    // group takes the withdrawal's own position, so AUTO, 1, AUTO become 1, 1, 3 and give three
    // columns.
    int groups = 0;
    for (std::size_t j = 0; j < m.withdrawals.size(); ++j) {
      const int g = m.withdrawals[j].group == AUTO_INT ? static_cast<int>(j) + 1 : m.withdrawals[j].group;
      groups = std::max(groups, g);
    }
    b(K::group_flow) = constant(std::vector<double>(static_cast<std::size_t>(groups), 0.0));
    b(K::group_temperature) = constant(std::vector<double>(static_cast<std::size_t>(groups), 10.0));
  }
  for (int t = 1; t <= static_cast<int>(m.tributaries.size()); ++t) {
    b(K::tributary_flow, t) = constant({0.0});
    b(K::tributary_temperature, t) = constant({10.0});
    // The column count must match the constituents switched on for this tributary; with none there
    // is no concentration file at all.
    const int n = listed_constituents(m, t, &ConstituentInput::tributary,
                                      &ConstituentInput::tributary_by_trib);
    if (n > 0) b(K::tributary_concentration, t) = constant(std::vector<double>(static_cast<std::size_t>(n), 0.0));
  }
  for (int br = 1; br <= L.NBRAN; ++br) {
    const BranchInput& bi = m.branches[static_cast<std::size_t>(br - 1)];
    const int w = L.branch_wb[static_cast<std::size_t>(br - 1)];
    const WaterbodyInput& wb = m.waterbodies[static_cast<std::size_t>(w - 1)];
    const double t = wb.initial_temperature >= 0.0 ? wb.initial_temperature : 10.0;
    b(K::inflow, br) = constant({0.0});
    b(K::inflow_temperature, br) = constant({t});
    int n = listed_constituents(m, br, &ConstituentInput::inflow, &ConstituentInput::inflow_by_branch);
    if (n > 0) b(K::inflow_concentration, br) = constant(std::vector<double>(static_cast<std::size_t>(n), 0.0));
    if (!bi.structures.empty())
      b(K::outlet_flow, br) = constant(std::vector<double>(bi.structures.size(), 0.0));
    if (is_on(wb.precipitation)) {
      b(K::precipitation, br) = constant({0.0});
      b(K::precipitation_temperature, br) = constant({t});
      n = listed_constituents(m, br, &ConstituentInput::precipitation,
                              &ConstituentInput::precipitation_by_branch);
      if (n > 0)
        b(K::precipitation_concentration, br) = constant(std::vector<double>(static_cast<std::size_t>(n), 0.0));
    }
    if (is_on(bi.distributed_tributary)) {
      b(K::distributed_flow, br) = constant({0.0});
      b(K::distributed_temperature, br) = constant({t});
      n = listed_constituents(m, br, &ConstituentInput::distributed,
                              &ConstituentInput::distributed_by_branch);
      if (n > 0)
        b(K::distributed_concentration, br) = constant(std::vector<double>(static_cast<std::size_t>(n), 0.0));
    }
    // A bottom layer of 11 gives 10 values.
    const int values = bottom_layer(m, w) - 1;  // layers 2 .. KBOT of the boundary segment
    const int blocks = head_concentration_blocks(m);
    auto concentration_blocks = [&] {
      BoundarySeries c = constant(std::vector<double>(static_cast<std::size_t>(values * blocks), 0.0));
      // The series is one flat row of all constituents' profiles; the block size marks where each
      // ends, e.g. 3 constituents of 10 layers make 30 values in blocks of 10.
      c.block_size = values;
      return c;
    };
    // An upstream or downstream of -1 marks a head boundary; its surface is read one segment
    // outside the branch, before the first or after the last.
    if (bi.upstream == -1) {
      b(K::up_head, br) = constant({initial_surface(m, L.useg[static_cast<std::size_t>(br - 1)] - 1)});
      b(K::up_head_temperature, br) = constant(std::vector<double>(static_cast<std::size_t>(values), t));
      if (blocks > 0) b(K::up_head_concentration, br) = concentration_blocks();
    }
    if (bi.downstream == -1) {
      b(K::down_head, br) = constant({initial_surface(m, L.dseg[static_cast<std::size_t>(br - 1)] + 1)});
      b(K::down_head_temperature, br) = constant(std::vector<double>(static_cast<std::size_t>(values), t));
      if (blocks > 0) b(K::down_head_concentration, br) = concentration_blocks();
    }
  }
  if (!m.gates.empty()) b(K::gate) = constant(std::vector<double>(m.gates.size(), 0.0));
  return b;
}

ModelRun::ModelRun(std::string_view name, const ModelInput& m) : ModelRun(name, m, quiet_boundaries(m)) {}

ModelRun::ModelRun(std::string_view name, const ModelInput& m, const BoundaryInput& b) {
  // Checked before anything is touched, so a refused second run leaves the live one undisturbed.
  if (run_alive) throw std::logic_error("ModelRun: another run is still alive");
  dir_ = scratch_directory(name);
  write_model_input(m, dir_);
  write_boundary_files(m, b, dir_);
  close_units_quietly();
  reset_model_state();
  saved_cwd_ = fs::current_path();
  fs::current_path(dir_);
  run_alive = true;
  try {
    run_startup();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the clean-up is repeated here before
    // the error goes on to the test.
    close_units_quietly();
    fs::current_path(saved_cwd_);
    run_alive = false;
    throw;
  }
  last_.day_start = last_.day_end = JDAY;
}

ModelRun::~ModelRun() {
  close_units_quietly();
  // The error_code form keeps a failed return to the old directory from throwing out of the
  // destructor.
  std::error_code ec;
  fs::current_path(saved_cwd_, ec);
  run_alive = false;
}

bool ModelRun::step() {
  // Clock and pass counter are noted before the step, since the results are differences: NV going
  // from 4 to 6 means 2 repeated passes.
  const double day = JDAY;
  const double seconds = ELTSEC;
  const int nv = NV;
  if (!after_hydro_ && !after_step_) {
    if (!run_one_step()) return false;
    last_.dlt = ELTSEC - seconds;  // to the rounding of the clock
  } else {
    // At the end of the run this returns before last_ is changed, so last_step() keeps describing
    // the last step really taken.
    if (!time_loop_head()) return false;
    run_hydrodynamic_step();
    last_.dlt = DLT;
    last_.day_start = last_.day_end = day;
    last_.repeats = NV - nv;
    // Counted before the first hook, so both hooks of a step see the same number.
    ++last_.step;
    if (after_hydro_) after_hydro_(last_);
    complete_time_step();
    last_.day_end = JDAY;
    if (after_step_) after_step_(last_);
    return true;
  }
  last_.day_start = day;
  last_.day_end = JDAY;
  last_.repeats = NV - nv;
  ++last_.step;
  return true;
}

int ModelRun::steps(int n) {
  int taken = 0;
  while (taken < n && step()) ++taken;
  return taken;
}

int ModelRun::run_to(double day) {
  // The day is tested only between steps, so the last one may end beyond it; a day already reached
  // takes no step.
  int taken = 0;
  while (JDAY < day && step()) ++taken;
  return taken;
}

int ModelRun::run_to_end() {
  int taken = 0;
  while (step()) ++taken;
  return taken;
}

// Leaves the working directory and the alive flag alone; the destructor must still run before
// another ModelRun can be made.
void ModelRun::finish() { terminate_run(); }

}  // namespace veldra::test
