#include "transport/branch_connections.hpp"

#include <algorithm>
#include <cmath>

#include "state/branch_loops.hpp"
#include "state/branches.hpp"
#include "state/constituents.hpp"
#include "state/dimensions.hpp"
#include "state/grid.hpp"
#include "state/heat.hpp"
#include "state/hydro.hpp"
#include "state/loop_indices.hpp"
#include "state/schedules.hpp"
#include "state/waterbodies.hpp"
#include "transport/connection_arrays.hpp"
#include "transport/layer_overlap.hpp"

namespace veldra {

namespace {

constexpr int kUpstream = 1;    // slot of a branch's upstream end in the kept mappings
constexpr int kDownstream = 2;  // and of its downstream end

// Face of a column that the walk matches: its upstream face, centre or downstream face.
constexpr int kUpstreamFace = 1;
constexpr int kCentre = 0;
constexpr int kDownstreamFace = -1;

// The connected column of a branch end.
struct Connected {
  int js = 0;  // segment
  int b = 0;   // branch (LBRJ)
  int w = 0;   // waterbody
  int kt = 0;  // surface layer of its waterbody
  int kb = 0;  // bottom layer
};

// The lowest layer whose bottom a face-elevation column can hold.
int walkable_bottom(int kb) { return std::min(kb, NLAY - 1); }

// The connected column at segment js: the first branch whose active segments CUS .. DSEG
// hold it, and its waterbody. Sets LBRJ; false (LBRJ = 0) when no branch holds it.
bool locate_connected_column(int js, Connected& c) {
  LBRJ = 0;
  for (int b = 1; b <= NBRAN; ++b) {
    if (CUS(b) <= js && js <= DSEG(b)) {
      LBRJ = b;
      break;
    }
  }
  if (LBRJ == 0) return false;
  c.js = js;
  c.b = LBRJ;
  c.w = waterbody_holding_branch(LBRJ);
  if (c.w == 0) return false;
  c.kt = KTSURF(c.w);
  c.kb = walkable_bottom(KBOT(js));
  return c.kb >= c.kt;
}

// Shift of face `face` of segment i of branch b from its centre, m.
double face_shift(int i, int b, int face) { return face * 0.5 * SEGLEN(i) * BRSIN(b); }

// Face elevations e(k), k = kt .. kb + 1, of segment i of branch b at face `face`.
void face_elevations(const Array<double, 1>& e, int i, int b, int kt, int kb, int face) {
  const double shift = face_shift(i, b, face);
  for (int k = kt; k <= kb + 1; ++k) e(k) = ELTOP(k, i) + shift;
}

// Water surface of segment i of branch b (surface layer kt) at face `face`, m.
double face_surface(int i, int b, int kt, int face) {
  return ELTOP(kt, i) - Z(i) * BRCOS(b) + face_shift(i, b, face);
}

// The bottom layer of the rows of the boundary face of an end of branch b that the
// time-level shift keeps in QUPJOIN (QDNJOIN): those of its boundary column.
int join_rows_bottom(int b, bool upstream) {
  return walkable_bottom(KBOT(upstream ? CUS(b) - 1 : DSEG(b) + 1));
}

// A piece's share of a layer of thickness t: its height over the thickness (none from a
// layer without thickness).
double share_of(double h, double t) { return t > 0.0 ? h / t : 0.0; }

// The kept mapping of end e of branch b, written by a walk.
class MappingWriter {
 public:
  MappingWriter(int e, int b, int js) : e_(e), b_(b) {
    CONNPIECES(e, b) = 0;
    CONNSEG(e, b) = js;
  }
  void add(int walked, int source, double share) {
    if (n_ >= CONNSHARE.extent(1)) return;
    ++n_;
    CONNWALKED(n_, e_, b_) = walked;
    CONNSOURCE(n_, e_, b_) = source;
    CONNSHARE(n_, e_, b_) = share;
    CONNPIECES(e_, b_) = n_;
  }

 private:
  int e_, b_;
  int n_ = 0;
};

// ---- boundary columns

// The boundary column ib over the branch's layers takes the values of the connected
// column js: copies of a layer, or means weighted by cross-section.
class HeadFill {
 public:
  HeadFill(int ib, int kt, const Connected& c) : ib_(ib), kt_(kt), c_(c) {}

