// Dialog units to pixels: a horizontal unit is a quarter of the dialog font's
// average character width, a vertical unit an eighth of its height.
#pragma once

namespace framework {

struct DialogBaseUnits {
  int averageCharWidth;
  int charHeight;
};

struct PixelRect {
  int x, y, width, height;
  bool operator==(const PixelRect&) const = default;
};

inline PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits base) {
  return {x * base.averageCharWidth / 4, y * base.charHeight / 8,
          cx * base.averageCharWidth / 4, cy * base.charHeight / 8};
}

// The average width from the advance of the 52 Latin letters, rounded as the
// Win32 dialog manager rounds it.
inline int AverageCharWidth(int advanceOfLatinLetters) {
  return (advanceOfLatinLetters / 26 + 1) / 2;
}

}  // namespace framework
