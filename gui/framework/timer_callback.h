// An object that a timer calls: the application's millisecond timer slots and the timer table's
// callback entries call OnTimerTick once per period.
#pragma once

class CTimerCallback {
 public:
  virtual void OnTimerTick() = 0;

 protected:
  virtual ~CTimerCallback() = default;
};