  void layer(int, bool contained) {
    contained_ = contained;
    w_ = st_ = sto_ = 0.0;
    for (int n = 1; n <= NACTIVE; ++n) CONNSUM(CNLIST(n)) = 0.0;
  }
  void piece(int k, int j, double h, bool full) {
    last_ = j;
    if (contained_) return;
    // The top layer takes the connected surface cell whole when it takes all of it.
    const double w = k == kt_ && j == c_.kt && full ? BHKT1OLD(c_.js) : h * BWIDTH(j, c_.js);
    w_ += w;
    st_ += w * T2(j, c_.js);
    sto_ += w * TOLD(j, c_.js);
    for (int n = 1; n <= NACTIVE; ++n) {
      const int cn = CNLIST(n);
      CONNSUM(cn) += w * CONCOLD(j, c_.js, cn);
    }
  }
  void done(int k) {
    // A layer without weight (nothing to average) copies the connected layer it lies in.
    if (contained_ || !(w_ > 0.0)) {
      copy(k, last_);
      return;
    }
    T2(k, ib_) = st_ / w_;
    TOLD(k, ib_) = sto_ / w_;
    for (int n = 1; n <= NACTIVE; ++n) {
      const int cn = CNLIST(n);
      set_concentration(k, cn, CONNSUM(cn) / w_);
    }
  }
  // Below the connected column's bottom: its deepest overlapped layer.
  void uncovered(int k) { copy(k, last_); }

 private:
  void copy(int k, int j) {
    T2(k, ib_) = T2(j, c_.js);
    TOLD(k, ib_) = TOLD(j, c_.js);
    for (int n = 1; n <= NACTIVE; ++n) {
      const int cn = CNLIST(n);
      set_concentration(k, cn, CONCOLD(j, c_.js, cn));
    }
  }
  void set_concentration(int k, int cn, double v) {
    CONCOLD(k, ib_, cn) = v;
    CONCNEW(k, ib_, cn) = v;
    CONC(k, ib_, cn) = v;
  }

  int ib_, kt_;
  const Connected& c_;
  bool contained_ = false;
  double w_ = 0.0, st_ = 0.0, sto_ = 0.0;
  int last_ = 0;
};

void connection_head(bool upstream) {
  const int lbr = LBR, kt = KT;
  const int js = upstream ? UPJUNCSEG(lbr) : DNJUNCSEG(lbr);
  Connected c;
  if (!locate_connected_column(js, c)) return;
  const int i = upstream ? SEGUP : SEGDN;
  const int kb = walkable_bottom(KBOT(i));
  const int own_face = upstream ? kUpstreamFace : kDownstreamFace;
  face_elevations(ELCOL1, i, lbr, kt, kb, own_face);
  face_elevations(ELCOL2, js, c.b, c.kt, c.kb, -own_face);
  HeadFill fill(upstream ? i - 1 : i + 1, kt, c);
  layer_overlap_walk(ELCOL1, kt, kb, ELCOL2, c.kt, c.kb, face_surface(js, c.b, c.kt, -own_face),
                     false, fill);
}

// ---- face velocities of a continuation

class FaceInterpolation {
 public:
  FaceInterpolation(int iu, int kt, const Connected& c, double surface_thickness,
                    MappingWriter& map)
      : iu_(iu), kt_(kt), c_(c), tsurf_(surface_thickness), map_(map) {}

  void layer(int, bool) { sum_ = 0.0; }
  void piece(int k, int j, double h, bool full) {
    const double f = j == c_.kt ? U(j, c_.js) * BHRKT1(c_.js) : U(j, c_.js) * BHFACE(j, c_.js);
    // The top boundary layer takes the connected surface layer's flow whole when it takes
    // all of it.
    const double share = k == kt_ && j == c_.kt && full
                             ? 1.0
                             : share_of(h, j == c_.kt ? tsurf_ : HLAY(j, c_.w));
    sum_ += f * share;
    if (share != 0.0) map_.add(k, j, share);
  }
  void done(int k) {
    const double a = k == kt_ ? BHRKT1(iu_ - 1) : BHFACE(k, iu_ - 1);
    U(k, iu_ - 1) = a > 0.0 ? sum_ / a : 0.0;
  }
  // Below the connected column's bottom no water comes.
  void uncovered(int k) { U(k, iu_ - 1) = 0.0; }

 private:
  int iu_, kt_;
  const Connected& c_;
  double tsurf_;
  MappingWriter& map_;
  double sum_ = 0.0;
};

// ---- junction momentum

class JunctionMomentum {
 public:
  JunctionMomentum(int i, int kt, int ie, int face_col, int ktj, int wj,
                   const Array<double, 2>& volumes, int bj)
      : i_(i), kt_(kt), ie_(ie), f_(face_col), ktj_(ktj), wj_(wj), vol_(volumes), bj_(bj),
        cos_(std::cos(ANGDIFF)), sin_(std::sin(ANGDIFF)) {}

