// The whole shared model state: every count, index, switch and array of the run.
// Each group lives in a header of its own; include that one where it is enough.
#pragma once

#include "state/balances.hpp"
#include "state/branches.hpp"
#include "state/constituents.hpp"
#include "state/dimensions.hpp"
#include "state/file_names.hpp"
#include "state/file_units.hpp"
#include "state/graph.hpp"
#include "state/grid.hpp"
#include "state/heat.hpp"
#include "state/hydro.hpp"
#include "state/kinetic_coefficients.hpp"
#include "state/kinetics_state.hpp"
#include "state/loop_indices.hpp"
#include "state/outputs.hpp"
#include "state/schedules.hpp"
#include "state/structures.hpp"
#include "state/waterbodies.hpp"
