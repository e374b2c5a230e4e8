#include "browser/engine/package_notifications.h"

#include "browser/engine/driver_call.h"
#include "browser/engine/dynamic_forms.h"
#include "browser/engine/form_tables.h"
#include "browser/lib/pool.h"
#include "browser/lib/raised_tpl.h"

namespace {

struct PACKAGE_NOTIFICATION {
  EFI_HII_HANDLE handle;
  EFI_HII_DATABASE_NOTIFY_TYPE type;
  uint8_t* package;  // NEW and ADD: the copy taken when it came, or null
  UINTN size;
  PACKAGE_NOTIFICATION* older;
  PACKAGE_NOTIFICATION* newer;
};

struct NOTIFICATION_QUEUE {
  UINTN count;
  PACKAGE_NOTIFICATION* oldest;
  PACKAGE_NOTIFICATION* newest;
};
NOTIFICATION_QUEUE gQueue = {};

void UnlinkPackageNotification(PACKAGE_NOTIFICATION* node) {
  if (node->older != nullptr) node->older->newer = node->newer;
  if (node->newer != nullptr) node->newer->older = node->older;
  if (gQueue.oldest == node) gQueue.oldest = node->newer;
  if (gQueue.newest == node) gQueue.newest = node->older;
  --gQueue.count;
}

void Drop(PACKAGE_NOTIFICATION* node) {
  UnlinkPackageNotification(node);
  FreeFormsPackageCopy(&node->package);
  FreePoolBuffer(node);
}

// An older NEW of the handle that is still queued.
PACKAGE_NOTIFICATION* OlderNew(PACKAGE_NOTIFICATION* node) {
  for (PACKAGE_NOTIFICATION* older = node->older; older != nullptr; older = older->older) {
    if (older->handle == node->handle && older->type == EFI_HII_DATABASE_NOTIFY_NEW_PACK) {
      return older;
    }
  }
  return nullptr;
}

bool IsKnown(PACKAGE_NOTIFICATION* node) {
  return FindFormSetEntry(node->handle) != nullptr || OlderNew(node) != nullptr;
}

// Which older nodes of a handle RemovePackageNotifications drops.
enum REMOVE_MODE { kOlderAdds, kOlderAddsAndRemoves, kOlderAddsAndNews };

// Drops the nodes of `handle` older than `from` that the mode names.
void RemovePackageNotifications(REMOVE_MODE mode, EFI_HII_HANDLE handle,
                                PACKAGE_NOTIFICATION* from) {
  for (PACKAGE_NOTIFICATION* older = from->older; older != nullptr;) {
    PACKAGE_NOTIFICATION* next = older->older;
    if (older->handle == handle &&
        (older->type == EFI_HII_DATABASE_NOTIFY_ADD_PACK ||
         (mode == kOlderAddsAndRemoves && older->type == EFI_HII_DATABASE_NOTIFY_REMOVE_PACK) ||
         (mode == kOlderAddsAndNews && older->type == EFI_HII_DATABASE_NOTIFY_NEW_PACK))) {
      Drop(older);
    }
    older = next;
  }
}

// Oldest first: a NEW and the first REMOVE after it cancel out for a handle that the tables do
// not list; a REMOVE drops the older ADDs and REMOVEs of its handle, so that updates queued one
// after another withdraw the form set once and bring back only its newest package; of several
// ADDs the newest stays.
void Coalesce() {
  for (PACKAGE_NOTIFICATION* node = gQueue.oldest; node != nullptr;) {
    PACKAGE_NOTIFICATION* next = node->newer;
    if (node->type == EFI_HII_DATABASE_NOTIFY_REMOVE_PACK) {
      PACKAGE_NOTIFICATION* added = OlderNew(node);
      if (added != nullptr && FindFormSetEntry(node->handle) == nullptr) {
        RemovePackageNotifications(kOlderAddsAndNews, node->handle, node);
        Drop(node);
      } else if (!IsKnown(node)) {
        Drop(node);
      } else {
        RemovePackageNotifications(kOlderAddsAndRemoves, node->handle, node);
      }
    } else if (node->type == EFI_HII_DATABASE_NOTIFY_ADD_PACK) {
      if (!IsKnown(node)) {
        Drop(node);
      } else {
        RemovePackageNotifications(kOlderAdds, node->handle, node);
      }
    }
    node = next;
  }
}

void Apply(PACKAGE_NOTIFICATION* node) {
  uint8_t* package = node->package;
  node->package = nullptr;  // the tables own it from here
  switch (node->type) {
    case EFI_HII_DATABASE_NOTIFY_NEW_PACK:
      RefreshAfterCallback();
      if (FindFormSetEntry(node->handle) != nullptr) {
        UpdateDynamicPackage(node->handle, package, node->size);
      } else {
        AddDynamicPackage(node->handle, package, node->size);
      }
      break;
    case EFI_HII_DATABASE_NOTIFY_REMOVE_PACK:
      RefreshAfterCallback();
      RemoveDynamicPackage(node->handle);
      gReAddState.active = true;
      gReAddState.handle = node->handle;
      break;
    default:
      if (package == nullptr) package = FindFormSetInPackageList(node->handle, &node->size);
      if (package == nullptr) {
        gReAddState.active = false;
        RefreshAfterCallback();
        break;
      }
      if (FindFormSetEntry(node->handle) == nullptr) {
        AddDynamicPackage(node->handle, package, node->size);
      } else {
        UpdateDynamicPackage(node->handle, package, node->size);
      }
      RefreshAfterCallback();
      gReAddState.active = false;
      break;
  }
}

}  // namespace

