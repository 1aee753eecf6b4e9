/*
 * Works out how far a static text may widen rightward, capped by the client width and by controls
 * that share its lines.
 */
#include "label_fit.h"

#include <algorithm>

namespace framework {

namespace {

bool SharesLines(const ControlBox& a, const ControlBox& b) {
  return a.top < b.bottom && b.top < a.bottom;
}

bool Encloses(const ControlBox& outer, const ControlBox& inner) {
  return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
         outer.bottom >= inner.bottom;
}

}  // namespace

int FittedLabelRight(const ControlBox& label, int textWidth, const std::vector<ControlBox>& others,
                     int clientWidth) {
  const int wanted = label.left + textWidth;
  if (wanted <= label.right) return label.right;
  int limit = clientWidth;
  for (const ControlBox& other : others) {
    if (!SharesLines(label, other)) continue;
    // A box around the label caps at its right side; one starting right of the label caps at its
    // left. Example: label 10..50, text 80 wide wants 90; a button at left 70 gives 70.
    if (Encloses(other, label)) {
      limit = std::min(limit, other.right);
    } else if (other.left > label.left) {
      limit = std::min(limit, other.left);
    }
  }
  return std::max(label.right, std::min(wanted, limit));
}

}  // namespace framework
