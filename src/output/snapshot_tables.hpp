// The per-cell tables that end every snapshot of a waterbody's listing.
//
// For the listed segments of the waterbody (SNAPSEG, in the order of the
// control file) snapshot_cell_tables writes into SNAPUNIT(LWB):
//   - one-line tables: the water surface, its deviation, the ice thickness
//     (when ice is computed) and the sediment oxygen demand (with
//     constituents and dissolved oxygen);
//   - cell tables, one row per layer from the surface layer KTSURF(LWB) down
//     to the deepest bottom layer of the listed segments and one column per
//     listed segment: every hydrodynamic quantity selected for printing (each
//     cell through its own number format HQFMT), then, with constituents, the
//     printed constituents, derived quantities, sediment, epiphyton and the
//     limiting factor of every printed algal and epiphyton group.
// The cell tables page by their own line count: the first table of every
// call starts a new page (the character "1" in column 1, then the 11 title
// lines), and a table that leaves the page with more than 72 lines makes the
// next one start a new page.
//
// Listed segments that lie upstream of the current upstream segment of their
// branch are inactive: those of the waterbody's first branch at the head of
// the list are left out of every table (the tables start at the first
// position after them); the others print blank cells. The last listed
// segment is never counted inactive.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/array.hpp"

namespace veldra {

// Whole part of a real (truncated toward zero), held inside the 64-bit range
// (not-a-number gives 0): the day, second and cell counts of the listing.
inline std::int64_t whole(double x) {
  if (!(std::fabs(x) < 9.0e18)) return x > 0.0 ? INT64_MAX : (x < 0.0 ? INT64_MIN : 0);
  return static_cast<std::int64_t>(x);
}

// Line count of the current page of snapshot cell tables, kept between calls.
inline int SNAPLINES = 0;

// The branch of waterbody w whose segments USEG..DSEG hold segment s; 0 when
// none does (a boundary segment, or a segment of another waterbody).
int branch_holding_segment(int w, int s);

// The inactive list positions of waterbody w's snapshot segments. The list is
// read downstream through the branches: the scan of positions p = 1..
// SNAPNSEG(w) - 1 starts with the waterbody's first branch and moves to the
// next branch once the following position lies past the branch's last segment
// DSEG. A position whose segment lies upstream of the current upstream segment
// CUS of the scan's branch (a segment left inactive, or the boundary segment
// before the branch) goes into inact(1..ninact) in list order; the last
// position never does. `first` is one past the run of such positions of the
// first branch at the head of the list (1 when there is none): those columns
// are left out of every table, the other inactive positions print blanks.
void find_inactive_positions(int w, int& first, const Array<int, 1>& inact, int& ninact);

// Writes the tables of waterbody LWB into SNAPUNIT(LWB). `first`, `inact`
// and `ninact` are set as find_inactive_positions sets them (SNAPFIRST(LWB),
// the column LWB of SNAPSKIP and NSNAPSKIP(LWB)); `nsnap` is SNAPNSEG(LWB),
// `kmax` SNAPKBOTMAX(LWB), `seglist` the whole SNAPSEG array. Uses LBR, LSG,
// LBRJ and LCN as loop indices and leaves them changed.
void snapshot_cell_tables(const double& jday, int& first, const int& nsnap, const int& kmax,
                          const Array<int, 2>& seglist, const Array<int, 1>& inact, int& ninact);

}  // namespace veldra
