// Start-up stages of the structures, the withdrawal groups, the grid, the
// initial profiles and the first inputs, in the order run_startup() calls
// them (after the run clock):
//
//   count_structure_outlets()      branch and waterbody of every structure
//                                  end, raised MXBSTR, ANYWDRAW, ANYTRIB
//   decode_outlet_options()        working outlet structures, withdrawal
//                                  groups, first blending ratios, units of
//                                  the blending and withdrawal files
//   (build_constituent_and_output_lists() of the option decoding)
//   retain_avoidance_rules()       the avoidance rules that can be tested
//   ...
//   initialise_grid_geometry()     elevations, surface and bottom layers,
//                                  widths, areas, volumes, depths
//   read_initial_profiles()        temperature, constituents, epiphyton,
//                                  sediment, ice, density of every cell
//   read_first_inputs_and_rates()  saved step state, calendar, every
//                                  time-varying input up to the start day,
//                                  first kinetic rates
//
// Input that would send a later stage out of the grid is refused here with
// a fatal input report naming the card (or file) and the item.
#pragma once

namespace veldra {

// Refuses every structure end, tributary, withdrawal segment and transfer
// branch that lies in no branch or no waterbody. Then, per spillway, pipe,
// gate and pump: the branch and waterbody of both ends (SPILLUBR/UWB/DBR/DWB
// and the like); MXBSTR + 1 for every "    DOWN" structure at the last
// segment of its branch; ANYWDRAW when the structure can be released as a
// withdrawal (its word is not "    DOWN", or it sits elsewhere than at an
// outlet end whose level is free); ANYTRIB when it has a downstream segment
// and its water can arrive as a tributary (or its word is not "    DOWN").
// TRFWBDST from TRFBRDST.
void count_structure_outlets();

// The first work of decode_outlet_options(): creates the working outlet
// structures with the final MXBSTR (STRELEV, STRWIDTH, QSTR = 0, STRKTOP,
// STRKBOT, STRSINK, STRPOINT, STRQLAY) from the card-23 lists, which are
// released; STRPOINT and WDPOINT for the sink word "   POINT".
void create_outlet_structures();

// create_outlet_structures(), then builds the withdrawal groups
// (NBLENDG, GRPNMEM, GRPMEM, GRPINTP), clamps WDQLIM to 1 and sets a
// negative WDDEPTH to 1.5, sets TTCTRLON, ANYNONFIXED, the first RATIO
// (equal shares), WKENDOFF, the blending-file unit (or clears BLENDOUT) and
// the four units of every withdrawal that shares its output segment with
// another (WDFILEON, WDOUNIT). A group without a withdrawal is the
// withdrawal-group stop. Refused (fatal input report): an update time of
// day BLENDTIMES outside 0 (included) to 1 (card 55); no update time (NBLENDT
// = 0) with a withdrawal that is not "   FIXED" or a group of several
// withdrawals (card 54); with WDOUTON, a withdrawal-output segment outside
// every waterbody's segment range; with WDOUTWD, one listed twice (card 81).
void decode_outlet_options();

// Only when AVOIDON: keeps the avoidance rules that name a computed
// constituent, or a derived quantity switched on in the waterbody of every
// withdrawal the rule applies to, compacted to the front (AVINDEX, AVKIND,
// NAVRULE); AVOIDON = some rule kept, which takes the avoidance-log unit.
// A rule's group AVGROUP must be below 1 (every group) or a group 1 to
// NBLENDG.
void retain_avoidance_rules();

// The initial grid: ELTOP (flat waterbodies stacked from WBELBOT, sloped
// ones by sloped_elevation_walk), layer statistics, surface layer KTSURF,
// KTSEG, Z, ZLOW/IZLOW (fresh run), KBOT, KBMAX, KBOTORIG, ELKT, CUS,
// ONELAYER, TRBR, WDBR, UPJOINBR, DNJOINBR, boundary bottom layers and
// widths, SEGDIST, KBFACE, BH, BFACEV, the surface-cell values, face areas,
// HLAYAVG, volumes and depths, DNJOINSEG, the active-cell count NCELLACT
// (NCELLMAX and NCELLMIN start at it), DISTUP/DISTDN, SNAPKBOTMAX, PGRADFAC;
// then transport_interpolation_coefficients().
//
// Refused (fatal input report): a grid of fewer than 3 layers; a segment
// whose water surface lies below the top of layer NLAY; a width above 0 in
// layer NLAY. A branch that starts with fewer than two active segments is
// the insufficient-segments stop. Warned of (write_startup_warning), once per
// active segment: a width that grows with depth between two of its layers
// 2 to KBOT.
void initialise_grid_geometry();

// Fresh run: every active cell takes its initial temperature, constituents,
// epiphyton (per area and per volume) and sediment from the uniform values
// or the waterbody's vertical or longitudinal profile file; the branch
// reference heat and mass, the initial ice (ICEFREE 0 under ice) and the
// eddy viscosity. Every run: DQTISS, RHOCELL and DXCELL. On a restart no
// profile file is opened. A missing, unreadable or short profile file is a
// fatal input report naming its unit and file.
void read_initial_profiles();

// The start-of-step copies (ZSAVE, USAVE, WVELSAVE, EDDYVSAVE, KTSEGSAVE,
// BKTSAVE, DZKTSAVE, SEGSAVE9), the calendar date, the opening and first
// reading of every time-varying input (NXTREAD), and, when constituents
// are on, the first temperature multipliers and process rates of every
// branch (KT = KTSURF of its waterbody, segments USEG to DSEG).
void read_first_inputs_and_rates();

}  // namespace veldra
