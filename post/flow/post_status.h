// POST's status: where POST is, the access level that the password check gave, whether setup was
// asked for and whether it runs. This module alone writes it; the front end reports its start and
// end, and a request for setup, through the calls below, and the engine reads it through
// POST_SERVICES.
#pragma once

#include <cstdint>

#include "browser/engine/post_services.h"

const POST_STATUS& PostStatus();

void SetPostState(POST_STATE state);
void SetAccessLevel(uint32_t level);
// Whether leaving POST enters setup.
void SetEnterSetup(bool enter_setup);
// Whether the front end runs setup now.
void SetInSetup(bool in_setup);

// The state word as POST shares it with a UI override, which may write it.
POST_STATE* SharedPostState();
