// Cards 126 to 163: every file name read back as written, plain and
// poisoned; names cut to 72 characters; cards without items; a file that
// ends before the last card.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main/input/late_cards_fixture.hpp"

namespace veldra {
namespace {

using late_cards_test::read_plain_and_poisoned;
using late_cards_test::refusal;
using test::InputFile;
using test::ModelInput;

// A name as the state holds it: 72 characters, blank-padded.
std::string held(const std::string& name) { return test::format_text(name, 72); }
std::string held(const char* name) { return held(std::string(name)); }
std::string held(const FileName& name) { return std::string(name.view()); }

TEST(ControlFileNameCards, NamesReadBackPlainAndPoisoned) {
  ModelInput m = test::model_with(2, 2, 3, 6);
  m.tributaries.resize(3);
  m.tributaries[1].flow_file = "inputs/trib two flow.npt";  // blanks inside a name are kept
  m.restart_file = "rso17.5.opt";
  m.gate_file = std::string(72, 'g');  // a name of exactly 72 characters
  m.time_series_file = "series.dat";
  m.unused_file = "anything at all";
  m.waterbodies[1].geometry_file = "bathymetry/wb2.csv";
  m.waterbodies[0].snapshot_file = "snap one.opt";
  m.branches[3].down_head_concentration_file = "cdh_last.npt";
  read_plain_and_poisoned(m, "names");

  EXPECT_EQ(held(RSTFILE), held("rso17.5.opt"));
  EXPECT_EQ(held(QGRPFILE), held("qgrp.npt"));
  EXPECT_EQ(held(TGRPFILE), held("tgrp.npt"));
  EXPECT_EQ(held(GATEFILE), std::string(72, 'g'));
  EXPECT_EQ(held(SHELTERFILE), held("wsc.npt"));
  EXPECT_EQ(held(SHADEFILE), held("shade.npt"));
  EXPECT_EQ(held(TSFILE), held("series.dat"));
  EXPECT_EQ(held(FNAME163), held("anything at all"));
  for (int w = 1; w <= 2; ++w) EXPECT_EQ(held(GEOFILE(w)), held(test::geometry_file_name(m, w)));
  EXPECT_EQ(held(GEOFILE(2)), held("bathymetry/wb2.csv"));
  EXPECT_EQ(held(SNAPFILE(1)), held("snap one.opt"));
  EXPECT_EQ(held(QTRFILE(2)), held("inputs/trib two flow.npt"));
  EXPECT_EQ(held(DHCFILE(4)), held("cdh_last.npt"));

  // Every other name is the builder's default "<stem>_<kind><n><ext>".
  struct Names {
    const Array<FileName, 1>* names;
    const char* stem;
    const char* kind;
    const char* ext;
    int count;
  };
  const Names lists[] = {
      {&METEOFILE, "met", "wb", ".npt", 2}, {&WBCOEFFILE, "ext", "wb", ".npt", 2},
      {&VPROFILE, "vpr", "wb", ".npt", 2},  {&LPROFILE, "lpr", "wb", ".npt", 2},
      {&QINFILE, "qin", "br", ".npt", 4},   {&TINFILE, "tin", "br", ".npt", 4},
      {&CINFILE, "cin", "br", ".npt", 4},   {&QSTRFILE, "qot", "br", ".npt", 4},
      {&QTRFILE, "qtr", "tr", ".npt", 3},   {&TTRFILE, "ttr", "tr", ".npt", 3},
      {&CTRFILE, "ctr", "tr", ".npt", 3},   {&QDTRFILE, "qdt", "br", ".npt", 4},
      {&TDTRFILE, "tdt", "br", ".npt", 4},  {&CDTFILE, "cdt", "br", ".npt", 4},
      {&PRFILE, "pre", "br", ".npt", 4},    {&PRTFILE, "tpr", "br", ".npt", 4},
      {&PRCFILE, "cpr", "br", ".npt", 4},   {&ELUHFILE, "euh", "br", ".npt", 4},
      {&UHTFILE, "tuh", "br", ".npt", 4},   {&UHCFILE, "cuh", "br", ".npt", 4},
      {&ELDHFILE, "edh", "br", ".npt", 4},  {&DHTFILE, "tdh", "br", ".npt", 4},
      {&DHCFILE, "cdh", "br", ".npt", 4},   {&SNAPFILE, "snp", "wb", ".opt", 2},
      {&PROFFILE, "prf", "wb", ".opt", 2},  {&VECFILE, "vec", "wb", ".opt", 2},
      {&CONTFILE, "cnt", "wb", ".opt", 2},  {&SPRDFILE, "spr", "wb", ".opt", 2},
      {&FLUXFILE, "flx", "wb", ".opt", 2},
  };
  for (const Names& l : lists) {
    ASSERT_EQ(l.names->size(), l.count) << l.stem;
    for (int i = 1; i <= l.count; ++i) {
      std::string given = held((*l.names)(i));
      if (given == held("inputs/trib two flow.npt") || given == held("snap one.opt") ||
          given == held("cdh_last.npt"))
        continue;
      EXPECT_EQ(given, held(std::string(l.stem) + "_" + l.kind + std::to_string(i) + l.ext))
          << l.stem << " " << i;
    }
  }
}

// A name is columns 9 to 80 as written: longer lines are cut, shorter lines
// padded; a card without items (no tributary) holds one line that is not
// read; the file may end with the data line of card 163.
TEST(ControlFileNameCards, NamesAreColumns9To80) {
  ModelInput m;  // no tributary
  InputFile f = test::control_file(m);
  f.line(f.data_line("126")) = "RSTFILE " + std::string(72, 'r') + "-cut off";
  f.line(f.data_line("127")) = "QGRP    q.npt";
  f.line(f.data_line("128")) = "TGRP";  // nothing but the label: a blank name
  f.line(f.data_line("162")) = "        " + std::string(70, ' ') + "ts";
  for (const char* card : {"141", "142", "143"}) f.line(f.data_line(card)) = "        \t?";
  EXPECT_EQ(f.data_line("163"), f.line_count());
  EXPECT_EQ(refusal(m, f, "names_columns"), "");
  EXPECT_EQ(held(RSTFILE), std::string(72, 'r'));
  EXPECT_EQ(held(QGRPFILE), held("q.npt"));
  EXPECT_TRUE(TGRPFILE.blank());
  EXPECT_EQ(held(TSFILE), std::string(70, ' ') + "ts");
  EXPECT_EQ(QTRFILE.size(), 0);
}

// A file that ends before the data line of card 163 is an early end.
TEST(ControlFileNameCards, FileEndingBeforeTheLastCardIsRefused) {
  ModelInput m;
  InputFile f = test::control_file(m);
  const int last = f.line_count();
  f.remove_last_line();
  std::string report = refusal(m, f, "names_short");
  EXPECT_NE(report.find("line " + std::to_string(last) + ", card 163"), std::string::npos)
      << report;
}

// The whole file read by the start-up stages (cards 1 to 163 through the
// control-file driver, from the working directory) leaves the same state of
// cards 63 to 163 as reading them directly, and closes unit 10.
TEST(ControlFileNameCards, DriverReadsTheSameState) {
  ModelInput m = test::model_with(2, 2, 3, 8);
  m.poisoned = true;
  m.algae.resize(2);
  m.epiphyton.resize(1);
  m.epiphyton[0].compute = test::ON;
  m.cbod.resize(1);
  m.tributaries.resize(1);
  m.constituents_word = test::ON;
  m.kinetics_frequency = 4;
  m.waterbodies[1].snapshot.word = test::ON;
  m.waterbodies[1].snapshot.dates = {1.0, 1.5};
  m.waterbodies[1].snapshot.freqs = {0.5, 0.25};
  m.time_series.word = test::ON;
  m.time_series.stations = {{3, 1.5}, {9, -4.0}};
  m.withdrawal_output.segments = {4};
  m.transfer = {1, 2, 6, 2, 3, 5};
  m.shade_file = "shade table.npt";
  late_cards_test::read_model(m, "driver_direct");
  const std::string direct = late_cards_test::dump_late_card_state();

  const std::filesystem::path home = std::filesystem::current_path();
  const std::filesystem::path dir = test::scratch_directory("late_cards_driver_whole");
  test::control_file(m).save(dir / "vd_con.npt");
  std::filesystem::current_path(dir);
  try {
    read_control_dimensions();
    allocate_model_storage();
    zero_model_arrays();
    number_file_units();
    read_control_file();
  } catch (const FatalError& e) {
    ADD_FAILURE() << e.report();
  }
  std::filesystem::current_path(home);
  EXPECT_FALSE(unit_open(kControlFileUnit));
  EXPECT_EQ(late_cards_test::dump_late_card_state(), direct);
  EXPECT_EQ(held(SHADEFILE), held("shade table.npt"));
}

}  // namespace
}  // namespace veldra
