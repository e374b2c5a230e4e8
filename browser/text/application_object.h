// The text-mode setup application: its pages, the hot keys and hot clicks that act on every page,
// and the history of the pages visited. Setup always runs on the graphical front end, so nothing
// of the system makes this application: gTextApplication stays null for the whole run and the
// look-ups below then find nothing. The controls ask them all the same, as they would on a text
// setup page.
#pragma once

#include "browser/text/hotclick_object.h"
#include "browser/text/hotkey_object.h"
#include "browser/text/page_object.h"
#include "browser/text/timer_object.h"

// One page visited: its handle and form, and the page it was reached from.
struct PAGE_HISTORY_ENTRY {
  uint64_t hii_handle;
  uint32_t form_id;
  uint32_t reserved0;
  uint64_t parent_handle;
  uint32_t parent_form_id;
  uint32_t reserved1;
};
static_assert(sizeof(PAGE_HISTORY_ENTRY) == 32);

struct PAGE_HISTORY {
  PAGE_HISTORY_ENTRY* entries;  // owned
  UINTN count;
  UINTN capacity;
};

struct APPLICATION_OBJECT {
  OBJECT_BASE object;
  TIMER_OBJECT* timer;  // owned
  PAGE_OBJECT** pages;  // owned, one per page record
  uint16_t page_count;
  uint16_t current_page;
  HOTKEY_OBJECT* hot_keys[kHotKeyRowCount];            // owned
  HOTCLICK_OBJECT* hot_clicks[kHotClickRowCount - 1];  // owned
  PAGE_HISTORY history;
};

struct APPLICATION_METHODS {
  OBJECT_METHODS object;
  // Adds a page object for a page added to the page list at run time.
  EFI_STATUS (*add_page)(OBJECT_BASE* application, uint16_t page_index);
};

extern const APPLICATION_METHODS gApplicationObjectMethods;

// The text-mode setup that runs, or null (always, in this system).
extern APPLICATION_OBJECT* gTextApplication;

EFI_STATUS ApplicationCreate(OBJECT_BASE** object);

// The control of the current page whose record has that handle, type and question; null when
// there is no such control or no text-mode page.
OBJECT_BASE* FindCurrentPageControl(uint64_t hii_handle, uint16_t control_type,
                                    uint16_t question_id);
// True when a control of the current page edits a value or has a popup open.
bool IsAnyPageControlActive();
// The page index shown, 0 without an application.
UINTN CurrentTextPageIndex();
// Shows the page of that index and records it in the history.
void ShowTextPage(UINTN page_index);
// Goes back from the page: to the page it was reached from, else its parent. False at the top.
bool LeaveTextPage(UINTN page_index);

// The history: going to a page in it cuts it after that page; another page is appended with the
// page before as its parent; going to the page shown does nothing.
EFI_STATUS RecordPageVisit(PAGE_HISTORY* history, uint64_t hii_handle, uint32_t form_id);
void FreePageHistory(PAGE_HISTORY* history);

// The hot clicks' handlers: the controls frame asks whether to leave without saving on a
// right-button click; the legend frame runs the legend line clicked.
void OnControlsFrameClick(void* owner, OBJECT_BASE* hot_click, void* data);
void OnLegendFrameClick(void* owner, OBJECT_BASE* hot_click, void* data);
