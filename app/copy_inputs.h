// Turning the main dialog's inputs into the options of a copy pass.
#pragma once

#include "vidmend.h"

// The date folder format for a drop-down selection (an item index, -1 with
// none): the index plus 1, or 1 when that falls outside 1 to 4.
inline vidmend::DateFolderFormat DateFormatFromSelection(int selection) {
  const long long format = static_cast<long long>(selection) + 1;
  return format < 1 || format > 4 ? vidmend::kDateYearMonthDay
                                  : static_cast<vidmend::DateFolderFormat>(format);
}
