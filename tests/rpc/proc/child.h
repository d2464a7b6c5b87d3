// Child processes of the separate-process tests: the server and client
// programs started with their stdin and stdout on pipes (stderr kept in a
// file), lines read with a time limit, and every child reaped.
#ifndef TESTS_RPC_PROC_CHILD_H
#define TESTS_RPC_PROC_CHILD_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/rpc/rpc_test.h"

extern char **environ;

namespace proctest {

class Child {
 public:
  Child() = default;
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      reap(10000);
    }
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
  }

  // Starts program with args; env entries ("NAME=value") are added to this
  // process's environment. False when it could not start.
  bool start(const std::string &program, const std::vector<std::string> &args,
             const std::vector<std::string> &env = {}) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0) return false;
    if (pipe2(from_child, O_CLOEXEC) != 0) return false;
    std::string dir = test_directory();
    err_path_ = dir + "/stderr";
    std::vector<std::string> argv_s = {program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s;
    for (char **e = environ; *e; e++) env_s.push_back(*e);
    env_s.insert(env_s.end(), env.begin(), env.end());
    std::vector<char *> envp;
    for (std::string &e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }

  pid_t pid() const { return pid_; }

  void send(const std::string &line) {
    std::string text = line + "\n";
    if (in_ >= 0 && ::write(in_, text.data(), text.size()) < 0) {
      // The child has gone; what it said is read as usual.
    }
  }
  // End of input: the programs take it as their cue to leave.
  void close_input() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  // The next line, or "" when none came within limit_ms (or the child
  // closed its output).
  std::string line(int limit_ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return l;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || out_ < 0) return "";
      pollfd p = {out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) {
        ::close(out_);
        out_ = -1;
        continue;
      }
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // The next line starting with prefix; the lines before it are kept for
  // later calls. "" when none came in time.
  std::string expect(const std::string &prefix, int limit_ms = 20000) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->rfind(prefix, 0) == 0) {
        std::string l = *it;
        kept_.erase(it);
        return l;
      }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      std::string l = line(static_cast<int>(left.count()));
      if (l.empty() && out_ < 0) return "";
      if (l.rfind(prefix, 0) == 0) return l;
      if (!l.empty()) kept_.push_back(l);
    }
  }
  // Lines kept so far that start with prefix, in order, removed.
  std::vector<std::string> take(const std::string &prefix) {
    std::vector<std::string> found;
    for (auto it = kept_.begin(); it != kept_.end();) {
      if (it->rfind(prefix, 0) == 0) {
        found.push_back(*it);
        it = kept_.erase(it);
      } else {
        ++it;
      }
    }
    return found;
  }
  // Reads whatever lines come within limit_ms into the kept lines.
  void drain(int limit_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      std::string l = line(static_cast<int>(left.count()));
      if (!l.empty()) kept_.push_back(l);
      if (out_ < 0 && buffer_.empty()) return;
    }
  }

  void kill(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  // Waits up to limit_ms for the child to end: its wait status, or -1 when
  // it is still running.
  int reap(int limit_ms = 20000) {
    if (pid_ <= 0) return status_;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        status_ = st;
        return st;
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::string error_output() const {
    std::ifstream f(err_path_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
  std::deque<std::string> kept_;
  std::string err_path_;
};

// Exited normally with code 0.
inline bool clean_exit(int status) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// The server program on a protocol sequence: started, its endpoint read.
// A positive whole number from the environment variable `name` (a test's
// size knob), or `fallback` when it is unset or not one.
inline unsigned knob(const char *name, unsigned fallback) {
  const char *text = getenv(name);
  int n = text ? atoi(text) : 0;
  return n > 0 ? static_cast<unsigned>(n) : fallback;
}

struct Server {
  Child child;
  std::string binding;
  bool start(const std::string &protseq, const std::vector<std::string> &options = {},
             const std::vector<std::string> &env = {}) {
    std::vector<std::string> args = {protseq};
    args.insert(args.end(), options.begin(), options.end());
    if (!child.start(PROC_SERVER, args, env)) return false;
    binding = child.line();
    return binding.rfind(protseq + ":127.0.0.1[", 0) == 0;
  }
  // A command's answer: the next line starting with its first word.
  std::string ask(const std::string &command, int limit_ms = 20000) {
    child.send(command);
    std::string word = command.substr(0, command.find(' '));
    if (word == "advance") word = "at";
    return child.expect(word, limit_ms);
  }
  // Stops it by command and reaps it: its wait status.
  int stop() {
    child.send("stop");
    child.expect("stopped");
    return child.reap();
  }
};

}  // namespace proctest

#endif
