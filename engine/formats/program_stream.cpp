#include "program_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) && !defined(VIDMEND_PORTABLE_SCAN)
#include <emmintrin.h>
#endif

namespace vidmend {
namespace {

constexpr std::uint8_t kPackStartCode = 0xBA;
constexpr std::uint8_t kSystemHeaderCode = 0xBB;
constexpr std::uint8_t kProgramEndCode = 0xB9;
constexpr std::uint8_t kFirstStreamId = 0xBC;
constexpr std::uint8_t kSequenceHeaderCode = 0xB3;

constexpr std::uint8_t kMpeg2PackFields = 10;  // after the start code, stuffing apart
constexpr std::uint8_t kMpeg1PackFields = 8;
constexpr std::uint8_t kMpeg1MaxStuffing = 16;
constexpr std::uint8_t kSequenceHeaderFields = 4;  // sizes, aspect and frame rate

bool IsVideoStream(std::uint8_t streamId) { return (streamId & 0xF0) == 0xE0; }

// Places where two zero bytes follow each other are rare in video data and
// begin every start code: they are looked for 32 places at a time.
constexpr std::size_t kPairSpan = 32;

#if defined(__SSE2__) && !defined(VIDMEND_PORTABLE_SCAN)
// Bit i set where at[i] is zero, for i in 0 to 31.
std::uint32_t ZeroMask(const std::uint8_t* at) {
  const __m128i zero = _mm_setzero_si128();
  const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero)));
  const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)), zero)));
  return low | high << 16;
}
#else
std::uint64_t ByteSwapped(std::uint64_t word) {
  std::uint64_t swapped = 0;
  for (int i = 0; i < 8; ++i) swapped = swapped << 8 | (word >> (8 * i) & 0xFF);
  return swapped;
}

// The same eight bytes at a time in plain words, for hosts without SSE2.
std::uint32_t ZeroMask(const std::uint8_t* at) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  std::uint32_t mask = 0;
  for (std::size_t word = 0; word < kPairSpan / 8; ++word) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at + word * 8, sizeof bytes);
    std::uint64_t zeros = ~(((bytes & kLow7) + kLow7) | bytes | kLow7);  // 0x80 per zero byte
    if constexpr (std::endian::native == std::endian::big) zeros = ByteSwapped(zeros);
    // Gathers bit 7 of each byte into the top byte, at[i] as bit i.
    const auto bits = static_cast<std::uint32_t>(((zeros >> 7) * 0x0102040810204080ULL) >> 56);
    mask |= bits << (8 * word);
  }
  return mask;
}
#endif

// The index of the first place i in 0 to 31 where at[i] and at[i + 1] are
// both zero; 32 when there is none. Reads at[0] to at[32].
std::size_t FirstZeroPair(const std::uint8_t* at) {
  const std::uint32_t zeros = ZeroMask(at);
  const std::uint32_t pairs =
      (zeros & zeros >> 1) | (zeros >> 31 & static_cast<std::uint32_t>(at[kPairSpan] == 0)) << 31;
  return pairs == 0 ? kPairSpan : static_cast<std::size_t>(std::countr_zero(pairs));
}

// The index of the first data[i] that equals code and follows the prefix
// 00 00 01, which may begin in recent, the three bytes before data (the
// oldest in bits 23-16); size when there is none.
std::size_t FindStartCode(const std::uint8_t* data, std::size_t size, std::uint32_t recent,
                          std::uint8_t code) {
  std::uint32_t window = recent;
  for (std::size_t i = 0; i < size && i < 3; ++i) {
    if (window == 0x000001 && data[i] == code) return i;
    window = (window << 8 | data[i]) & 0xFFFFFF;
  }
  // From here on the whole prefix lies in data. The last places are looked
  // at in a copy padded with bytes that are not zero.
  std::array<std::uint8_t, kPairSpan + 1> tail;
  std::size_t i = 0;
  while (i + 3 < size) {
    const std::uint8_t* at = data + i;
    if (i + kPairSpan + 1 > size) {
      tail.fill(0xFF);
      std::memcpy(tail.data(), at, size - i);
      at = tail.data();
    }
    const std::size_t pair = FirstZeroPair(at);
    if (pair == kPairSpan) {
      i += kPairSpan;
      continue;
    }
    i += pair;
    if (i + 3 < size && data[i + 2] == 1 && data[i + 3] == code) return i + 3;
    ++i;
  }
  return size;
}

