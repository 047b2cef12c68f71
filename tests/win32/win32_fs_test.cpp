// The Win32 services on a real folder (run under Wine or Windows): attributes as Windows gives
// them, dates around the cutoff, read-only files kept, paths past 260 characters, the log's
// single writer.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/utf16.h"
#include "platform/clock.h"
#include "platform/cp932_codec.h"
#include "platform/date_separators.h"
#include "platform/folder_chain.h"
#include "platform/fs.h"
#include "platform/log_file.h"
#include "platform/win32/dos_file_time.h"
#include "platform/win32/long_path.h"
#include "platform/win32/search_listing.h"
#include "platform/win32/wide.h"
#include "tests/win32/utc_of_local.h"

namespace qm {
namespace {

std::wstring W(const std::string& s) {
  return Wide(s);
}

// True for an existing entry that is not a folder.
bool FileExists(const std::string& path) {
  const DWORD a = GetFileAttributesW(LongPath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A fresh folder under the temporary folder, removed with all it holds.
class Win32Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, tmp), 0u);
    root_ = Utf16ToUtf8(reinterpret_cast<const char16_t*>(tmp)) + "qm_win32_" +
            std::to_string(GetCurrentProcessId()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    RemoveAll(Long(root_));  // left by an earlier run that stopped half-way
    ASSERT_TRUE(CreateDirectoryW(Long(root_).c_str(), nullptr));
  }
  void TearDown() override { RemoveAll(Long(root_)); }

  static std::wstring Long(const std::string& path) { return L"\\\\?\\" + W(path); }

  static void RemoveAll(const std::wstring& path) {
    WIN32_FIND_DATAW d{};
    const HANDLE s = FindFirstFileW((path + L"\\*").c_str(), &d);
    if (s != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = d.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = path + L"\\" + name;
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveAll(child);
        } else {
          DeleteFileW(child.c_str());
        }
      } while (FindNextFileW(s, &d));
      FindClose(s);
    }
    RemoveDirectoryW(path.c_str());
  }

  std::string Path(const std::string& rel) const { return root_ + "\\" + rel; }

  void MakeFile(const std::string& rel, const SYSTEMTIME& localWrite) {
    const HANDLE h = CreateFileW(Long(Path(rel)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << rel;
    FILETIME utc{};
    ASSERT_TRUE(UtcOfLocalTime(localWrite, utc));
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &utc));
    CloseHandle(h);
  }

  std::vector<FoundEntry> List(FileSystem::Handle h) {
    std::vector<FoundEntry> found;
    EXPECT_TRUE(fs_.ReadFolder(h, [&](FoundEntry&& e) { found.push_back(std::move(e)); }));
    return found;
  }

  static const FoundEntry* Named(const std::vector<FoundEntry>& list, const std::string& name) {
    for (const auto& e : list) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }

  static SYSTEMTIME Local(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
    SYSTEMTIME t{};
    t.wYear = y, t.wMonth = mo, t.wDay = d, t.wHour = h, t.wMinute = mi, t.wSecond = s;
    return t;
  }

  static uint32_t Dos(int y, int mo, int d, int h, int mi, int s) {
    return PackDosClamped(ClampedCivil(y, mo, d, h, mi, s, 0));
  }

  // The file id of the folder a path opens as the target.
  uint64_t IdOf(const std::string& path) {
    const FileSystem::Handle h = fs_.OpenFolder(path);
    FolderId id;
    const bool ok = h >= 0 && fs_.Identify(h, id);
    if (h >= 0) fs_.Close(h);
    return ok ? id.ino : 0;
  }

  FileSystem& fs_ = SystemFileSystem();
  std::string root_;
};

