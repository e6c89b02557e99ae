// Gate and spillway discharge: empirical power laws of the water levels on
// both sides of the structure, with a free-flow and a submerged-flow form; a
// gate also switches between weir flow (the gate out of the water or nearly
// so) and flow under the gate.
//
// Levels: upstream, the surface of the upstream segment (at its downstream
// face when the direction word is "    DOWN"); downstream, the surface of
// the downstream segment (at its upstream face when it is the first segment
// of its branch), each with the slope of its own branch. A structure without
// a downstream segment has a free outfall: its head is the upstream level
// above the crest, it is never submerged and it never flows backward.
//
// Submerged flow (when the submerged coefficient is not 0): the downstream
// depth above the higher of the two bottom-layer tops exceeds 0.67 of the
// upstream energy height above it (level plus the velocity head of the
// upstream surface layer); an energy height of 0 or less with water
// downstream counts as submerged.
#pragma once

namespace veldra {

// GATEFLOW of every gate (m^3/s, positive downstream): 0 for a closed gate
// or when neither level is above the crest; weir flow when the weir
// coefficient is not 0 and 0.8 of the upstream head above the crest is at
// most the opening, flow under the gate otherwise.
void gate_discharge();

// SPILLFLOW of every spillway (m^3/s, positive downstream): 0 when neither
// level is at or above the crest.
void spillway_discharge();

}  // namespace veldra