// The last three bytes of a stream whose last three were recent, after size
// more bytes of data.
std::uint32_t RecentBytes(std::uint32_t recent, const std::uint8_t* data, std::size_t size) {
  if (size >= 3) {
    return static_cast<std::uint32_t>(data[size - 3]) << 16 |
           static_cast<std::uint32_t>(data[size - 2]) << 8 | data[size - 1];
  }
  for (std::size_t i = 0; i < size; ++i) recent = (recent << 8 | data[i]) & 0xFFFFFF;
  return recent;
}

}  // namespace

void ProgramStreamReader::Feed(std::uint64_t offset, std::span<const std::uint8_t> data,
                               SequenceHeaderSink& sink) {
  if (offset != position_) {
    state_ = State::FindPack;
    recent_ = kNoStartCodePrefix;
    video_ = {};
  }
  feedOffset_ = offset;
  feedData_ = data.data();
  const std::uint8_t* p = data.data();
  const std::uint8_t* const end = p + data.size();
  while (p < end) {
    switch (state_) {
      case State::FindPack: p = FindPack(p, end); break;
      case State::StartCode: p = ReadStartCode(p, end); break;
      case State::PackHeader: p = ReadPackHeader(p, end); break;
      case State::PacketLength: p = ReadPacketLength(p, end); break;
      case State::VideoPesHeader:
        if (packetLeft_ == 0) {
          NextStartCode();
        } else if ((*p & 0xC0) != 0x80) {
          mpeg1Stuffing_ = 0;
          state_ = State::Mpeg1PesHeader;
        } else if (packetLeft_ < 3) {
          SkipInPacket(packetLeft_, State::StartCode);
        } else {
          Expect(State::Mpeg2PesHeader, 3);
        }
        break;
      case State::Mpeg2PesHeader: p = ReadMpeg2PesHeader(p, end); break;
      case State::Mpeg1PesHeader: p = ReadMpeg1PesHeader(p, end); break;
      case State::Skip: {
        const std::size_t n = std::min<std::size_t>(skip_, static_cast<std::size_t>(end - p));
        p += n;
        skip_ -= static_cast<std::uint32_t>(n);
        if (skip_ == 0) Enter(afterSkip_);
        break;
      }
      case State::VideoPayload: p = ReadVideo(p, end, sink); break;
    }
  }
  position_ = offset + data.size();
}

const std::uint8_t* ProgramStreamReader::FindPack(const std::uint8_t* p, const std::uint8_t* end) {
  const std::size_t size = static_cast<std::size_t>(end - p);
  const std::size_t at = FindStartCode(p, size, recent_, kPackStartCode);
  if (at == size) {
    recent_ = RecentBytes(recent_, p, size);
    return end;
  }
  recent_ = kNoStartCodePrefix;
  packStart_ = OffsetOf(p + at) - 3;
  Expect(State::PackHeader, 1);
  return p + at + 1;
}

const std::uint8_t* ProgramStreamReader::ReadStartCode(const std::uint8_t* p,
                                                       const std::uint8_t* end) {
  if (!Collect(p, end)) return p;
  const std::array<std::uint8_t, 10>& c = collected_;
  const std::uint32_t last3 = static_cast<std::uint32_t>(c[1]) << 16 | c[2] << 8 | c[3];
  if (c[0] != 0 || c[1] != 0 || c[2] != 1) {
    LoseSync(last3);
  } else if (c[3] == kPackStartCode) {
    packStart_ = OffsetOf(p) - 4;
    Expect(State::PackHeader, 1);
  } else if (c[3] == kProgramEndCode) {
    NextStartCode();
  } else if (c[3] == kSystemHeaderCode || c[3] >= kFirstStreamId) {
    streamId_ = c[3];
    Expect(State::PacketLength, 2);
  } else {
    LoseSync(last3);
  }
  return p;
}

