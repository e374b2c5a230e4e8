// Each tab of the board's form set adds its form, and the pages that hang under it, to the
// package being written. The order of the calls is the order of the tabs.
#pragma once

#include "uefi/ifr_builder.h"

void AddGroupForm(IfrPackageBuilder& forms);
void AddQuickPicksForm(IfrPackageBuilder& forms);
void AddMainForm(IfrPackageBuilder& forms);
void AddTuningForms(IfrPackageBuilder& forms);
void AddAdvancedForms(IfrPackageBuilder& forms);
void AddMonitorForm(IfrPackageBuilder& forms);
void AddBootForms(IfrPackageBuilder& forms);
void AddToolForm(IfrPackageBuilder& forms);
void AddExitForm(IfrPackageBuilder& forms);
