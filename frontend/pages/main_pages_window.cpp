/*
 * Serves Esc and the window tick for the main pages through a single object without state of its
 * own. Both handlers go by the item's code: on the page area, Esc changes the page or asks about
 * leaving, and a tick advances the monitor before the timed controls.
 */
#include "frontend/pages/main_pages_window.h"

#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data.h"
#include "frontend/confirm_dialog.h"
#include "frontend/exit_actions.h"
#include "frontend/item_events.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/hardware_monitor_panel.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/window_stack.h"

namespace {

class CMainPagesWindow final : public IWindow {
 public:
  void OnChoose(ITEM_RECORD&, const ItemPayload&) override {}

  bool OnEscape(ITEM_RECORD& item) override {
    if (item.code != kCodePageArea) return false;
    PAGE_RECORD* page = nullptr;
    // Esc counts as handled even when the current page has no record.
    if (GetPageRecord(gCurrentPageIndex, &page) != EFI_SUCCESS) return true;
    if (page->parent_page == 0) ShowReturnTree();
    gLeftByEscape = 1;
    // A path limit of 1 leads to the favourites instead of the parent page. Otherwise a parent of
    // 0, 1 or gTabGroupKey is no page to go up to, and the exit question is asked.
    if (gPathLimit.active && gPathLimit.limit == 1) {
      if (PAGE_RECORD* favourites = FindPageRecord(kFormFavourites)) {
        GoToPage(favourites->page_id);
      }
    } else if (page->parent_page > 1 && page->parent_page != gTabGroupKey) {
      GoToPage(page->parent_page);
    } else {
      AskConfirm(exit_questions::kExitWithoutSaving, kActionExitWithoutSaving);
    }
    return true;
  }

  void OnTick(ITEM_RECORD& item) override {
    if (item.code == kCodePageArea) {
      // The window timer reaches the frame's root only: the monitor panel beside the pages
      // takes its tick from there.
      RefreshHardwareMonitor();
      // Returning here skips only the timed controls; the monitor has already had its tick.
      if (ReturnWindow() == nullptr || gRefreshTimedControls == 0) return;
      bool changed = false;
      RefreshTimedControls(gCurrentPageNode, &changed);
      if (changed) ApplyNodeUpdates(ReturnWindow());
    } else if (item.code == kCodeTimedPanel) {
      RefreshHardwareMonitor();
    }
  }

  void* TextOf(const ITEM_RECORD&, uint32_t*) const override { return nullptr; }
};

CMainPagesWindow gMainPagesWindow;

}  // namespace

IWindow* MainPagesWindow() { return &gMainPagesWindow; }
