#include "frontend/front_end_services_table.h"

#include "browser/engine/front_end_services.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_start.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/setup_page_builder.h"

namespace {

const FRONT_END_SERVICES kFrontEndServices = {
    .run_graphical_setup = RunGraphicalSetup,
    .confirm_reset_without_saving = ConfirmResetWithoutSaving,
    .confirm_save_and_exit = ConfirmSaveAndExit,
    .confirm_exit_without_saving = ConfirmExitWithoutSaving,
    .exit_current_form = ExitCurrentForm,
    .exit_actions = gExitActionTable,
    .build_setup_pages = BuildSetupPages,
    .go_to_page = GoToPage,
    .rebind_page_nodes = RebindPageNodes,
    .find_page_node = FindPageNode,
    .get_page_node_form = GetPageNodeForm,
};

}  // namespace

void InstallFrontEndServices() { gFrontEndServices = &kFrontEndServices; }
