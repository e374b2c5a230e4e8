#include "post/security/access_level.h"

uint32_t gSystemAccessLevel = kAccessNone;
