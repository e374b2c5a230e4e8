// A test program that links the layers above the engine runs them as the driver does: their
// tables are in place before the first test, as the image entry puts them before the engine.
#include "driver/layer_services.h"

namespace {

const bool kLayerServicesInstalled = [] {
  InstallLayerServices();
  return true;
}();

}  // namespace
