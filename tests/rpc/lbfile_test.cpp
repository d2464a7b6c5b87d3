// The location-broker client's files and options: the object file, the
// site file's lines and their traces, and the command-line parser.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "rpc/lbint.h"
#include "rpc_test.h"

namespace {

// Set in a forked child that ends through exit(): the leak checker would
// look at memory of the parent's threads, which the child does not have.
volatile int in_forked_child = 0;

}  // namespace

// Read by the address sanitizer's leak checker before it checks, and
// unused in other builds.
extern "C" int __lsan_is_turned_off() { return in_forked_child; }

namespace {

// A UUID's 16 bytes as text (the old form, which NCS UUIDs print in).
std::string Text(const uuid_$t &u) {
  uuid_$string_t t;
  uuid_$encode(&u, t);
  return t;
}

// The text form that a UUID written in the standard form prints in.
std::string Text(const char *standard) {
  uuid_$t u{};
  unsigned32 st;
  uuid_$decode(standard, &u, &st);
  EXPECT_EQ(st, 0u) << standard;
  return Text(u);
}

class LbFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_directory();
    ASSERT_FALSE(root_.empty());
    ASSERT_EQ(system(("mkdir -p '" + root_ + "/var/adm/rpc'").c_str()), 0);
    lb__reset_for_tests(root_.c_str());
    rpc_$debug = 0;
  }
  void TearDown() override { lb__reset_for_tests("/opt/dcelocal"); }
  void Write(const char *name, const std::string &bytes) {
    std::ofstream(root_ + "/var/adm/rpc/" + name, std::ios::binary) << bytes;
  }
  std::string root_;
};

TEST_F(LbFile, ObjectFileNeedsThirtySixCharactersAndOneMore) {
  struct Case {
    const char *what;
    const char *bytes;  // null: no file
    const char *uuid;
  } cases[] = {
      {"no file", nullptr, "333b91c5-0000-0000-0d00-008784000000"},
      {"standard form and newline", "01234567-89ab-cdef-0123-456789abcdef\n", "01234567-89ab-cdef-0123-456789abcdef"},
      {"old form and newline", "333b91de0000.0d.00.00.87.84.00.00.00\n", "333b91de-0000-0000-0d00-008784000000"},
      {"36 characters alone", "01234567-89ab-cdef-0123-456789abcdef", "333b91c5-0000-0000-0d00-008784000000"},
      {"not a UUID", "01234567-89ab-cdef-0123-456789abcdeX\n", "333b91c5-0000-0000-0d00-008784000000"},
      {"the rest is not read", "01234567-89ab-cdef-0123-456789abcdef and more", "01234567-89ab-cdef-0123-456789abcdef"},
  };
  for (const Case &c : cases) {
    lb__reset_for_tests(root_.c_str());
    unlink((root_ + "/var/adm/rpc/glb_obj.txt").c_str());
    if (c.bytes) Write("glb_obj.txt", c.bytes);
    uuid_$t u;
    lb_$inq_glb_object(&u);
    EXPECT_EQ(Text(u), Text(c.uuid)) << c.what;
    // Read once: a later change of the file is not seen.
    Write("glb_obj.txt", "11111111-89ab-cdef-0123-456789abcdef\n");
    lb_$inq_glb_object(&u);
    EXPECT_EQ(Text(u), Text(c.uuid)) << c.what;
  }
  lb_$inq_glb_object(nullptr);
}

TEST(LbSiteLine, LinesEndAtTheNewlineOrTheChunk) {
  struct Case {
    std::string chunk;
    unsigned32 taken, len;
  } cases[] = {
      {"ip:#10.0.0.1\nnext", 13, 12}, {"ip:host\r\nnext", 9, 7}, {"\r\n", 2, 0}, {"\n", 1, 0},
      {"ip:cut", 6, 6},               {"a\rb\n", 4, 3},          {"\r", 1, 1},
  };
  for (const Case &c : cases) {
    unsigned32 len = 999;
    EXPECT_EQ(lb__site_line(c.chunk.data(), static_cast<unsigned32>(c.chunk.size()), &len), c.taken) << c.chunk;
    EXPECT_EQ(len, c.len) << c.chunk;
  }
  EXPECT_TRUE(lb__site_line_skipped("# comment", 9));
  EXPECT_TRUE(lb__site_line_skipped(" ip:host", 8));
  EXPECT_TRUE(lb__site_line_skipped("", 0));
  EXPECT_FALSE(lb__site_line_skipped("ip:host", 7));
}

