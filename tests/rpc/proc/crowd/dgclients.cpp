// The datagram crowd: each client a process of the client program (the
// runtime's own client) bound to its own source address, all started first
// and then told to begin at once, each saying how each of its calls ended
// and how long it took.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>

#include "rpc/rpcsts.h"
#include "tests/rpc/proc/attack/attack.h"
#include "tests/rpc/proc/crowd/crowd.h"

extern char **environ;

namespace proccrowd {

namespace {

struct Client {
  pid_t pid = 0;
  int in = -1, out = -1;
  std::string said;  // its output not yet read as lines
  unsigned calls = 0;
  bool ready = false, ended = false;
};

bool spawn(Client &c, const DgPlan &plan, const std::string &from) {
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) return false;
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    return false;
  }
  std::string sizes;
  for (unsigned n : plan.sizes) sizes += (sizes.empty() ? "" : ",") + std::to_string(n);
  std::vector<std::string> words = {
      plan.program, "calls", plan.binding, plan.op, sizes, std::to_string(plan.rounds), "--from", from};
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  const int rc = posix_spawn(&c.pid, plan.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  c.in = to_child[1];
  c.out = from_child[0];
  if (rc != 0) c.pid = 0;
  return rc == 0;
}

Ending ending_of(unsigned32 status, std::string *detail) {
  char text[32];
  snprintf(text, sizeof text, status == 0xFFFFFFFFu ? "answered wrong" : "status %08x", status);
  *detail = status == rpc_s_ok ? "" : text;
  if (status == rpc_s_ok) return Ending::ok;
  if (status == rpc_s_server_too_busy || status == nca_s_server_too_busy) return Ending::busy;
  if (status == rpc_s_comm_failure) return Ending::comm_failure;
  return Ending::other;
}

// Reads what the client said; false once its output has ended.
bool read_client(Client &c, Tally &tally) {
  char chunk[4096];
  const ssize_t n = read(c.out, chunk, sizeof chunk);
  if (n <= 0 && !(n < 0 && errno == EINTR)) return false;
  if (n > 0) c.said.append(chunk, static_cast<size_t>(n));
  for (size_t nl; (nl = c.said.find('\n')) != std::string::npos;) {
    const std::string line = c.said.substr(0, nl);
    c.said.erase(0, nl + 1);
    unsigned bytes = 0;
    unsigned32 status = 0;
    double ms = 0;
    if (line == "ready") {
      c.ready = true;
    } else if (sscanf(line.c_str(), "call %u %x %lf", &bytes, &status, &ms) == 3) {
      std::string detail;
      const Ending e = ending_of(status, &detail);
      tally.add(e, detail, ms);
      c.calls++;
    }
  }
  return true;
}

// Reads every client's output for up to wait_ms; `until` says when enough
// has come.
template <typename Until>
void read_clients(std::vector<Client> &clients, Tally &tally, int wait_ms, Until until) {
  const auto start = Clock::now();
  while (!until() && std::chrono::duration<double, std::milli>(Clock::now() - start).count() < wait_ms) {
    std::vector<pollfd> polls;
    std::vector<Client *> polled;
    for (Client &c : clients)
      if (!c.ended && c.out >= 0) {
        polls.push_back({c.out, POLLIN, 0});
        polled.push_back(&c);
      }
    if (polls.empty()) return;
    if (poll(polls.data(), polls.size(), 100) <= 0) continue;
    for (size_t i = 0; i < polls.size(); i++)
      if (polls[i].revents && !read_client(*polled[i], tally)) polled[i]->ended = true;
  }
}

}  // namespace

bool run_dg_crowd(unsigned clients, const DgPlan &plan, Tally &tally) {
  std::vector<Client> crowd(clients);
  bool started = true;
  for (unsigned i = 0; i < clients; i++) {
    const sockaddr_in from = procattack::g_sources.at(i);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    started = spawn(crowd[i], plan, text) && started;
  }
  const unsigned per_client = static_cast<unsigned>(plan.sizes.size()) * plan.rounds;
  // Every client's runtime started before any call: the crowd begins at
  // once, not as fast as processes start.
  Tally none;
  read_clients(crowd, none, 60000, [&crowd] {
    return std::all_of(crowd.begin(), crowd.end(), [](const Client &c) { return c.ready || c.ended; });
  });
  const unsigned ready = static_cast<unsigned>(
      std::count_if(crowd.begin(), crowd.end(), [](const Client &c) { return c.ready && !c.ended; }));
  if (ready < clients) {
    printf("only %u of %u clients started\n", ready, clients);
    started = false;
  }
  tally.begin();
  for (Client &c : crowd)
    if (c.in >= 0) {
      if (write(c.in, "go\n", 3) != 3) c.ended = true;
      close(c.in);
      c.in = -1;
    }
  read_clients(crowd, tally, static_cast<int>(plan.limit_s) * 1000, [&crowd] {
    return std::all_of(crowd.begin(), crowd.end(), [](const Client &c) { return c.ended; });
  });
  for (Client &c : crowd) {
    if (!c.ended && c.pid > 0) kill(c.pid, SIGKILL);
    for (unsigned k = c.calls; k < per_client; k++)
      tally.add(Ending::other,
                c.ended ? "its client ended before the call" : "not finished within the run's limit", 0);
    if (c.pid > 0) waitpid(c.pid, nullptr, 0);
    if (c.out >= 0) close(c.out);
  }
  return started;
}

}  // namespace proccrowd
