// Test-input builder: a compact description of a model (ModelInput) with
// sensible defaults for everything, and writers that turn it into the input
// files of a run: the control file "vd_con.npt" (cards 1 to 163), one
// geometry file per waterbody and the graph file "graph.npt".
//
// A test sets only what it cares about and lets the builder derive the rest
// (counts, first and last segments of the branches, MXDATES, ...):
//
//   ModelInput m;
//   m.nlay = 20;
//   m.branches[0].segments = 10;
//   m.waterbodies[0].initial_temperature = 10.0;
//   write_model_input(m, dir);
//
// Conventions of the description:
// - Item numbers that appear in the files (segments, layers, branches,
//   groups) are the model's 1-based numbers; C++ vectors are 0-based, so
//   branches[0] is branch 1.
// - Words are written right-justified in their 8 columns when shorter than 8
//   ("ON" is written "      ON"); a word of exactly 8 characters is written
//   as given, so "ON      " tests a left-justified word.
// - AUTO (reals) and AUTO_INT (integers) ask the builder for a value derived
//   from the rest of the model; each field says what it becomes.
// - Reals are written with a decimal point in the form that reads back
//   closest to the value; a value that cannot be written in its field
//   without changing it (beyond rounding noise of 1e-12 relative) throws
//   std::invalid_argument, as does a word, name or integer too wide for its
//   field or an inconsistent description. round_for_field() gives the value
//   that a field can hold.
//
// The files are built as InputFile objects (lines plus the line spans of
// every card) so that a test can corrupt them before writing: drop a line,
// replace a field, cut the file short.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veldra::test {

// ---------------------------------------------------------------------------
// Sentinels and option words

inline constexpr double AUTO = std::numeric_limits<double>::quiet_NaN();
inline constexpr int AUTO_INT = std::numeric_limits<int>::min();

inline constexpr const char* ON = "      ON";
inline constexpr const char* OFF = "     OFF";

// ---------------------------------------------------------------------------
// Output schedules (cards 66 to 84)

// One scheduled output: its word, start dates and frequencies (the count
// written is the number of dates; dates and freqs must have the same size).
// A date of AUTO is the start day of the run. For the kinds with a segment
// list (snapshot, profile, spreadsheet) `segments` is the list; when it is
// empty and all_segments is set, every active segment of the waterbody is
// listed.
struct OutputSchedule {
  std::string word = OFF;
  std::vector<double> dates{AUTO};
  std::vector<double> freqs{1.0};
  std::vector<int> segments;
  bool all_segments = true;
};

struct TimeSeriesStation {
  int segment = AUTO_INT;  // TSSEG; AUTO: last active segment of branch 1
  double depth = 0.0;      // TSDEPTH: >= 0 depth below the surface, < 0 a layer
};

struct TimeSeriesOutput {  // cards 73 to 77
  std::string word = OFF;  // TSWORD
  std::vector<double> dates{AUTO};
  std::vector<double> freqs{1.0};
  std::vector<TimeSeriesStation> stations;  // NTSOUT = size
};

struct WithdrawalOutput {  // cards 78 to 81
  std::string word = OFF;            // WDOUTWORD
  std::vector<double> dates{AUTO};   // WDODATE
  std::vector<double> freqs{1.0};    // WDOFREQ
  std::vector<int> segments;         // WDOSEG, NSEGOUT = size
  std::string per_withdrawal = OFF;  // WDOUTWDWORD
  std::string blending = OFF;        // BLENDOUTWORD
};

struct RestartControl {  // cards 82 to 84
  std::string write = OFF;  // RSTWRWORD
  std::vector<double> dates{AUTO};
  std::vector<double> freqs{1.0};
  std::string read = OFF;  // RSTRDWORD
};

// ---------------------------------------------------------------------------
// Structures (cards 23 to 62)

struct OutletStructure {  // card 23, one structure of a branch
  std::string interpolate = ON;  // STRINTPW
  int ktop = 2;                  // STRKTOPIN
  int kbot = AUTO_INT;           // STRKBOTIN; AUTO: NLAY - 1
  std::string sink = "    LINE"; // STRSINKIN ("   POINT" for a point sink)
  double elevation = AUTO;       // STRELEVIN; AUTO: bottom + 10 % of the depth
  double width = 10.0;           // STRWIDTHIN
};

