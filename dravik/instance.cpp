// Running-copy count over /proc, the version record and the build date.
// The count reads each process's "stat" file once: it holds both the name
// and the state, so a process is judged on one consistent reading. Only
// the calling user's copies count: counting every user's would let anyone
// keep everyone else's copy from starting by running a program of the name.
#include "dravik/instance.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

VersionRecord gVersion = {5, 2, 1};

// The longest command name the system keeps for a process.
constexpr size_t kProcessNameMax = 15;

const char *const kBuildDateText = "May 12 2016";

const char *const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string upper_bytes(const char *text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool all_digits(const char *name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// The command name of a running process from its stat line
// "pid (name) state ..."; false for a process that has ended (a zombie, or
// one dead but still listed) or a line that does not read so. The name may
// itself hold ")", so it ends at the last one.
bool running_process_name(const char *statPath, std::string &name) {
  int fd = ::open(statPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // ended since the folder was listed
  char line[1024];
  ssize_t got;
  do {
    got = ::read(fd, line, sizeof line - 1);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got <= 0) return false;
  line[got] = '\0';
  const char *open = std::strchr(line, '(');
  const char *close = std::strrchr(line, ')');
  if (open == nullptr || close == nullptr || close < open || close[1] != ' ') return false;
  char state = close[2];
  if (state == 'Z' || state == 'X' || state == 'x' || state == '\0') return false;
  name.assign(open + 1, close);
  return true;
}

// The real user id of a process from the first number of the "Uid:" line
// of its status file; false when the file is gone or does not read so.
bool process_real_user(const char *statusPath, uid_t *user) {
  FILE *f = std::fopen(statusPath, "re");
  if (f == nullptr) return false;
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f) != nullptr) {
    unsigned long id = 0;
    if (std::strncmp(line, "Uid:", 4) == 0 && std::sscanf(line + 4, "%lu", &id) == 1) {
      *user = static_cast<uid_t>(id);
      found = true;
    }
  }
  std::fclose(f);
  return found;
}

}  // namespace

bool ProcessNameMatches(const char *programName, const char *processName) {
  if (programName == nullptr || processName == nullptr) return false;
  std::string program = upper_bytes(programName);
  if (program.size() > kProcessNameMax) program.resize(kProcessNameMax);
  return upper_bytes(processName) == program;
}

int16_t CountProgramInstancesIn(const char *procRoot, const char *name, uid_t user) {
  DIR *dir = ::opendir(procRoot);
  if (dir == nullptr) return -1;
  int count = 0;
  std::string processName;
  while (dirent *entry = ::readdir(dir)) {
    if (!all_digits(entry->d_name)) continue;
    const std::string folder = std::string(procRoot) + "/" + entry->d_name;
    if (!running_process_name((folder + "/stat").c_str(), processName)) continue;
    if (!ProcessNameMatches(name, processName.c_str())) continue;
    uid_t owner = 0;
    if (process_real_user((folder + "/status").c_str(), &owner) && owner == user && count < INT16_MAX) ++count;
  }
  ::closedir(dir);
  return static_cast<int16_t>(count);
}

int16_t CountProgramInstances(const char *name) { return CountProgramInstancesIn("/proc", name, ::getuid()); }

void AccessVersionRecord(int32_t mode, VersionRecord *record) {
  if (record == nullptr) return;
  if (mode == 1)
    gVersion = *record;
  else
    *record = gVersion;
}

void ParseBuildDate(const char *text, BuildDate *record) {
  if (text == nullptr || record == nullptr) return;
  char month[16] = "";
  long day = 0, year = 0;
  int read = std::sscanf(text, "%15s %ld %ld", month, &day, &year);
  if (read >= 2) record->day = static_cast<int32_t>(day);
  if (read >= 3) record->year = static_cast<int32_t>(year);
  for (int i = 0; i < 12; ++i) {
    if (std::strcmp(month, kMonths[i]) == 0) {
      record->month = i + 1;
      break;
    }
  }
}

void GetBuildDate(BuildDate *record) { ParseBuildDate(kBuildDateText, record); }
