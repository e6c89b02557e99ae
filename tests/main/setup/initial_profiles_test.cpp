// Initial profiles through the whole start-up: the temperature and one
// constituent from a uniform value, the vertical-profile file or the
// longitudinal-profile file, the balances' reference heat and mass, the ice,
// the density; and the fatal reports of a missing or short profile file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fatal.hpp"
#include "physics/density.hpp"
#include "state/model_state.hpp"
#include "support/input_builder.hpp"
#include "support/profile_files.hpp"
#include "support/run_harness.hpp"

namespace veldra {
namespace {

using test::ModelInput;
using test::ModelRun;
using test::ProfileFile;

enum class Source { uniform, vertical, longitudinal };

// One branch of segments 2..5 over layers 1 m thick (tops 107 .. 100); the
// water surface at 105.5 gives the surface layer 3. Segment 4 ends at layer
// 5, the others at layer 7.
constexpr int kKT = 3;
int bottom_layer(int i) { return i == 4 ? 5 : 7; }

ModelInput profile_model(Source t, Source c, bool ice) {
  ModelInput m;
  m.nlay = 8;
  m.branches[0].segments = 4;
  test::WaterbodyInput& wb = m.waterbodies[0];
  wb.layer_height = 1.0;
  wb.bottom_elevation = 100.0;
  wb.water_surface = 105.5;
  wb.cross_section.width_at = [](int i, int k) {
    return i >= 2 && i <= 5 && k >= 2 && k <= bottom_layer(i) ? 20.0 : 0.0;
  };
  const double code[] = {0.0, -1.0, -2.0};
  wb.initial_temperature = t == Source::uniform ? 12.5 : code[static_cast<int>(t)];
  if (ice) {
    wb.ice = test::ON;
    wb.initial_ice = 0.2;
  }
  m.constituents_word = test::ON;
  test::ConstituentInput& tds = m.constituents[1];
  tds.active = test::ON;
  tds.initial = c == Source::uniform ? 250.0 : code[static_cast<int>(c)];
  return m;
}

// The values each source gives cell (k, i).
double vertical_temperature(int k) { return 23.0 - k; }
double longitudinal_temperature(int k, int i) { return 5.0 + i + 0.1 * k; }
double vertical_concentration(int k) { return 70.0 + 10.0 * k; }
double longitudinal_concentration(int k, int i) { return 50.0 + 10.0 * i + k; }

double expected_temperature(Source s, int k, int i) {
  if (s == Source::uniform) return 12.5;
  return s == Source::vertical ? vertical_temperature(k) : longitudinal_temperature(k, i);
}
double expected_concentration(Source s, int k, int i) {
  if (s == Source::uniform) return 250.0;
  return s == Source::vertical ? vertical_concentration(k) : longitudinal_concentration(k, i);
}

// The profile files of a case go into a directory of their own beside the
// run's (the run's directory is created afresh by the harness); the control
// file names them relative to the run's directory.
std::filesystem::path profile_directory(const std::string& name) {
  return test::scratch_directory("profile_files_" + name);
}
std::string profile_name(const std::string& name, const char* file) {
  return "../profile_files_" + name + "/" + file;
}

std::vector<double> layers(int kb, const std::function<double(int)>& f) {
  std::vector<double> v;
  for (int k = kKT; k <= kb; ++k) v.push_back(f(k));
  return v;
}

ProfileFile longitudinal_temperatures() {
  ProfileFile l;
  for (int i = 2; i <= 5; ++i)
    l.block("T seg " + std::to_string(i),
            layers(bottom_layer(i), [i](int k) { return longitudinal_temperature(k, i); }));
  return l;
}

// Names the files in m and writes them.
void write_profile_files(ModelInput& m, Source t, Source c, const std::string& name) {
  const std::filesystem::path dir = profile_directory(name);
  const int kbmax = 7;
  if (t == Source::vertical || c == Source::vertical) {
    m.waterbodies[0].vprofile_file = profile_name(name, "vpr.npt");
    ProfileFile v;
    if (t == Source::vertical) v.block("temperature", layers(kbmax, vertical_temperature));
    if (c == Source::vertical) v.block("TDS", layers(kbmax, vertical_concentration));
    v.file().save(dir / "vpr.npt");
  }
  if (t == Source::longitudinal || c == Source::longitudinal) {
    m.waterbodies[0].lprofile_file = profile_name(name, "lpr.npt");
    ProfileFile l;
    if (t == Source::longitudinal) l = longitudinal_temperatures();
    if (c == Source::longitudinal)
      for (int i = 2; i <= 5; ++i)
        l.block("C seg " + std::to_string(i),
                layers(bottom_layer(i), [i](int k) { return longitudinal_concentration(k, i); }));
    l.file().save(dir / "lpr.npt");
  }
}

struct ProfileCase {
  const char* name;
  Source t, c;
  bool ice = false;
};

TEST(InitialProfiles, UniformVerticalAndLongitudinalSources) {
  const ProfileCase cases[] = {
      {"t_uniform_c_vertical", Source::uniform, Source::vertical, true},
      {"t_vertical_c_longitudinal", Source::vertical, Source::longitudinal},
      {"t_longitudinal_c_uniform", Source::longitudinal, Source::uniform},
      {"both_vertical", Source::vertical, Source::vertical},
      {"both_longitudinal", Source::longitudinal, Source::longitudinal},
  };
  for (const ProfileCase& pc : cases) {
    SCOPED_TRACE(pc.name);
    ModelInput m = profile_model(pc.t, pc.c, pc.ice);
    write_profile_files(m, pc.t, pc.c, pc.name);
    ModelRun run(std::string("profiles_") + pc.name, m);
    ASSERT_EQ(KTSURF(1), kKT);
    ASSERT_EQ(CUS(1), 2);
    double heat = 0.0, mass = 0.0;
    LWB = 1;
    for (int i = 2; i <= 5; ++i) {
      ASSERT_EQ(KBOT(i), bottom_layer(i));
      for (int k = kKT; k <= KBOT(i); ++k) {
        const std::string cell = "cell (" + std::to_string(k) + "," + std::to_string(i) + ")";
        const double t = expected_temperature(pc.t, k, i);
        const double c = expected_concentration(pc.c, k, i);
        EXPECT_DOUBLE_EQ(T2(k, i), t) << cell;
        EXPECT_DOUBLE_EQ(TOLD(k, i), t) << cell;
        EXPECT_DOUBLE_EQ(CONC(k, i, 1), c) << cell;
        EXPECT_DOUBLE_EQ(CONCOLD(k, i, 1), c) << cell;
        EXPECT_DOUBLE_EQ(CONCNEW(k, i, 1), c) << cell;
        EXPECT_DOUBLE_EQ(RHOCELL(k, i), water_density(t, c, 0.0)) << cell;
        const double area = k == kKT ? BHKT1OLD(i) : BH(k, i);
        heat += t * SEGLEN(i) * area;
        mass += c * SEGLEN(i) * area;
      }
      // Surface cell of 1.5 m (0.5 m of layer 2 and layer 3).
      EXPECT_DOUBLE_EQ(BHKT1OLD(i), 1.5 * 20.0);
      EXPECT_EQ(ICEON(i), pc.ice);
      EXPECT_DOUBLE_EQ(ICETH(i), pc.ice ? 0.2 : 0.0);
      EXPECT_DOUBLE_EQ(ICEFREE(i), pc.ice ? 0.0 : 1.0);
    }
    EXPECT_NEAR(HEATREFB(1), heat, 1e-9 * heat);
    EXPECT_NEAR(CMBRT(1, 1), mass, 1e-9 * mass);
    for (int i = 2; i <= 4; ++i)
      for (int k = kKT; k <= KBFACE(i); ++k) {
        EXPECT_DOUBLE_EQ(DXCELL(k, i), 1.0);
        if (k < KBFACE(i)) {
          EXPECT_DOUBLE_EQ(EDDYVISC(k, i), 1.4e-06);
        }
      }
  }
}

TEST(InitialProfiles, MissingOrShortProfileFileIsFatal) {
  struct Case {
    const char* name;
    Source t;
    bool write_file;
    const char* report;  // the start of the report
  };
  const Case cases[] = {
      {"vertical_missing", Source::vertical, false,
       "Fatal error: unit 41, file \"vpr_wb1.npt\": cannot open the file for reading"},
      {"longitudinal_missing", Source::longitudinal, false,
       "Fatal error: unit 42, file \"lpr_wb1.npt\": cannot open the file for reading"},
      // The block of the last segment (5 values, one line) is cut off.
      {"longitudinal_short", Source::longitudinal, true,
       "Fatal error: unit 42, file \"../profile_files_longitudinal_short/lpr.npt\", line 13, "
       "temperature, segment 5: unexpected end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelInput m = profile_model(c.t, Source::uniform, false);
    if (c.write_file) {
      m.waterbodies[0].lprofile_file = profile_name(c.name, "lpr.npt");
      test::InputFile cut = longitudinal_temperatures().file();
      cut.remove_last_line();
      cut.save(profile_directory(c.name) / "lpr.npt");
    }
    try {
      ModelRun run(std::string("profiles_") + c.name, m);
      ADD_FAILURE() << "the start-up ended normally";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status(), 1);
      EXPECT_EQ(std::string(e.report()).substr(0, std::string(c.report).size()), c.report)
          << e.report();
    }
  }
}

}  // namespace
}  // namespace veldra