// One end of a transfer structure (cards 25, 26, 28, 29, 33, 34).
struct EndSpec {
  std::string placement = " DENSITY";  // " DENSITY" or " SPECIFY"
  double etop = AUTO;                  // AUTO: top of the waterbody's layers
  double ebot = AUTO;                  // AUTO: bottom elevation
  int ktop = 2;
  int kbot = AUTO_INT;  // AUTO: NLAY - 1
};

struct GasSpec {  // cards 30, 35
  std::string word = OFF;
  int equation = 0;
  double a = 0.0, b = 0.0, c = 0.0;
};

// Segments of a structure: AUTO_INT upstream segment = last active segment of
// branch 1; elevations AUTO are fractions of the depth of the waterbody that
// holds the upstream segment, measured from its bottom elevation.
struct Pipe {  // cards 24 to 26
  int useg = AUTO_INT, dseg = 0;
  double eup = AUTO, edn = AUTO;  // AUTO: bottom + 10 %
  double diameter = 1.0, length = 100.0, friction = 0.015, loss = 0.5;
  std::string direction = "      UP";
  EndSpec up, down;
};

struct Spillway {  // cards 27 to 30
  int useg = AUTO_INT, dseg = 0;
  double crest = AUTO;  // AUTO: bottom + 90 %
  double free_coef = 10.0, free_exp = 1.5, sub_coef = 0.0, sub_exp = 1.5;
  std::string direction = "      UP";
  EndSpec up, down;
  GasSpec gas;
};

struct Gate {  // cards 31 to 35
  int useg = AUTO_INT, dseg = 0;
  double crest = AUTO;  // AUTO: bottom + 10 %
  double free_coef = 10.0, free_head_exp = 1.5, free_open_exp = 1.0;
  double sub_coef = 0.0, sub_head_exp = 1.5, sub_open_exp = 1.0;
  std::string direction = "      UP";
  // card 32
  double weir_free_coef = 0.0, weir_free_exp = 1.5, weir_sub_coef = 0.0,
         weir_sub_exp = 1.5;
  std::string mode = OFF;  // GATEMODE ("     ZGT": the gate file gives crests)
  EndSpec up, down;
  GasSpec gas;
};

struct Pump {  // cards 36, 37
  int useg = AUTO_INT, dseg = 0;
  double elevation = AUTO;  // AUTO: bottom + 10 %
  double start = AUTO;      // AUTO: start day
  double end = AUTO;        // AUTO: end day + 1
  double elevation_on = AUTO;   // AUTO: bottom + 50 %
  double elevation_off = AUTO;  // AUTO: bottom + 25 %
  double flow = 1.0;
  std::string direction = "      UP";
  std::string placement = " DENSITY";
  double etop = AUTO, ebot = AUTO;  // AUTO: top and bottom of the layers
  int ktop = 2, kbot = AUTO_INT;    // AUTO: NLAY - 1
};

struct Barrier {  // cards 38 to 40
  int segment = AUTO_INT;  // AUTO: second active segment of branch 1
  int ktop = 2;
  int kbot = AUTO_INT;     // AUTO: NLAY - 1
};

struct Withdrawal {  // cards 41 to 53
  std::string interpolate = ON;           // WDINTPW
  std::string elevation_type = "   FIXED"; // WDELTYPE
  std::string sink = "   POINT";          // WDSINK
  double width = 10.0;                    // WDWIDTH
  double depth = 1.5;                     // WDDEPTH
  int group = AUTO_INT;                   // WDGROUP; AUTO: its own number
  double flow_limit = 0.0;                // WDQLIM: >= 0 a minimum share, < 0 a flow
  int priority = 1;                       // WDPRIOR
  int segment = AUTO_INT;                 // IWD; AUTO: last segment of branch 1
  double elevation = AUTO;                // EWD; AUTO: bottom + 10 %
  double min_elevation = AUTO;            // WDEMIN; AUTO: bottom
  int ktop = 2;                           // WDKTOP
  int kbot = AUTO_INT;                    // WDKBOT; AUTO: NLAY - 1
};

struct AvoidanceRule {  // card 57
  std::string quantity = "      DO";  // AVVAR
  std::string minmax = "     MIN";    // AVMINMAX
  double limit = 5.0;                 // AVLIMIT
  int group = 0;                      // AVGROUP (below 1: every group)
};

struct Tributary {  // cards 58 to 62 and 141 to 143
  std::string placement = " DENSITY";  // TRPLACE
  std::string interpolate = ON;        // TRINTPW
  int segment = AUTO_INT;              // ITR; AUTO: first segment of branch 1
  double etop = AUTO;                  // TRETOP; AUTO: top of the layers
  double ebot = AUTO;                  // TREBOT; AUTO: bottom elevation
  // File names; empty: "qtr_tr<n>.npt", "ttr_tr<n>.npt", "ctr_tr<n>.npt".
  std::string flow_file, temperature_file, concentration_file;
};

