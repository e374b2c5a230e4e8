// The part of an animator that the animation manager reads and writes, and the listener that it
// tells about steps, ends and markers.
#pragma once

#include <cstdint>

inline constexpr int kAnimationMarkers = 5;
inline constexpr uint32_t kNoMarker = 0xFFFFFFFF;

struct ANIMATION_RECORD;

class CAnimationListener {
 public:
  virtual void OnFinished(ANIMATION_RECORD* record) {}
  virtual void OnRepeated(ANIMATION_RECORD* record) {}
  virtual void OnStep(ANIMATION_RECORD* record, double progress) {}
  virtual void OnMarker(ANIMATION_RECORD* record, int index) {}

 protected:
  virtual ~CAnimationListener() = default;
};

struct ANIMATION_RECORD {
  uint64_t start_ms = 0;  // moved forward by pauses
  uint64_t last_tick_ms = 0;
  uint64_t pause_start_ms = 0;  // 0 when not paused
  uint32_t duration_ms = 0;
  bool repeat = false;
  uint32_t delay_ms = 0;      // before the progress starts
  bool reverse = false;       // progress runs from 1 to 0
  bool auto_reverse = false;  // at the end, flip reverse and run again
  bool running = false;
  double progress = 0.0;
  CAnimationListener* listener = nullptr;
  uint32_t markers_ms[kAnimationMarkers] = {kNoMarker, kNoMarker, kNoMarker, kNoMarker, kNoMarker};
};
