// Headers and writers of the profile, spreadsheet, vector, contour and
// time-series files that are not written yet: each writes nothing. Each
// definition goes away when its writer lands in its own source file.
#include "main/output_files.hpp"

namespace veldra {

void write_profile_header() {}
void write_spreadsheet_header() {}
void write_contour_header() {}
void write_vector_header() {}
void write_time_series_header(int) {}

void write_profile_output() {}
void write_spreadsheet_output() {}
void write_vector_output() {}
void write_contour_output() {}
void write_time_series_output() {}

}  // namespace veldra