// ---------------------------------------------------------------------------
// Grid

// Widths of the cells of a waterbody. By default the cells of layers 2 to
// bottom_layer of every active segment have the width
// bottom_width + 2 x side_slope x (height of the layer's centre above the
// bottom of bottom_layer) (side_slope 0: a rectangle); layer 1, the layers
// below bottom_layer and the boundary segments have width 0. When width_at
// is set it gives the width of every cell (segment, layer), boundary
// segments and layers 1 and NLAY included.
struct CrossSection {
  double bottom_width = 20.0;
  double side_slope = 0.0;
  int bottom_layer = AUTO_INT;  // AUTO: NLAY - 1
  std::function<double(int segment, int layer)> width_at;
};

// Kinetic coefficients given per waterbody (cards 87, 104 to 118, 122, 123,
// 125 and the segment values of card 124). Names as in the model.
struct WaterbodyKinetics {
  // card 87
  double EXTWATER = 0.45, EXTISS = 0.01, EXTORG = 0.2, SWSURFFR = 0.45;
  std::string WBK87SW = OFF, WBK87WB = OFF;
  // cards 104 to 107
  double LDOMDK = 0.1, RDOMDK = 0.001, LRDOMK = 0.01;
  double LPOMDK = 0.08, RPOMDK = 0.001, LRPOMK = 0.01, POMSETV = 0.1;
  double OMPFR = 0.005, OMNFR = 0.08, OMCFR = 0.45, OMSIFR = 0.18;
  double OMTC1 = 4.0, OMTC2 = 25.0, OMKC1 = 0.1, OMKC2 = 0.99;
  // cards 110 to 118
  double PO4SODFR = 0.001, PO4PART = 0.0;
  double NH4SODFR = 0.001, NH4NITK = 0.12;
  double NITTC1 = 5.0, NITTC2 = 25.0, NITKC1 = 0.1, NITKC2 = 0.99;
  double DENITK = 0.03, NO3SEDK = 0.0;
  double DNTTC1 = 5.0, DNTTC2 = 25.0, DNTKC1 = 0.1, DNTKC2 = 0.99;
  double DSISODFR = 0.1, PBSIDK = 0.3, PBSISETV = 0.1, DSIPART = 0.0;
  double FESODFR = 0.5, FESETV = 2.0;
  double TICSODFR = 0.1;
  double O2NH4R = 4.57, O2OMR = 1.4;
  // cards 122, 123
  std::string SEDWORD1 = OFF, SEDWORD2 = OFF;
  double SEDINIT = 0.0, SEDDK = 0.1, SEDK122E = 1.0, SEDK122F = 1.0;
  double SEDTC1 = 4.0, SEDTC2 = 25.0, SEDKC1 = 0.1, SEDKC2 = 0.99;
  // card 124: sediment oxygen demand of the waterbody's segments, g/m^2/day
  double sod = 0.3;
  std::map<int, double> sod_at;  // by segment number
  // card 125
  std::string REAWORD = "    LAKE";
  int REAEQN = 6;
  double REAK125A = 0.0, REAK125B = 0.0, REAK125C = 0.0, REAK125D = 0.0;
};

struct WaterbodyInput {
  int branch_count = 1;  // branches of this waterbody, in the order of `branches`

  // Geometry (card 13 and the geometry file).
  double bottom_elevation = 100.0;      // WBELBOT
  double layer_height = 1.0;            // every HLAY when layer_thickness is empty
  std::vector<double> layer_thickness;  // HLAY(1..NLAY); size NLAY when given
  CrossSection cross_section;
  // ELWS of every segment; AUTO: the middle of the layer that holds the
  // level bottom + 75 % of the depth of layers 2 to NLAY - 1, raised on a
  // sloped branch by its sine times the distance upstream from the centre
  // of its last segment (parallel to the bottom of the reference branch;
  // other sloped branches should set their own).
  double water_surface = AUTO;
  std::map<int, double> water_surface_at;  // by segment number
  double orientation = 0.0;                // SEGORIENT of every segment
  std::map<int, double> orientation_at;
  double friction = AUTO;  // SEGFRIC; AUTO: 0.035 with "    MANN", else 70.0
  std::map<int, double> friction_at;
  int reference_branch = AUTO_INT;  // WBCARD6; AUTO: its first branch
  double latitude = 45.0, longitude = -120.0;  // WBLAT, WBLONG

