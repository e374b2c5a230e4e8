#include "browser/engine/front_end_services.h"

namespace {

EFI_STATUS NoGraphicalSetup() { return EFI_NOT_FOUND; }
void NoQuestion() {}
void NoFormToLeave(UINTN) {}
constexpr EXIT_ACTION_ROW kNoExitActions[] = {{kExitActionTableEnd, nullptr}};
void NoPagesToBuild(UINTN, UINTN) {}
void NoPageToShow(UINTN) {}
void NoPageNodesToRebind(const OFFSET_LIST*) {}
ITEM_NODE* NoPageNode(UINTN) { return nullptr; }
bool NoPageNodeForm(const ITEM_NODE*, uint64_t*, uint16_t*) { return false; }

}  // namespace

const FRONT_END_SERVICES kDefaultFrontEndServices = {
    .run_graphical_setup = NoGraphicalSetup,
    .confirm_reset_without_saving = NoQuestion,
    .confirm_save_and_exit = NoQuestion,
    .confirm_exit_without_saving = NoQuestion,
    .exit_current_form = NoFormToLeave,
    .exit_actions = kNoExitActions,
    .build_setup_pages = NoPagesToBuild,
    .go_to_page = NoPageToShow,
    .rebind_page_nodes = NoPageNodesToRebind,
    .find_page_node = NoPageNode,
    .get_page_node_form = NoPageNodeForm,
};

const FRONT_END_SERVICES* gFrontEndServices = &kDefaultFrontEndServices;
