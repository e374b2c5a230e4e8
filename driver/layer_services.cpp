#include "driver/layer_services.h"

#include "driver/build_settings.h"
#include "driver/hook_table.h"
#include "frontend/front_end_services_table.h"
#include "post/flow/post_services_table.h"

void InstallLayerServices() {
  gBuildSettings = &kBuildSettings;
  gHookTable = HookTable;
  InstallPostServices();
  InstallFrontEndServices();
}
