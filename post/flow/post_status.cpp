#include "post/flow/post_status.h"

namespace {

POST_STATUS gPostStatus = {};

}  // namespace

const POST_STATUS& PostStatus() { return gPostStatus; }

void SetPostState(POST_STATE state) { gPostStatus.state = state; }

void SetAccessLevel(uint32_t level) { gPostStatus.access_level = level; }

void SetEnterSetup(bool enter_setup) { gPostStatus.enter_setup = enter_setup; }

void SetInSetup(bool in_setup) { gPostStatus.in_setup = in_setup; }

POST_STATE* SharedPostState() { return &gPostStatus.state; }
