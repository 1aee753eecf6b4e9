// A test fixture that points the settings key at a fresh temporary folder and
// puts the environment and the folder back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "settings_key.h"

namespace vidmend::testing {

namespace fs = std::filesystem;

// Each test runs with XDG_CONFIG_HOME pointed at a "config" folder inside a fresh temporary root.
// TearDown puts both variables back and deletes the whole root.
class TempConfigHome : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vidmend-settings-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in pattern's own buffer, so pattern then holds the created path.
    // If it fails, ASSERT_NE leaves SetUp before anything is saved or changed.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Both variables are saved before setenv runs, so TearDown can restore them. HOME is kept as
    // well, so a test that changes HOME leaves no trace.
    oldXdg_ = Get("XDG_CONFIG_HOME");
    oldHome_ = Get("HOME");
    configHome_ = root_ / "config";
    // The third argument 1 replaces any value already there. The config folder itself is not made
    // here.
    setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
  }

  void TearDown() override {
    Restore("XDG_CONFIG_HOME", oldXdg_);
    Restore("HOME", oldHome_);
    std::error_code ignored;
    // Owner permissions are added back to every entry first, so folders a test made read-only can
    // still be emptied by remove_all. All errors go to ignored.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
  }

  fs::path KeyFolder() const { return configHome_ / "VidmendByQuillon"; }
  fs::path KeyFile() const { return KeyFolder() / "Settings.ini"; }

  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // Stores bytes as value name exactly, as another program might.
  static void StoreRaw(const std::string& name, const std::string& bytes) {
    SettingsKey key = nullptr;
    ASSERT_EQ(SettingsKeyCreate("Software\\VidmendByQuillon\\Settings", kKeyReadWrite, &key),
              kErrorSuccess);
    ASSERT_EQ(SettingsKeySet(key, name.c_str(), kRegSz, bytes.data(),
                             static_cast<std::uint32_t>(bytes.size())),
              kErrorSuccess);
    SettingsKeyClose(key);
  }

  // The exact bytes of value name, or nothing when it cannot be read.
  static std::optional<std::string> LoadRaw(const std::string& name) {
    SettingsKey key = nullptr;
    if (SettingsKeyCreate("Software\\VidmendByQuillon\\Settings", kKeyRead, &key) != 0) {
      return std::nullopt;
    }
    std::optional<std::string> bytes;
    std::uint32_t size = 0;
    // The first query passes no buffer and only asks for the size. The second query fills a buffer
    // of that size. Its reported size trims the result, and a failure at either step returns
    // nullopt.
    if (SettingsKeyQuery(key, name.c_str(), nullptr, nullptr, &size) == kErrorSuccess) {
      std::string data(size, '\0');
      if (SettingsKeyQuery(key, name.c_str(), nullptr, data.data(), &size) == kErrorSuccess) {
        bytes = data.substr(0, size);
      }
    }
    SettingsKeyClose(key);
    return bytes;
  }

  fs::path root_;
  fs::path configHome_;

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  // A nullopt value means the variable was unset at SetUp, so it is removed again.
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::optional<std::string> oldXdg_;
  std::optional<std::string> oldHome_;
};

}  // namespace vidmend::testing
