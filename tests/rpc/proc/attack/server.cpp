// The server program under attack, as the tool starts and watches it: the
// program's first line names its binding; a thread reads the rest of its
// output for the lines the tool asked for ("held ...") and the events it
// reports ("nap ...", "stopped").
#include "tests/rpc/proc/attack/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/rpc/proc/attack/attack.h"

extern char **environ;

namespace procattack {

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

bool Server::start(const std::string &program, const char *protseq, const std::vector<std::string> &args) {
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  std::vector<std::string> words = {program, protseq};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  in_ = to_child[1];
  out_ = from_child[0];
  if (rc != 0) return false;
  started = true;
  binding = next_line(20000);
  if (binding.empty()) return false;
  reader_ = std::thread([this] {
    for (std::string l; !(l = next_line(-1)).empty();) take(l);
    stopped_ = true;  // its output closed: it has gone
  });
  return true;
}

void Server::take(const std::string &line) {
  unsigned long long bytes = 0;
  long rss = 0;
  if (line == "stopped") {
    said_stopped_at_ = Clock::now().time_since_epoch().count();
    stopped_ = true;
  } else if (line.rfind("nap ", 0) == 0) {
    naps_++;
  } else if (sscanf(line.c_str(), "held %llu %ld", &bytes, &rss) == 2 && rss >= 0) {
    const long held = static_cast<long>(bytes / 1024);
    held_kib_ = held;
    held_max_kib_ = std::max(held_max_kib_.load(), held);
    excess_kib_ = std::max(excess_kib_.load(), rss - held);
    // Then what the runtime holds for its peers, a name and a count each.
    std::istringstream words(line);
    std::string word, name;
    words >> word >> word >> word;
    std::map<std::string, long> counts;
    long n;
    while (words >> name >> n) counts[name] = n;
    {
      std::lock_guard<std::mutex> hold(held_lock_);
      held_for_peers_ = counts;
    }
    held_answers_++;
  }
}

void Server::watch(const std::string &b, pid_t p) {
  binding = b;
  pid = p;
}

bool Server::parse_address() {
  size_t colon = binding.find(':'), open = binding.find('['), close_at = binding.find(']');
  if (colon == std::string::npos || open == std::string::npos || close_at == std::string::npos) return false;
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(atoi(binding.substr(open + 1, close_at - open - 1).c_str())));
  return inet_pton(AF_INET, binding.substr(colon + 1, open - colon - 1).c_str(), &addr.sin_addr) == 1;
}

bool Server::alive() const {
  return pid > 0 && kill(pid, 0) == 0 && !stopped_;
}

void Server::usage(long *rss_kib, long *threads) const {
  *rss_kib = *threads = -1;
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string l; std::getline(f, l);) {
    if (l.rfind("VmRSS:", 0) == 0) *rss_kib = atol(l.c_str() + 6);
    if (l.rfind("Threads:", 0) == 0) *threads = atol(l.c_str() + 8);
  }
}

void Server::ask_held() {
  const long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  if (held_asks_ != held_answers_ && now - held_asked_ms_ < 5000) return;
  held_asks_ = held_answers_ + 1;
  held_asked_ms_ = now;
  if (in_ >= 0 && write(in_, "held\n", 5) < 0) {
    // Gone: the figures stay as they were.
  }
}

bool Server::ask_held_wait(int limit_ms) {
  const unsigned before = held_answers_;
  ask_held();
  const auto asked = Clock::now();
  while (held_answers_ == before && ms_since(asked) < limit_ms)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return held_answers_ != before;
}

std::map<std::string, long> Server::held_for_peers() const {
  std::lock_guard<std::mutex> hold(held_lock_);
  return held_for_peers_;
}

double Server::stop(int limit_ms) {
  if (!started) return 0;
  const auto asked = Clock::now();
  if (in_ >= 0 && write(in_, "stop\n", 5) < 0) {
    // Gone already.
  }
  double took = -1;
  while (ms_since(asked) < limit_ms) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) {
      took = ms_since(asked);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (took < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (reader_.joinable()) reader_.join();
  if (const long long said = said_stopped_at_; said != 0) {
    const Clock::time_point at{Clock::duration(said)};
    said_stopped_ms_ = at >= asked ? std::chrono::duration<double, std::milli>(at - asked).count() : 0;
  }
  return took;
}

std::string Server::next_line(int limit_ms) {
  auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
  for (;;) {
    size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string l = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return l.empty() ? " " : l;
    }
    int wait =
        limit_ms < 0
            ? 1000
            : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (limit_ms >= 0 && wait <= 0) return "";
    pollfd p = {out_, POLLIN, 0};
    if (poll(&p, 1, wait) <= 0) continue;
    char chunk[1024];
    ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return "";
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace procattack
