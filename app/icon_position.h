// Where the minimised window draws its icon: centred in the client area, in
// signed arithmetic that truncates toward zero, so a client narrower than the
// icon gives a negative position.
#pragma once

struct IconPosition {
  int x;
  int y;
  bool operator==(const IconPosition&) const = default;
};

inline IconPosition MinimizedIconPosition(int clientWidth, int clientHeight, int iconWidth,
                                          int iconHeight) {
  return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}