  // card 11
  std::string diffusion_limit = ON, wave_limit = ON;  // WBSW11A, WBSW11B
  // card 14
  double initial_temperature = 10.0;    // WBTINIT
  double initial_ice = 0.0;             // WBR14B
  std::string water_type = "   FRESH";  // WBWATERTYPE
  // card 15
  std::string volume_balance = ON, heat_balance = ON, mass_balance = OFF,
              inflow_density = ON, evaporation = OFF, precipitation = OFF;
  // card 16 ("     OFF" switches the input off)
  std::string wind_input = ON, inflow_input = ON, outflow_input = ON,
              radiation_input = ON;
  // card 18
  std::string heat_exchange = "     EQT";  // WBSW18A ("    TERM": term by term)
  std::string read_short_wave = OFF;       // WBSW18B
  std::string virtual_wind = OFF;          // WBSW18C
  std::string meteo_interpolate = ON;      // WBSW18D
  std::string wind_fetch = ON;             // WBSW18E
  double wind_a = 9.2, wind_b = 0.46, wind_c = 2.0;  // WBR18F, G, H
  double wind_height = 2.0;                          // WBR18I
  // card 19
  std::string ice = OFF, ice_detail = OFF;  // WBSW19A, WBSW19B
  double ice_albedo = 0.25, ice_heat_transfer = 10.0, ice_absorbed = 0.6,
         ice_extinction = 0.07, ice_thickness_limit = 0.05,
         ice_temperature_limit = 3.0;  // WBR19C to WBR19H
  // card 20
  std::string scheme = "ULTIMATE";  // WBSCHEME
  double implicit_weight = 0.55;    // WBR20B
  // card 21
  double horizontal_viscosity = 1.0;    // WBR21A
  double horizontal_diffusivity = 1.0;  // WBR21B
  double sediment_heat_coef = 0.3;      // WBR21C
  double sediment_temperature = 10.0;   // WBR21D
  double surface_friction = 0.01;       // WBR21E
  double sediment_sw_fraction = 1.0;    // WBR21F
  std::string friction_word = "    MANN";  // WBFRICTION
  // card 22
  std::string closure = "     RNG";  // WBCLOSURE
  std::string implicit_viscosity = "     IMP";  // WBWD22B
  double max_viscosity = 1.0;                 // WBR22C

  // Outputs (cards 66 to 72).
  OutputSchedule snapshot, screen, profile, spreadsheet, vector, contour, flux;

  WaterbodyKinetics kinetics;

  // File names; empty gives "<stem>_wb<w>.npt" for inputs, ".opt" for outputs.
  std::string geometry_file;      // card 132, "geo"
  std::string meteorology_file;   // 133, "met"
  std::string extinction_file;    // 134, "ext"
  std::string vprofile_file;      // 135, "vpr"
  std::string lprofile_file;      // 136, "lpr"
  std::string snapshot_file;      // 156, "snp"
  std::string profile_file;       // 157, "prf"
  std::string vector_file;        // 158, "vec"
  std::string contour_file;       // 159, "cnt"
  std::string spreadsheet_file;   // 160, "spr"
  std::string flux_file;          // 161, "flx"
};

struct BranchInput {
  int segments = 10;  // active segments; USEG/DSEG follow (see ModelLayout)
  // card 12
  int upstream = 0;    // BRCARD3
  int downstream = 0;  // BRCARD4
  int card5 = 0, card6 = 0;  // BRCARD5, BRCARD6
  int min_layers = 2;  // NLAYMIN
  double slope = 0.0;  // BRSLOPE
  // Segment lengths (geometry file): `lengths` (one per active segment)
  // when given, else segment_length; the boundary segments copy their
  // neighbours.
  double segment_length = 1000.0;
  std::vector<double> lengths;
  // card 17
  std::string inflow_interpolate = ON, distributed_interpolate = ON,
              head_interpolate = ON;
  std::string distributed_tributary = OFF;  // card 63
  std::vector<OutletStructure> structures;  // card 23
  // File names (cards 137 to 140, 144 to 155); empty: "<stem>_br<b>.npt".
  std::string inflow_file, inflow_temperature_file, inflow_concentration_file,
      outflow_file, distributed_file, distributed_temperature_file,
      distributed_concentration_file, precipitation_file,
      precipitation_temperature_file, precipitation_concentration_file,
      up_head_file, up_head_temperature_file, up_head_concentration_file,
      down_head_file, down_head_temperature_file, down_head_concentration_file;
};

