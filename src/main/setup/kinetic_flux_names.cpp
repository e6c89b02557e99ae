// Names of the kinetic flux slots, in slot order, as the kinetic-flux file
// heads its columns; and the conversion of the kinetic rate coefficients,
// which the control file gives per day, to per second.
#include <string_view>

#include "main/setup/initial_state.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

// Every flux is a mass rate of a cell, written in kilograms per day.
constexpr std::string_view kFluxNames[NFLUXK] = {
    "TISS settling in - source, kg/day",  // 1
    "TISS settling out - sink, kg/day",  // 2
    "PO4 algal respiration - source, kg/day",  // 3
    "PO4 algal growth - sink, kg/day",  // 4
    "PO4 algal net- source/sink, kg/day",  // 5
    "PO4 epiphyton respiration - source, kg/day",  // 6
    "PO4 epiphyton growth - sink, kg/day",  // 7
    "PO4 epiphyton net- source/sink, kg/day",  // 8
    "PO4 POM decay - source, kg/day",  // 9
    "PO4 DOM decay - source, kg/day",  // 10
    "PO4 OM decay - source, kg/day",  // 11
    "PO4 sediment decay - source, kg/day",  // 12
    "PO4 SOD release - source, kg/day",  // 13
    "PO4 net settling  - source/sink, kg/day",  // 14
    "PO4 zooplankton respiration - source, kg/day",  // 15
    "NH4 nitrification - sink, kg/day",  // 16
    "NH4 algal respiration - source, kg/day",  // 17
    "NH4 algal growth - sink, kg/day",  // 18
    "NH4 algal net - source/sink, kg/day",  // 19
    "NH4 epiphyton respiration - source, kg/day",  // 20
    "NH4 epiphyton growth - sink, kg/day",  // 21
    "NH4 epiphyton net - source/sink, kg/day",  // 22
    "NH4 POM decay - source, kg/day",  // 23
    "NH4 DOM decay  - source, kg/day",  // 24
    "NH4 OM decay - source, kg/day",  // 25
    "NH4 sediment decay - source, kg/day",  // 26
    "NH4 SOD release - source, kg/day",  // 27
    "NH4 zooplankton respiration - source, kg/day",  // 28
    "NO3 denitrification - sink, kg/day",  // 29
    "NO3 algal growth - sink, kg/day",  // 30
    "NO3 epiphyton growth - sink, kg/day",  // 31
    "NO3 sediment uptake - sink, kg/day",  // 32
    "DSi algal growth - sink, kg/day",  // 33
    "DSi epiphyton growth - sink, kg/day",  // 34
    "DSi PBSi decay - source, kg/day",  // 35
    "DSi sediment decay - source, kg/day",  // 36
    "DSi SOD release  - source, kg/day",  // 37
    "DSi net settling - source/sink, kg/day",  // 38
    "PBSi algal mortality  - source, kg/day",  // 39
    "PBSi net settling - source/sink, kg/day",  // 40
    "PBSi decay - sink, kg/day",  // 41
    "Fe net settling - source/sink, kg/day",  // 42
    "Fe sediment release - source, kg/day",  // 43
    "LDOM decay - sink, kg/day",  // 44
    "LDOM decay to RDOM - sink, kg/day",  // 45
    "RDOM decay - sink, kg/day",  // 46
    "LDOM algal mortality - source, kg/day",  // 47
    "LDOM epiphyton mortality - source, kg/day",  // 48
    "LPOM decay - sink, kg/day",  // 49
    "LPOM decay to RPOM - sink, kg/day",  // 50
    "RPOM decay - sink, kg/day",  // 51
    "LPOM algal production - source, kg/day",  // 52
    "LPOM epiphyton production - source, kg/day",  // 53
    "LPOM net settling - source/sink, kg/day",  // 54
    "RPOM net settling - source/sink, kg/day",  // 55
    "LPOM zoop grazing/mortality - src/snk, kg/day",  // 56
    "CBOD decay - sink, kg/day",  // 57
    "DO algal production  - source, kg/day",  // 58
    "DO epiphyton production  - source, kg/day",  // 59
    "DO algal respiration - sink, kg/day",  // 60
    "DO epiphyton respiration - sink, kg/day",  // 61
    "DO zooplankton respiration - sink, kg/day",  // 62
    "DO POM decay - sink, kg/day",  // 63
    "DO DOM decay - sink, kg/day",  // 64
    "DO OM decay - sink, kg/day",  // 65
    "DO nitrification - sink, kg/day",  // 66
    "DO CBOD uptake - sink, kg/day",  // 67
    "DO rearation - source, kg/day",  // 68
    "DO sediment uptake - sink, kg/day",  // 69
    "DO SOD uptake - sink, kg/day",  // 70
    "TIC algal uptake - sink, kg/day",  // 71
    "TIC epiphyton uptake - sink, kg/day",  // 72
    "TIC zooplankton respiration - source, kg/day",  // 73
    "Sediment decay - sink, kg/day",  // 74
    "Sediment algal settling - source, kg/day",  // 75
    "Sediment POM settling - source,kg/day",  // 76
    "Sediment net settling - source/sink, kg/day",  // 77
    "SOD decay - sink, kg/day",  // 78
    "Sediment zoop settling - source, kg/day",  // 79
};

