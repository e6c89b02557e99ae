// Scalar transport of one quantity (temperature or one constituent) through the cells of
// one branch over one time step, on the non-uniform grid.
//
// Horizontal advection and diffusion are explicit; vertical advection is split between an
// explicit high-order part and an implicit upwind part weighted by the waterbody's WBR20B;
// vertical diffusion is implicit. Face values are first-order upwind ("  UPWIND"), or
// third-order upstream-weighted with Courant- and diffusion-number terms (any other word),
// optionally with the ULTIMATE limiter. The implicit part and the limited scheme keep every
// value within the range of the values it came from (and of what the sources bring).
//
// The entries take no arguments. They read the shared grid and flow state and the loop
// indices LWB, KT, SEGUP, SEGDN that the caller sets, and move the quantity that the caller
// has bound to the four field views TRQOLD, TRQNEW, TRQEXT and TRQKIN (transport_arrays.hpp).
//
// Heat pass, per waterbody LWB (KT = KTSURF(LWB)) and branch (SEGUP = CUS, SEGDN = DSEG):
//   bind_heat_transport_views();
//   horizontal_advection_terms(); vertical_advection_terms();
//   explicit_transport_update(); vertical_implicit_coefficients(); tridiagonal_solve();
// Constituent pass, the same loops and for each active constituent LCN:
//   bind_constituent_transport_views(LCN);
//   horizontal_advection_terms(false); vertical_advection_terms(false);
//   explicit_transport_update(); tridiagonal_solve();
// The constituent pass solves with the implicit coefficients that the heat pass of the same
// step left in TRIA, TRIB and TRIC, and takes the face-value weights it left in HAWL ..
// HAWR and VAWL .. VAWR (they depend on the flows, not on the quantity).
// transport_branch() runs either sequence.
//
// Faces that carry no flow have zero transport in every pass, whatever the arrays held
// before: the faces left of SEGUP and right of SEGDN, the rows of a horizontal face below
// the shallower of its two columns (below KBFACE), and the bed face of every bottom cell.
// The vertical coefficient tables are never changed after start-up: the surface rows are
// formed per column from the current KT and surface-cell thickness, so nothing has to be
// rebuilt when the surface layer moves. Nothing here allocates memory.
#pragma once

#include "core/array.hpp"

namespace veldra {

// Fills the horizontal, vertical and limiter coefficient tables from SEGLEN, SEGDIST, HLAY,
// HLAYAVG, KBOT, CELLBLOCK, USEG, DSEG, BRFIRST, BRLAST and ULTIMATEON. Called once at the
// end of the initial grid geometry. Entries whose lengths are not positive are set to zero
// (they belong to no active cell). Leaves the loop indices unchanged.
void transport_interpolation_coefficients();

// Horizontal transport (advection and diffusion) through the faces SEGUP..SEGDN-1 of the
// current branch into HFACEFLUX, from TRQOLD, U, DXCELL and the tables; zeroes the faces
// beyond the branch ends and the closed rows of each face. The face-value weights of the
// third-order schemes depend on the flows only: `form_weights` forms them and keeps them
// in HAWL, HAWM, HAWR; without it the weights kept there by the heat pass of the same
// step are used. Leaves LSG = SEGDN.
void horizontal_advection_terms(bool form_weights = true);

// Explicit vertical advective transport through the bottom faces KT..KBOT-1 of every column
// SEGUP..SEGDN into VFACEFLUX, from TRQOLD, WVEL and EDDYDIFFLIM; the bed face of each
// bottom cell gets 0. The face-value weights are formed and kept in VAWL, VAWM, VAWR, or
// taken from there, as for the horizontal faces. Leaves LSG = SEGDN + 1.
void vertical_advection_terms(bool form_weights = true);

// New value of every active cell of the branch into TRQNEW from the face transports, the
// explicit share (1 - WBR20B) of the vertical advection, TRQEXT and, when WQON is set and a
// kinetic source is bound, TRQKIN. Leaves LSG = SEGDN + 1.
void explicit_transport_update();

// Tridiagonal coefficients TRIA, TRIB, TRIC of the implicit vertical step (diffusion with
// EDDYDIFF, the share WBR20B of vertical advection with the upwind cell's value at each
// face) of every column of the branch, and the net implicit advection of each row in
// TRIADV. Called in the heat pass only. Leaves LSG = SEGDN + 1.
void vertical_implicit_coefficients();

// Solves every column of the branch with more than one active cell with the kept
// coefficients, in place in TRQNEW. The unknown of the sweep is the change to the explicit
// result, so that roundoff stays at the size of that change: a column uniform to roundoff
// stays uniform to roundoff under any diffusivity. Leaves LSG = SEGDN + 1.
void tridiagonal_solve();

// Binds the four field views (each NLAY x NSEG). An empty kinetic view means no kinetic
// source.
void bind_transport_views(const Array<double, 2>& old_level, const Array<double, 2>& new_level,
                          const Array<double, 2>& external, const Array<double, 2>& kinetic);

// Heat: TOLD -> T2 with the source TSSHEAT and no kinetic source.
void bind_heat_transport_views();

// Constituent jc: its slices of CONCOLD -> CONCNEW, CEXTSRC and CKINSRC.
void bind_constituent_transport_views(int jc);

// The whole transport of the bound quantity in the current branch: the two face operations
// (forming the face-value weights when `heat_pass`), the explicit update, the implicit
// coefficients when `heat_pass`, and the solve.
void transport_branch(bool heat_pass);

}  // namespace veldra
