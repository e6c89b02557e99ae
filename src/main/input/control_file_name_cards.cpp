// Cards 126 to 163 of the control file: the names of every other file of the
// run, 72 characters in columns 9-80 of one line per item, taken as written
// (trailing blanks are dropped only when a file is opened). A card whose item
// count is zero still holds one line, which is skipped. No file is opened and
// no name is checked here: the stage that opens a file reports a bad name,
// and names the card, item and line of the name (note_name_origin).
#include "core/fields.hpp"
#include "core/units.hpp"
#include "main/input/control_cards.hpp"
#include "main/input/control_file.hpp"
#include "state/model_state.hpp"

namespace veldra {

namespace {

constexpr int kNameColumn = cards::col(1);

// The name on the line just read, and where it is.
void take_name(Unit& u, std::string_view line, FileName& name) {
  name = field_text<FileName::length>(u, line, kNameColumn);
  note_name_origin(name, NameOrigin{u.name(), u.line(), u.card(), u.item()});
}

void single_name_card(Unit& u, int card, FileName& name) {
  ReadContext ctx(u, card);
  take_name(u, read_card(u), name);
}

void name_card(Unit& u, int card, int count, const char* kind, const Array<FileName, 1>& names) {
  ReadContext ctx(u, card);
  cards::read_item_lines(u, ctx, count, kind,
                         [&](int i, std::string_view line) { take_name(u, line, names(i)); });
}

}  // namespace

void read_file_name_cards() {
  Unit& u = cards::control_unit();
  forget_name_origins();
  single_name_card(u, 126, RSTFILE);
  single_name_card(u, 127, QGRPFILE);
  single_name_card(u, 128, TGRPFILE);
  single_name_card(u, 129, GATEFILE);
  single_name_card(u, 130, SHELTERFILE);
  single_name_card(u, 131, SHADEFILE);

  struct PerItem {
    int card;
    const Array<FileName, 1>* names;
  };
  const PerItem per_waterbody[] = {
      {132, &GEOFILE}, {133, &METEOFILE}, {134, &WBCOEFFILE}, {135, &VPROFILE},
      {136, &LPROFILE},
  };
  for (const PerItem& c : per_waterbody) name_card(u, c.card, NWBOD, "waterbody", *c.names);
  const PerItem inflow[] = {{137, &QINFILE}, {138, &TINFILE}, {139, &CINFILE}, {140, &QSTRFILE}};
  for (const PerItem& c : inflow) name_card(u, c.card, NBRAN, "branch", *c.names);
  const PerItem tributary[] = {{141, &QTRFILE}, {142, &TTRFILE}, {143, &CTRFILE}};
  for (const PerItem& c : tributary) name_card(u, c.card, NTRIB, "tributary", *c.names);
  const PerItem per_branch[] = {
      {144, &QDTRFILE}, {145, &TDTRFILE}, {146, &CDTFILE}, {147, &PRFILE},
      {148, &PRTFILE},  {149, &PRCFILE},  {150, &ELUHFILE}, {151, &UHTFILE},
      {152, &UHCFILE},  {153, &ELDHFILE}, {154, &DHTFILE}, {155, &DHCFILE},
  };
  for (const PerItem& c : per_branch) name_card(u, c.card, NBRAN, "branch", *c.names);
  const PerItem outputs[] = {
      {156, &SNAPFILE}, {157, &PROFFILE}, {158, &VECFILE},
      {159, &CONTFILE}, {160, &SPRDFILE}, {161, &FLUXFILE},
  };
  for (const PerItem& c : outputs) name_card(u, c.card, NWBOD, "waterbody", *c.names);
  single_name_card(u, 162, TSFILE);
  single_name_card(u, 163, FNAME163);
}

}  // namespace veldra
