// The icon-archive interface: archives edited slot by slot and written back,
// checked against bytes written out here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawtest.h"
#include "pontal/uiarch.h"
#include "pontal/win32/w32rsrc.h"

using drawtest::ReadFile;
using drawtest::TmpPath;
using drawtest::WriteFile;

namespace {

using Bytes = std::vector<uint8_t>;

void PutBe(Bytes &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

struct Entry {
  char type;
  std::string name;
  Bytes data;
};

Bytes ArchiveBytes(const std::vector<Entry> &entries) {
  Bytes out;
  PutBe(out, 0x0F0E0D0C);
  PutBe(out, static_cast<uint32_t>(entries.size()));
  for (const Entry &e : entries) {
    out.push_back(static_cast<uint8_t>(e.type));
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.push_back(0);
    PutBe(out, static_cast<uint32_t>(e.data.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

const std::vector<Entry> kThree = {{'I', "open", {1, 2, 3}}, {'C', "hand", {4, 5}}, {'B', "logo", {6}}};

IconArchive *ReadBytes(const std::string &file, const Bytes &bytes) {
  const std::string path = TmpPath(file);
  WriteFile(path, bytes);
  return UI_uiapi_IconArchiveRead(path.c_str());
}

Bytes Written(const IconArchive *archive, const std::string &file) {
  const std::string path = TmpPath(file);
  EXPECT_EQ(UI_uiapi_IconArchiveWrite(path.c_str(), archive), 0);
  return ReadFile(path);
}

}  // namespace

TEST(IconArchive, EmptyArchiveReadsBackEmptyAndTakesAnEntryWrittenAsExactBytes) {
  IconArchive *archive = ReadBytes("empty.icn", ArchiveBytes({}));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->count, 0);
  EXPECT_STREQ(archive->name, "empty.icn");
  const uint8_t data[] = {0xAA, 0x00, 0xBB};
  IconArchiveEntry *e = UI_uiapi_IconArchiveAdd(archive, nullptr, UI_ARCH_CURSOR | UI_ARCH_BITMAP | UI_ARCH_MEMORY,
                                                "arrow", data, sizeof data);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, 'C');
  EXPECT_EQ(Written(archive, "one.icn"), ArchiveBytes({{'C', "arrow", {0xAA, 0x00, 0xBB}}}));
  // Emptied again, it writes the header alone, which reads back empty.
  EXPECT_EQ(UI_uiapi_IconArchiveDelete(archive, e), 0);
  EXPECT_EQ(archive->count, 1);
  EXPECT_EQ(Written(archive, "emptied.icn"), ArchiveBytes({}));
  EXPECT_EQ(UI_uiapi_IconArchiveFree(archive), 0);
  archive = UI_uiapi_IconArchiveRead(TmpPath("emptied.icn").c_str());
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->count, 0);
  UI_uiapi_IconArchiveFree(archive);
}

TEST(IconArchive, ReadArchiveRewritesByteIdenticalAndFindsNamesInAnyCase) {
  const Bytes bytes = ArchiveBytes(kThree);
  IconArchive *archive = ReadBytes("three.icn", bytes);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(Written(archive, "three-copy.icn"), bytes);
  IconArchiveEntry *hand = UI_uiapi_IconArchiveGet(archive, "HaNd");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand, &archive->entries[1]);
  EXPECT_EQ(UI_uiapi_IconArchiveGet(archive, "han"), nullptr);
  EXPECT_EQ(UI_uiapi_IconArchiveGet(archive, nullptr), nullptr);
  EXPECT_EQ(UI_uiapi_IconArchiveGet(nullptr, "hand"), nullptr);
  UI_uiapi_IconArchiveFree(archive);
}

TEST(IconArchive, DeletedSlotIsReusedInPlaceAndAnEarlierEmptySlotWinsOverTheEntryGiven) {
  IconArchive *archive = ReadBytes("reuse.icn", ArchiveBytes(kThree));
  ASSERT_NE(archive, nullptr);
  ASSERT_EQ(UI_uiapi_IconArchiveDelete(archive, &archive->entries[1]), 0);
  EXPECT_EQ(UI_uiapi_IconArchiveGet(archive, "hand"), nullptr);
  const uint8_t star[] = {9, 9};
  EXPECT_EQ(UI_uiapi_IconArchiveAdd(archive, nullptr, UI_ARCH_ICON | UI_ARCH_MEMORY, "star", star, 2),
            &archive->entries[1]);
  EXPECT_EQ(Written(archive, "reused.icn"),
            ArchiveBytes({{'I', "open", {1, 2, 3}}, {'I', "star", {9, 9}}, {'B', "logo", {6}}}));

  // Slot 0 emptied; an add naming slot 2 fills slot 0 and leaves slot 2.
  ASSERT_EQ(UI_uiapi_IconArchiveDelete(archive, &archive->entries[0]), 0);
  const uint8_t dot[] = {7};
  EXPECT_EQ(UI_uiapi_IconArchiveAdd(archive, &archive->entries[2], UI_ARCH_BITMAP | UI_ARCH_MEMORY, "dot", dot, 1),
            &archive->entries[0]);
  EXPECT_EQ(Written(archive, "filled.icn"),
            ArchiveBytes({{'B', "dot", {7}}, {'I', "star", {9, 9}}, {'B', "logo", {6}}}));
  // With no empty slot the entry given is replaced.
  EXPECT_EQ(UI_uiapi_IconArchiveAdd(archive, &archive->entries[2], UI_ARCH_MEMORY, "new", dot, 1),
            &archive->entries[2]);
  EXPECT_EQ(archive->entries[2].type, 0);
  EXPECT_STREQ(archive->entries[2].name, "new");
  EXPECT_EQ(archive->count, 3);
  UI_uiapi_IconArchiveFree(archive);
}

TEST(IconArchive, FileDataIsTakenWholeAndAnUnreadableFileLeavesTheSlotUnwritten) {
  IconArchive *archive = ReadBytes("files.icn", ArchiveBytes({}));
  ASSERT_NE(archive, nullptr);
  const std::string content = TmpPath("content.bin");
  WriteFile(content, {0, 1, 2, 3, 4});
  ASSERT_NE(UI_uiapi_IconArchiveAdd(archive, nullptr, UI_ARCH_BITMAP | UI_ARCH_FILE, "file", content.c_str(), 0),
            nullptr);
  IconArchiveEntry *missing = UI_uiapi_IconArchiveAdd(archive, nullptr, UI_ARCH_ICON | UI_ARCH_FILE, "missing",
                                                      TmpPath("no-such-file").c_str(), 0);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->data, nullptr);
  EXPECT_EQ(missing->length, 0u);
  EXPECT_EQ(Written(archive, "files-out.icn"), ArchiveBytes({{'B', "file", {0, 1, 2, 3, 4}}}));
  UI_uiapi_IconArchiveFree(archive);
}

