#include "netupdate/clients/download_client.h"

#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "netupdate/clients/net_debug.h"
#include "netupdate/clients/zip_member.h"
#include "uefi/device_path.h"
#include "uefi/simple_file_system.h"

namespace {

EFI_STATUS EFIAPI Download_File(DOWNLOAD_CLIENT_PROTOCOL* self, const char* host, const char* path,
                                uint8_t unzip, uint8_t copy, void** image, UINTN* image_size) {
  NetDebugPrint(kNetDebugInfo, u"Download_File\n");
  if (self == nullptr || self->session == nullptr || path == nullptr || image == nullptr ||
      image_size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *image = nullptr;
  *image_size = 0;
  HTTP_SESSION* session = self->session;
  if (HTTP_GET(session, host, path) != EFI_SUCCESS) {
    NetDebugPrint(kNetDebugError, u"HTTP_GET File cmd Fail\n");
    return kHttpRequestFailed;
  }
  FreeAndNull(&session->body);
  session->zip_rom_size = 0;
  EFI_STATUS status =
      HTTP_RecieveFile(session, kArchiveBodyLimit, &session->body, &session->zip_rom_size);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"HTTP_RecieveFile Fail\n");
    return status;
  }
  NetDebugPrint(kNetDebugInfo, u"HTTPptr->zipRomSize = %d\n", session->zip_rom_size);
  if (unzip == 0) return EFI_SUCCESS;
  status = UnzipRom(session);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"File Unzip fail, Status = %r\n", status);
    return status;
  }
  NetDebugPrint(kNetDebugInfo, u"gStg2BackupFileNames1[0].FileName = %s\n",
                gStg2BackupFileNames1[0].file_name);
  *image = session->rom;
  *image_size = session->rom_size;
  if (copy != 0) CopyFileToUSB(session, session->verify_image);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetProgress(DOWNLOAD_CLIENT_PROTOCOL*, uint64_t* total, uint64_t* received) {
  if (total != nullptr) *total = gHttpExpectedTotal;
  if (received != nullptr) *received = gHttpReceived;
  return EFI_SUCCESS;
}

void NameDownload(HTTP_SESSION* session, ByteSpan name) {
  for (size_t i = 0; i < name.size(); ++i) session->out_file_name[i] = name[i];
  session->out_file_name[name.size()] = u'\0';
  CHAR16* shared = gStg2BackupFileNames1[0].file_name;
  for (size_t i = 0; i <= name.size(); ++i) shared[i] = session->out_file_name[i];
  NetDebugPrint(kNetDebugInfo, u"HTTPptr->outFileName = %s\n", session->out_file_name);
}

// Opens `name` in `root` anew: an old file of that name is deleted first, so that the new file
// holds exactly what is written.
EFI_STATUS WriteNewFile(EFI_FILE_PROTOCOL* root, const CHAR16* name, const void* bytes,
                        UINTN size) {
  EFI_FILE_PROTOCOL* file = nullptr;
  if (!EFI_ERROR(root->open(root, &file, name, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, 0))) {
    const EFI_STATUS deleted = file->delete_file(file);
    if (deleted != EFI_SUCCESS) return EFI_ACCESS_DENIED;
  }
  EFI_STATUS status = root->open(
      root, &file, name, EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, 0);
  if (EFI_ERROR(status)) return status;
  UINTN written = size;
  status = file->write(file, &written, bytes);
  if (!EFI_ERROR(status) && written != size) status = EFI_VOLUME_FULL;
  if (EFI_ERROR(status)) {
    file->delete_file(file);
    return status;
  }
  return file->close(file);
}

EFI_STATUS CopyToVolume(EFI_HANDLE handle, const HTTP_SESSION& session, const CHAR16* name) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system = nullptr;
  EFI_DEVICE_PATH_PROTOCOL* path = nullptr;
  EFI_STATUS status = gBootServices->handle_protocol(handle, &kSimpleFileSystemProtocolGuid,
                                                     reinterpret_cast<void**>(&file_system));
  if (!EFI_ERROR(status)) {
    status = gBootServices->handle_protocol(handle, &kDevicePathProtocolGuid,
                                            reinterpret_cast<void**>(&path));
  }
  if (EFI_ERROR(status)) return status;
  const ByteSpan path_bytes(reinterpret_cast<const uint8_t*>(path), MeasureDevicePath(path));
  NetDebugPrint(kNetDebugInfo, u"PartitionDevicePath->Type = %x\n", path->type);
  if (!IsUsbDrivePath(path_bytes)) return EFI_NOT_FOUND;
  EFI_FILE_PROTOCOL* root = nullptr;
  status = file_system->open_volume(file_system, &root);
  if (EFI_ERROR(status)) return status;
  status = WriteNewFile(root, name, session.rom, session.rom_size);
  root->close(root);
  NetDebugPrint(kNetDebugInfo, u"Copy to USB drive: %r\n", status);
  return status;
}

}  // namespace

DOWNLOAD_CLIENT_PROTOCOL gDownloadClientProtocol = {
    .session = nullptr,
    .download_file = Download_File,
    .get_progress = GetProgress,
};

