#pragma once
// What the customer display shows, as the equipment library drives it: each line of a text
// on its own row, laid out by the chosen alignment in the chosen code page. It remembers
// both rows, since a line left empty keeps what its row shows.
#include <string>
#include <string_view>

#include "driver/equipment/code_page.h"
#include "driver/two_row_layout.h"

namespace driver::equipment {

enum class Alignment { Center, Left };

class CustomerDisplayRows {
 public:
  CustomerDisplayRows(Alignment alignment, CodePage codePage) : alignment_(alignment), codePage_(codePage) {}

  // The frame that shows `text`: line 1 (up to LF, CR LF or CR) on row 1, line 2 on row 2,
  // later lines dropped. A line loses the spaces at its ends (a no-break space is a space,
  // a control character too) and is cut at 20 characters; an empty line keeps its row as
  // it was. A text without any character clears both rows.
  Frame Show(std::u16string_view text);
  // Both rows blank.
  Frame Clear();
  // The frame of the rows as they stand.
  const Frame& Current() const { return frame_; }

 private:
  void PutRow(size_t row, std::u16string_view line);

  Alignment alignment_;
  CodePage codePage_;
  Frame frame_ = BlankFrame();

  static Frame BlankFrame();
};

}  // namespace driver::equipment
