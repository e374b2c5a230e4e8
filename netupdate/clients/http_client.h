// The HTTP client of the online update: one TCP4 connection to port 80 of the update server,
// HTTP/1.1 GET requests over it (the index, then the archive, on the same connection), and the
// response read into one buffer. A keep-alive connection that the server closed while it idled
// is opened once more for the next request. Every wait polls the connection and ends after a
// spell without progress; a failed step releases the connection.
#pragma once

#include <cstddef>

#include "netupdate/clients/http_response.h"
#include "netupdate/clients/net_address.h"
#include "netupdate/clients/net_event.h"
#include "netupdate/clients/zip_member.h"
#include "netupdate/index/update_index.h"
#include "uefi/service_binding.h"
#include "uefi/tcp4.h"

inline constexpr EFI_GUID kHttpClientProtocolGuid = {
    0x91b026b9, 0x6411, 0x4e82, {0x84, 0x26, 0x3a, 0xb1, 0x7c, 0x27, 0xfc, 0x56}};

inline constexpr uint16_t kHttpPort = 80;
inline constexpr size_t kHttpRequestBytes = 1024;
// Path and host texts are taken up to this many characters.
inline constexpr size_t kHttpTextLimit = 127;
// A wait on the connection ends with EFI_TIMEOUT after this long without progress.
inline constexpr uint64_t kHttpInactivityLimitMs = 30000;
inline constexpr uint64_t kIndexBodyLimit = 64u << 10;
inline constexpr uint64_t kArchiveBodyLimit = 64u << 20;
// What the inner request and receive steps return for a refused request or response.
inline constexpr EFI_STATUS kHttpRequestFailed = ~EFI_STATUS{0};

// The one-entry table of the download's file name: "\Download.zip" until an archive was
// unpacked, then its member's name.
inline constexpr size_t kDownloadNameCharacters = kZipNameLimit + 1;
struct FILE_NAME_ENTRY {
  CHAR16* file_name;
};
extern FILE_NAME_ENTRY gStg2BackupFileNames1[1];

// The flash utility's check of an image before it leaves the driver (copied to a drive).
using IMAGE_VERIFIER = EFI_STATUS (*)(const void* image, UINTN size);

struct Tcp4pack;

// The HTTP session (HTTPptr): the connection, the last download and the index analysis.
struct HTTP_SESSION {
  NET_ADDRESS_INFO* routes;
  void* rom;
  uint64_t rom_size;
  uint8_t* body;
  uint64_t zip_rom_size;
  CHAR16 out_file_name[kDownloadNameCharacters];
  Tcp4pack* tcp;
  EFI_HANDLE image_handle;
  EFI_HANDLE controller_handle;
  uint8_t entry_count;
  IDEX_DATA* idex_data;
  // Set by the caller before a download that copies the image to USB drives.
  IMAGE_VERIFIER verify_image;
};

struct HTTP_CLIENT_PROTOCOL;

using HTTP_DEVICE_HANDLE = EFI_STATUS(EFIAPI*)(HTTP_CLIENT_PROTOCOL* self, UINTN* count,
                                               EFI_HANDLE** handles);
using HTTP_STR_TO_IPV4 = EFI_STATUS(EFIAPI*)(const CHAR16* text, EFI_IPv4_ADDRESS* address);
using HTTP_INIT = EFI_STATUS(EFIAPI*)(HTTP_CLIENT_PROTOCOL* self, HTTP_SESSION** session,
                                      EFI_IPv4_ADDRESS station_address,
                                      EFI_IPv4_ADDRESS subnet_mask);
using HTTP_CONNECT = EFI_STATUS(EFIAPI*)(HTTP_CLIENT_PROTOCOL* self, EFI_HANDLE device_handle,
                                         NET_ADDRESS_INFO* routes, HTTP_SESSION* session);
using HTTP_GET_IDX = EFI_STATUS(EFIAPI*)(HTTP_CLIENT_PROTOCOL* self, HTTP_SESSION* session,
                                         const char* host, const char* path);
using HTTP_DISCONNECT = EFI_STATUS(EFIAPI*)(HTTP_CLIENT_PROTOCOL* self, HTTP_SESSION* session);

struct HTTP_CLIENT_PROTOCOL {
  EFI_HANDLE image_handle;
  EFI_HANDLE client_handle;
  HTTP_SESSION* session;
  HTTP_DEVICE_HANDLE device_handle;
  HTTP_STR_TO_IPV4 str_to_ipv4;
  HTTP_INIT http_init;
  HTTP_CONNECT http_connect;
  HTTP_GET_IDX get_idx;
  void* reserved;
  HTTP_DISCONNECT disconnect;
  FILE_NAME_ENTRY* file_names;
};
static_assert(offsetof(HTTP_CLIENT_PROTOCOL, device_handle) == 24);
static_assert(offsetof(HTTP_CLIENT_PROTOCOL, disconnect) == 72);
static_assert(sizeof(HTTP_CLIENT_PROTOCOL) == 88);

// The interface the update flow installs.
extern HTTP_CLIENT_PROTOCOL gHttpClientProtocol;

// Progress of the running transfer: the announced length and the body bytes so far; both 0
// outside a transfer.
extern volatile uint64_t gHttpExpectedTotal;
extern volatile uint64_t gHttpReceived;

// Sends GET `path` with the fixed header lines. 0, or kHttpRequestFailed.
EFI_STATUS HTTP_GET(HTTP_SESSION* session, const char* host, const char* path);
// Reads one response of at most `body_limit` body bytes into a new pool buffer, which the caller
// frees; a gzip or deflate body is handed out decoded, within the same limit. EFI_SUCCESS;
// kHttpRequestFailed for a status other than 200; EFI_PROTOCOL_ERROR for a malformed or over-long
// response or a coded body that does not decode; EFI_TIMEOUT; EFI_CONNECTION_FIN; or the failing
// call's status. A failure releases the connection.
EFI_STATUS HTTP_RecieveFile(HTTP_SESSION* session, uint64_t body_limit, uint8_t** body,
                            uint64_t* size);
// Drops the connection at once (reset, child destroyed); nothing when there is none.
void ReleaseHttpConnection(HTTP_SESSION* session);
// Releases the connection and frees the session with its buffers; clears the pointer.
void FreeHttpSession(HTTP_SESSION** session);

// Dotted decimal to an address; the address is written only for a valid text.
EFI_STATUS EFIAPI StrToIpv4(const CHAR16* text, EFI_IPv4_ADDRESS* address);