// ---------------------------------------------------------------------------
// Constituents, derived quantities, fluxes and hydrodynamic quantities

// Settings of one constituent position (card 86 and the graph file). Empty
// texts take the default of the position. Per-item vectors, when not
// empty, must have one entry per waterbody, branch or tributary and replace
// the single value.
struct ConstituentInput {
  std::string name;       // CONSTNAME
  std::string active = OFF;  // CONSTTAG
  double initial = AUTO;  // CONSTINIT; AUTO: a plausible value of its kind
  std::vector<double> initial_by_wb;
  std::string output = OFF;  // CONSTWBSW
  std::vector<std::string> output_by_wb;
  std::string inflow = OFF, tributary = OFF, distributed = OFF,
              precipitation = OFF;  // 86.6 to 86.9
  std::vector<std::string> inflow_by_branch, tributary_by_trib,
      distributed_by_branch, precipitation_by_branch;
  // graph file
  std::string title;  // CONTITLE, "name, unit"
  double multiplier = 1.0, graph2 = 0.0, graph3 = 10.0;
  std::string graph = ON;
};

struct DerivedInput {  // 86.2 and the graph file
  std::string name;  // DERIVNAME
  std::string word = OFF;
  std::vector<std::string> by_wb;
  std::string title;  // DRVTITLE
  double multiplier = 1.0, graph2 = 0.0, graph3 = 10.0;
  std::string graph = ON;
};

struct FluxInput {  // 86.3
  std::string word = OFF;
  std::vector<std::string> by_wb;
};

struct HydroQuantityInput {  // 65.2 and the graph file
  std::string word = OFF;  // SLOTSW of every waterbody
  std::vector<std::string> by_wb;
  std::string title;   // HQTITLE
  std::string format;  // HQFMT (9 characters), e.g. "(F10.3)"
  double graph1 = 0.0, graph2 = 10.0;
  std::string graph = ON;
};

struct GenericConstituent {  // card 89
  double GENTHETA = 0.0, GENK0 = 0.0, GENK1 = 0.0, GENSETV = 0.0;
};

struct SuspendedSolids {  // card 90
  double SSSETV = 1.0;
};

struct AlgalGroup {  // cards 88, 91 to 93, 119
  double ALGEXT = 0.2;
  double ALGGMAX = 2.0, ALGRMAX = 0.04, ALGEMAX = 0.04, ALGMMAX = 0.1,
         ALGSETV = 0.1, ALGKSP = 0.003, ALGKSN = 0.014, ALGKSSI = 0.0,
         ALGISAT = 100.0;
  double ALGTC1 = 5.0, ALGTC2 = 25.0, ALGTC3 = 35.0, ALGTC4 = 40.0,
         ALGKC1 = 0.1, ALGKC2 = 0.99, ALGKC3 = 0.99, ALGKC4 = 0.1;
  double ALGPFR = 0.005, ALGNFR = 0.08, ALGCFR = 0.45, ALGSIFR = 0.18,
         ALGCHLR = 65.0, ALGPOMFR = 0.8;
  int ALGNH4OPT = 1;
  double ALGNH4KS = 0.001, ALGZPREF = 1.0;
  double ALGO2R = 1.1, ALGO2G = 1.4;
};

struct EpiphytonGroup {  // cards 94 to 100, 120
  std::string compute = OFF;  // EPIWBSW of every waterbody
  std::vector<std::string> compute_by_wb;
  std::string output = OFF;   // EPIWBSWB
  std::vector<std::string> output_by_wb;
  double initial = 0.0;       // EPIINIT
  std::vector<double> initial_by_wb;
  double EPIGMAX = 1.5, EPIRMAX = 0.1, EPIEMAX = 0.01, EPIMMAX = 0.01,
         EPIK97E = 0.001, EPIKSP = 0.003, EPIKSN = 0.014, EPIKSSI = 0.0;
  double EPIISAT = 150.0, EPIKSB = 25.0;
  int EPINH4OPT = 2;
  double EPINH4KS = 0.001;
  double EPITC1 = 1.0, EPITC2 = 3.0, EPITC3 = 20.0, EPITC4 = 30.0,
         EPIKC1 = 0.1, EPIKC2 = 0.99, EPIKC3 = 0.99, EPIKC4 = 0.1;
  double EPIPFR = 0.005, EPINFR = 0.08, EPICFR = 0.45, EPISIFR = 0.0,
         EPIS100E = 65.0, EPIPOMFR = 0.8;
  double EPIO2R = 1.1, EPIO2G = 1.4;
};

