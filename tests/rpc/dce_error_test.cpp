// Status texts: the built-in texts, catalogues that have or lack a message,
// unknown facilities, and the exact catalogue candidates of the search.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rpc/dce_error.h"
#include "rpc_test.h"

namespace {

std::vector<std::string> *tried = nullptr;

dce_msg_cat_handle_t record_candidate(const char *path) {
  tried->push_back(path);
  return DCE_MSG_CAT_NONE;
}

// Each case searches from an empty directory of its own; the loader, the
// working directory and the search's variables are put back for the cases
// after it.
class StatusTexts : public RpcTest {
 protected:
  void SetUp() override {
    RpcTest::SetUp();
    unsetenv("NLSPATH");
    unsetenv("DCEDIR");
    unsetenv("LANG");
    loader_ = dce_msg_cat_loader;
    char *cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    cwd_ = cwd;
    free(cwd);
    dir = test_directory();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(chdir(dir.c_str()), 0);  // no catalogue in the current directory
  }
  void TearDown() override {
    dce_msg_cat_loader = loader_;
    tried = nullptr;
    if (!cwd_.empty()) {
      EXPECT_EQ(chdir(cwd_.c_str()), 0);
    }
  }
  void record() {
    tried = &candidates;
    dce_msg_cat_loader = record_candidate;
  }
  std::string text_of(unsigned32 status, int *st) {
    dce_error_string_t text;
    dce_error_inq_text(status, text, st);
    return reinterpret_cast<char *>(text);
  }
  std::string dir;
  std::vector<std::string> candidates;

 private:
  dce_msg_cat_handle_t (*loader_)(const char *path) = nullptr;
  std::string cwd_;
  SavedEnvironment environment_{"NLSPATH", "DCEDIR", "LANG"};
};

struct Case {
  unsigned32 status;
  const char *text;
  int status_out;
};

void check(const char *title, const Case *cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    int st = 99;
    dce_error_string_t text;
    dce_error_inq_text(cases[i].status, text, &st);
    EXPECT_STREQ(reinterpret_cast<char *>(text), cases[i].text) << title << " " << std::hex << cases[i].status;
    EXPECT_EQ(st, cases[i].status_out) << title << " " << std::hex << cases[i].status;
  }
}

TEST_F(StatusTexts, TextsWithAndWithoutACatalogue) {
  const Case without[] = {
      {0x16c9a01au, "status 16c9a01a (dce / rpc)", 0},
      {0x177db032u, "Invalid parameter to operation (dce / thd)", 0},
      {0x177db004u, "status 177db004 (dce / thd)", 0},
      {0x177db080u, "Unknown status code 0x%1$08X (dce / thd)", 0},
      {0x377db032u, "status 377db032 (unknown facility)", -1},
      {0x0u, "successful completion", 0},
      {0x2c9a01au & 0x0fffffffu, "status 02c9a01a (unknown facility)", -1},
  };
  check("without", without, sizeof without / sizeof *without);

  ASSERT_TRUE(make_catalogue(dir + "/cats/dcerpc.cat", {})) << "needs gencat";
  ASSERT_TRUE(make_catalogue(dir + "/cats/dcerpc.cat", {{26, "Internal coding error"}}));
  ASSERT_TRUE(make_catalogue(dir + "/cats/dcethd.cat", {{0x30, "Cancelled from the catalogue"}}));
  setenv("NLSPATH", (dir + "/cats/@N").c_str(), 1);
  const Case with[] = {
      {0x16c9a01au, "Internal coding error (dce / rpc)", 0},
      {0x16c9a01bu, "status 16c9a01b (dce / rpc)", -1},
      {0x177db030u, "Cancelled from the catalogue (dce / thd)", 0},
      // The catalogue opens but lacks the message: no built-in text then.
      {0x177db032u, "status 177db032 (dce / thd)", -1},
      {0x26c9a01au, "status 26c9a01a (dfs / rpc)", 0},
      {0x377db032u, "status 377db032 (unknown facility)", -1},
  };
  check("with", with, sizeof with / sizeof *with);
}

