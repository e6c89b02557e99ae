/*
 * Decides from JDAY whether an output falls due and moves the caller's next_day and pointer on in
 * place. The pointer version makes the decision; the array overloads only hand it their lists and
 * a length. Lists they cannot use go in with zero entries, which no pointer value passes, so the
 * run stops.
 */
#include "main/outputs/output_schedule.hpp"

#include <string>

#include "core/fatal.hpp"
#include "state/model_state.hpp"

namespace veldra {

bool output_due(bool on, double& next_day, int& pointer, const double* dates,
                const double* freqs, int entries, const char* kind) {
  if (!on) return false;
  if (pointer < 1 || pointer > entries)
    fatal_input(std::string("Fatal error: the ") + kind + " schedule points at date entry " +
                std::to_string(pointer) + ", outside its list of " + std::to_string(entries) +
                " entries");
  const bool reached_next = JDAY >= next_day;
  // The start date after the one in force; past the end of the list there is none.
  const bool new_entry = pointer < entries && JDAY >= dates[pointer];
  if (!reached_next && !new_entry) return false;
  // With dates 1, 10 and frequencies 2, 5, day 10.2 moves pointer to 2 and next_day to 10, then
  // 15.
  if (new_entry) {
    ++pointer;
    next_day = dates[pointer - 1];
  }
  next_day += freqs[pointer - 1];
  return true;
}

bool output_due(bool on, double& next_day, int& pointer, const Array<double, 2>& dates,
                const Array<double, 2>& freqs, int w, const char* kind) {
  if (!on) return false;
  const int entries = static_cast<int>(dates.extent(1));
  if (entries == 0 || freqs.extent(1) < entries)
    return output_due(on, next_day, pointer, nullptr, nullptr, 0, kind);
  return output_due(on, next_day, pointer, &dates(1, w), &freqs(1, w), entries, kind);
}

bool output_due(bool on, double& next_day, int& pointer, const Array<double, 1>& dates,
                const Array<double, 1>& freqs, const char* kind) {
  if (!on) return false;
  int entries = static_cast<int>(dates.extent(1));
  // A shorter frequency list would be read past its end.
  if (freqs.extent(1) < entries) entries = 0;
  return output_due(on, next_day, pointer, dates.data(), freqs.data(), entries, kind);
}

}  // namespace veldra
