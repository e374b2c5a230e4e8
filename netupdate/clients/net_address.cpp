#include "netupdate/clients/net_address.h"

EFI_IPv4_ADDRESS gStationIp = {};
EFI_IPv4_ADDRESS gDnsServerIp = {};
EFI_IPv4_ADDRESS gRemoteIp = {};
