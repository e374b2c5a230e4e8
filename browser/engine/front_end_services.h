// What the engine needs of the graphical front end, which lives in a layer above it: the setup
// run itself, the confirmation dialogs that a driver's action request opens, the Exit actions of
// the special submenus, and the page nodes that follow the engine's page list when form sets come,
// go or are parsed again. The engine cannot include the front end, so the front end fills this
// table and the driver installs it at entry; until then every call does nothing.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/hii_package.h"

// A node of the front end's item tree; the engine only passes it along.
struct ITEM_NODE;

// A row of the front end's exit actions: the low byte of `code` is compared; a row whose low
// byte is kExitActionTableEnd ends the table.
struct EXIT_ACTION_ROW {
  uint64_t code;
  void (*handler)(const EXIT_ACTION_ROW* table);
};
static_assert(sizeof(EXIT_ACTION_ROW) == 16);
inline constexpr uint8_t kExitActionTableEnd = 0xFF;
inline constexpr UINTN kMaxExitActionRows = 255;
using EXIT_ACTION_TABLE = EXIT_ACTION_ROW[];

struct FRONT_END_SERVICES {
  // Runs setup (or the boot menu, or the flash utility) and returns when it ends. EFI_NOT_FOUND,
  // with nothing shown, without graphics output or a pointer device.
  EFI_STATUS (*run_graphical_setup)();

  // The questions a driver's action request asks; each acts on yes.
  void (*confirm_reset_without_saving)();
  void (*confirm_save_and_exit)();
  void (*confirm_exit_without_saving)();
  // Leaves the page shown now: one level up, or at the top asks whether to exit without saving.
  void (*exit_current_form)(UINTN unused);
  // The Exit actions that the exit-action submenu lists, ended by a kExitActionTableEnd row.
  const EXIT_ACTION_ROW* exit_actions;

  // Builds the page nodes of the pages first to end - 1 of the engine's page list.
  void (*build_setup_pages)(UINTN first_page, UINTN end_page);
  // Shows a page, building it when missing.
  void (*go_to_page)(UINTN page_index);
  // Points the page nodes and their control nodes at the rebuilt page list (matched by page id
  // and form id) and builds nodes for new controls.
  void (*rebind_page_nodes)(const OFFSET_LIST* page_list);
  // The node that shows the page, skipping nodes already listed to drop; null when none.
  ITEM_NODE* (*find_page_node)(UINTN page_index);
  // The handle and form id of the page that a node shows; false for a node without a page.
  bool (*get_page_node_form)(const ITEM_NODE* node, uint64_t* hii_handle, uint16_t* form_id);
};

// The front end's table. It is never null.
extern const FRONT_END_SERVICES* gFrontEndServices;
// The table in place before the front end's is installed: no setup runs (EFI_NOT_FOUND), no
// question is asked, there are no Exit actions and no page nodes.
extern const FRONT_END_SERVICES kDefaultFrontEndServices;
