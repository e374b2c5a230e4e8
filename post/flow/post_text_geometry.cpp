#include "browser/engine/post_services.h"

POST_STATE gPostState = kPostDriverLoaded;

// The POST message window takes its geometry here when it joins the driver.
void InitPostTextGeometry() {}
