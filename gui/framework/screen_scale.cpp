#include "gui/framework/screen_scale.h"

float gScreenScaleX = 1.0f;
float gScreenScaleY = 1.0f;
