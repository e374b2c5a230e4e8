// What takes part in every pass of the application's loops: an object registered for one loop
// phase with CApplication::AddLoopPhaseHandler.
#pragma once

#include <cstdint>

enum LoopPhase : uint32_t {
  kLoopPhaseRender = 1,     // render the pending views into their layers
  kLoopPhasePaint = 2,      // compose the dirty rectangles and copy them to the screen
  kLoopPhaseAnimation = 3,  // advance the running animations
};

class CLoopPhaseHandler {
 public:
  virtual void OnLoopPhase(uint32_t phase, uint32_t parameter) = 0;

 protected:
  virtual ~CLoopPhaseHandler() = default;
};
