// The PPPoE client protocol on the platform's managed network: one child that sends and
// receives PPPoE frames for the connection, a 0.5-second timer that drives its retries, and
// the session record that the IPv4 framing driver reads once the link is open.
#pragma once

#include "netupdate/clients/pppoe_client_protocol.h"

// How long Session waits for the link in all, in timer time.
inline constexpr uint64_t kPppoeSessionLimitMs = 90000;

extern PPPOE_CLIENT_PROTOCOL gPppoeClientProtocol;
