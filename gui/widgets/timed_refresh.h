// Whether controls that show live values refresh them now. It is off while an option list is
// open or a page slides in, so that nothing moves under the user's eyes or the animation.
#pragma once

extern bool gTimedRefreshEnabled;