struct CbodGroup {  // cards 108, 109
  double CBODK = 0.25, CBODTHETA = 1.0147, CBODRATIO = 1.85;
  double CBODPFR = 0.004, CBODNFR = 0.06, CBODCFR = 0.32;
};

struct Zooplankton {  // cards 101 to 103
  double ZOOGRZMAX = 1.5, ZOORATE2 = 0.1, ZOORATE3 = 0.01, ZOOASSIM = 0.5,
         ZOOHSAT = 0.3, ZOOPOMPREF = 0.5, ZOOFDMIN = 0.01, ZOOFLOOR = 0.001;
  double STOICHP = 0.015, STOICHN = 0.08, STOICHC = 0.45, SETLVEL = 0.0;
  double TCZOOT1 = 0.0, TCZOOT2 = 15.0, TCZOOT3 = 20.0, TCZOOT4 = 36.0,
         TCZOOK1 = 0.1, TCZOOK2 = 0.9, TCZOOK3 = 0.98, TCZOOK4 = 0.1;
};

// ---------------------------------------------------------------------------
// The model

struct ModelInput {
  std::array<std::string, 10> title{"Veldra test model"};  // card 1
  int nlay = 12;                                           // NLAY
  std::vector<WaterbodyInput> waterbodies = std::vector<WaterbodyInput>(1);
  std::vector<BranchInput> branches = std::vector<BranchInput>(1);

  // card 6
  double start_day = 1.0, end_day = 2.0;
  int year = 2001;
  // cards 7 to 10: NDLTDATE = size of step_dates (the three lists must have
  // the same size); a date of AUTO is the start day.
  double min_step = 1.0;  // DLTFLOOR
  std::vector<double> step_dates{AUTO}, max_steps{3600.0}, step_fractions{0.9};

  // Structures and withdrawals; the counts of card 3 are their sizes.
  std::vector<Pipe> pipes;
  std::vector<Spillway> spillways;
  std::vector<Gate> gates;
  std::vector<Pump> pumps;
  std::vector<Barrier> barriers;
  std::vector<Withdrawal> withdrawals;
  std::vector<Tributary> tributaries;
  std::string blend_word = ON;       // card 54 BLENDWORD
  std::vector<double> blend_times;   // card 55, NBLENDT = size
  std::string avoid_word = OFF;      // card 56 AVOIDWORD
  std::vector<AvoidanceRule> avoidance_rules;  // card 57, NAVRULE = size

  std::array<int, 6> transfer{};  // card 64: TRFBRSRC .. TRFKBDST
  std::string printer = OFF;      // card 65.1 PRINTWORD
  std::map<int, HydroQuantityInput> hydro;  // quantities 1 to 15

  TimeSeriesOutput time_series;
  WithdrawalOutput withdrawal_output;
  RestartControl restart;

  // card 85
  std::string constituents_word = OFF;  // CONSTWORD
  std::string algae_word = OFF;         // ALGWORD
  int kinetics_frequency = 1;           // KINFREQ

  // Constituent groups; NGENC, NSSG, NALG, NEPIG, NCBODG are their sizes.
  std::vector<GenericConstituent> generics;
  std::vector<SuspendedSolids> solids;
  std::vector<AlgalGroup> algae;
  std::vector<EpiphytonGroup> epiphyton;
  // Written in cards 94 to 96 and 120 when there is no epiphyton group.
  EpiphytonGroup epiphyton_placeholder;
  std::vector<CbodGroup> cbod;

  std::map<int, ConstituentInput> constituents;  // by position 1..NCONST
  std::map<int, DerivedInput> derived;           // 1..23
  std::map<int, FluxInput> fluxes;               // 1..79

  Zooplankton zooplankton;
  double DOANOX = 0.1, DOSINKCOEF = 1.0;  // card 121

  // File names of cards 126 to 131, 162, 163 (empty: a default name).
  std::string restart_file, group_flow_file, group_temperature_file, gate_file,
      shelter_file, shade_file, time_series_file, unused_file;

  // Overrides of derived counts (to write inconsistent files on purpose).
  std::optional<int> mxdates, mxbstr;

  // Poisoned mode: every header line and every label field of the control
  // file is filled with non-numeric text (the geometry and graph files stay
  // as they are). A correct reader reads the same model.
  bool poisoned = false;
};

