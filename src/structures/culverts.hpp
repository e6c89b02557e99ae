// Culverts: circular pipes of given diameter, length, roughness and minor
// loss joining an upstream segment with a downstream segment (or draining
// out of the model). Once per hydrodynamic pass the flow of every culvert is
// integrated over the step in sub-steps of an unsteady pipe solver, the
// levels at both ends held for the step; the result is the time-averaged
// flow PIPEFLOW, positive from the upstream to the downstream segment.
//
// The pipe solver works on seven nodes along the pipe (odd nodes velocities,
// even nodes depths) with a weighted implicit scheme (0.55 on the new
// level), Manning friction, the minor loss spread over the length, and a
// narrow slot over a full section so that pressurised flow runs as open
// channel flow. Its node state is kept per culvert (PIPENODE8, PIPENODE7,
// PIPENODE4, PIPENODE3, PIPEAUX2) together with PIPEFLOWOLD, PIPEVEL,
// PIPENOFLOW and PIPEFLAG2 (culvert_arrays.hpp).
//
// Warnings go to "culvert.wrn", opened at the first one of the run.
#pragma once

#include "structures/culvert_arrays.hpp"

namespace veldra {

// Largest number of sub-steps of one culvert in one step: the last one then
// covers the rest of the step.
inline constexpr int kCulvertSubstepLimit = 10000;

// PIPEFLOW of every culvert for the step DLT from the levels at its two ends.
// NIT 0 (the first step of a run) integrates in sub-steps of DLT / 10; later
// steps take the Courant sub-step CVCOUR x (length / 3) / PIPEVEL. The
// levels: at the upstream segment its surface (at its downstream face when
// the direction word is "    DOWN"), at the downstream segment its surface
// (at its upstream face when it is the first of its branch). A culvert
// without a downstream segment has a free outfall: its lower end is under
// critical control and it never flows backward.
void culvert_discharge(int& NIT, double& JDAY);

// One sub-step DT (s) of culvert IPIPE (its record copied into CVDIAM ...
// CVEDN) under the end levels ELUP, ELDN (m): advances its node state and
// leaves in Q the mean flow over the pipe at the end of the sub-step.
void culvert_pipe_solver(double& ELUP, double& ELDN, double& Q, int& IPIPE, double& DT,
                         double& JDAY);

// One warning line "<head><culvert, I3> on Julian Day <JDAY, F10.3><tail>" in
// "culvert.wrn"; warn_culvert_once writes it only for the first time of the
// kind for the culvert on the day.
void write_culvert_warning(const char* head, int pipe, double jday, const char* tail);
void warn_culvert_once(CulvertWarning kind, int pipe, double jday, const char* head,
                       const char* tail);

}  // namespace veldra
