// The factors from the 1024 x 768 design layout to the screen mode. The front end sets them once
// when it starts; widgets and the attribute lists multiply pixel attributes by them.
#pragma once

inline constexpr int kDesignWidth = 1024;
inline constexpr int kDesignHeight = 768;

extern float gScreenScaleX;
extern float gScreenScaleY;
void SetScreenScale(float x, float y);
