#pragma once

#include <string>
#include <vector>

#include "common/window/layout.h"

namespace mero {

// One label of the About box, in the panel's pixels.
struct AboutLabel {
  const char* name;
  std::string text;
  Rect rect;       // at least this; never cut a descender off
  bool fits_text;  // sizes itself to its text
  bool wraps;      // breaks its lines at words within its width
};

// What the About box shows and where: the face builds it from this, in a loop.
struct AboutBoxContent {
  std::string caption;  // "O programie"
  Size client;
  Point first_position;
  Rect panel;
  Rect picture;  // within the panel: the program's picture, stretched to fill it
  std::vector<AboutLabel> labels;
  std::string ok_text;
  Rect ok_button;  // the only control that takes the focus, and the default
};

AboutBoxContent AboutBoxOf(const AboutBoxLayout& layout);

}  // namespace mero
