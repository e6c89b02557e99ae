// Shared set-up of the tests of control cards 63 to 163: the model state
// sized from a test-input description, its control file written into a
// scratch directory and opened on unit 10 at the first header line of card
// 63, the three card readers, a text dump of everything they fill (to compare
// a plain and a poisoned file) and the report of a refused file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/fatal.hpp"
#include "core/units.hpp"
#include "main/input/control_file.hpp"
#include "state/model_state.hpp"
#include "main/input/storage.hpp"
#include "support/input_builder.hpp"
#include "support/model_storage.hpp"

namespace veldra::late_cards_test {

// The control file of a description, with the path it was saved to.
struct SavedControlFile {
  test::InputFile file;
  std::filesystem::path path;
};

// Sizes the model state from the description (counts, layout, storage) as
// cards 1 to 5 would.
inline void size_model_state(const test::ModelInput& m) {
  test::allocate_described_model(m);
  zero_model_arrays();
  // Arrays the readers create.
  TSSEG.release();
  TSDEPTH.release();
  WDOSEG.release();
}

// Saves `file` as "<scratch>/<name>/vd_con.npt" and opens it on unit 10 at
// the first header line of card 63.
inline SavedControlFile open_at_card_63(test::InputFile file, const std::string& name) {
  SavedControlFile s{std::move(file), test::scratch_directory("late_cards_" + name) / "vd_con.npt"};
  s.file.save(s.path);
  Unit& u = open_unit(kControlFileUnit, s.path.string(), OpenMode::read, OpenStatus::old);
  u.skip_lines(s.file.card("63").first - 1);
  return s;
}

// Cards 63 to 163.
inline void read_late_cards() {
  read_output_cards();
  read_constituent_cards();
  read_file_name_cards();
}

// Sizes the state, writes the description's control file, reads cards 63 to
// 163 and checks that the last line of the file was the last line read.
inline SavedControlFile read_model(const test::ModelInput& m, const std::string& name) {
  size_model_state(m);
  SavedControlFile s = open_at_card_63(test::control_file(m), name);
  read_late_cards();
  EXPECT_TRUE(unit(kControlFileUnit).at_end()) << name;
  EXPECT_EQ(unit(kControlFileUnit).line(), s.file.line_count()) << name;
  close_unit(kControlFileUnit);
  return s;
}

// The report of the fatal error that reading cards 63 to 163 of `file` ends
// with ("" when it reads without one); the status must be 1.
inline std::string refusal(const test::ModelInput& m, test::InputFile file,
                           const std::string& name) {
  size_model_state(m);
  std::string report;
  SavedControlFile s = open_at_card_63(std::move(file), name);
  try {
    read_late_cards();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status(), 1) << name;
    report = std::string(e.report());
  }
  close_unit(kControlFileUnit);
  return report;
}

// ---- dump of the state the readers fill

inline void put(std::ostream& o, double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  o << buf;
}
inline void put(std::ostream& o, int v) { o << v; }
inline void put(std::ostream& o, bool v) { o << (v ? 'T' : 'F'); }
template <int N>
void put(std::ostream& o, const Text<N>& t) {
  o << '"' << t.view() << '"';
}

template <class T>
void dump(std::ostream& o, const char* name, const T& v) {
  o << name << " = ";
  put(o, v);
  o << '\n';
}

template <class T, int R>
void dump(std::ostream& o, const char* name, const Array<T, R>& a) {
  o << name << " [";
  for (int d = 1; d <= R; ++d) o << (d > 1 ? " x " : "") << a.extent(d);
  o << "]:";
  for (const T& x : a) {
    o << ' ';
    put(o, x);
  }
  o << '\n';
}

#define VELDRA_DUMP(...) dump_all(o, #__VA_ARGS__, __VA_ARGS__)

inline void dump_all(std::ostream&, const char*) {}
template <class T, class... Rest>
void dump_all(std::ostream& o, const char* names, const T& first, const Rest&... rest) {
  std::string s(names);
  std::size_t comma = s.find(',');
  std::string name = s.substr(0, comma);
  dump(o, name.c_str(), first);
  if constexpr (sizeof...(rest) > 0) {
    std::size_t next = s.find_first_not_of(' ', comma + 1);
    dump_all(o, names + next, rest...);
  }
}