const std::uint8_t* ProgramStreamReader::ReadPackHeader(const std::uint8_t* p,
                                                        const std::uint8_t* end) {
  if (!Collect(p, end)) return p;
  if (collectNeed_ == 1) {  // the first byte tells the kind of pack
    const std::uint8_t first = collected_[0];
    if ((first & 0xC0) == 0x40) {
      collectNeed_ = kMpeg2PackFields;
    } else if ((first & 0xF0) == 0x20) {
      collectNeed_ = kMpeg1PackFields;
    } else {
      LoseSync(0x01BA00u | first);
    }
    return p;
  }
  mpeg1System_ = collectNeed_ == kMpeg1PackFields;
  if (firstPack_ < 0) firstPack_ = static_cast<std::int64_t>(packStart_);
  ++packs_;
  const std::uint8_t stuffing = mpeg1System_ ? 0 : collected_[kMpeg2PackFields - 1] & 0x07;
  packetLeft_ = stuffing;
  SkipInPacket(stuffing, State::StartCode);
  return p;
}

const std::uint8_t* ProgramStreamReader::ReadPacketLength(const std::uint8_t* p,
                                                          const std::uint8_t* end) {
  if (!Collect(p, end)) return p;
  packetLeft_ = static_cast<std::uint32_t>(collected_[0]) << 8 | collected_[1];
  if (IsVideoStream(streamId_)) {
    packetRecent_ = kNoStartCodePrefix;
    state_ = State::VideoPesHeader;
  } else {
    SkipInPacket(packetLeft_, State::StartCode);
  }
  return p;
}

const std::uint8_t* ProgramStreamReader::ReadMpeg2PesHeader(const std::uint8_t* p,
                                                            const std::uint8_t* end) {
  if (!Collect(p, end)) return p;
  packetLeft_ -= 3;
  SkipInPacket(collected_[2], State::VideoPayload);  // PES_header_data_length
  return p;
}

const std::uint8_t* ProgramStreamReader::ReadMpeg1PesHeader(const std::uint8_t* p,
                                                            const std::uint8_t* end) {
  while (p < end) {
    if (packetLeft_ == 0) {
      NextStartCode();
      return p;
    }
    const std::uint8_t b = *p++;
    --packetLeft_;
    if (b == 0xFF) {  // stuffing
      if (++mpeg1Stuffing_ > kMpeg1MaxStuffing) SkipInPacket(packetLeft_, State::StartCode);
      else continue;
    } else if ((b & 0xC0) == 0x40) {  // buffer scale and size: two bytes
      SkipInPacket(1, State::Mpeg1PesHeader);
    } else if ((b & 0xF0) == 0x20) {  // PTS: five bytes
      SkipInPacket(4, State::VideoPayload);
    } else if ((b & 0xF0) == 0x30) {  // PTS and DTS: ten bytes
      SkipInPacket(9, State::VideoPayload);
    } else if (b == 0x0F) {  // no time stamp
      Enter(State::VideoPayload);
    } else {  // not a PES header: passed over by its length
      SkipInPacket(packetLeft_, State::StartCode);
    }
    return p;
  }
  return p;
}

