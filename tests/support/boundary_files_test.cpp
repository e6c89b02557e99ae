/*
 * Checks the text that the boundary-file builder produces, without running the model on it. The
 * first test pins layout and file name per kind against a table, the second counts lines and reads
 * single fields back from built files, and the third saves a small model's files to a scratch
 * directory and reads them from disk. Expected positions count 8-column fields from 0, so field 0
 * is the day or the label and field 1 the first value.
 */
#include "support/boundary_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.hpp"

namespace veldra::test {
namespace {

// Field n (0: columns 1-8) of a line as a number.
double field(const std::string& line, int n) {
  return std::stod(line.substr(static_cast<std::size_t>(8 * n), 8));
}

TEST(BoundaryFiles, EveryKindHasItsLayoutAndTheControlFileName) {
  // Two waterbodies with one branch each, so meteorology has an item 2 and inflow has items 1 and
  // 2, but no 3.
  ModelInput m = model_with(2, 1, 3, 8);
  m.tributaries.resize(1);
  // A name given in the description replaces the numbered default: item 2 of inflow must come out
  // as river.npt, not qin_br2.npt.
  m.branches[1].inflow_file = "river.npt";
  struct Case {
    BoundaryKind kind;
    int item;
    RecordLayout layout;
    std::string name;
  };
  using K = BoundaryKind;
  using L = RecordLayout;
  const std::vector<Case> cases = {
      {K::shelter, 1, L::wrapped, "wsc.npt"},
      {K::shade, 1, L::shade_table, "shade.npt"},
      {K::meteorology, 2, L::single_line, "met_wb2.npt"},
      {K::extinction, 1, L::single_line, "ext_wb1.npt"},
      {K::group_flow, 1, L::wrapped, "qgrp.npt"},
      {K::group_temperature, 1, L::wrapped, "tgrp.npt"},
      {K::tributary_flow, 1, L::single_line, "qtr_tr1.npt"},
      {K::tributary_temperature, 1, L::single_line, "ttr_tr1.npt"},
      {K::tributary_concentration, 1, L::single_line, "ctr_tr1.npt"},
      {K::inflow, 1, L::single_line, "qin_br1.npt"},
      {K::inflow, 2, L::single_line, "river.npt"},
      {K::inflow_temperature, 2, L::single_line, "tin_br2.npt"},
      {K::inflow_concentration, 1, L::single_line, "cin_br1.npt"},
      {K::outlet_flow, 1, L::wrapped, "qot_br1.npt"},
      {K::precipitation, 1, L::single_line, "pre_br1.npt"},
      {K::precipitation_temperature, 1, L::single_line, "tpr_br1.npt"},
      {K::precipitation_concentration, 1, L::single_line, "cpr_br1.npt"},
      {K::distributed_flow, 1, L::single_line, "qdt_br1.npt"},
      {K::distributed_temperature, 1, L::single_line, "tdt_br1.npt"},
      {K::distributed_concentration, 1, L::single_line, "cdt_br1.npt"},
      {K::up_head, 1, L::single_line, "euh_br1.npt"},
      {K::up_head_temperature, 1, L::wrapped, "tuh_br1.npt"},
      {K::up_head_concentration, 1, L::blocks, "cuh_br1.npt"},
      {K::down_head, 2, L::single_line, "edh_br2.npt"},
      {K::down_head_temperature, 1, L::wrapped, "tdh_br1.npt"},
      {K::down_head_concentration, 1, L::blocks, "cdh_br1.npt"},
      {K::gate, 1, L::single_line, "gate.npt"},
  };
  EXPECT_EQ(all_boundary_kinds().size(), 26u);
  for (const Case& c : cases) {
    SCOPED_TRACE(kind_name(c.kind));
    EXPECT_EQ(record_layout(c.kind), c.layout);
    EXPECT_EQ(boundary_file_name(m, c.kind, c.item), c.name);
  }
  // The model has two branches, so asking for a third must throw and not invent a name.
  EXPECT_THROW(boundary_file_name(m, K::inflow, 3), std::invalid_argument);
}

// Lines per record: a wrapped record of 9 values takes one line, of 10 two
// (the second an 8-column label and one value); blocks repeat the wrapped
// layout with their own days.
TEST(BoundaryFiles, RecordsFollowTheirLayout) {
  struct Case {
    BoundaryKind kind;
    int values;
    int block_size;
    int lines_per_record;
  };
  const Case cases[] = {
      {BoundaryKind::inflow_concentration, 12, 0, 1},
      {BoundaryKind::outlet_flow, 9, 0, 1},
      {BoundaryKind::shelter, 10, 0, 2},
      {BoundaryKind::up_head_temperature, 19, 0, 3},
      {BoundaryKind::down_head_concentration, 20, 10, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kind_name(c.kind));
    // Value j of record r is 100 r + j, so a number tells its record and position: 11 is the
    // eleventh value of the first record.
    BoundarySeries s = series_of({1.0, 2.5}, [&](int r, double) {
      std::vector<double> v;
      for (int j = 1; j <= c.values; ++j) v.push_back(100.0 * r + j);
      return v;
    });
    s.block_size = c.block_size;
    s.label = "MORE";
    // Two records of two blocks each, hence a 2 by 2 table of days. The first record's blocks
    // carry 0.5 and 1.0, which differ from its own day in days.
    if (c.block_size > 0) s.block_days = {{0.5, 1.0}, {2.0, 2.5}};
    const InputFile f = boundary_file(c.kind, s);
    // Three header lines, then two records. With 20 values in blocks of 10, a record takes two
    // blocks of two lines, so the file has 3 + 2 * 4 = 11 lines.
    ASSERT_EQ(f.line_count(), 3 + 2 * c.lines_per_record);
    const std::string& first = f.line(4);
    EXPECT_EQ(field(first, 0), c.block_size > 0 ? 0.5 : 1.0);
    EXPECT_EQ(field(first, 1), 1.0);
    if (c.lines_per_record > 1 && c.block_size == 0) {
      const std::string& second = f.line(5);
      EXPECT_EQ(second.substr(0, 8), "MORE    ");
      EXPECT_EQ(field(second, 1), 10.0);
    }
    if (c.block_size > 0) {
      EXPECT_EQ(field(f.line(6), 0), 1.0);  // the second block's own day
      EXPECT_EQ(field(f.line(6), 1), 11.0);
    }
    if (c.kind == BoundaryKind::inflow_concentration) {
      // A single-line record does not wrap at 9 values: the day and 12 values make 13 fields, 104
      // columns.
      EXPECT_EQ(f.line(4).size(), static_cast<std::size_t>(8 * 13));
    }
  }
  // Three values cannot be split into blocks of two, so the builder must refuse the series.
  EXPECT_THROW(boundary_file(BoundaryKind::up_head_concentration,
                             [] {
                               BoundarySeries s = constant_series({1.0}, {1, 2, 3});
                               s.block_size = 2;
                               return s;
                             }()),
               std::invalid_argument);
}

TEST(BoundaryFiles, ShadeTableAndModelFiles) {
  ModelInput m = model_with(1, 1, 2, 6);
  BoundaryInput in;
  in(BoundaryKind::meteorology) = constant_series({1.0, 2.0}, {10, 5, 2, 1, 5});
  in(BoundaryKind::inflow) = scalar_series({1.0, 2.0}, {3.0, 4.0});
  const std::filesystem::path dir = scratch_directory("boundary_files_model");
  write_boundary_files(m, in, dir);
  const std::vector<std::string> lines = lines_of(read_file(dir / "met_wb1.npt"));
  // Three header lines and two days; index 4 is therefore the record of day 2.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(field(lines[4], 0), 2.0);
  EXPECT_EQ(field(lines[4], 5), 5.0);
  EXPECT_TRUE(std::filesystem::exists(dir / "qin_br1.npt"));
  // One shade line per segment (4 with the boundary segments), 240 columns.
  const InputFile shade = shade_file(std::vector<ShadeRow>(4));
  ASSERT_EQ(shade.line_count(), 7);
  // The label and 29 values make 30 fields of 8 columns.
  EXPECT_EQ(shade.line(7).size(), 240u);
  // No shade rows were given, yet the saved table still has its four segment lines after the three
  // header lines.
  EXPECT_EQ(lines_of(read_file(dir / "shade.npt")).size(), 7u);
}

}  // namespace
}  // namespace veldra::test
