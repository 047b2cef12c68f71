// Entries opened by name relative to a held folder handle (NtCreateFile with RootDirectory),
// never through a reparse point, and what identifies an open entry: its volume and its
// 128-bit file id (FileIdInfo), folded into the 64 bits the tree keeps.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace qm {

// Windows 8's records, declared here since the program also runs on Windows 7 (which refuses
// the requests that give them; the 64-bit ids serve there).
struct FileId128 {
  BYTE Identifier[16];
};
struct FileIdInfoRecord {  // FILE_ID_INFO
  ULONGLONG VolumeSerialNumber;
  FileId128 FileId;
};
struct FileIdExtdDirRecord {  // FILE_ID_EXTD_DIR_INFO
  DWORD NextEntryOffset;
  DWORD FileIndex;
  LARGE_INTEGER CreationTime;
  LARGE_INTEGER LastAccessTime;
  LARGE_INTEGER LastWriteTime;
  LARGE_INTEGER ChangeTime;
  LARGE_INTEGER EndOfFile;
  LARGE_INTEGER AllocationSize;
  DWORD FileAttributes;
  DWORD FileNameLength;
  DWORD EaSize;
  DWORD ReparsePointTag;
  FileId128 FileId;
  WCHAR FileName[1];
};
constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);
constexpr auto kFileIdExtdDirectoryInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(19);
constexpr auto kFileIdExtdDirectoryRestartInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(20);

// The entry `name` of the folder held by `folder`, itself (a link or junction is opened, not
// followed), with `access` and the given sharing. INVALID_HANDLE_VALUE on failure, with
// `outOfHandles` set when only the process's or the system's resources were short.
HANDLE OpenEntryAt(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                   bool folderOnly, bool* outOfHandles = nullptr);

// The id the tree keeps for a 128-bit file id: its low half where the high half is 0 (NTFS,
// FAT: the 64-bit file index itself), otherwise a 64-bit mix of all 128 bits (ReFS, whose
// 64-bit index is not unique).
uint64_t FoldFileId(const FileId128& id);

// What a check reads from an open entry.
struct EntryFacts {
  uint64_t volume = 0;  // the 32-bit volume serial number
  uint64_t id = 0;      // FoldFileId of FileIdInfo; the 64-bit index where that is refused
  DWORD attributes = 0;
  FILETIME lastWrite{};
};
bool ReadFacts(HANDLE h, EntryFacts& out);
// The same in two queries (FileIdInfo, FileBasicInfo) instead of three, for an entry opened by
// OpenEntryAt in a held folder on `volume`: the entry is on that volume, as a reparse point is
// opened itself, never followed. Where FileIdInfo is refused, ReadFacts answers.
bool ReadFactsIn(HANDLE h, uint64_t volume, EntryFacts& out);

}  // namespace qm