TEST_F(StatusTexts, LongCatalogueMessagesAreCutTo254Characters) {
  std::string long_text(300, 'x');
  ASSERT_TRUE(make_catalogue(dir + "/dcerpc.cat", {{1, long_text}}));
  setenv("NLSPATH", (dir + "/@N").c_str(), 1);
  int st;
  std::string text = text_of(0x16c9a001u, &st);
  EXPECT_EQ(text, std::string(254, 'x') + " (dce / rpc)");
  EXPECT_EQ(text.size() + 1, static_cast<size_t>(dce_c_error_string_len));
}

TEST_F(StatusTexts, NlspathElementsAreTriedInOrderWithLangAndName) {
  record();
  setenv("NLSPATH", "C:\\dce\\nls\\@L\\@N;D:\\msg\\@N", 1);
  setenv("LANG", "en", 1);
  int st;
  EXPECT_EQ(text_of(0x16c9a01au, &st), "status 16c9a01a (dce / rpc)");
  const std::vector<std::string> expected = {"C:/dce/nls/en/dcerpc.cat", "D:/msg/dcerpc.cat"};
  EXPECT_EQ(candidates, expected);
}

TEST_F(StatusTexts, DcedirAloneGivesOneCandidate) {
  record();
  setenv("DCEDIR", "/opt/dce", 1);
  int st;
  text_of(0x177db032u, &st);
  const std::vector<std::string> expected = {"/opt/dce/bin/dcethd.cat"};
  EXPECT_EQ(candidates, expected);
}

TEST_F(StatusTexts, WithoutAPathTheBareNameThenTheFixedPlace) {
  record();
  int st;
  text_of(0x16c9a01au, &st);
  const std::vector<std::string> expected = {"dcerpc.cat", "/dce/bin/dcerpc.cat"};
  EXPECT_EQ(candidates, expected);
}

TEST_F(StatusTexts, ExpansionRulesOfPathElements) {
  setenv("LANG", "de@N", 1);  // an inserted value is not scanned again
  char candidate[DCE_MSG_PATH_MAX];
  const char *rest = dce_msg_cat_next_path("a/@L/@X@N;b", candidate, "n.cat");
  EXPECT_STREQ(candidate, "a/de@N/@Xn.cat");
  EXPECT_STREQ(rest, "b");
  rest = dce_msg_cat_next_path(rest, candidate, "n.cat");
  EXPECT_STREQ(candidate, "b");
  EXPECT_EQ(rest, nullptr);
  unsetenv("LANG");
  dce_msg_cat_next_path("@L@N", candidate, "n.cat");
  EXPECT_STREQ(candidate, "n.cat");
}

TEST_F(StatusTexts, CandidatesOver256BytesAreSkipped) {
  record();
  std::string too_long = "/" + std::string(250, 'd') + "/@N";
  setenv("NLSPATH", (too_long + ";/short/@N").c_str(), 1);
  int st;
  text_of(0x16c9a01au, &st);
  const std::vector<std::string> expected = {"/short/dcerpc.cat"};
  EXPECT_EQ(candidates, expected);
}

TEST_F(StatusTexts, CatalogueGetFallsBackToTheDefault) {
  EXPECT_STREQ(dce_msg_cat_get(DCE_MSG_CAT_NONE, 1, 5, "dflt"), "dflt");
  ASSERT_TRUE(make_catalogue(dir + "/x.cat", {{5, "five"}}));
  dce_msg_cat_handle_t h = dce_msg_cat_open((dir + "/x.cat").c_str(), 0);
  ASSERT_NE(h, DCE_MSG_CAT_NONE);
  EXPECT_STREQ(dce_msg_cat_get(h, 1, 5, "dflt"), "five");
  EXPECT_STREQ(dce_msg_cat_get(h, 1, 6, "dflt"), "dflt");
  EXPECT_EQ(dce_msg_cat_close(h), 0);
}

}  // namespace