// A model of `waterbodies` waterbodies of `branches_per_waterbody` branches
// each, `segments_per_branch` active segments per branch and `layers`
// layers, its branches joined in series (see chain_branches).
ModelInput model_with(int waterbodies, int branches_per_waterbody,
                      int segments_per_branch, int layers);

// Constituents on with every position of m's layout computed and written in
// the outputs (so size the groups first), every derived quantity computed,
// the limiting factors of the algae printed, every epiphyton group computed
// and written, and the sediment compartment computed and printed in every
// waterbody. Initial values, coefficients and inflow columns stay as set.
void compute_all_water_quality(ModelInput& m);

// Joins every branch b > 1 to branch b - 1: the upstream end of b continues
// the downstream end of b - 1 (BRCARD3(b) = DSEG(b-1), BRCARD4(b-1) = USEG(b)).
// Call it again after changing segment counts.
void chain_branches(ModelInput& m);

// ---------------------------------------------------------------------------
// Derived numbers

// Positions of ConstituentLayout.
struct ConstituentIndex {
  int CIXGENN = 0, CIXSS1 = 0, CIXSSN = 0, CIXPO4 = 0, CIXNH4 = 0, CIXNO3 = 0,
      CIXDSI = 0, CIXPBSI = 0, CIXFE = 0, CIXLDOM = 0, CIXRDOM = 0,
      CIXLPOM = 0, CIXRPOM = 0, CIXCBOD1 = 0, CIXCBODN = 0, CIXALG1 = 0,
      CIXALGN = 0, CIXDO = 0, CIXTIC = 0, CIXALK = 0, CIXZOO = 0, NCONST = 0;
};

// The dimension counts of a model, as cards 1 to 5 give them (named as the
// model's own counts).
struct ModelCounts {
  int NWBOD = 0, NBRAN = 0, NSEG = 0, NLAY = 0;
  int NTRIB = 0, MXBSTR = 0, NINWR = 0, NWDRAW = 0, NGATE = 0, NSPILL = 0,
      NPIPE = 0, NPUMP = 0;
  int NGENC = 0, NSSG = 0, NALG = 0, NEPIG = 0, NCBODG = 0;
  int MXDATES = 1;
};

// Counts and item numbers that the files will hold. Vectors are indexed by
// item number - 1 (useg[0] is USEG(1)).
struct ModelLayout : ModelCounts {
  int NEPIM = 1;
  ConstituentIndex cix;
  std::vector<int> useg, dseg;      // per branch
  std::vector<int> brfirst, brlast; // per waterbody
  std::vector<int> branch_wb;       // waterbody (1-based) of each branch

  int first_segment(int w) const { return useg[brfirst[w - 1] - 1] - 1; }
  int last_segment(int w) const { return dseg[brlast[w - 1] - 1] + 1; }
  // Waterbody (1-based) whose segment range holds segment s, 0 for none.
  int waterbody_of_segment(int s) const;
  // Whether s is the boundary segment of some branch.
  bool boundary_segment(int s) const;
};

// Checks the description and derives the layout; throws
// std::invalid_argument when the description is inconsistent.
ModelLayout layout_of(const ModelInput& m);

int useg(const ModelInput& m, int branch);  // USEG of a branch (1-based)
int dseg(const ModelInput& m, int branch);  // DSEG of a branch

// Layer thicknesses HLAY(1..NLAY) of a waterbody (1-based), as written.
std::vector<double> layer_thicknesses(const ModelInput& m, int waterbody);

// ---------------------------------------------------------------------------
// Field formatting shared by every file writer

// An integer right-justified in `width` columns.
std::string format_int(long long v, int width = 8);
// A real in `width` columns with a decimal point, in the form (fixed or
// exponent) that reads back closest to v.
std::string format_real(double v, int width = 8);
// The value that format_real(v, width) reads back as.
double round_for_field(double v, int width = 8);
// A word right-justified in `width` columns (a word of exactly `width`
// characters is kept as given).
std::string format_word(std::string_view w, int width = 8);
// Text left-justified and padded to `width` columns (names, titles).
std::string format_text(std::string_view s, int width);

