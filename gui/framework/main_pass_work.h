// The work of a main-loop pass that belongs to the front end above the framework: a queued page
// switch and the engine's queued form-set notifications. The front end installs an object with
// CApplication::SetMainPassWork; without one the main loop skips both steps.
#pragma once

class CMainPassWork {
 public:
  // Shows the page that a change of language asked for, when one is queued.
  virtual void RunQueuedPageSwitch() = 0;
  // Applies the engine's queued package notifications, unless the engine is applying them now.
  virtual void ApplyEngineQueue() = 0;

 protected:
  virtual ~CMainPassWork() = default;
};
