// A small text type with the framework's string-table loading.
#pragma once

#include <string>

#include "win_types.h"

class CString {
 public:
  CString() = default;
  CString(const char* text) : m_text(text ? text : "") {}
  CString(std::string text) : m_text(std::move(text)) {}

  // Loads a string of the program's string table; false (and empty) when missing.
  BOOL LoadString(UINT id);

  bool IsEmpty() const { return m_text.empty(); }
  int GetLength() const { return static_cast<int>(m_text.size()); }
  const char* GetString() const { return m_text.c_str(); }
  operator const char*() const { return m_text.c_str(); }
  const std::string& str() const { return m_text; }

  bool operator==(const CString& other) const = default;

 private:
  std::string m_text;
};
