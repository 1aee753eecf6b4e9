/*
 * Shell and file helpers for the fixtures. Output runs a command through popen and collects its
 * standard output, turning a failed start or a non-zero exit into a non-fatal gtest failure.
 * Quoted makes any path a single shell word. ReadBytes and WriteBytes move whole files as bytes.
 */
#include "media_tools.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vidmend::testing {

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run: " << command;
    return out;
  }
  char chunk[4096];
  // Reads until fread returns 0, at end of output or on error.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "failed with status " << status << ": " << command;
    return {};
  }
  return out;
}

std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  // Each quote becomes '\'' (close, escaped quote, reopen): it's becomes 'it'\''s'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // ASSERT_TRUE in a void function returns only from WriteBytes; the calling test carries on.
  ASSERT_TRUE(out.good()) << path;
}

}  // namespace vidmend::testing
