#include "browser/text/control_map.h"

#include "browser/text/action_control.h"
#include "browser/text/date_time_control.h"
#include "browser/text/label_control.h"
#include "browser/text/numeric_control.h"
#include "browser/text/one_of_control.h"
#include "browser/text/ordered_list_control.h"
#include "browser/text/page_menu_control.h"
#include "browser/text/password_control.h"
#include "browser/text/reset_button_control.h"
#include "browser/text/string_control.h"
#include "browser/text/submenu_control.h"
#include "browser/text/subtitle_control.h"
#include "browser/text/text_control.h"

const CONTROL_MAP_ENTRY ControlMap[] = {
    {kControlPageMenu, &gPageMenuControlMethods, 1, OnPageMenuReport, &gPageMenuReport},
    {kControlSubmenu, &gSubmenuControlMethods, 1, OnSubmenuReport, &gSubmenuReport},
    {kControlLabel, &gLabelControlMethods, 1, OnNothingToReport, nullptr},
    {kControlText, &gTextControlMethods, 0, nullptr, nullptr},
    {kControlString, &gStringControlMethods, 1, OnValueReport, &gValueReport},
    {kControlDate, &gDateControlMethods, 0, nullptr, nullptr},
    {kControlTime, &gTimeControlMethods, 0, nullptr, nullptr},
    {kControlOneOf, &gOneOfControlMethods, 1, OnValueReport, &gValueReport},
    {kControlCheckbox, &gOneOfControlMethods, 1, OnValueReport, &gValueReport},
    {kControlSubtitle, &gSubtitleControlMethods, 0, nullptr, nullptr},
    {kControlNumeric, &gNumericControlMethods, 1, OnValueReport, &gValueReport},
    {kControlOrderedList, &gOrderedListControlMethods, 1, OnValueReport, &gValueReport},
    {kControlPassword, &gPasswordControlMethods, 1, OnPasswordReport, &gPasswordReport},
    {kControlAction, &gActionControlMethods, 1, OnNothingToReport, nullptr},
    {kControlResetButton, &gResetButtonControlMethods, 1, OnNothingToReport, nullptr},
    {0, nullptr, 0, nullptr, nullptr},
};

const CONTROL_MAP_ENTRY* FindControlMapEntry(uint16_t control_type) {
  for (const CONTROL_MAP_ENTRY* entry = ControlMap; entry->control_type != 0; ++entry) {
    if (entry->control_type == control_type) return entry;
  }
  return nullptr;
}

void OnNothingToReport(void*, OBJECT_BASE*, void*) {}