// The double nearest to 1/86400: a day in seconds, inverted.
constexpr double kPerDay = 1.0 / 86400.0;

// The const reference fixes only which array is passed: the loop takes each element by reference
// and overwrites it in place, so the caller's array holds per-second values afterwards. A rate of
// 0.1 per day becomes about 1.157e-6 per second, and a zero stays zero. Nothing records that an
// array has been converted, so a second pass would divide by 86400 again.
void per_second(const Array<double, 1>& a) {
  for (double& v : a) v *= kPerDay;
}

}  // namespace

// Storage is requested only when FLUXNAME has fewer than NFLUXK slots, and every slot from 1 to
// NFLUXK is then overwritten, so a repeated call leaves the same names. A longer array keeps
// whatever its slots beyond NFLUXK held.
void set_flux_names() {
  if (FLUXNAME.extent(1) < NFLUXK) FLUXNAME.allocate(NFLUXK);
  // Slots count from 1 and the table from 0, so slot 16 takes kFluxNames[15], the nitrification
  // sink. A name's position in the table is its only link to its slot: inserting or moving an
  // entry renames every slot it shifts.
  for (int f = 1; f <= NFLUXK; ++f) FLUXNAME(f) = kFluxNames[f - 1];
}

// Call this once, after the coefficients are read and before anything uses them as per-second
// rates, because each value is replaced by its converted one. With WQON false the function returns
// before any change, so the sediment oxygen demand also keeps its daily unit and misses its
// waterbody factor.
void convert_rate_units() {
  if (!WQON) return;
  // The list holds addresses, so the model's own arrays are scaled. An array must stand in only
  // one of the two lists, and once, or it would be divided by 86400 twice.
  for (const Array<double, 1>* a :
       {&ALGEMAX, &ALGMMAX, &ALGRMAX, &ALGGMAX, &ALGSETV, &EPIEMAX, &EPIMMAX, &EPIRMAX,
        &EPIGMAX, &EPIK97E})
    per_second(*a);
  // These four are single numbers, so they are multiplied directly instead of going through
  // per_second, which takes arrays.
  ZOOGRZMAX *= kPerDay;
  ZOORATE3 *= kPerDay;
  ZOORATE2 *= kPerDay;
  SETLVEL *= kPerDay;
  for (const Array<double, 1>* a :
       {&GENSETV, &GENK0, &GENK1, &SSSETV, &FESETV, &PBSIDK, &POMSETV, &SEDDK, &NH4NITK, &DENITK,
        &NO3SEDK, &PBSISETV, &LRDOMK, &LRPOMK, &LDOMDK, &LPOMDK, &RDOMDK, &RPOMDK, &CBODK})
    per_second(*a);

  // The sediment oxygen demand read for every segment of a waterbody (its
  // boundary segments included) is scaled by the waterbody's factor.
  for (int w = 1; w <= NWBOD; ++w) {
    // The range is one unbroken run of segments, which relies on the waterbody's branches being
    // numbered in segment order. With branches covering segments 2 to 10 and 13 to 20, it goes
    // from 1 to 21 and takes in 11 and 12 between them.
    const int first = USEG(BRFIRST(w)) - 1;
    const int last = DSEG(BRLAST(w)) + 1;
    // The product is written back to the same element, so the ranges of two waterbodies must not
    // share a segment, or that segment would receive both factors and two unit conversions. A
    // demand of 2.0 with a factor of 0.5 becomes about 1.157e-5.
    for (int i = first; i <= last; ++i) SODSEG(i) = SODSEG(i) * SEDK122E(w) * kPerDay;
  }
}

}  // namespace veldra
