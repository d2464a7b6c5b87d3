// The message catalogs, formatting with the catalogs' 32-bit longs, the
// exception classes and their text ownership, and the fatal-error handler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/plat.h"
#include "platform/winuser.h"
#include "zt/ztmsg.h"

namespace {

struct Row {
  uint32_t id;
  const char *text;
};

// The catalogs as the library must hold them, written out here.
const Row kTools[] = {
    {0x2000, "[ALLOCOUT] %s destructor called with allocation outstanding"},
    {0x2001, "[BADRE] Attempt to use invalid regular expression"},
    {0x2002, "[CRABS] ZTFactory: attempting to create abstract class with ID %hu (0x%hx)"},
    {0x2003, "[FLIST] Free list size error: expected %ld, got %ld"},
    {0x2004, "[ID] Unexpected class ID %hu; should be %hu"},
    {0x2005, "[INDEX] Index (%u) out of range [0->%u]"},
    {0x2006, "[LOCK] Locked object deleted"},
    {0x2007, "[LONGINDEX] Long index (%lu) out of range [0->%lu]"},
    {0x2008, "[MAGIC] Bad magic number: %ld (should be %ld)"},
    {0x2009, "[NEVECL] Unequal vector lengths: %u versus %u"},
    {0x200a, "[NOCREATE] ZTFactory: no create function for class with ID %hu (0x%hx)"},
    {0x200b, "[NOTALLOW] Function not allowed for derived class"},
    {0x200c, "[READERR] Read error"},
    {0x200d, "[REF] Bad persistence reference"},
    {0x200e, "[SEEKERR] Seek error"},
    {0x200f, "[STREAM] Bad input stream"},
    {0x2010, "[SUBSTRING] Illegal substring (%d, %u) from %u element ZTCString"},
    {0x2011, "[UNLOCK] Improper use of locked object"},
    {0x2012, "[WRITEERR] Write error"},
    {0x2013, "[INDEXERR] Illegal Index (%u) for collection or string with %u elements"},
    {0x2014, "[NPOSINDEX] The value ZT_NPOS cannot be used as an index."},
    {0x2015, "[NOPERSIST] Persistence not implemented for type %s."},
    {0x2016, "[CRABSS] ZTFactory: attempting to create abstract class with StringID %s."},
    {0x2017, "[NOCREATES] ZTFactory: no create function for class with StringID %s."},
};

const Row kCore[] = {
    {0x1000, "[EOF] EOF on input"},
    {0x1001, "[GENERIC] Generic error number %d; %s"},
    {0x1002, "[INVADDR] Invalid address: %lx"},
    {0x1003, "[LOCK] Unable to lock memory"},
    {0x1004, "[NOINIT] Memory allocated without being initialized"},
    {0x1005, "[NOMEM] No memory"},
    {0x1006, "[OPERR] Could not open file %s"},
    {0x1007, "[OUTALLOC] Memory released with allocations still outstanding"},
    {0x1008, "[OVFLOW] Overflow error -> \"%.*s\" <- (%u max characters)"},
    {0x1009, "[STREAM] Bad input stream"},
    {0x100a, "[SYNSTREAM] Syntax error in input stream: expected %s, got %s"},
};

template <size_t N>
void ExpectCatalog(std::span<const ZTMessageDescriptor> catalog, const Row (&rows)[N], const char *name) {
  ASSERT_EQ(catalog.size(), N);
  for (size_t i = 0; i < N; ++i) {
    EXPECT_STREQ(catalog[i].catalog, name) << i;
    EXPECT_EQ(catalog[i].id, rows[i].id) << i;
    EXPECT_STREQ(catalog[i].text, rows[i].text) << std::hex << rows[i].id;
  }
}

std::string Formatted(const ZTMessageText &t) {
  return t.text();
}

TEST(ZTMessages, CatalogsHoldEveryMessageWithItsExactText) {
  ExpectCatalog(zttoolsCatalog(), kTools, "zttools7.0");
  ExpectCatalog(ztcoreCatalog(), kCore, "ztcore7.0");
}

TEST(ZTMessages, AccessorsGiveTheirCatalogRow) {
  EXPECT_EQ(&zttools_ALLOCOUT(), &zttoolsCatalog()[0]);
  EXPECT_EQ(&zttools_CRABSS(), &zttoolsCatalog()[22]);
  EXPECT_EQ(&zttools_NOCREATES(), &zttoolsCatalog()[23]);
  EXPECT_EQ(zttools_LOCK().id, 0x2006u);
  EXPECT_EQ(ztcore_LOCK().id, 0x1003u);
  EXPECT_EQ(ztcore_EOF().id, 0x1000u);
  EXPECT_EQ(&ztcore_SYNSTREAM(), &ztcoreCatalog()[10]);
}

TEST(ZTMessages, LongsAreThirtyTwoBitValues) {
  EXPECT_EQ(Formatted(ztFormatMessage(zttools_MAGIC(), 1u, 0x8888u)),
            "[MAGIC] Bad magic number: 1 (should be 34952)");
  EXPECT_EQ(Formatted(ztFormatMessage(zttools_MAGIC(), 0xFFFFFFFFu, 0x8888u)),
            "[MAGIC] Bad magic number: -1 (should be 34952)");
  EXPECT_EQ(Formatted(ztFormatMessage(zttools_LONGINDEX(), 0xFFFFFFFFu, 7u)),
            "[LONGINDEX] Long index (4294967295) out of range [0->7]");
  EXPECT_EQ(Formatted(ztFormatMessage(ztcore_INVADDR(), 0xDEADBEEFu)), "[INVADDR] Invalid address: deadbeef");
}

TEST(ZTMessages, FormatsTheLibrarysOwnErrors) {
  EXPECT_EQ(Formatted(ztFormatMessage(zttools_INDEXERR(), 5u, 3u)),
            "[INDEXERR] Illegal Index (5) for collection or string with 3 elements");
  EXPECT_EQ(Formatted(ztFormatMessage(zttools_NOCREATE(), 0x888Fu, 0x888Fu)),
            "[NOCREATE] ZTFactory: no create function for class with ID 34959 (0x888f)");
  EXPECT_EQ(
      Formatted(ztFormatMessage(ztcore_OVFLOW(), 33, "Buffer may not resize larger than", 0xFFFFFFFFu)),
      "[OVFLOW] Overflow error -> \"Buffer may not resize larger than\" <- (4294967295 max characters)");
  EXPECT_EQ(Formatted(ztFormatMessage(zttools_NPOSINDEX())),
            "[NPOSINDEX] The value ZT_NPOS cannot be used as an index.");
}

TEST(ZTMessages, TextsLongerThanTheOldBufferAreKeptWhole) {
  const std::string name(2000, 'x');
  const std::string text = Formatted(ztFormatMessage(zttools_NOPERSIST(), name.c_str()));
  EXPECT_EQ(text, "[NOPERSIST] Persistence not implemented for type " + name + ".");
}

TEST(ZTExceptions, ClassesAreCaughtByTheirBases) {
  const ZTMessageText text = ztFormatMessage(zttools_REF());
  try {
    ztThrow(ZTBoundsErr(text));
  } catch (const ZTInternalErr &e) {
    EXPECT_STREQ(e.why(), "[REF] Bad persistence reference");
  }
  try {
    ztThrow(ZTBoundsErr(text));
  } catch (const ZTxmsg &e) {
    EXPECT_NE(dynamic_cast<const ZTBoundsErr *>(&e), nullptr);
  }
  // An external error passes a handler for internal errors by.
  bool internal = false, base = false;
  try {
    try {
      ztThrow(ZTExternalErr(text));
    } catch (const ZTInternalErr &) {
      internal = true;
    }
  } catch (const ZTxmsg &) {
    base = true;
  }
  EXPECT_FALSE(internal);
  EXPECT_TRUE(base);
}

TEST(ZTExceptions, ThrowThrowsACopyOfItsOwnClass) {
  const ZTExternalErr original(ztFormatMessage(zttools_STREAM()));
  try {
    ztThrow(original);
  } catch (const ZTExternalErr &e) {
    EXPECT_NE(&e, &original);
    EXPECT_NE(e.text, original.text);
    EXPECT_STREQ(e.why(), original.why());
  }
}

TEST(ZTExceptions, CopiesOwnTheirTextOrShareABorrowedOne) {
  auto *first = new ZTInternalErr(ztFormatMessage(zttools_REF()));
  EXPECT_EQ(first->ownsText, 1u);
  const ZTInternalErr copy(*first);
  EXPECT_EQ(copy.ownsText, 1u);
  EXPECT_NE(copy.text, first->text);
  delete first;
  EXPECT_STREQ(copy.why(), "[REF] Bad persistence reference");

  static const char kStatic[] = "static text";
  const ZTxmsg borrowed(kStatic);
  const ZTxmsg shared(borrowed);
  EXPECT_EQ(shared.ownsText, 0u);
  EXPECT_EQ(shared.text, kStatic);

  ZTxmsg assigned(kStatic);
  assigned = copy;
  EXPECT_EQ(assigned.ownsText, 1u);
  EXPECT_NE(assigned.text, copy.text);
  EXPECT_STREQ(assigned.why(), copy.why());
}

// Prints the box the handler showed when the process ends.
void PrintLastBox() {
  const char *caption = nullptr, *text = nullptr;
  UINT type = 0;
  if (plat_message_box_last(&caption, &text, &type))
    std::fprintf(stderr, "box caption=%s text=%s type=0x%X\n", caption, text, type);
}

TEST(ZTFatalErrorHandlerDeathTest, ShowsTheTextInAStopBoxAndExitsWithOne) {
  EXPECT_EQ(ztErrorHandler, &ZTFatalErrorHandler);
  EXPECT_EXIT(
      {
        // A first box makes the platform's record of boxes, which then
        // outlives the report made at exit.
        MessageBoxA(nullptr, "first", "First", MB_OK);
        std::atexit(PrintLastBox);
        ztErrorHandler(ZTExternalErr(ztFormatMessage(zttools_MAGIC(), 1u, 0x8888u)));
      },
      testing::ExitedWithCode(1),
      "box caption=Fatal Error text=\\[MAGIC\\] Bad magic number: 1 \\(should be 34952\\) type=0x2010");
}

}  // namespace
