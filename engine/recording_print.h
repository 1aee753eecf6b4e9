// A print of a recording that its repair leaves as it is: the same for the
// file before a repair, after it, and at any point where one was cut off.
// It binds the times kept during a repair to the file they were kept for,
// where the file system keeps no stable identity (exFAT's inode numbers change
// with every mount).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vidmend {

// How much of a recording's head the print covers.
inline constexpr std::size_t kPrintedHead = std::size_t{1} << 20;

// 32 hex digits over head, the recording's first bytes (up to kPrintedHead),
// as the block correction leaves them, with the aspect byte of every sequence
// header left out: those are all the bytes a repair may change.
std::string RecordingPrint(std::span<const std::uint8_t> head);

}  // namespace vidmend
