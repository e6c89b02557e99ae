// Formatted records of the output writers, written through the edit-list
// engine into a unit. A RecordWriter keeps its item list and text buffer from
// one write to the next, so that a writer called at every output allocates
// nothing once its buffers have grown to their size.
//
//   static RecordWriter out;
//   out(SNAPUNIT(LWB), "(/1X,A)", "Inflows");          // one write
//   out.items().add(LBR);                               // an item list built
//   for (...) out.items().add(x);                       // one by one,
//   out.write(SNAPUNIT(LWB), "(3X,'Branch ',I0/(F8.2))"); // then written
//
// A layout that begins with ":" writes nothing when it receives no items.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/array.hpp"
#include "core/format.hpp"
#include "core/text.hpp"
#include "core/units.hpp"

namespace veldra {

// Entries from..from + count - 1 of a list, as an item range of a write (no items when count
// <= 0 or when the list does not hold them).
template <class T>
std::span<const T> list_part(const Array<T, 1>& a, int from, int count) {
  if (count <= 0 || from < 1 || from + count - 1 > a.extent(1)) return std::span<const T>();
  return std::span<const T>(&a(from), static_cast<std::size_t>(count));
}

// Entries from..from + count - 1 of column `col` of a two-index array, the same way.
template <class T>
std::span<const T> column_part(const Array<T, 2>& a, int from, int count, int col) {
  if (count <= 0 || from < 1 || from + count - 1 > a.extent(1) || col < 1 || col > a.extent(2))
    return std::span<const T>();
  return std::span<const T>(&a(from, col), static_cast<std::size_t>(count));
}

class RecordWriter {
 public:
  // The item list of the next write(); cleared by every write.
  FormatItems& items() { return items_; }

  // Writes the records of the items built so far through `layout`.
  void write(int unit_number, std::string_view layout) {
    if (items_.size() == 0 && starts_with_colon(layout)) return;
    text_.clear();
    Format::get(layout).write(items_, text_);
    items_.clear();
    unit(unit_number).write(text_);
  }

  // One write of the given items (scalars, texts and contiguous ranges).
  template <class... A>
  void operator()(int unit_number, std::string_view layout, const A&... values) {
    items_.clear();
    (items_.add_any(values), ...);
    write(unit_number, layout);
  }

 private:
  static bool starts_with_colon(std::string_view layout) {
    std::size_t i = 0;
    while (i < layout.size() && (layout[i] == ' ' || layout[i] == '(')) ++i;
    return i < layout.size() && layout[i] == ':';
  }

  FormatItems items_;
  std::string text_;
};

// One value written into a fixed text cell through a single-value layout
// such as "(F10.3)": the characters of the record, left-justified and
// blank-padded (or cut) to the N characters of the cell.
class CellEditor {
 public:
  template <int N, class V>
  void operator()(Text<N>& cell, const Format& layout, const V& value) {
    items_.clear();
    items_.add_any(value);
    text_.clear();
    layout.write(items_, text_);
    if (!text_.empty() && text_.back() == '\n') text_.pop_back();
    cell.assign(text_);
  }
  template <int N, class V>
  void operator()(Text<N>& cell, std::string_view layout, const V& value) {
    (*this)(cell, Format::get(layout), value);
  }

 private:
  FormatItems items_;
  std::string text_;
};

}  // namespace veldra
