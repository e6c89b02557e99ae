#include "physics/shade.hpp"

#include <cmath>

#include "state/branches.hpp"
#include "state/dimensions.hpp"
#include "state/grid.hpp"
#include "state/loop_indices.hpp"
#include "state/schedules.hpp"
#include "state/waterbodies.hpp"

namespace veldra {

namespace {

constexpr int kSectors = 18;

// Shaded fraction of the water surface by the vegetation of the sunlit bank.
double vegetation_shaded_fraction(int i, double az, double alt) {
  // Segment orientation taken into (0, 2 pi].
  double so = std::fmod(SEGORIENT(i), 2.0 * PI);
  if (so <= 0.0) so += 2.0 * PI;

  // The sun along the segment's axis casts no shadow across it.
  if (az + PI == so || az == so || az == so + PI) return 0.0;

  // The bank that faces the sun.
  if (so <= PI) {
    SUNBANK = (so < az && az <= so + PI) ? 'L' : 'R';
  } else {
    SUNBANK = (so - PI <= az && az < so) ? 'R' : 'L';
  }

  const double es = ELTOP(KT, i) - std::cos(BRANGLE(LBR)) * Z(i);
  const bool in_leaf = LEAFDAY1(i) < DAYCOUNT && DAYCOUNT <= LEAFDAY2(i);
  double vt, dv, dn;
  if (SUNBANK == 'L') {
    vt = VEGTOPL(i);
    dv = VEGDISTL(i);
    dn = in_leaf ? VEGDENSLIN(i) : VEGDENSLOUT(i);
  } else {
    vt = VEGTOPR(i);
    dv = VEGDISTR(i);
    dn = in_leaf ? VEGDENSRIN(i) : VEGDENSROUT(i);
  }
  if (vt < es) return 0.0;  // vegetation top below the water surface

  const double sl = (vt - es) / std::tan(alt);   // shadow length
  const double width = BWIDTH(KTSEG(i), i);
  const double d = std::fmax(0.0, dv - 0.5 * width);  // vegetation to the water's edge
  const double across = std::fabs(std::sin(so - az));  // shadow across the axis per length
  if (d >= across * sl) return 0.0;  // the shadow ends before the water
  const double sw = across * sl - d;  // > 0: shadow width on the water
  if (!(width > 0.0)) return dn;
  return std::fmin(sw, width) * dn / width;
}

}  // namespace

void segment_shade_factor() {
  const int w = LWB;
  const int i = LSG;
  if (SRONREAD(w)) sun_position(JDAY);

  // Sector azimuths 0, 20, ..., 340 degrees.
  const double sector = 2.0 * PI * 0.05555555555555555;
  for (int k = 1; k <= kSectors; ++k) SECTORAZ(k) = (k - 1) * PI * 0.11111111111111112;

  if (!(SUNALT(w) > 0.0)) {
    SHADE(i) = 0.0;
    return;
  }
  const double alt = SUNALT(w) * 0.0174532925239284;

  // Solar azimuth from north, clockwise, in [0, 2 pi).
  const double lat = WBLAT(w) * 0.017453;
  double c = (std::cos(lat) * std::sin(SUNDECL(w)) -
              std::sin(lat) * std::cos(SUNDECL(w)) * std::cos(HOURANG(w))) /
             std::cos(alt);
  if (!(c >= -1.0)) c = -1.0;
  if (c > 1.0) c = 1.0;
  double az = std::acos(c);
  if (HOURANG(w) >= 0.0) az = 2.0 * PI - az;
  if (az >= 2.0 * PI) az -= 2.0 * PI;
  if (az < 0.0) az = 0.0;

  // Terrain horizon at the sun's azimuth, linear within each sector; the
  // sector from 340 degrees wraps to the angle at 0.
  int k = static_cast<int>(az / sector) + 1;
  if (k > kSectors) k = kSectors;
  if (k < 1) k = 1;
  const int next = k < kSectors ? k + 1 : 1;
  TOPOHORIZ = TOPOANG(i, k) + (TOPOANG(i, next) - TOPOANG(i, k)) / sector * (az - SECTORAZ(k));

  if (alt <= TOPOHORIZ) {
    SHADE(i) = 0.1;  // behind the terrain: 90 percent shaded
    return;
  }
  const double shaded = vegetation_shaded_fraction(i, az, alt);
  SHADE(i) = std::fmax(0.0, 1.0 - shaded);
}

}  // namespace veldra