// Builds one line field by field.
class Line {
 public:
  Line() = default;
  explicit Line(std::string start) : s_(std::move(start)) {}
  Line& i(long long v, int width = 8) { s_ += format_int(v, width); return *this; }
  Line& f(double v, int width = 8) { s_ += format_real(v, width); return *this; }
  Line& a(std::string_view w, int width = 8) { s_ += format_word(w, width); return *this; }
  Line& text(std::string_view t, int width) { s_ += format_text(t, width); return *this; }
  Line& raw(std::string_view t) { s_ += t; return *this; }
  Line& skip(int n) { s_.append(static_cast<std::size_t>(n), ' '); return *this; }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

// Lines of a card or block of a file, 1-based line numbers.
struct CardSpan {
  int first = 0;         // first line (the first header line)
  int header_lines = 0;  // lines skipped before the data
  int first_data = 0;    // first data line
  int data_lines = 0;    // number of data lines
};

// One input file as lines, with the span of every card (control file: "1"
// to "163", and "23.1" .. "23.7", "65.1", "65.2", "66.1" .. "72.3",
// "86.1" .. "86.9" for the cards made of several lists; geometry file:
// "SEGLEN", "ELWS", "SEGORIENT", "SEGFRIC", "HLAY", "BWIDTH <segment>";
// graph file: "CONSTITUENTS", "HYDRO", "DERIVED"). Fields are numbered as
// in the card tables: field 0 is the label (columns 1-8), field n columns
// 8n+1 to 8n+8.
class InputFile {
 public:
  std::string name;
  std::vector<std::string> lines;
  std::map<std::string, CardSpan> cards;

  int line_count() const { return static_cast<int>(lines.size()); }
  const CardSpan& card(std::string_view id) const;
  // Line number of the k-th data line of a card.
  int data_line(std::string_view id, int k = 1) const;
  std::string& line(int n);
  const std::string& line(int n) const;

  // Columns first..last (1-based) of line n receive t, right-justified; the
  // line is padded with blanks when shorter.
  void replace_columns(int n, int first, int last, std::string_view t);
  void replace_field(int n, int field, std::string_view t);
  void set_int(int n, int field, long long v) { replace_field(n, field, format_int(v)); }
  void set_real(int n, int field, double v) { replace_field(n, field, format_real(v)); }
  void set_word(int n, int field, std::string_view w) { replace_field(n, field, format_word(w)); }
  // Removing or inserting lines moves the spans of the cards that follow;
  // an inserted line belongs to the card whose line it displaces (insert
  // at data_line(id, 1) to add a data line to card id).
  void remove_line(int n);
  void remove_last_line() { remove_line(line_count()); }
  void insert_line(int n, std::string t);  // the new line becomes line n

  void add(std::string t) { lines.push_back(std::move(t)); }
  void add(const Line& l) { lines.push_back(l.str()); }
  // Appends card `id`: its header lines, then the data lines that body()
  // adds, and records its span. A std::invalid_argument from body() is
  // thrown again as "<context> <id>: <what>" (as it is when context is empty).
  template <class Body>
  void add_card(const std::string& id, std::vector<std::string> header, Body body,
                const std::string& context = {}) {
    CardSpan s;
    s.first = line_count() + 1;
    s.header_lines = static_cast<int>(header.size());
    for (std::string& h : header) add(std::move(h));
    s.first_data = line_count() + 1;
    try {
      body();
    } catch (const std::invalid_argument& e) {
      if (context.empty()) throw;
      throw std::invalid_argument(context + " " + id + ": " + e.what());
    }
    s.data_lines = line_count() - s.first_data + 1;
    cards[id] = s;
  }
  std::string text() const;  // every line followed by a newline
  void save(const std::filesystem::path& file) const;
};

// ---------------------------------------------------------------------------
// File writers

InputFile control_file(const ModelInput& m);
std::string control_file_text(const ModelInput& m);
InputFile geometry_file(const ModelInput& m, int waterbody);  // 1-based
InputFile graph_file(const ModelInput& m);

// The file name that card `card` (126 to 163) of the control file gives
// item `item` (waterbody, branch or tributary, 1-based; ignored by the cards
// of one file): the name given in the description or the default, e.g.
// "qin_br2.npt", "rsi.npt". Throws std::invalid_argument for another card
// or a missing item.
std::string card_file_name(const ModelInput& m, int card, int item = 1);
// The name of a waterbody's geometry file (card 132).
std::string geometry_file_name(const ModelInput& m, int waterbody);

// Writes "vd_con.npt", the geometry file of every waterbody and "graph.npt"
// into dir (created when missing).
void write_model_input(const ModelInput& m, const std::filesystem::path& dir);
void write_geometry_files(const ModelInput& m, const std::filesystem::path& dir);

// A fresh, empty scratch directory for a test: <base>/<name>, removed first
// when it exists. base defaults to "scratch" under the working directory
// (the build tree when the tests run under ctest).
std::filesystem::path scratch_directory(std::string_view name,
                                        std::filesystem::path base = {});

}  // namespace veldra::test
