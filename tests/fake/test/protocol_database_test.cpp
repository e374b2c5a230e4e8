/*
 * Checks the fake firmware's protocol database through the boot services table, the way a driver
 * would use it. The tests install interfaces on handles and then look at the results through the
 * locate and open services and through the fixture's own view of what the driver installed.
 * Interfaces are installed by address, so the local variables and path buffers have to live as
 * long as the calls that use them. Refused calls are checked by their status, and a misuse of the
 * database by the violation it reports.
 */
#include "tests/fake/device_path_bytes.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/test/expect_violation.h"

namespace {

constexpr EFI_GUID kWidgetProtocolGuid = {0x7a1c0001, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kGadgetProtocolGuid = {0x7a1c0002, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

// The event's context: register_protocol_notify writes the registration key into it, and
// TakeArrivals later uses that key to fetch handles. The key must therefore be in place before the
// first install signals the event.
struct ARRIVALS {
  EFI_BOOT_SERVICES* boot_services;
  void* registration = nullptr;
  std::vector<EFI_HANDLE> handles;
};

// What a driver's protocol-arrival notify does: take every newly arrived handle.
void EFIAPI TakeArrivals(EFI_EVENT, void* context) {
  auto* arrivals = static_cast<ARRIVALS*>(context);
  // The loop drains the registration, since one signal may stand for several arrivals. Each
  // successful call yields the next unseen handle, and the first other status ends the loop.
  for (;;) {
    EFI_HANDLE handle = nullptr;
    // Set again on every pass, because locate_handle may overwrite it with the size it returns.
    UINTN size = sizeof(handle);
    if (arrivals->boot_services->locate_handle(ByRegisterNotify, nullptr, arrivals->registration,
                                               &size, &handle) != EFI_SUCCESS) {
      return;
    }
    arrivals->handles.push_back(handle);
  }
}

using ProtocolDatabaseTest = FirmwareTest;

TEST_F(ProtocolDatabaseTest, ANotificationSeesEachArrivalOnce) {
  ARRIVALS arrivals{BootServices(), nullptr, {}};
  EFI_EVENT event = nullptr;
  BootServices()->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, TakeArrivals, &arrivals, &event);
  ASSERT_EQ(
      BootServices()->register_protocol_notify(&kWidgetProtocolGuid, event, &arrivals.registration),
      EFI_SUCCESS);
  int widget = 0;
  // A null handle asks the install call to create one, so each variable gets its own handle on its
  // first install.
  EFI_HANDLE first = nullptr;
  EFI_HANDLE second = nullptr;
  BootServices()->install_protocol_interface(&first, &kWidgetProtocolGuid, EFI_NATIVE_INTERFACE,
                                             &widget);
  // The gadget must not count as a widget arrival. The next install passes the handle made here
  // and adds a widget to it, so the list is {first, second} and not three entries.
  BootServices()->install_protocol_interface(&second, &kGadgetProtocolGuid, EFI_NATIVE_INTERFACE,
                                             &widget);
  BootServices()->install_protocol_interface(&second, &kWidgetProtocolGuid, EFI_NATIVE_INTERFACE,
                                             &widget);
  EXPECT_EQ(arrivals.handles, (std::vector<EFI_HANDLE>{first, second}));

  void* found = nullptr;
  // TakeArrivals has already consumed both arrivals, so a search by registration finds nothing
  // new, while a null registration searches the whole database.
  EXPECT_EQ(BootServices()->locate_protocol(&kWidgetProtocolGuid, arrivals.registration, &found),
            EFI_NOT_FOUND);
  EXPECT_EQ(BootServices()->locate_protocol(&kWidgetProtocolGuid, nullptr, &found), EFI_SUCCESS);
  EXPECT_EQ(found, &widget);
  // The event holds the address of the local arrivals, so it is closed before that goes out of
  // scope.
  BootServices()->close_event(event);
}

TEST_F(ProtocolDatabaseTest, AFailedMultipleInstallLeavesNothingBehind) {
  int widget = 0;
  int gadget = 0;
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(BootServices()->install_multiple_protocol_interfaces(
                &handle, &kWidgetProtocolGuid, &widget, &kGadgetProtocolGuid, &gadget, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(firmware().DriverProtocols().size(), 2u);

  // A copy is passed because the call takes the handle by address, and the original is still
  // needed for the uninstall below. Both protocols are already on this handle, so the repeated
  // install is refused and the count stays at 2.
  EFI_HANDLE again = handle;
  EXPECT_EQ(BootServices()->install_multiple_protocol_interfaces(
                &again, &kGadgetProtocolGuid, &gadget, &kWidgetProtocolGuid, &widget, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(firmware().DriverProtocols().size(), 2u);

  ASSERT_EQ(BootServices()->uninstall_multiple_protocol_interfaces(
                handle, &kWidgetProtocolGuid, &widget, &kGadgetProtocolGuid, &gadget, nullptr),
            EFI_SUCCESS);
  EXPECT_FALSE(firmware().HasProtocol(kWidgetProtocolGuid));
  EXPECT_TRUE(firmware().DriverProtocols().empty());
}

TEST_F(ProtocolDatabaseTest, OpenRecordsGuardADriversProtocol) {
  int widget = 0;
  EFI_HANDLE controller = nullptr;
  EFI_HANDLE agent = firmware().DriverImage();
  BootServices()->install_protocol_interface(&controller, &kWidgetProtocolGuid,
                                             EFI_NATIVE_INTERFACE, &widget);
  void* opened = nullptr;
  ASSERT_EQ(BootServices()->open_protocol(controller, &kWidgetProtocolGuid, &opened, agent,
                                          controller, EFI_OPEN_PROTOCOL_BY_DRIVER),
            EFI_SUCCESS);
  // The same agent opening the same controller BY_DRIVER again gets its own status, which tells a
  // driver that it already manages the controller.
  EXPECT_EQ(BootServices()->open_protocol(controller, &kWidgetProtocolGuid, &opened, agent,
                                          controller, EFI_OPEN_PROTOCOL_BY_DRIVER),
            EFI_ALREADY_STARTED);
  // The BY_DRIVER record is still open, so the interface may not be removed from under its user.
  EXPECT_EQ(BootServices()->uninstall_protocol_interface(controller, &kWidgetProtocolGuid, &widget),
            EFI_ACCESS_DENIED);

  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
  UINTN count = 0;
  ASSERT_EQ(
      BootServices()->open_protocol_information(controller, &kWidgetProtocolGuid, &entries, &count),
      EFI_SUCCESS);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(entries[0].agent_handle, agent);
  // The entry array was allocated for the caller, who has to free it.
  BootServices()->free_pool(entries);

  // Agent and controller must be those given to open_protocol, as they identify the record to
  // drop. With it gone, the uninstall that was denied above succeeds.
  EXPECT_EQ(BootServices()->close_protocol(controller, &kWidgetProtocolGuid, agent, controller),
            EFI_SUCCESS);
  EXPECT_EQ(BootServices()->uninstall_protocol_interface(controller, &kWidgetProtocolGuid, &widget),
            EFI_SUCCESS);
  EXPECT_VIOLATION(
      BootServices()->uninstall_protocol_interface(controller, &kWidgetProtocolGuid, &widget),
      "does not exist");
}

TEST_F(ProtocolDatabaseTest, LocateDevicePathFindsTheLongestMatch) {
  // The three paths are nested: the card's is the bridge's plus a PCI node, and the file's is the
  // card's plus a file node. Both handles thus match the start of the file path, and the longer
  // match, the card, must win.
  const std::vector<uint8_t> bridge = DevicePathBuilder().Acpi(EisaPnpId(0x0A03), 0).Build();
  const std::vector<uint8_t> card =
      DevicePathBuilder().Acpi(EisaPnpId(0x0A03), 0).Pci(2, 0).Build();
  const std::vector<uint8_t> file =
      DevicePathBuilder().Acpi(EisaPnpId(0x0A03), 0).Pci(2, 0).FilePath(u"\\boot.efi").Build();
  int widget = 0;
  EFI_HANDLE bridge_handle = nullptr;
  EFI_HANDLE card_handle = nullptr;
  BootServices()->install_multiple_protocol_interfaces(&bridge_handle, &kDevicePathProtocolGuid,
                                                       bridge.data(), &kWidgetProtocolGuid, &widget,
                                                       nullptr);
  BootServices()->install_multiple_protocol_interfaces(
      &card_handle, &kDevicePathProtocolGuid, card.data(), &kWidgetProtocolGuid, &widget, nullptr);
  // locate_device_path moves this pointer past the matched nodes, so afterwards it stands on the
  // file node inside the same buffer. The cast is needed only because the parameter is not const.
  auto* path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(const_cast<uint8_t*>(file.data()));
  EFI_HANDLE device = nullptr;
  ASSERT_EQ(BootServices()->locate_device_path(&kWidgetProtocolGuid, &path, &device), EFI_SUCCESS);
  EXPECT_EQ(device, card_handle);
  EXPECT_EQ(path->sub_type, MEDIA_FILEPATH_DP);

  // Device paths must be unique in the database: a new handle with the card's path is refused,
  // although the handle itself would be new.
  EFI_HANDLE duplicate = nullptr;
  EXPECT_EQ(BootServices()->install_multiple_protocol_interfaces(
                &duplicate, &kDevicePathProtocolGuid, card.data(), nullptr),
            EFI_ALREADY_STARTED);
}

}  // namespace