EFI_STATUS EFIAPI PackageNotifyCallback(uint8_t package_type, const EFI_GUID*,
                                        const EFI_HII_PACKAGE_HEADER*, EFI_HII_HANDLE handle,
                                        EFI_HII_DATABASE_NOTIFY_TYPE notify_type) {
  if (package_type != EFI_HII_PACKAGE_FORMS) return EFI_SUCCESS;
  auto* node = static_cast<PACKAGE_NOTIFICATION*>(AllocZeroedBuffer(sizeof(PACKAGE_NOTIFICATION)));
  if (node == nullptr) return EFI_OUT_OF_RESOURCES;
  node->handle = handle;
  node->type = notify_type;
  if (notify_type != EFI_HII_DATABASE_NOTIFY_REMOVE_PACK) {
    node->package = FindFormSetInPackageList(handle, &node->size);
  }
  const RaisedTpl raised(TPL_NOTIFY);
  node->older = gQueue.newest;
  if (gQueue.newest != nullptr) gQueue.newest->newer = node;
  gQueue.newest = node;
  if (gQueue.oldest == nullptr) gQueue.oldest = node;
  ++gQueue.count;
  return EFI_SUCCESS;
}

bool PackageNotificationsPending() { return gQueue.count != 0; }

void ProcessPackageNotifications() {
  if (gDriverCallInProgress || gQueue.count == 0) return;
  {
    const RaisedTpl raised(TPL_NOTIFY);
    Coalesce();
  }
  while (gQueue.oldest != nullptr) {
    PACKAGE_NOTIFICATION* node = nullptr;
    {
      // A notification that arrives now is queued behind; it cannot interrupt the unlink.
      const RaisedTpl raised(TPL_NOTIFY);
      node = gQueue.oldest;
      UnlinkPackageNotification(node);
    }
    {
      // Refresh events only queue, but they must not run while the tables are reallocated.
      const RaisedTpl raised(TPL_CALLBACK);
      Apply(node);
    }
    FreeFormsPackageCopy(&node->package);
    FreePoolBuffer(node);
  }
}

void DiscardPackageNotifications() {
  if (gQueue.count == 0) return;
  const RaisedTpl raised(TPL_NOTIFY);
  while (gQueue.oldest != nullptr) Drop(gQueue.oldest);
}
