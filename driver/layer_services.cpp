#include "driver/layer_services.h"

#include "frontend/front_end_services_table.h"
#include "post/flow/post_services_table.h"

void InstallLayerServices() {
  InstallPostServices();
  InstallFrontEndServices();
}
