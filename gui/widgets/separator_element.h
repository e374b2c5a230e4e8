// The line of a separator: an element that paints a hairline, a full-thickness line or a line
// that fades out toward one or both ends, in its view's foreground colour.
#pragma once

#include <cstdint>

#include "gui/framework/element.h"

enum SeparatorKind : int32_t {
  kSeparatorHairline = 0,   // along the bottom (right) edge
  kSeparatorLine = 1,       // through the middle, as thick as the view
  kSeparatorFadeLeft = 4,   // a line that fades out to the left
  kSeparatorFadeRight = 5,  // ... to the right
  kSeparatorFadeBoth = 6,   // ... to both ends
};

class CSeparatorElement final : public CElement {
 public:
  CSeparatorElement(CView* parent, int32_t kind, bool vertical);

  void Draw(SkCanvas* canvas) override;

 private:
  ~CSeparatorElement() override = default;

  int32_t kind_;
  bool vertical_;
};
