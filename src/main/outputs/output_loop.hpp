// The output stage that ends every accepted time step (write_step_outputs,
// declared in main/outputs/output_schedule.hpp with the due test it uses) and the
// per-step lists of the waterbodies' output segments.
#pragma once

namespace veldra {

// For waterbody LWB: the positions of its snapshot segments that lie
// upstream of the current upstream segment of their branch (SNAPSKIP column
// LWB, NSNAPSKIP(LWB)) and the first position the snapshot tables print
// (SNAPFIRST(LWB)); see find_inactive_positions (output/snapshot_tables.hpp).
// Leaves LBR at the branch of the last listed segment examined and LSG at
// the last position examined.
void list_output_segments();

}  // namespace veldra
