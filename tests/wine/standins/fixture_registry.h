// Registry set-up and inspection under HKEY_LOCAL_MACHINE, in the registry
// view of a 32-bit process (the program's view). Key paths are relative to
// HKEY_LOCAL_MACHINE.
#pragma once

#include <string>
#include <vector>

namespace fixture {

bool CreateKey(const std::string& key);
bool SetString(const std::string& key, const std::string& name,
               const std::string& value);
// A REG_SZ value of UTF-16 text and its terminator, set with
// RegSetValueExW: text the ANSI code page need not hold.
bool SetWideString(const std::string& key, const std::string& name,
                   const std::wstring& value);
bool KeyExists(const std::string& key);

// Every key and value under the key (itself included), one line each,
// sorted: "key <path>" and "value <path> <name>=<type>:<data>", the
// unnamed value named "@". Empty if the key does not exist.
std::vector<std::string> DumpKey(const std::string& key);

}  // namespace fixture
