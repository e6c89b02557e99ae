// Refusal of the parts of a model that this version does not simulate.
#pragma once

namespace veldra {

// Ends the run with a fatal input report (status 1) naming card 82 when the
// run is to start from a restart file; called where the restart file would
// be read, before anything relies on its contents.
void refuse_restart_input();

// Ends the run with a fatal input report (status 1) naming the card when the
// control file asks for something this version does not compute: restart
// files, a computed constituent whose kinetics this version does not compute (every kind but dissolved
// solids or salinity, generic constituents and suspended solids: card 86),
// epiphyton (card 94), the sediment compartment (card 122) and derived
// quantities (card 86). Running on without them would give results that
// silently leave them out.
void refuse_unavailable_features();

}  // namespace veldra