EFI_STATUS UnzipRom(HTTP_SESSION* session) {
  if (session == nullptr) return EFI_INVALID_PARAMETER;
  NetDebugPrint(kNetDebugInfo, u"Unzip ROM \n");
  FreeAndNull(&session->rom);
  session->rom_size = 0;
  const ZIP_MEMBER_VIEW member = ParseZipFirstMember(
      ByteSpan(session->body, session->body == nullptr ? 0 : session->zip_rom_size));
  if (member.refusal != ZIP_REFUSAL::kNone) {
    NetDebugPrint(kNetDebugError, u"Zip refused: %s\n", ZipRefusalText(member.refusal));
    return EFI_CRC_ERROR;
  }
  auto* image = static_cast<uint8_t*>(AllocatePoolBuffer(member.uncompressed_size));
  if (image == nullptr) return EFI_OUT_OF_RESOURCES;
  uint32_t computed = 0;
  const ZIP_REFUSAL refusal =
      InflateZipMember(member, MutableByteSpan(image, member.uncompressed_size), &computed);
  if (refusal == ZIP_REFUSAL::kCrcMismatch) {
    NetDebugPrint(kNetDebugError, u"Check CRC32 error: %x != %x\n", member.crc32, computed);
  } else if (refusal != ZIP_REFUSAL::kNone) {
    NetDebugPrint(kNetDebugError, u"Zip refused: %s\n", ZipRefusalText(refusal));
  }
  if (refusal != ZIP_REFUSAL::kNone) {
    FreePoolBuffer(image);
    return EFI_CRC_ERROR;
  }
  NetDebugPrint(kNetDebugInfo, u"Check CRC32 ok!!\n");
  session->rom = image;
  session->rom_size = member.uncompressed_size;
  NameDownload(session, member.name);
  return EFI_SUCCESS;
}

bool IsPlainCapsuleName(const CHAR16* name) {
  if (name == nullptr) return false;
  size_t length = 0;
  for (; name[length] != u'\0'; ++length) {
    const CHAR16 c = name[length];
    if (length >= kZipNameLimit || c < 0x20 || c == 0x7F || c == u'\\' || c == u'/' || c == u':') {
      return false;
    }
  }
  constexpr size_t kExtension = 4;
  if (length <= kExtension) return false;
  const CHAR16* extension = name + length - kExtension;
  const bool lower =
      extension[0] == u'.' && extension[1] == u'c' && extension[2] == u'a' && extension[3] == u'p';
  const bool upper =
      extension[0] == u'.' && extension[1] == u'C' && extension[2] == u'A' && extension[3] == u'P';
  return lower || upper;
}

bool IsUsbDrivePath(ByteSpan device_path) {
  constexpr struct {
    uint8_t type;
    uint8_t sub_type;
  } kUsbDrivePrefix[] = {{ACPI_DEVICE_PATH, ACPI_DP},
                         {HARDWARE_DEVICE_PATH, HW_PCI_DP},
                         {MESSAGING_DEVICE_PATH, MSG_USB_DP}};
  ByteReader reader(device_path);
  for (const auto& expected : kUsbDrivePrefix) {
    const size_t start = reader.Position();
    const uint8_t type = reader.Le8();
    const uint8_t sub_type = reader.Le8();
    const uint16_t length = reader.Le16();
    if (reader.Failed() || type != expected.type || sub_type != expected.sub_type ||
        length < kDevicePathNodeHeaderSize) {
      return false;
    }
    reader.Seek(start + length);
  }
  return !reader.Failed();
}

EFI_STATUS CopyFileToUSB(HTTP_SESSION* session, IMAGE_VERIFIER verify) {
  if (session == nullptr) return EFI_INVALID_PARAMETER;
  const CHAR16* name = gStg2BackupFileNames1[0].file_name;
  NetDebugPrint(kNetDebugInfo, u"CopyFileToUSB\n");
  NetDebugPrint(kNetDebugInfo, u"%s\n", name);
  if (session->rom == nullptr || session->rom_size == 0) return EFI_NOT_READY;
  if (!IsPlainCapsuleName(name)) {
    NetDebugPrint(kNetDebugError, u"Copy refused: not a plain .cap name\n");
    return EFI_ACCESS_DENIED;
  }
  if (verify == nullptr) {
    NetDebugPrint(kNetDebugError, u"Copy refused: no image check\n");
    return EFI_SECURITY_VIOLATION;
  }
  EFI_STATUS status = verify(session->rom, session->rom_size);
  if (EFI_ERROR(status)) {
    NetDebugPrint(kNetDebugError, u"Copy refused: image check %r\n", status);
    return status;
  }
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  status = gBootServices->locate_handle_buffer(ByProtocol, &kSimpleFileSystemProtocolGuid, nullptr,
                                               &count, &handles);
  if (EFI_ERROR(status)) return status;
  for (UINTN i = 0; i < count; ++i) status = CopyToVolume(handles[i], *session, name);
  FreePoolBuffer(handles);
  return status;
}
