// The front end's side of the engine's hand-offs while the graphical setup is not part of the
// driver: there is no setup to show, so setup returns at once with nothing shown, no dialog
// asks anything and there are no page nodes to build, find or rebind.
#include "browser/engine/front_end_services.h"

void ExitCurrentForm(UINTN) {}
void BuildSetupPages(UINTN, UINTN) {}
void GoToPage(UINTN) {}
void RebindPageNodes(const OFFSET_LIST*) {}
ITEM_NODE* FindPageNode(UINTN) { return nullptr; }
bool GetPageNodeForm(const ITEM_NODE*, uint64_t*, uint16_t*) { return false; }