  void layer(int, bool contained) {
    contained_ = contained;
    skip_ = false;
    q_ = m_ = v_ = 0.0;
  }
  void piece(int k, int j, double h, bool full) {
    const double t = j == ktj_ ? HKTSEG(ie_) : HLAY(j, wj_);
    const double f = share_of(h, t);
    const double area = j == ktj_ ? BHRKT1OLD(f_) : BHFACE(j, f_);
    const double q = vol_(j, bj_) / DLT * f;
    if (contained_) {
      q_ = q;
      const double ar = receiving_area(k);
      v_ = ar > 0.0 ? U(j, f_) * area / ar : 0.0;
    } else if (full) {
      q_ += q;
      m_ += area * U(j, f_) * f;
    } else if (HLAY(j, wj_) == 0.0) {
      skip_ = true;
    } else {
      q_ += q;
    }
  }
  void done(int k) {
    if (skip_) return;
    if (!contained_) {
      const double ar = receiving_area(k);
      v_ = ar > 0.0 ? m_ / ar : 0.0;
    }
    const double len = SEGLEN(i_);
    if (len > 0.0) JUNCMOMX(k, i_) += std::abs(cos_ * v_ * q_) / len;
    JUNCQCROSS(k, i_) += std::abs(q_ * sin_);
  }
  void uncovered(int) {}

 private:
  double receiving_area(int k) const { return k == kt_ ? BHRKT1OLD(i_) : BHFACE(k, i_); }

  int i_, kt_, ie_, f_, ktj_, wj_;
  const Array<double, 2>& vol_;
  int bj_;
  double cos_, sin_;
  bool contained_ = false, skip_ = false;
  double q_ = 0.0, m_ = 0.0, v_ = 0.0;
};

void junction_momentum(bool upstream) {
  const int i = LSG, lbr = LBR, kt = KT, bj = LBRJ;
  if (bj < 1 || bj > NBRAN) return;
  const int wj = waterbody_holding_branch(bj);
  if (wj == 0) return;
  const int ktj = KTSURF(wj);
  const int ie = upstream ? CUS(bj) : DSEG(bj);
  const int face_col = upstream ? ie - 1 : ie;
  const int face = upstream ? kUpstreamFace : kDownstreamFace;
  const int jb = join_rows_bottom(bj, upstream);
  const int kb = walkable_bottom(KBOT(i));
  face_elevations(ELCOL1, i, lbr, kt, kb, kCentre);
  face_elevations(ELCOL2, ie, bj, ktj, jb, face);
  JunctionMomentum v(i, kt, ie, face_col, ktj, wj, upstream ? QUPJOIN : QDNJOIN, bj);
  layer_overlap_walk(ELCOL1, kt, kb, ELCOL2, ktj, jb, face_surface(ie, bj, ktj, face), false, v);
}

// ---- connection flows and transport

class ConnectionFlows {
 public:
  ConnectionFlows(int js, int b, int kt, int lwb, int ie, const Array<double, 2>& volumes,
                  const Array<double, 2>& stored, double sign, MappingWriter& map)
      : js_(js), b_(b), kt_(kt), w_(lwb), ie_(ie), vol_(volumes), stored_(stored),
        sign_(sign), rdlt_(1.0 / DLT), map_(map) {}

  void layer(int, bool) { flow_ = 0.0; }
  void piece(int l, int k, double h, bool) {
    const double share = share_of(h, k == kt_ ? HKTSEG(ie_) : HLAY(k, w_));
    flow_ += vol_(k, b_) * rdlt_ * share;
    if (share != 0.0) map_.add(l, k, share);
  }
  void done(int l) {
    stored_(l, js_) += flow_;
    QCELL(l, js_) += sign_ * flow_;
  }
  void uncovered(int) {}

