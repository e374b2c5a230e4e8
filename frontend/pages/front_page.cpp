#include "frontend/pages/front_page.h"

// The front page and its boot popups are not built yet: their trees stay empty.
void BuildFrontPage() {}
void BuildBootOrderPopup() {}
void BuildBbsPopup() {}