// Everything cards 63 to 163 fill.
inline std::string dump_late_card_state() {
  std::ostringstream o;
  // cards 63 to 65
  VELDRA_DUMP(BRDISTRSW, TRFBRSRC, TRFKTSRC, TRFKBSRC, TRFBRDST, TRFKTDST, TRFKBDST, PRINTWORD,
              SLOTSW);
  // cards 66 to 72
  VELDRA_DUMP(SNAPWORD, SNAPNDATE, SNAPNSEG, SNAPDATE, SNAPFREQ, SNAPSEG, SCRNWORD, SCRNNDATE,
              SCRNDATE, SCRNFREQ, PROFWORD, PROFNDATE, PROFNSEG, PROFDATE, PROFFREQ, PROFSEG,
              SPRDWORD, SPRDNDATE, SPRDNSEG, SPRDDATE, SPRDFREQ, SPRDSEG, VECWORD, VECNDATE,
              VECDATE, VECFREQ, CONTWORD, CONTNDATE, CONTDATE, CONTFREQ, FLUXWORD, FLUXNDATE,
              FLUXDATE, FLUXFREQ);
  // cards 73 to 85
  VELDRA_DUMP(TSWORD, NTSDATE, NTSOUT, TSDATE, TSFREQ, TSSEG, TSDEPTH, WDOUTWORD, NWDODATE,
              NSEGOUT, WDOUTWDWORD, BLENDOUTWORD, WDODATE, WDOFREQ, WDOSEG, RSTWRWORD, NRSODATE,
              RSTRDWORD, RSODATE, RSOFREQ, CONSTWORD, ALGWORD, KINFREQ);
  // card 86
  VELDRA_DUMP(CONSTNAME, CONSTTAG, DERIVNAME, DERIVWBSW, FLUXWBSW, CONSTINIT, CONSTWBSW,
              CONSTINBRSW, CONSTTRSW, CONSTDTSW, CONSTPRSW);
  // cards 87 to 93
  VELDRA_DUMP(EXTWATER, EXTISS, EXTORG, SWSURFFR, WBK87SW, WBK87WB, ALGEXT, GENTHETA, GENK0,
              GENK1, GENSETV, SSSETV, ALGGMAX, ALGRMAX, ALGEMAX, ALGMMAX, ALGSETV, ALGKSP, ALGKSN,
              ALGKSSI, ALGISAT, ALGTC1, ALGTC2, ALGTC3, ALGTC4, ALGKC1, ALGKC2, ALGKC3, ALGKC4,
              ALGPFR, ALGNFR, ALGCFR, ALGSIFR, ALGCHLR, ALGPOMFR, ALGNH4OPT, ALGNH4KS, ALGZPREF);
  // cards 94 to 100, 120
  VELDRA_DUMP(EPIWBSW, EPIWBSWB, EPIINIT, EPIGMAX, EPIRMAX, EPIEMAX, EPIMMAX, EPIK97E, EPIKSP,
              EPIKSN, EPIKSSI, EPIISAT, EPIKSB, EPINH4OPT, EPINH4KS, EPITC1, EPITC2, EPITC3,
              EPITC4, EPIKC1, EPIKC2, EPIKC3, EPIKC4, EPIPFR, EPINFR, EPICFR, EPISIFR, EPIS100E,
              EPIPOMFR, EPIO2R, EPIO2G);
  // cards 101 to 103
  VELDRA_DUMP(ZOOGRZMAX, ZOORATE2, ZOORATE3, ZOOASSIM, ZOOHSAT, ZOOPOMPREF, ZOOFDMIN, ZOOFLOOR,
              STOICHP, STOICHN, STOICHC, SETLVEL, TCZOOT1, TCZOOT2, TCZOOT3, TCZOOT4, TCZOOK1,
              TCZOOK2, TCZOOK3, TCZOOK4);
  // cards 104 to 125
  VELDRA_DUMP(LDOMDK, RDOMDK, LRDOMK, LPOMDK, RPOMDK, LRPOMK, POMSETV, OMPFR, OMNFR, OMCFR,
              OMSIFR, OMTC1, OMTC2, OMKC1, OMKC2, CBODK, CBODTHETA, CBODRATIO, CBODPFR, CBODNFR,
              CBODCFR, PO4SODFR, PO4PART, NH4SODFR, NH4NITK, NITTC1, NITTC2, NITKC1, NITKC2,
              DENITK, NO3SEDK, DNTTC1, DNTTC2, DNTKC1, DNTKC2, DSISODFR, PBSIDK, PBSISETV, DSIPART,
              FESODFR, FESETV, TICSODFR, O2NH4R, O2OMR, ALGO2R, ALGO2G, DOANOX, DOSINKCOEF,
              SEDWORD1, SEDWORD2, SEDINIT, SEDDK, SEDK122E, SEDK122F, SEDTC1, SEDTC2, SEDKC1,
              SEDKC2, SODSEG, REAWORD, REAEQN, REAK125A, REAK125B, REAK125C, REAK125D);
  // cards 126 to 163
  VELDRA_DUMP(RSTFILE, QGRPFILE, TGRPFILE, GATEFILE, SHELTERFILE, SHADEFILE, GEOFILE, METEOFILE,
              WBCOEFFILE, VPROFILE, LPROFILE, QINFILE, TINFILE, CINFILE, QSTRFILE, QTRFILE,
              TTRFILE, CTRFILE, QDTRFILE, TDTRFILE, CDTFILE, PRFILE, PRTFILE, PRCFILE, ELUHFILE,
              UHTFILE, UHCFILE, ELDHFILE, DHTFILE, DHCFILE, SNAPFILE, PROFFILE, VECFILE, CONTFILE,
              SPRDFILE, FLUXFILE, TSFILE, FNAME163);
  return o.str();
}

#undef VELDRA_DUMP

// Reads the description's file plain and poisoned; both must leave the same
// state. Returns the plain file (the state is the poisoned file's, the same).
inline test::InputFile read_plain_and_poisoned(test::ModelInput m, const std::string& name) {
  m.poisoned = false;
  SavedControlFile plain = read_model(m, name + "_plain");
  const std::string plain_state = dump_late_card_state();
  m.poisoned = true;
  read_model(m, name + "_poisoned");
  EXPECT_EQ(dump_late_card_state(), plain_state) << name;
  return plain.file;
}

// The text of a word as the builder writes it.
inline std::string word(std::string_view w) { return test::format_word(w); }
inline std::string text_of(const Word& w) { return std::string(w.view()); }

}  // namespace veldra::late_cards_test