TEST(IconArchive, RefusalsGiveNullOrMinusOneAndAFailedWriteLeavesNoFile) {
  EXPECT_EQ(ReadBytes("bad-magic.icn", {0x0C, 0x0D, 0x0E, 0x0F, 0, 0, 0, 0}), nullptr);
  EXPECT_EQ(ReadBytes("short.icn", {0x0F, 0x0E, 0x0D}), nullptr);
  EXPECT_EQ(UI_uiapi_IconArchiveRead(TmpPath("absent.icn").c_str()), nullptr);
  EXPECT_EQ(UI_uiapi_IconArchiveRead(nullptr), nullptr);

  IconArchive *archive = ReadBytes("refuse.icn", ArchiveBytes(kThree));
  IconArchive *other = ReadBytes("other.icn", ArchiveBytes(kThree));
  ASSERT_NE(archive, nullptr);
  ASSERT_NE(other, nullptr);
  const uint8_t b = 1;
  EXPECT_EQ(UI_uiapi_IconArchiveAdd(nullptr, nullptr, UI_ARCH_MEMORY, "x", &b, 1), nullptr);
  EXPECT_EQ(UI_uiapi_IconArchiveAdd(archive, nullptr, UI_ARCH_MEMORY, nullptr, &b, 1), nullptr);
  EXPECT_EQ(UI_uiapi_IconArchiveAdd(archive, nullptr, UI_ARCH_MEMORY, "x", nullptr, 1), nullptr);
  EXPECT_EQ(archive->count, 3);
  EXPECT_EQ(UI_uiapi_IconArchiveDelete(archive, &other->entries[0]), -1);
  EXPECT_EQ(UI_uiapi_IconArchiveDelete(archive, nullptr), -1);
  EXPECT_EQ(UI_uiapi_IconArchiveDelete(nullptr, &archive->entries[0]), -1);
  EXPECT_STREQ(other->entries[0].name, "open");

  const std::string inMissingFolder = TmpPath("no-folder") + "/out.icn";
  EXPECT_EQ(UI_uiapi_IconArchiveWrite(inMissingFolder.c_str(), archive), -1);
  EXPECT_FALSE(std::filesystem::exists(TmpPath("no-folder")));
  EXPECT_EQ(UI_uiapi_IconArchiveWrite(TmpPath("null.icn").c_str(), nullptr), -1);
  EXPECT_FALSE(std::filesystem::exists(TmpPath("null.icn")));
  EXPECT_EQ(UI_uiapi_IconArchiveFree(nullptr), -1);
  UI_uiapi_IconArchiveFree(archive);
  UI_uiapi_IconArchiveFree(other);
}

TEST(IconArchive, LoadRefRegistersTheFileAsASourceAndUnloadRefTakesItBack) {
  const std::string path = TmpPath("source.icn");
  WriteFile(path, ArchiveBytes(kThree));
  const int32_t sources = UI_uiapi_IconArchiveLoadRef(path.c_str());
  EXPECT_GE(sources, 3);  // the system source, the executable, this file
  EXPECT_EQ(UI_uiapi_IconArchiveUnloadRef("source.icn"), 0);
  EXPECT_EQ(UI_uiapi_IconArchiveLoadRef(path.c_str()), sources);
  UIP_win32_ResourceSourcesReset();
}
