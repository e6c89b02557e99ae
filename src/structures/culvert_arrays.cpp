/*
 * Sizes the culvert solver's work arrays and the per-pipe state, and keeps one backup of that
 * state so a step can be undone. Saving copies the live arrays to their backups and restoring
 * copies them back, so a second save replaces the first.
 */
#include "structures/culvert_arrays.hpp"

#include <algorithm>

#include "state/dimensions.hpp"
#include "state/structures.hpp"

namespace veldra {

namespace {

// Copies every element without resizing, so the destination must already hold at least as many
// elements as the source.
template <class T, int R>
void copy_whole(const Array<T, R>& to, const Array<T, R>& from) {
  std::copy(from.begin(), from.end(), to.begin());
}

}  // namespace

void allocate_culvert_solver_arrays() {
  for (Array<double, 1>* a :
       {&CVNODE, &CVNODEOLD, &CVVEXT, &CVAREA, &CVTOPW, &CVHRAD, &CVRHS, &CVWORK01, &CVWORK02,
        &CVWORK03, &CVWORK04, &CVWORK05, &CVWORK06, &CVWORK07, &CVWORK08, &CVWORK09, &CVWORK10})
    a->allocate(NCVWRK);
  CVPIVOT.allocate(NCVWRK);
  CVWORKX2.allocate(NCVWRK, 2);
  CVMATRIX.allocate(NCVWRK, NCVWRK);
}

void allocate_culvert_arrays() {
  PIPEFLAG2.allocate(NPIPE);
  PIPENOFLOW.allocate(NPIPE);
  PIPEVEL.allocate(NPIPE);
  PIPEFLAG2SAVE.allocate(NPIPE);
  PIPENOFLOWSAVE.allocate(NPIPE);
  PIPEVELSAVE.allocate(NPIPE);
  CVWRNDAY.allocate(kCulvertWarningKinds, NPIPE);
  // PIPEFLOWOLD is only filled here, so it must be allocated before this call.
  PIPEFLOWOLD.fill(0.01);
  PIPEVEL.fill(0.01);
  PIPEFLAG2.fill(true);
  PIPENOFLOW.fill(true);
  // These three backups start equal to their live arrays, so restoring before any save brings back
  // the same starting values.
  PIPEVELSAVE.fill(0.01);
  PIPEFLAG2SAVE.fill(true);
  PIPENOFLOWSAVE.fill(true);
  CVWRNDAY.fill(-1);
  CULVWRNFIRST = true;
  CULVWRNUNIT = 0;
}

void save_culvert_state() {
  copy_whole(PIPENODE6, PIPENODE8);
  copy_whole(PIPENODE5, PIPENODE7);
  copy_whole(PIPENODE1, PIPENODE3);
  copy_whole(PIPENODE2, PIPENODE4);
  copy_whole(PIPEAUX1, PIPEAUX2);
  copy_whole(PIPEAUX3, PIPEFLOWOLD);
  copy_whole(PIPEFLAG2SAVE, PIPEFLAG2);
  copy_whole(PIPENOFLOWSAVE, PIPENOFLOW);
  copy_whole(PIPEVELSAVE, PIPEVEL);
}

// Mirrors the save pair by pair; an array added to one must be added to the other.
void restore_culvert_state() {
  copy_whole(PIPENODE8, PIPENODE6);
  copy_whole(PIPENODE7, PIPENODE5);
  copy_whole(PIPENODE3, PIPENODE1);
  copy_whole(PIPENODE4, PIPENODE2);
  copy_whole(PIPEAUX2, PIPEAUX1);
  copy_whole(PIPEFLOWOLD, PIPEAUX3);
  copy_whole(PIPEFLAG2, PIPEFLAG2SAVE);
  copy_whole(PIPENOFLOW, PIPENOFLOWSAVE);
  copy_whole(PIPEVEL, PIPEVELSAVE);
}

}  // namespace veldra
