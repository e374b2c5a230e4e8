// The front end's share of each main-loop pass: the engine's queued form-set notifications are
// applied between passes, and a page that they changed under the user is shown again.
#pragma once

#include "gui/framework/main_pass_work.h"

class CFrontEndPassWork final : public CMainPassWork {
 public:
  static CFrontEndPassWork* GetInstance();

  void RunQueuedPageSwitch() override;
  void ApplyEngineQueue() override;
};
