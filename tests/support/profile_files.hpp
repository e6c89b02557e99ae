// Test-input builder, initial-profile files: the vertical and the
// longitudinal profile file of a waterbody, written from their blocks.
//
// Both kinds have the same layout: one title line, then per block two header
// lines and the block's values, nine to a line in 8-column fields after an
// 8-column label (ignored by the reader). The caller gives the blocks in the
// order the model reads them:
//   vertical file:     temperature, then (constituents on) each constituent
//                      in index order, each epiphyton group, the sediment,
//                      each block the layers KT .. KBMAX of the waterbody;
//   longitudinal file: the temperature of every active segment (CUS to DSEG
//                      of each branch), then each active constituent's
//                      segments, then per branch each epiphyton group's
//                      segments, then the sediment's, each block the layers
//                      KT .. KBOT of its segment.
//
//   ProfileFile v;
//   v.block("temperature", {12.0, 11.5, 11.0});
//   v.file().save(dir / vertical_profile_file_name(m, 1));
//
// Values are written with format_real (a value that an 8-column field cannot
// hold throws std::invalid_argument); the result is an InputFile, so a test
// can cut or corrupt it before saving it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/input_builder.hpp"

namespace veldra::test {

class ProfileFile {
 public:
  explicit ProfileFile(std::string title = "Veldra test input: initial profiles")
      : title_(std::move(title)) {}

  // Appends a block; `name` goes into its second header line and its label
  // fields (cut to 8 characters).
  ProfileFile& block(std::string name, std::vector<double> values);

  int blocks() const { return static_cast<int>(blocks_.size()); }

  // The file; the span of block n (1-based) is card "BLOCK <n>".
  InputFile file() const;

 private:
  struct Block {
    std::string name;
    std::vector<double> values;
  };
  std::string title_;
  std::vector<Block> blocks_;
};

// The file names that the control file written for m gives waterbody w's
// profile files (card 135 and 136; "vpr_wb<w>.npt", "lpr_wb<w>.npt" by
// default).
std::string vertical_profile_file_name(const ModelInput& m, int waterbody);
std::string longitudinal_profile_file_name(const ModelInput& m, int waterbody);

}  // namespace veldra::test