const std::uint8_t* ProgramStreamReader::ReadVideo(const std::uint8_t* p, const std::uint8_t* end,
                                                   SequenceHeaderSink& sink) {
  const std::size_t size =
      std::min<std::size_t>(packetLeft_, static_cast<std::size_t>(end - p));
  // A packet whose length runs past the next pack header ends at its start
  // code. The code's prefix is read as video, as it is when the bytes come
  // one at a time and the code's last byte is not yet known, so that what is
  // found never depends on where the buffers end. A header whose aspect byte
  // lies in the prefix announces no aspect (its nibble is 0) and is never
  // mended.
  const std::size_t pack = FindStartCode(p, size, packetRecent_, kPackStartCode);
  const std::uint8_t* const payloadEnd = p + pack;
  VideoStream& video = video_[streamId_ & 0x0F];
  const std::uint8_t* q = p;
  while (q < payloadEnd) {
    if (video.inHeader) {
      while (video.fieldCount < kSequenceHeaderFields && q < payloadEnd) {
        video.fields[video.fieldCount++] = *q++;
      }
      if (video.fieldCount < kSequenceHeaderFields) break;
      const std::array<std::uint8_t, 4>& f = video.fields;
      SequenceHeaderAt header;
      header.aspectOffset = OffsetOf(q - 1);
      header.aspectByte = f[3];
      header.width = static_cast<std::uint16_t>(f[0] << 4 | f[1] >> 4);
      header.height = static_cast<std::uint16_t>((f[1] & 0x0F) << 8 | f[2]);
      header.streamId = streamId_;
      header.mpeg1System = mpeg1System_;
      sink.SequenceHeaderFound(header);
      // The fields of a header never begin a start code.
      video.inHeader = false;
      video.recent = kNoStartCodePrefix;
      continue;
    }
    const std::size_t left = static_cast<std::size_t>(payloadEnd - q);
    const std::size_t at = FindStartCode(q, left, video.recent, kSequenceHeaderCode);
    if (at == left) {
      video.recent = RecentBytes(video.recent, q, left);
      break;
    }
    q += at + 1;
    video.inHeader = true;
    video.fieldCount = 0;
  }
  if (pack < size) {
    video.inHeader = false;  // a header cut short by the pack is none
    video.recent = kNoStartCodePrefix;
    return EndPacketAtPack(p + pack);
  }
  packetRecent_ = RecentBytes(packetRecent_, p, size);
  packetLeft_ -= static_cast<std::uint32_t>(size);
  if (packetLeft_ == 0) NextStartCode();
  return payloadEnd;
}

const std::uint8_t* ProgramStreamReader::EndPacketAtPack(const std::uint8_t* code) {
  ++lostSync_;
  packetLeft_ = 0;
  packStart_ = OffsetOf(code) - 3;
  Expect(State::PackHeader, 1);
  return code + 1;
}

bool ProgramStreamReader::Collect(const std::uint8_t*& p, const std::uint8_t* end) {
  const std::size_t n =
      std::min<std::size_t>(collectNeed_ - collectedCount_, static_cast<std::size_t>(end - p));
  std::memcpy(collected_.data() + collectedCount_, p, n);
  collectedCount_ = static_cast<std::uint8_t>(collectedCount_ + n);
  p += n;
  return collectedCount_ == collectNeed_;
}

void ProgramStreamReader::Expect(State state, std::uint8_t bytes) {
  state_ = state;
  collectedCount_ = 0;
  collectNeed_ = bytes;
}

void ProgramStreamReader::Enter(State state) {
  if (state == State::StartCode) {
    NextStartCode();
  } else {
    state_ = state;
  }
}

void ProgramStreamReader::SkipInPacket(std::uint32_t bytes, State then) {
  const std::uint32_t n = std::min(bytes, packetLeft_);
  packetLeft_ -= n;
  const State after = packetLeft_ == 0 ? State::StartCode : then;
  if (n == 0) {
    Enter(after);
  } else {
    state_ = State::Skip;
    skip_ = n;
    afterSkip_ = after;
  }
}

void ProgramStreamReader::LoseSync(std::uint32_t recent) {
  ++lostSync_;
  state_ = State::FindPack;
  recent_ = recent & 0xFFFFFF;
}

}  // namespace vidmend