TEST_F(Win32Folder, ListsTheAttributeWordAndLocalDosTimes) {
  MakeFile("plain.txt", Local(2024, 5, 6, 7, 8, 10));
  MakeFile("hidden.txt", Local(2024, 5, 6, 7, 8, 10));
  MakeFile("ro.txt", Local(1975, 1, 1, 0, 0, 0));
  ASSERT_TRUE(SetFileAttributesW(Long(Path("hidden.txt")).c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(SetFileAttributesW(Long(Path("ro.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateDirectoryW(Long(Path("sub")).c_str(), nullptr));

  const FileSystem::Handle h = fs_.OpenFolder(root_);
  ASSERT_GE(h, 0);
  const auto found = List(h);
  fs_.Close(h);
  ASSERT_EQ(found.size(), 4u);
  ASSERT_NE(Named(found, "plain.txt"), nullptr);
  EXPECT_EQ(Named(found, "plain.txt")->fileDate, Dos(2024, 5, 6, 7, 8, 10));
  EXPECT_EQ(Named(found, "hidden.txt")->attr, kAttrHidden | kAttrArchive);
  EXPECT_EQ(Named(found, "ro.txt")->attr & kAttrReadOnly, kAttrReadOnly);
  // Before 1980: the first DOS time.
  EXPECT_EQ(Named(found, "ro.txt")->fileDate, Dos(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(Named(found, "sub")->attr & kAttrFolder, kAttrFolder);
  EXPECT_NE(Named(found, "sub")->ino, 0u);
}

TEST_F(Win32Folder, DeletesOnlyWhatIsStillOlderThanTheCutoffAndNotReadOnly) {
  const uint32_t cutoff = Dos(2024, 5, 6, 0, 0, 0);
  MakeFile("before.txt", Local(2024, 5, 5, 23, 59, 58));
  MakeFile("at.txt", Local(2024, 5, 6, 0, 0, 0));
  MakeFile("ro.txt", Local(2000, 1, 1, 0, 0, 0));
  ASSERT_TRUE(SetFileAttributesW(Long(Path("ro.txt")).c_str(), FILE_ATTRIBUTE_READONLY));

  const FileSystem::Handle h = fs_.OpenFolder(root_);
  ASSERT_GE(h, 0);
  const auto found = List(h);
  for (const char* name : {"before.txt", "at.txt", "ro.txt"}) {
    const FoundEntry* e = Named(found, name);
    ASSERT_NE(e, nullptr) << name;
    fs_.RemoveFileIfOlder(h, name, e->dev, e->ino, cutoff);
  }
  EXPECT_FALSE(FileExists(Path("before.txt")));
  EXPECT_TRUE(FileExists(Path("at.txt")));
  EXPECT_TRUE(FileExists(Path("ro.txt")));

  // A file made newer after the listing stays.
  MakeFile("touched.txt", Local(2001, 1, 1, 0, 0, 0));
  FoundEntry listed;
  ASSERT_TRUE(fs_.StatEntry(h, "touched.txt", listed));
  const HANDLE t = CreateFileW(Long(Path("touched.txt")).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ASSERT_TRUE(SetFileTime(t, nullptr, nullptr, &now));
  CloseHandle(t);
  EXPECT_FALSE(fs_.RemoveFileIfOlder(h, "touched.txt", listed.dev, listed.ino, cutoff));
  EXPECT_TRUE(FileExists(Path("touched.txt")));
  fs_.Close(h);
}

// The listing carries every entry's file id, so a file or folder put in the place of a listed one
// (same name, old date) is told apart at the moment of deletion.
TEST_F(Win32Folder, WhatTookALaterPlaceOfAListedEntryStays) {
  MakeFile("old.txt", Local(2000, 1, 1, 0, 0, 0));
  ASSERT_TRUE(CreateDirectoryW(Long(Path("gone")).c_str(), nullptr));
  const FileSystem::Handle h = fs_.OpenFolder(root_);
  ASSERT_GE(h, 0);
  const auto found = List(h);
  const FoundEntry* file = Named(found, "old.txt");
  const FoundEntry* folder = Named(found, "gone");
  ASSERT_TRUE(file && folder);
  ASSERT_NE(file->ino, 0u);
  FoundEntry now;
  ASSERT_TRUE(fs_.StatEntry(h, "old.txt", now));
  EXPECT_EQ(now.ino, file->ino);
  EXPECT_EQ(now.dev, file->dev);

  // Replaced: a new file of the same name and date, a new folder of the same name.
  ASSERT_TRUE(DeleteFileW(Long(Path("old.txt")).c_str()));
  MakeFile("spare.txt", Local(2000, 1, 1, 0, 0, 0));  // takes no id the old file had
  MakeFile("old.txt", Local(2000, 1, 1, 0, 0, 0));
  ASSERT_TRUE(RemoveDirectoryW(Long(Path("gone")).c_str()));
  ASSERT_TRUE(CreateDirectoryW(Long(Path("spare")).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Long(Path("gone")).c_str(), nullptr));
  const uint32_t cutoff = Dos(2024, 1, 1, 0, 0, 0);
  EXPECT_FALSE(fs_.RemoveFileIfOlder(h, "old.txt", file->dev, file->ino, cutoff));
  EXPECT_FALSE(fs_.RemoveFolderIfSame(h, "gone", folder->dev, folder->ino));
  EXPECT_TRUE(FileExists(Path("old.txt")));
  EXPECT_TRUE(fs_.FolderExists(Path("gone")));

  // The ones there now go.
  const auto again = List(h);
  const FoundEntry* newFile = Named(again, "old.txt");
  const FoundEntry* newFolder = Named(again, "gone");
  ASSERT_TRUE(newFile && newFolder);
  EXPECT_TRUE(fs_.RemoveFileIfOlder(h, "old.txt", newFile->dev, newFile->ino, cutoff));
  EXPECT_TRUE(fs_.RemoveFolderIfSame(h, "gone", newFolder->dev, newFolder->ino));
  EXPECT_FALSE(FileExists(Path("old.txt")));
  EXPECT_FALSE(fs_.FolderExists(Path("gone")));
  fs_.Close(h);
}

TEST_F(Win32Folder, AFolderIsRemovedOnlyWhenEmptyAndNeverAFile) {
  ASSERT_TRUE(CreateDirectoryW(Long(Path("full")).c_str(), nullptr));
  MakeFile("full\\in.txt", Local(2000, 1, 1, 0, 0, 0));
  MakeFile("plain.txt", Local(2000, 1, 1, 0, 0, 0));
  ASSERT_TRUE(SetFileAttributesW(Long(Path("plain.txt")).c_str(), FILE_ATTRIBUTE_HIDDEN));
  const FileSystem::Handle h = fs_.OpenFolder(root_);
  ASSERT_GE(h, 0);
  const auto found = List(h);
  const FoundEntry* full = Named(found, "full");
  const FoundEntry* plain = Named(found, "plain.txt");  // attribute 2: a folder by its word
  ASSERT_TRUE(full && plain);
  EXPECT_FALSE(fs_.RemoveFolderIfSame(h, "full", full->dev, full->ino));
  EXPECT_FALSE(fs_.RemoveFolderIfSame(h, "plain.txt", plain->dev, plain->ino));
  EXPECT_TRUE(FileExists(Path("full\\in.txt")));
  EXPECT_TRUE(FileExists(Path("plain.txt")));
  fs_.Close(h);
}

// A junction (mount point reparse point) at `path` leading to the folder `target`.
bool MakeJunction(const std::string& path, const std::string& target) {
  if (!CreateDirectoryW(W("\\\\?\\" + path).c_str(), nullptr)) return false;
  const HANDLE h =
      CreateFileW(W("\\\\?\\" + path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool made = false;
  if (h != INVALID_HANDLE_VALUE) {
    const std::wstring substitute = W("\\??\\" + target);
    const std::wstring print = W(target);
    const size_t names = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    // The mount point layout: tag, length, reserved, then four offsets and the two names.
    std::vector<char> data(8 + 8 + names);
    auto put16 = [&data](size_t at, size_t v) {
      data[at] = static_cast<char>(v & 0xFF);
      data[at + 1] = static_cast<char>(v >> 8 & 0xFF);
    };
    const DWORD tag = 0xA0000003;  // IO_REPARSE_TAG_MOUNT_POINT
    memcpy(data.data(), &tag, 4);
    put16(4, 8 + names);
    put16(8, 0);
    put16(10, substitute.size() * sizeof(wchar_t));
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));
    put16(14, print.size() * sizeof(wchar_t));
    memcpy(data.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    memcpy(data.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
           (print.size() + 1) * sizeof(wchar_t));
    DWORD got = 0;
    made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                           nullptr, 0, &got, nullptr);
    CloseHandle(h);
  }
  if (!made) RemoveDirectoryW(W("\\\\?\\" + path).c_str());
  return made && (GetFileAttributesW(W("\\\\?\\" + path).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A link inside the target to a folder outside it: listed with its reparse bit, never entered,
// never removed as a folder, and nothing behind it touched.
TEST_F(Win32Folder, LinksAreListedButNeverFollowed) {
  const std::string outside = root_ + "_outside";
  RemoveAll(Long(outside));  // left by an earlier run that failed
  ASSERT_TRUE(CreateDirectoryW(Long(outside).c_str(), nullptr));
  const HANDLE f = CreateFileW(Long(outside + "\\keep.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  const bool linked = MakeJunction(Path("link"), outside) ||
                      (CreateSymbolicLinkW(Long(Path("link")).c_str(), Long(outside).c_str(),
                                           SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* unprivileged */) &&
                       GetFileAttributesW(Long(Path("link")).c_str()) != INVALID_FILE_ATTRIBUTES);
  if (!linked) {
    RemoveAll(Long(outside));
    GTEST_SKIP() << "this system makes neither junctions nor folder links";
  }
  const FileSystem::Handle h = fs_.OpenFolder(root_);
  ASSERT_GE(h, 0);
  const auto found = List(h);
  const FoundEntry* link = Named(found, "link");
  std::string names;
  for (const auto& e : found) names += e.name + " ";
  ASSERT_NE(link, nullptr) << names;
  EXPECT_EQ(link->attr & kAttrReparse, kAttrReparse);
  EXPECT_LT(fs_.OpenSubfolder(h, "link"), 0);
  EXPECT_FALSE(fs_.RemoveFolderIfSame(h, "link", link->dev, link->ino));
  EXPECT_FALSE(fs_.RemoveFolder(h, "link"));
  fs_.Close(h);
  EXPECT_TRUE(FileExists(outside + "\\keep.txt"));
  RemoveDirectoryW(Long(Path("link")).c_str());
  RemoveAll(Long(outside));
}

// NTFS names are UTF-16 without a check: a lone surrogate survives the listing, deletes through
// the same name and shows as an escape in the log, never lost or merged with another name.
TEST_F(Win32Folder, ALoneSurrogateInANameIsKeptAndEscaped) {
  const std::wstring name = std::wstring(L"lone") + static_cast<wchar_t>(0xD800) + L".txt";
  const HANDLE f = CreateFileW((Long(root_) + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system refuses such a name";
  CloseHandle(f);
  const FileSystem::Handle h = fs_.OpenFolder(root_);
  ASSERT_GE(h, 0);
  const auto found = List(h);
  ASSERT_EQ(found.size(), 1u);
  const std::string& listed = found[0].name;
  if (listed != "lone\xED\xA0\x80.txt") {
    fs_.Close(h);
    GTEST_SKIP() << "this file system changed the name to " << EncodeCp932(listed);
  }
  EXPECT_EQ(EncodeCp932(listed), "lone\\x{ED}\\x{A0}\\x{80}.txt");
  EXPECT_TRUE(fs_.RemoveFileIfOlder(h, listed, found[0].dev, found[0].ino, 0xFFFFFFFF));
  EXPECT_TRUE(List(h).empty());
  fs_.Close(h);
}

TEST_F(Win32Folder, WorksPastTwoHundredSixtyCharacters) {
  std::string rel;
  for (int i = 0; i < 6; ++i) {
    rel += (i ? "\\" : "") + std::string(60, static_cast<char>('a' + i));
    ASSERT_TRUE(CreateDirectoryW(Long(Path(rel)).c_str(), nullptr)) << i;
  }
  MakeFile(rel + "\\old.txt", Local(2000, 1, 1, 0, 0, 0));
  ASSERT_GT(Path(rel).size(), 300u);
  EXPECT_TRUE(fs_.FolderExists(Path(rel)));
  EXPECT_TRUE(FileExists(Path(rel + "\\old.txt")));

  FileSystem::Handle h = fs_.OpenFolder(root_);
  std::vector<FileSystem::Handle> chain{h};
  for (int i = 0; i < 6 && h >= 0; ++i) {
    h = fs_.OpenSubfolder(h, std::string(60, static_cast<char>('a' + i)));
    chain.push_back(h);
  }
  ASSERT_GE(h, 0);
  const auto found = List(h);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(
      fs_.RemoveFileIfOlder(h, "old.txt", found[0].dev, found[0].ino, Dos(2024, 1, 1, 0, 0, 0)));
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) fs_.Close(*it);
  EXPECT_FALSE(FileExists(Path(rel + "\\old.txt")));
}

TEST_F(Win32Folder, AHeldFolderCannotBeRenamed) {
  ASSERT_TRUE(CreateDirectoryW(Long(Path("held")).c_str(), nullptr));
  const FileSystem::Handle root = fs_.OpenFolder(root_);
  const FileSystem::Handle held = fs_.OpenSubfolder(root, "held");
  ASSERT_GE(held, 0);
  EXPECT_FALSE(MoveFileW(Long(Path("held")).c_str(), Long(Path("moved")).c_str()));
  fs_.Close(held);
  fs_.Close(root);
}

// The target is the folder "path\*.*" names: blanks that end its last name are part of it
// (GetFullPathNameW on the bare name drops them), and a bare drive is the drive's root, not
// its current folder. The scan, every deletion and the existence test open it alike.
TEST_F(Win32Folder, TheTargetIsTheFolderItsSearchPatternNames) {
  ASSERT_TRUE(CreateDirectoryW(Long(Path("tmp ")).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Long(Path("tmp")).c_str(), nullptr));
  const FileSystem::Handle root = fs_.OpenFolder(root_);
  ASSERT_GE(root, 0);
  const auto found = List(root);
  fs_.Close(root);
  ASSERT_TRUE(Named(found, "tmp ") && Named(found, "tmp"));
  EXPECT_EQ(IdOf(Path("tmp ")), Named(found, "tmp ")->ino);
  EXPECT_EQ(IdOf(Path("tmp")), Named(found, "tmp")->ino);
  EXPECT_EQ(IdOf(Path("tmp ") + "\\"), Named(found, "tmp ")->ino);
  ASSERT_TRUE(RemoveDirectoryW(Long(Path("tmp ")).c_str()));
  EXPECT_FALSE(fs_.FolderExists(Path("tmp ")));  // not the sibling without the blank
  EXPECT_TRUE(fs_.FolderExists(Path("tmp")));

  // The process's current folder lies below the drive's root.
  wchar_t before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(W(Path("tmp")).c_str()));
  const std::string drive = root_.substr(0, 2);
  ASSERT_EQ(drive[1], ':');
  const uint64_t bare = IdOf(drive);
  const uint64_t top = IdOf(drive + "\\");
  const bool exists = fs_.FolderExists(drive);
  SetCurrentDirectoryW(before);
  EXPECT_EQ(bare, top);
  EXPECT_NE(bare, IdOf(Path("tmp")));
  EXPECT_TRUE(exists);
}

// Every entry is opened relative to its held folder, not by joining names onto the path the
// folder had: once a folder above the held one is renamed and another put in its place, the
// deletion still reaches the entry listed, never the one now at the old path.
TEST_F(Win32Folder, EntriesAreOpenedThroughTheHeldFolderNotItsPath) {
  ASSERT_TRUE(CreateDirectoryW(Long(Path("p")).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Long(Path("p\\held")).c_str(), nullptr));
  MakeFile("p\\held\\x.txt", Local(2000, 1, 1, 0, 0, 0));
  const FileSystem::Handle h = fs_.OpenFolder(Path("p\\held"));
  ASSERT_GE(h, 0);
  const auto found = List(h);
  ASSERT_EQ(found.size(), 1u);
  if (!MoveFileW(Long(Path("p")).c_str(), Long(Path("p2")).c_str())) {
    fs_.Close(h);
    GTEST_SKIP() << "this system keeps a folder above a held one from being renamed";
  }
  ASSERT_TRUE(CreateDirectoryW(Long(Path("p")).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Long(Path("p\\held")).c_str(), nullptr));
  MakeFile("p\\held\\x.txt", Local(2000, 1, 1, 0, 0, 0));
  FoundEntry now;
  ASSERT_TRUE(fs_.StatEntry(h, "x.txt", now));
  EXPECT_EQ(now.ino, found[0].ino);
  // The check passes on the entry listed. (Wine then removes the file at its close by the
  // path it was opened under, and leaves it where that path now holds another one.)
  EXPECT_TRUE(
      fs_.RemoveFileIfOlder(h, "x.txt", found[0].dev, found[0].ino, Dos(2024, 1, 1, 0, 0, 0)));
  fs_.Close(h);
  EXPECT_TRUE(FileExists(Path("p\\held\\x.txt")));
}

// Where a folder can only be listed by a search (which gives no file ids), each entry's id is
// read through the held folder, so a file put in the place of a listed one stays; an entry
// whose id could not be read is never deleted.
TEST_F(Win32Folder, TheSearchListingChecksFileIdsToo) {
  const auto search = SearchListingFileSystem();
  MakeFile("old.txt", Local(2000, 1, 1, 0, 0, 0));
  MakeFile("other.txt", Local(2000, 1, 1, 0, 0, 0));
  const FileSystem::Handle h = search->OpenFolder(root_);
  ASSERT_GE(h, 0);
  std::vector<FoundEntry> found;
  ASSERT_TRUE(search->ReadFolder(h, [&](FoundEntry&& e) { found.push_back(std::move(e)); }));
  const FoundEntry* file = Named(found, "old.txt");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(file->ino, 0u);
  FoundEntry now;
  ASSERT_TRUE(search->StatEntry(h, "old.txt", now));
  EXPECT_EQ(now.ino, file->ino);

  ASSERT_TRUE(DeleteFileW(Long(Path("old.txt")).c_str()));
  MakeFile("spare.txt", Local(2000, 1, 1, 0, 0, 0));  // takes no id the old file had
  MakeFile("old.txt", Local(2000, 1, 1, 0, 0, 0));
  const uint32_t cutoff = Dos(2024, 1, 1, 0, 0, 0);
  EXPECT_FALSE(search->RemoveFileIfOlder(h, "old.txt", file->dev, file->ino, cutoff));
  EXPECT_FALSE(search->RemoveFileIfOlder(h, "other.txt", file->dev, 0, cutoff));
  search->Close(h);
  EXPECT_TRUE(FileExists(Path("old.txt")));
  EXPECT_TRUE(FileExists(Path("other.txt")));
}

// Windows opens no "..": the folders above the target are found by the held folder's final
// path, so the loop guard knows them and a folder bound back to one is never searched.
TEST_F(Win32Folder, TheChainKnowsTheTargetsAncestors) {
  ASSERT_TRUE(CreateDirectoryW(Long(Path("a")).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Long(Path("a\\b")).c_str(), nullptr));
  const uint64_t above = IdOf(Path("a"));
  const uint64_t top = IdOf(root_);
  FolderId rootId;
  {
    const FileSystem::Handle r = fs_.OpenFolder(root_);
    ASSERT_TRUE(fs_.Identify(r, rootId));
    fs_.Close(r);
  }
  FolderChain chain(fs_);
  ASSERT_TRUE(chain.OpenRoot(Path("a\\b")));
  chain.NoteRootAncestors();
  ASSERT_GE(chain.RootAncestors().size(), 2u);
  EXPECT_EQ(chain.RootAncestors()[0].ino, above);
  EXPECT_EQ(chain.RootAncestors()[1].ino, top);
  EXPECT_TRUE(chain.Contains(rootId.dev, top));
  EXPECT_FALSE(chain.Contains(rootId.dev, top + 1000003));
}

// File times into DOS date-time by our own packing: the range is clamped, never wrapped
// (Windows' own call, under Wine, turns 2110 into 1982).
TEST(Win32FileTimes, AreClampedToTheDosRange) {
  struct Case {
    SYSTEMTIME local;
    CivilTime dos;
  };
  const Case cases[] = {
      {{1979, 12, 1, 31, 23, 59, 59, 0}, {1980, 1, 1, 0, 0, 0, 0}},
      {{1980, 1, 2, 1, 0, 0, 0, 0}, {1980, 1, 1, 0, 0, 0, 0}},
      {{2000, 1, 0, 2, 3, 4, 5, 0}, {2000, 1, 2, 3, 4, 4, 0}},
      {{2024, 2, 4, 29, 23, 59, 59, 999}, {2024, 2, 29, 23, 59, 58, 0}},
      {{2107, 12, 6, 31, 23, 59, 58, 0}, {2107, 12, 31, 23, 59, 58, 0}},
      {{2108, 1, 0, 1, 0, 0, 0, 0}, {2107, 12, 31, 23, 59, 58, 0}},
      {{2110, 6, 0, 1, 12, 0, 0, 0}, {2107, 12, 31, 23, 59, 58, 0}},
      {{9999, 12, 0, 31, 23, 59, 59, 0}, {2107, 12, 31, 23, 59, 58, 0}},
  };
  for (const Case& c : cases) {
    FILETIME utc{};
    ASSERT_TRUE(UtcOfLocalTime(c.local, utc)) << c.local.wYear;
    EXPECT_EQ(DosDateOf(utc), PackDos(c.dos)) << c.local.wYear << "-" << c.local.wMonth;
  }
  // The ends of the file time: 1601, and past what the system converts.
  EXPECT_EQ(DosDateOf(FILETIME{0, 0}), PackDos({1980, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(DosDateOf(FILETIME{0xFFFFFFFF, 0x7FFFFFFF}), PackDos({2107, 12, 31, 23, 59, 58, 0}));
  EXPECT_EQ(DosDateOf(FILETIME{0xFFFFFFFF, 0xFFFFFFFF}), PackDos({2107, 12, 31, 23, 59, 58, 0}));
}

// Each file time takes the offset of its own date, as localtime_r gives it on Linux, whatever
// the season of the run: on both sides of both changes, and a file written at 00:30 summer time
// on the cutoff day is listed at 00:30 and kept. It needs a zone with daylight saving time, so
// scripts/build-windows runs this group again under TZ=Europe/Berlin (Wine maps TZ to a zone).
class Win32BerlinTime : public Win32Folder {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (tz == nullptr || std::string(tz) != "Europe/Berlin") {
      GTEST_SKIP() << "run with TZ=Europe/Berlin (scripts/build-windows does)";
    }
    Win32Folder::SetUp();
  }
  static FILETIME Utc(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
    const SYSTEMTIME st = Local(y, mo, d, h, mi, s);
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return ft;
  }
};

TEST_F(Win32BerlinTime, EachTimeTakesTheOffsetOfItsOwnDate) {
  struct Case {
    FILETIME utc;
    CivilTime local;
  };
  const Case cases[] = {
      {Utc(2025, 3, 30, 0, 59, 58), {2025, 3, 30, 1, 59, 58, 0}},    // the last winter time
      {Utc(2025, 3, 30, 1, 0, 0), {2025, 3, 30, 3, 0, 0, 0}},        // the first summer time
      {Utc(2025, 7, 15, 22, 30, 0), {2025, 7, 16, 0, 30, 0, 0}},     // 00:30 summer time
      {Utc(2025, 10, 26, 0, 59, 58), {2025, 10, 26, 2, 59, 58, 0}},  // the last summer time
      {Utc(2025, 10, 26, 1, 0, 0), {2025, 10, 26, 2, 0, 0, 0}},      // the first winter time
      {Utc(2025, 12, 15, 23, 30, 0), {2025, 12, 16, 0, 30, 0, 0}},   // 00:30 winter time
      {Utc(1999, 7, 1, 12, 0, 0), {1999, 7, 1, 14, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDate(c.local) + " " + std::to_string(c.local.hour));
    EXPECT_EQ(DosDateOf(c.utc), PackDos(c.local));
    const int64_t ticks = (int64_t{c.utc.dwHighDateTime} << 32 | c.utc.dwLowDateTime) -
                          116444736000000000;  // from 1601 to 1970
    EXPECT_EQ(LocalCivil(ticks / 10'000'000), c.local);
  }

  // Written 00:30 summer time on the cutoff day: listed at 00:30, and not taken for older.
  const uint32_t cutoff = Dos(2025, 7, 16, 0, 0, 0);
  const HANDLE f = CreateFileW(Long(Path("after.txt")).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  const FILETIME written = Utc(2025, 7, 15, 22, 30, 0);
  ASSERT_TRUE(SetFileTime(f, nullptr, nullptr, &written));
  CloseHandle(f);
  const FileSystem::Handle h = fs_.OpenFolder(root_);
  ASSERT_GE(h, 0);
  const auto found = List(h);
  const FoundEntry* e = Named(found, "after.txt");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->fileDate, Dos(2025, 7, 16, 0, 30, 0));
  EXPECT_FALSE(fs_.RemoveFileIfOlder(h, "after.txt", e->dev, e->ino, cutoff));
  fs_.Close(h);
  EXPECT_TRUE(FileExists(Path("after.txt")));
}

TEST_F(Win32Folder, TheLogAdmitsReadersButNoSecondWriter) {
  const std::string path = Path("run.log");
  LogFile first;
  ASSERT_TRUE(first.Open(path, true));
  ASSERT_TRUE(first.Append("one\r\n"));
  LogFile second;
  EXPECT_FALSE(second.Open(path, true));
  const HANDLE reader =
      CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  char buf[16] = {};
  DWORD n = 0;
  ReadFile(reader, buf, sizeof buf, &n, nullptr);
  CloseHandle(reader);
  EXPECT_EQ(std::string(buf, n), "one\r\n");  // the refused writer emptied nothing
  ASSERT_TRUE(first.Close());

  LogFile append;
  ASSERT_TRUE(append.Open(path, false));
  ASSERT_TRUE(append.Append("two\r\n"));
  ASSERT_TRUE(append.Close());
  LogFile renew;
  ASSERT_TRUE(renew.Open(path, true));
  ASSERT_TRUE(renew.Append("three\r\n"));
  ASSERT_TRUE(renew.Close());
  const HANDLE r = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ReadFile(r, buf, sizeof buf, &n, nullptr);
  CloseHandle(r);
  EXPECT_EQ(std::string(buf, n), "three\r\n");
}

}  // namespace
}  // namespace qm
