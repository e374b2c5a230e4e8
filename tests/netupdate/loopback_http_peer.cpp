#include "tests/netupdate/loopback_http_peer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

constexpr int kStartLimitMs = 10000;
constexpr int kStopLimitMs = 5000;

}  // namespace

LoopbackHttpPeer::LoopbackHttpPeer() {
  char folder[] = "/tmp/foyer-http-peer-XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  folder_ = folder;
  log_ = folder_ + "/requests.log";
  int to_peer[2];
  int from_peer[2];
  if (pipe(to_peer) != 0 || pipe(from_peer) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_peer[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_peer[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, to_peer[1]);
  posix_spawn_file_actions_addclose(&actions, from_peer[0]);
  const std::string script = FOYER_HTTP_PEER_SCRIPT;
  const std::string root = folder_ + "/www";
  std::system(("mkdir -p " + root).c_str());
  char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                  const_cast<char*>(root.c_str()), const_cast<char*>(log_.c_str()), nullptr};
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_peer[0]);
  close(from_peer[1]);
  input_ = to_peer[1];
  if (spawned != 0) {
    pid_ = -1;
    close(from_peer[0]);
    return;
  }
  // The first line is the port; give the interpreter a bounded time to start.
  std::string line;
  pollfd wait = {.fd = from_peer[0], .events = POLLIN, .revents = 0};
  while (line.find('\n') == std::string::npos && poll(&wait, 1, kStartLimitMs) > 0) {
    char chunk[32];
    const ssize_t got = read(from_peer[0], chunk, sizeof(chunk));
    if (got <= 0) break;
    line.append(chunk, static_cast<size_t>(got));
  }
  close(from_peer[0]);
  port_ = static_cast<uint16_t>(std::atoi(line.c_str()));
}

LoopbackHttpPeer::~LoopbackHttpPeer() {
  if (input_ >= 0) close(input_);  // The peer ends when its input closes.
  if (pid_ > 0) {
    int status = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopLimitMs);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (!folder_.empty()) std::system(("rm -rf " + folder_).c_str());
}

void LoopbackHttpPeer::Serve(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string file = folder_ + "/www/" + path;
  std::system(("mkdir -p $(dirname " + file + ")").c_str());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> LoopbackHttpPeer::LoggedLines() const {
  std::vector<std::string> lines;
  std::ifstream in(log_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
