// Relative opens and file ids; see the header.
#include "platform/win32/entry_open.h"

#include <winternl.h>

#include <cstring>

namespace qm {
namespace {

using NtCreateFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES,
                                          PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG, ULONG, ULONG,
                                          ULONG, PVOID, ULONG);

// ntdll is in every process; asked once.
NtCreateFileCall NtCreate() {
  // A null result when ntdll has no such export is kept too, and OpenEntryAt then fails every
  // open.
  static const auto call = reinterpret_cast<NtCreateFileCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
  return call;
}

constexpr ULONG kFileOpen = 1;  // FILE_OPEN: only what exists
constexpr ULONG kDirectoryFile = 0x00000001;
constexpr ULONG kOpenForBackupIntent = 0x00004000;
// These two statuses mean a shortage of handles or resources rather than a missing or refused
// entry; OpenEntryAt reports only them through outOfHandles.
constexpr NTSTATUS kInsufficientResources = static_cast<NTSTATUS>(0xC000009A);
constexpr NTSTATUS kTooManyOpenedFiles = static_cast<NTSTATUS>(0xC000011F);

// memcpy reads eight bytes at offset `at` from the byte array without an aligned or typed load, in
// host byte order.
uint64_t Half(const FileId128& id, int at) {
  uint64_t v = 0;
  std::memcpy(&v, id.Identifier + at, sizeof v);
  return v;
}

// Each step, xor with a right shift or multiply by an odd constant, can be undone, so distinct
// inputs always give distinct outputs.
uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

HANDLE OpenEntryAt(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                   bool folderOnly, bool* outOfHandles) {
  // Cleared first, so every early return below reports a plain failure.
  if (outOfHandles != nullptr) *outOfHandles = false;
  const NtCreateFileCall create = NtCreate();
  // A name is one entry of the folder: nothing that could lead elsewhere.
  if (create == nullptr || name.empty() || name.size() > 32767 ||
      name.find_first_of(L"\\/") != std::wstring::npos || name == L"." || name == L"..") {
    return INVALID_HANDLE_VALUE;
  }
  UNICODE_STRING object{};
  object.Buffer = const_cast<PWSTR>(name.c_str());
  // Length counts bytes; the 32767-character cap keeps 65534 within a USHORT.
  object.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  object.MaximumLength = object.Length;
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  // The name is resolved inside the held folder handle, not from a path.
  attributes.RootDirectory = folder;
  attributes.ObjectName = &object;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;  // as CreateFileW opens
  IO_STATUS_BLOCK io{};
  HANDLE h = INVALID_HANDLE_VALUE;
  // FILE_OPEN_REPARSE_POINT opens a link itself; synchronous I/O needs the SYNCHRONIZE access
  // added below; kDirectoryFile makes a non-folder fail.
  const ULONG options = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
                        kOpenForBackupIntent | (folderOnly ? kDirectoryFile : 0);
  const NTSTATUS status = create(&h, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, share,
                                 kFileOpen, options, nullptr, 0);
  // Only a negative status is an error; warnings and informational statuses count as success.
  if (status < 0) {
    if (outOfHandles != nullptr) {
      *outOfHandles = status == kInsufficientResources || status == kTooManyOpenedFiles;
    }
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

uint64_t FoldFileId(const FileId128& id) {
  const uint64_t low = Half(id, 0);
  const uint64_t high = Half(id, 8);
  // With a zero high half the id equals the plain 64-bit index, matching the nFileIndex fallback:
  // low 5, high 0 gives 5.
  return high == 0 ? low : Mix(low ^ Mix(high));
}

bool ReadFacts(HANDLE h, EntryFacts& out) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  out.volume = info.dwVolumeSerialNumber;
  out.attributes = info.dwFileAttributes;
  out.lastWrite = info.ftLastWriteTime;
  FileIdInfoRecord id{};
  if (GetFileInformationByHandleEx(h, kFileIdInfo, &id, sizeof id)) {
    out.id = FoldFileId(id.FileId);
  } else {
    // Where FileIdInfo is refused, the 64-bit index is built as high << 32 | low.
    out.id = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  }
  return true;
}

bool ReadFactsIn(HANDLE h, uint64_t volume, EntryFacts& out) {
  FileIdInfoRecord id{};
  // Here ReadFacts answers, taking the volume from the handle rather than `volume`.
  if (!GetFileInformationByHandleEx(h, kFileIdInfo, &id, sizeof id)) return ReadFacts(h, out);
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return false;
  out.volume = volume;
  out.id = FoldFileId(id.FileId);
  out.attributes = basic.FileAttributes;
  // The 64-bit write time is split into FILETIME's low and high halves.
  out.lastWrite.dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart);
  out.lastWrite.dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart >> 32);
  return true;
}

}  // namespace qm
