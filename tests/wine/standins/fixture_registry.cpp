/*
 * Creates keys and string values, and turns a subtree into sorted text lines that can be compared
 * one by one. The setters and the dump reach a key through OpenKey, which never creates one, so
 * CreateKey has to succeed before a value can be set under a new key. A dump walks depth first:
 * DumpInto lists a key, has DumpValues add its values, then calls itself for each subkey it finds.
 * Failures come back as false or as absent lines, without an error code.
 */
#include "fixture_registry.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "unique_handle.h"

namespace fixture {

namespace {

using standins::RegKey;

// Callers learn of failure by testing the handle; the reset makes sure it is empty then.
RegKey OpenKey(const std::string& key, REGSAM access) {
  RegKey handle;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, access,
                    &handle.receive()) != ERROR_SUCCESS) {
    handle.reset();
  }
  return handle;
}

std::string Hex(const BYTE* data, DWORD size) {
  std::string text;
  // Two hex digits and the NUL that snprintf adds.
  char byte[3];
  for (DWORD i = 0; i < size; ++i) {
    (void)std::snprintf(byte, sizeof byte, "%02x", data[i]);
    text += byte;
  }
  return text;
}

// Trailing NULs are dropped, so text stored with or without its terminator reads the same: the
// bytes 61 62 00 give "sz:ab". A REG_DWORD of the wrong size falls through to the hex form, as
// other types do: REG_BINARY (3) with bytes 01 ff gives "type3:01ff".
std::string ValueText(DWORD type, const BYTE* data, DWORD size) {
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    std::string text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && text.back() == '\0') {
      text.pop_back();
    }
    return (type == REG_SZ ? "sz:" : "expand_sz:") + text;
  }
  if (type == REG_DWORD && size == sizeof(DWORD)) {
    DWORD number = 0;
    std::copy(data, data + size, reinterpret_cast<BYTE*>(&number));
    return "dword:" + std::to_string(number);
  }
  return "type" + std::to_string(type) + ":" + Hex(data, size);
}

void DumpValues(HKEY handle, const std::string& key,
                std::vector<std::string>& lines) {
  for (DWORD index = 0;; ++index) {
    char name[16384];
    // Both lengths are overwritten by the call, so they must be set to the full buffer sizes again
    // on each turn.
    DWORD nameLength = sizeof name;
    std::vector<BYTE> data(1 << 16);
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueA(handle, index, name, &nameLength, nullptr, &type,
                      data.data(), &size) != ERROR_SUCCESS) {
      return;
    }
    const std::string shown = nameLength == 0 ? "@" : name;
    std::string line = "value ";
    line += key;
    line += " ";
    line += shown;
    line += "=";
    line += ValueText(type, data.data(), size);
    lines.push_back(line);
  }
}

void DumpInto(const std::string& key, std::vector<std::string>& lines) {
  const RegKey handle = OpenKey(key, KEY_READ);
  if (!handle) {
    return;
  }
  lines.push_back("key " + key);
  DumpValues(handle.get(), key, lines);
  for (DWORD index = 0;; ++index) {
    // A key name has at most 255 characters, plus the NUL.
    char name[256];
    DWORD nameLength = sizeof name;
    if (RegEnumKeyExA(handle.get(), index, name, &nameLength, nullptr, nullptr,
                      nullptr, nullptr) != ERROR_SUCCESS) {
      return;
    }
    // The handle of this key stays open during the recursion, since the loop goes on with its next
    // index afterwards.
    DumpInto(key + "\\" + name, lines);
  }
}

}  // namespace

// Also true when the key already exists, which is then just opened.
bool CreateKey(const std::string& key) {
  RegKey handle;
  return RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr,
                         REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                         &handle.receive(), nullptr) == ERROR_SUCCESS;
}

bool SetString(const std::string& key, const std::string& name,
               const std::string& value) {
  const RegKey handle = OpenKey(key, KEY_SET_VALUE);
  // The size counts the terminating NUL: "ab" is stored as 3 bytes.
  return handle &&
         RegSetValueExA(handle.get(), name.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size()) + 1) == ERROR_SUCCESS;
}

bool SetWideString(const std::string& key, const std::string& name,
                   const std::wstring& value) {
  const RegKey handle = OpenKey(key, KEY_SET_VALUE);
  const std::wstring wideName(name.begin(), name.end());  // ASCII names
  // The size is in bytes, not characters: two characters and the terminator make (2 + 1) * 2 = 6.
  return handle &&
         RegSetValueExW(handle.get(), wideName.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) *
                                           sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool KeyExists(const std::string& key) {
  return static_cast<bool>(OpenKey(key, KEY_READ));
}

std::vector<std::string> DumpKey(const std::string& key) {
  std::vector<std::string> lines;
  DumpInto(key, lines);
  // Sorting makes the result independent of enumeration order and puts the "key" lines before the
  // "value" lines.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace fixture