// The lines a search would try, and the traces it printed.
std::vector<std::string> ReadSites(std::string *traces) {
  std::vector<std::string> lines;
  testing::internal::CaptureStdout();
  unsigned32 st;
  lb_open_site_file(&st);
  while (st == 0) {
    char line[kLbSiteChunk + 1];
    unsigned32 len;
    lb__read_site_line(line, &len, &st);
    if (st == 0) {
      EXPECT_EQ(strlen(line), len);
      lines.push_back(line);
    }
  }
  EXPECT_EQ(st, 0x1c010001u);
  lb_close_site_file();
  *traces = testing::internal::GetCapturedStdout();
  return lines;
}

TEST_F(LbFile, SiteFileLinesAndTheirEndings) {
  rpc_$debug = 255;
  const std::string path = root_ + "/var/adm/rpc/glb_site.txt";
  std::string traces;

  Write("glb_site.txt", "# only\n comments\n\n");
  EXPECT_TRUE(lb_site_file_exists());
  EXPECT_EQ(ReadSites(&traces), std::vector<std::string>{});
  EXPECT_EQ(traces, "(find_server_nbrd) no more potential sites\n");

  Write("glb_site.txt", "");
  EXPECT_EQ(ReadSites(&traces), std::vector<std::string>{});
  EXPECT_EQ(traces, "(find_server_nbrd) Error reading '" + path + "' - file is empty\n");

  const std::string long_line(150, 'x');
  Write("glb_site.txt", "ip:#10.0.0.1\r\n# c\n" + long_line + "\nip:last");
  EXPECT_EQ(ReadSites(&traces),
            (std::vector<std::string>{"ip:#10.0.0.1", long_line.substr(0, 100), long_line.substr(100), "ip:last"}));
  EXPECT_EQ(traces, "(find_server_nbrd) no more potential sites\n");

  unlink(path.c_str());
  EXPECT_FALSE(lb_site_file_exists());
  testing::internal::CaptureStdout();
  unsigned32 st;
  lb_open_site_file(&st);
  EXPECT_EQ(st, 0x1c010001u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open '" + path + "', errno=2\n");
}

TEST_F(LbFile, TracesNeedTheDebugFlag) {
  Write("glb_site.txt", "");
  std::string traces;
  ReadSites(&traces);
  EXPECT_EQ(traces, "");
}

TEST_F(LbFile, OptionsPickTheObjectAndTurnOnTraces) {
  struct Case {
    std::vector<const char *> args;
    const char *object;
    unsigned8 debug;
  } cases[] = {
      {{"prog"}, "333b91c5-0000-0000-0d00-008784000000", 0},
      {{"prog", "-1"}, "333b91de-0000-0000-0d00-008784000000", 0},
      {{"prog", "-2", "x"}, "333b91eb-0000-0000-0d00-008784000000", 0},
      {{"prog", "-3"}, "333b91f7-0000-0000-0d00-008784000000", 0},
      {{"prog", "-3", "-1"}, "333b91de-0000-0000-0d00-008784000000", 0},
      {{"prog", "-dl"}, "333b91c5-0000-0000-0d00-008784000000", 255},
      {{"prog", "-DL", "-"}, "333b91c5-0000-0000-0d00-008784000000", 255},
      {{"prog", "-d", "-Dx", "1"}, "333b91c5-0000-0000-0d00-008784000000", 0},
  };
  for (const Case &c : cases) {
    rpc_$debug = 0;
    uuid_$t object, second;
    lb_$parse_args(static_cast<int>(c.args.size()), const_cast<char **>(c.args.data()), &object, &second);
    EXPECT_EQ(Text(object), Text(c.object));
    EXPECT_EQ(Text(second), "333b91de0000.0d.00.00.87.84.00.00.00");
    EXPECT_EQ(rpc_$debug, c.debug);
  }
  const char *args[] = {"prog", "-1"};
  lb_$parse_args(2, const_cast<char **>(args), nullptr, nullptr);
}

TEST_F(LbFile, VersionOptionPrintsTheVersionAndExits) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    in_forked_child = 1;
    dup2(out[1], 1);
    const char *args[] = {"prog", "-v", "-1"};
    lb_$parse_args(3, const_cast<char **>(args), nullptr, nullptr);
    _exit(7);  // not reached when -v works
  }
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(text, std::string(kLbVersionText) + "\n");
}

}  // namespace
