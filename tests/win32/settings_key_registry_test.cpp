// The settings key on the registry (under Wine: the prefix's registry).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "settings_key.h"

namespace vidmend {
namespace {

class RegistryKeyTest : public ::testing::Test {
 protected:
  // Deletes the whole test key after each test, so values written by one test never reach the
  // next.
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, subKey.c_str()); }

  SettingsKey Open(std::uint32_t access) {
    SettingsKey key = nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; on failure key stays null and each caller's ASSERT_NE stops the test.
    EXPECT_EQ(SettingsKeyCreate(subKey.c_str(), access, &key), kErrorSuccess);
    return key;
  }

  // A raw value, as another program might have written it.
  void WriteRaw(const char* name, DWORD type, const std::string& bytes) {
    HKEY raw = nullptr;
    // Goes through the plain registry API and not SettingsKey, so tests can plant values that
    // SettingsKey itself would never write.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(raw, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(raw);
  }

  // Includes the process id, so test processes running at the same time use separate keys.
  const std::string subKey =
      "Software\\VidmendTests\\Key" + std::to_string(GetCurrentProcessId());
};

TEST_F(RegistryKeyTest, ValuesRoundTripAcrossHandles) {
  const std::string text = "C:\\Video\\Card\\\nsecond line";
  SettingsKey writer = Open(kKeyReadWrite);
  ASSERT_NE(writer, nullptr);
  // The size counts the terminating NUL: 27 bytes for this 26-character text.
  ASSERT_EQ(SettingsKeySet(writer, "from directory", kRegSz, text.c_str(),
                           static_cast<std::uint32_t>(text.size() + 1)),
            kErrorSuccess);
  EXPECT_EQ(SettingsKeyClose(writer), kErrorSuccess);

  SettingsKey reader = Open(kKeyRead);
  ASSERT_NE(reader, nullptr);
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // A null buffer asks only for the type and the size, which must match what was written.
  ASSERT_EQ(SettingsKeyQuery(reader, "from directory", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, text.size() + 1);
  char buffer[1024];
  size = sizeof buffer;
  ASSERT_EQ(SettingsKeyQuery(reader, "from directory", &type, buffer, &size), kErrorSuccess);
  EXPECT_EQ(std::string(buffer), text);
  SettingsKeyClose(reader);
}

TEST_F(RegistryKeyTest, QueriesFailWithTheRegistrysCodes) {
  // Seven bytes: the six letters and their NUL.
  WriteRaw("short", REG_SZ, std::string("abcdef", 7));
  SettingsKey key = Open(kKeyRead);
  ASSERT_NE(key, nullptr);
  char buffer[4];
  std::uint32_t size = sizeof buffer;
  EXPECT_EQ(SettingsKeyQuery(key, "missing", nullptr, buffer, &size), kErrorFileNotFound);
  size = sizeof buffer;
  // A 4-byte buffer is too small; the call fails and size reports the 7 bytes needed.
  EXPECT_EQ(SettingsKeyQuery(key, "short", nullptr, buffer, &size), kErrorMoreData);
  EXPECT_EQ(size, 7u);
  // The key was opened with kKeyRead only, so a write through it is refused.
  EXPECT_EQ(SettingsKeySet(key, "short", kRegSz, "x", 2), kErrorAccessDenied);
  SettingsKeyClose(key);
  EXPECT_EQ(SettingsKeyQuery(nullptr, "short", nullptr, nullptr, &size), kErrorInvalidHandle);
  // Closing a null key is accepted as a no-op.
  EXPECT_EQ(SettingsKeyClose(nullptr), kErrorSuccess);
}

TEST_F(RegistryKeyTest, TextWithoutItsNulComesBackTerminated) {
  WriteRaw("bare", REG_SZ, "abc");  // three bytes, no NUL
  WriteRaw("empty", REG_SZ, "");
  SettingsKey key = Open(kKeyRead);
  ASSERT_NE(key, nullptr);

  std::uint32_t size = 0;
  ASSERT_EQ(SettingsKeyQuery(key, "bare", nullptr, nullptr, &size), kErrorSuccess);
  // Three stored bytes are reported as 4, leaving room for the NUL the query adds.
  EXPECT_EQ(size, 4u);
  char exact[3] = {'x', 'x', 'x'};
  size = sizeof exact;
  // A buffer exactly the stored length is too small once that NUL is counted.
  EXPECT_EQ(SettingsKeyQuery(key, "bare", nullptr, exact, &size), kErrorMoreData);
  EXPECT_EQ(size, 4u);
  char buffer[8];
  size = sizeof buffer;
  ASSERT_EQ(SettingsKeyQuery(key, "bare", nullptr, buffer, &size), kErrorSuccess);
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(buffer, "abc");

  size = sizeof buffer;
  ASSERT_EQ(SettingsKeyQuery(key, "empty", nullptr, buffer, &size), kErrorSuccess);
  // An empty value, with zero bytes stored, reads back as a single NUL byte.
  EXPECT_EQ(size, 1u);
  EXPECT_STREQ(buffer, "");
  SettingsKeyClose(key);
}

}  // namespace
}  // namespace vidmend