 private:
  int js_, b_, kt_, w_, ie_;
  const Array<double, 2>& vol_;
  const Array<double, 2>& stored_;
  double sign_, rdlt_;
  MappingWriter& map_;
  double flow_ = 0.0;
};

void connection_flows(bool upstream) {
  const int lbr = LBR, lwb = LWB, kt = KT;
  const int e = upstream ? kUpstream : kDownstream;
  const int js = upstream ? UPJUNCSEG(lbr) : DNJUNCSEG(lbr);
  MappingWriter map(e, lbr, js);
  Connected c;
  if (!locate_connected_column(js, c)) return;
  const int ie = upstream ? SEGUP : SEGDN;
  const int face = upstream ? kUpstreamFace : kDownstreamFace;
  const int kb = join_rows_bottom(lbr, upstream);
  face_elevations(ELCOL1, js, c.b, c.kt, c.kb, kCentre);
  face_elevations(ELCOL2, ie, lbr, kt, kb, face);
  // What crosses the upstream end leaves the connected column; what crosses the
  // downstream end enters it.
  ConnectionFlows v(js, lbr, kt, lwb, ie, upstream ? QUPJOIN : QDNJOIN,
                    upstream ? QUPCONN : QDNCONN, upstream ? -1.0 : 1.0, map);
  layer_overlap_walk(ELCOL1, c.kt, c.kb, ELCOL2, kt, kb, face_surface(ie, lbr, kt, face), true,
                     v);
}

void connection_transport(int e, const Array<double, 1>& volumes, const Array<double, 2>& ssrc,
                          double sign) {
  const int b = LBR;
  const int js = CONNSEG(e, b);
  const double rdlt = 1.0 / DLT;
  for (int n = 1; n <= CONNPIECES(e, b); ++n)
    ssrc(CONNWALKED(n, e, b), js) +=
        sign * CONNSHARE(n, e, b) * volumes(CONNSOURCE(n, e, b)) * rdlt;
}

}  // namespace

bool any_waterbody_connection() {
  for (int w = 1; w <= NWBOD; ++w)
    for (int b = BRFIRST(w); b <= BRLAST(w); ++b)
      if (upstream_waterbody_connection(b, w) || downstream_waterbody_connection(b, w))
        return true;
  return false;
}

void upstream_connection_interpolation() {
  const int lbr = LBR, kt = KT, iu = SEGUP;
  const int js = UPJUNCSEG(lbr);
  MappingWriter map(kUpstream, lbr, js);
  Connected c;
  if (!locate_connected_column(js, c)) return;
  // The rows of the connected face that carry water: those of the connected segment that
  // the face's downstream column also has.
  const int jb = walkable_bottom(std::min(KBOT(js), KBOT(js + 1)));
  const int kb = walkable_bottom(KBOT(iu));
  if (kb < kt) return;
  if (jb < c.kt) {
    // A connected face without water: none comes.
    for (int k = kt; k <= kb; ++k) U(k, iu - 1) = 0.0;
    return;
  }
  face_elevations(ELCOL1, iu, lbr, kt, kb, kUpstreamFace);
  face_elevations(ELCOL2, js, c.b, c.kt, jb, kDownstreamFace);
  const double surface = face_surface(js, c.b, c.kt, kDownstreamFace);
  // A connected column of one layer that reaches below the boundary column spreads its flow
  // over the height from its surface down to the boundary column's bottom; a deeper column
  // of several layers gives the rest to the bottom boundary layer.
  const bool one_layer = c.kt == jb && ELCOL2(jb + 1) < ELCOL1(kb + 1);
  const double tsurf = one_layer ? surface - ELCOL1(kb + 1) : HKTSEG2(js);
  FaceInterpolation v(iu, kt, c, tsurf, map);
  layer_overlap_walk(ELCOL1, kt, kb, ELCOL2, c.kt, jb, surface, !one_layer, v);
}

void upstream_connection_head() { connection_head(true); }
void downstream_connection_head() { connection_head(false); }

void upstream_junction_momentum() { junction_momentum(true); }
void downstream_junction_momentum() { junction_momentum(false); }

void clear_connection_flows() {
  if (!any_waterbody_connection()) return;
  QUPCONN.fill(0.0);
  QDNCONN.fill(0.0);
}

void upstream_connection_flows() { connection_flows(true); }
void downstream_connection_flows() { connection_flows(false); }

void upstream_connection_transport(const Array<double, 1>& volumes, const Array<double, 2>& ssrc) {
  connection_transport(kUpstream, volumes, ssrc, -1.0);
}

void downstream_connection_transport(const Array<double, 1>& volumes,
                                     const Array<double, 2>& ssrc) {
  connection_transport(kDownstream, volumes, ssrc, 1.0);
}

double upstream_continuation_transport(const Array<double, 1>& rates,
                                       const Array<double, 2>& ssrc) {
  const int b = LBR, iu = SEGUP;
  double sum = 0.0;
  for (int n = 1; n <= CONNPIECES(kUpstream, b); ++n) {
    const double r = CONNSHARE(n, kUpstream, b) * rates(CONNSOURCE(n, kUpstream, b));
    ssrc(CONNWALKED(n, kUpstream, b), iu) += r;
    sum += r;
  }
  return sum;
}

}  // namespace veldra
