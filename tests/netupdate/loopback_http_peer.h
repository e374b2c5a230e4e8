// Starts the test's HTTP peer (a Python server on 127.0.0.1) and ends it again. The peer serves
// the files written into its folder and logs every request it gets.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class LoopbackHttpPeer {
 public:
  LoopbackHttpPeer();
  ~LoopbackHttpPeer();
  LoopbackHttpPeer(const LoopbackHttpPeer&) = delete;
  LoopbackHttpPeer& operator=(const LoopbackHttpPeer&) = delete;

  bool Started() const { return port_ != 0; }
  uint16_t Port() const { return port_; }
  void Serve(const std::string& path, const std::vector<uint8_t>& bytes);
  // The request log: "#<connection> GET ..." lines, each followed by its header lines.
  std::vector<std::string> LoggedLines() const;

 private:
  std::string folder_;
  std::string log_;
  pid_t pid_ = -1;
  int input_ = -1;
  uint16_t port_ = 0;
};
