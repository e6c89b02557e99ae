// Storage of the culvert procedures: the per-pipe state kept between steps, the values of
// the culvert being solved, and the work arrays of the pipe solver (seven nodes along the
// pipe, odd rows velocities and even rows depths, one 7 x 7 system per sub-step, stored in
// arrays of NCVWRK entries).
#pragma once

#include "core/array.hpp"

namespace veldra {

// Per pipe (NPIPE); PIPEFLOWOLD and the node tables PIPENODE1..8 are model arrays.
inline Array<bool, 1> PIPEFLAG2;    // the culvert has not been solved yet
inline Array<bool, 1> PIPENOFLOW;   // the culvert carried no flow at its last update
inline Array<double, 1> PIPEVEL;    // largest velocity magnitude at the last solve, m/s
// Their copies kept with the step, restored with the node tables when a step is repeated.
inline Array<bool, 1> PIPEFLAG2SAVE;
inline Array<bool, 1> PIPENOFLOWSAVE;
inline Array<double, 1> PIPEVELSAVE;

// The culvert being solved, copied from its record before the solve.
inline double CVDIAM = 0.0;  // diameter, m
inline double CVLEN = 0.0;   // length, m
inline double CVFRIC = 0.0;  // Manning roughness
inline double CVLOSS = 0.0;  // minor-loss coefficient
inline double CVEUP = 0.0;   // upstream invert elevation, m
inline double CVEDN = 0.0;   // downstream invert elevation, m
inline bool CULVWRNFIRST = true;  // the culvert warning file must be opened before the next warning
inline int CULVWRNUNIT = 0;       // unit of "culvert.wrn" once it is open

// Warnings of the culvert computation other than the smoothed depths come at most once per
// culvert, kind and day: the day (whole part of JDAY) each kind was last written.
enum CulvertWarning : int {
  kCulvertNoBracket = 1,     // the critical depth was not bracketed
  kCulvertNoConvergence,     // the critical depth did not converge
  kCulvertZeroPivot,         // the pipe system had a zero pivot
  kCulvertSubstepCap,        // the sub-steps of one step reached their limit
  kCulvertNotFinite,         // the flow or a velocity was not finite
  kCulvertWarningKinds = kCulvertNotFinite
};
inline Array<int, 2> CVWRNDAY;  // kCulvertWarningKinds x NPIPE

// Pipe solver work arrays, NCVWRK entries (only the first NCVUNK carry values).
inline Array<double, 1> CVNODE;     // node values of the sub-step: depth (even rows), velocity (odd)
inline Array<double, 1> CVNODEOLD;  // node values at the start of the sub-step
inline Array<double, 1> CVVEXT;     // extrapolated velocities
inline Array<double, 1> CVAREA;     // flow areas of the depth nodes
inline Array<double, 1> CVTOPW;     // top widths of the depth nodes
inline Array<double, 1> CVHRAD;     // hydraulic radii of the velocity nodes
inline Array<double, 1> CVRHS;      // right-hand side; receives the solution
inline Array<double, 2> CVMATRIX;   // NCVWRK x NCVWRK: system matrix, LU factors after the solve
inline Array<int, 1> CVPIVOT;       // pivot rows of the LU factorisation
inline double CVLUSIGN = 0.0;       // parity of the row interchanges
// Spare work space of the solver: ten vectors and one NCVWRK x 2 array.
inline Array<double, 1> CVWORK01;
inline Array<double, 1> CVWORK02;
inline Array<double, 1> CVWORK03;
inline Array<double, 1> CVWORK04;
inline Array<double, 1> CVWORK05;
inline Array<double, 1> CVWORK06;
inline Array<double, 1> CVWORK07;
inline Array<double, 1> CVWORK08;
inline Array<double, 1> CVWORK09;
inline Array<double, 1> CVWORK10;
inline Array<double, 2> CVWORKX2;

// Creates the twenty work arrays of the pipe solver.
void allocate_culvert_solver_arrays();

// Creates PIPEFLAG2, PIPENOFLOW and PIPEVEL (with their saved copies and the warning days)
// for every pipe and gives every pipe its start state: PIPEFLOWOLD and PIPEVEL 0.01, both
// switches true; no culvert warning written yet.
void allocate_culvert_arrays();

// Keeps the whole state of every culvert with the step (node tables, last sub-step,
// previous flow, the two switches and the largest velocity), and brings it back when the
// step is thrown away and repeated, so that the culverts restart from the same state.
void save_culvert_state();
void restore_culvert_state();

}  // namespace veldra
