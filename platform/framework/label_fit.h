// The templates were laid out for a narrower font than some systems' dialog
// font; a static text whose text does not fit its box is widened into the free
// space to its right. Plain types only: both backends' system-side files use it.
#pragma once

#include <vector>

namespace framework {

// A control's rectangle in the dialog's client pixels; right and bottom are
// one past the last pixel.
struct ControlBox {
  int left, top, right, bottom;
};

// The right edge for a static text in `label` whose text is `textWidth` pixels
// wide: as far as the text needs, but never over a control of `others` that
// stands to its right on the same lines, never past the right side of a group
// box around it, never past `clientWidth`, and never narrower than it was.
int FittedLabelRight(const ControlBox& label, int textWidth, const std::vector<ControlBox>& others,
                     int clientWidth);

}  // namespace framework
