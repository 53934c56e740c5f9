/*
 * Helpers for the Windows tests, built on the Win32 calls that take byte paths: temporary folders,
 * whole files read and written, folder listings, a ready-made record and a wait for another
 * program's output. Folder paths made here end in a backslash, so a file name can simply be
 * appended. waitForBytes() polls through readBytes(), and TempFolder clears up through
 * removeTree().
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "WinSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace winsupport {

TempFolder::TempFolder(const std::string& name) {
  char tmp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(MAX_PATH, tmp);
  const std::string base = n > 0 && n <= MAX_PATH ? std::string(tmp, n) : std::string("C:\\");
  for (unsigned i = 0;; ++i) {
    path_ = base + name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i);
    // Creating the folder is also the test for its existence, so two callers cannot get the same
    // one. A taken name leads to the next number; other errors end the program.
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS || i > 1000) std::abort();
  }
  path_ += '\\';
}

TempFolder::~TempFolder() { removeTree(path_); }

void removeTree(const std::string& folder) {
  std::string base = folder;
  if (!base.empty() && base.back() != '\\') base += '\\';
  WIN32_FIND_DATAA f;
  const HANDLE h = FindFirstFileA((base + "*").c_str(), &f);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = f.cFileName;
      if (name == "." || name == "..") continue;
      const std::string full = base + name;
      if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(full);
      } else {
        // DeleteFile refuses a read-only file, so its attributes are reset first.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(h, &f));
    // An open search handle would keep the folder from being removed below.
    FindClose(h);
  }
  RemoveDirectoryA(base.c_str());
}

bool readBytes(const std::string& path, std::string& data) {
  data.clear();
  // Sharing everything lets the file be read while another program still has it open for writing.
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buf[65536];
  DWORD n = 0;
  bool ok = true;
  while ((ok = ReadFile(h, buf, sizeof buf, &n, nullptr) != 0) && n > 0) data.append(buf, n);
  CloseHandle(h);
  // Reading ends at zero bytes with ok true; after an error ok is false, and data keeps what had
  // arrived.
  return ok;
}

bool writeBytes(const std::string& path, const std::string& data) {
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  const bool ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr) && n == data.size();
  // CloseHandle stands first so that the handle is closed even when the write failed.
  return CloseHandle(h) && ok;
}

bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string listFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA f;
  // The folder must end in a backslash here; unlike removeTree(), nothing adds it.
  const HANDLE h = FindFirstFileA((folder + "*").c_str(), &f);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = f.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(h, &f));
    FindClose(h);
  }
  // Sorted, because the order of the search depends on the file system and tests compare the text.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

RecordRubrica makeRecord(const std::string& nominativo, const std::string& indirizzo, char chiamata, char tipo) {
  RecordRubrica r;
  r.set(RecordRubrica::Nominativo, nominativo);
  r.set(RecordRubrica::Indirizzo, indirizzo);
  r.set(RecordRubrica::Cap, "00100");
  r.set(RecordRubrica::Citta, "ROMA");
  r.set(RecordRubrica::Prov, "RM");
  r.set(RecordRubrica::Telefono, "06123456");
  r.set(RecordRubrica::Fax, "3331234567");
  r.set(RecordRubrica::Chiamata, std::string(1, chiamata));
  r.set(RecordRubrica::Tipo, std::string(1, tipo));
  r.set(RecordRubrica::EMail, "info@example.org");
  r.set(RecordRubrica::Web, "www.example.org");
  return r;
}

std::string waitForBytes(const std::string& path, std::size_t bytes, int seconds) {
  std::string data;
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000u;
  for (;;) {
    readBytes(path, data);
    // A timeout also returns what is there, so the caller must check the size.
    if (data.size() >= bytes || GetTickCount64() >= end) return data;
    Sleep(50);
  }
}

std::string thisProgramFolder() {
  char buf[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  std::string p(buf, n);
  // Keeps the last backslash: "C:\a\t.exe" gives "C:\a\".
  return p.substr(0, p.find_last_of('\\') + 1);
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace winsupport
