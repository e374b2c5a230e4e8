#include "gui/framework/screen_scale.h"

float gScreenScaleX = 1.0f;
float gScreenScaleY = 1.0f;

void SetScreenScale(float x, float y) {
  gScreenScaleX = x;
  gScreenScaleY = y;
}
