// Lines written through write_edited: the records of the edit reach the unit,
// and a warning line of eleven items, as the time loop writes them, takes no
// heap allocation once its unit is open.
#include <gtest/gtest.h>

#include "core/edited_write.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_files.hpp"

namespace veldra {
namespace {

class EditedWriteTest : public test::ScratchDirTest {};

const Format& kWarningFormat = Format::get("(A,F0.3,3(:/A,E15.8,A))");

TEST_F(EditedWriteTest, ElevenItemWarningAllocatesNothing) {
  Unit& u = open_unit(kFirstAssignedUnit, "warnings.txt", OpenMode::write, OpenStatus::replace);
  long allocations = 0;
  for (int pass = 1; pass <= 2; ++pass) {
    test::AllocationCounter counter;
    write_edited(u, kWarningFormat, "Computational warning at Julian day = ", 12.5 * pass,
                 "spatial change  =", 1500.0, " m^3", "temporal change =", 250.0, " m^3",
                 "volume error    =", 1250.0, " m^3");
    allocations += counter.count();
  }
  EXPECT_EQ(allocations, 0);
  close_unit(kFirstAssignedUnit);
  const std::string block =
      "spatial change  = 0.15000000E+04 m^3\n"
      "temporal change = 0.25000000E+03 m^3\n"
      "volume error    = 0.12500000E+04 m^3\n";
  EXPECT_EQ(test::read_file(dir() / "warnings.txt"),
            "Computational warning at Julian day = 12.500\n" + block +
                "Computational warning at Julian day = 25.000\n" + block);
}

}  // namespace
}  // namespace veldra
