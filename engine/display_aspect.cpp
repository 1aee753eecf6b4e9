/*
 * Names each display aspect; Unknown, or any value outside the enum, falls through to "unknown".
 */
#include "display_aspect.h"

namespace vidmend {

const char* AspectName(DisplayAspect aspect) {
  switch (aspect) {
    case DisplayAspect::FourByThree: return "4:3";
    case DisplayAspect::SixteenByNine: return "16:9";
    case DisplayAspect::Unknown: break;
  }
  return "unknown";
}

}  // namespace vidmend
