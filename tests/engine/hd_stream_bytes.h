// HD camcorder streams built byte by byte, for the tests of the transport
// stream and camera clock readers and of the copy of AVCHD recordings: the
// camera's clock as an MDPM message, SEI units holding it among other
// messages, an H.264 elementary stream of access units, and a transport
// stream of 188- or 192-byte packets that carries it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vidmend::testing {

using Bytes = std::vector<std::uint8_t>;

// The fields of an MDPM clock as a camera writes them (BCD, zone byte).
struct ClockFields {
  std::uint8_t zone = 0x12;  // east of UTC, 9 hours
  std::uint8_t yearHigh = 0x20, yearLow = 0x09, month = 0x06;
  std::uint8_t day = 0x27, hour = 0x09, minute = 0x33, second = 0x50;
  bool dayTimeFirst = false;  // the tag 0x19 entry before the tag 0x18 entry
  std::vector<std::array<std::uint8_t, 5>> otherEntries;  // before the clock's
  int countMore = 0;  // added to the count written, beyond the entries that follow
};

// A clock of the 2000s: zone byte, then each field in BCD.
inline ClockFields Clock(std::uint8_t zone, std::uint8_t yearLow, std::uint8_t month,
                         std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                         std::uint8_t second) {
  ClockFields f;
  f.zone = zone;
  f.yearLow = yearLow;
  f.month = month;
  f.day = day;
  f.hour = hour;
  f.minute = minute;
  f.second = second;
  return f;
}

inline const Bytes& ClockUuid() {
  static const Bytes uuid = {0x17, 0xEE, 0x8C, 0x60, 0xF8, 0x4D, 0x11, 0xD9,
                             0x8C, 0xD6, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66};
  return uuid;
}

// The payload of a user-data-unregistered message holding the clock.
inline Bytes MdpmPayload(const ClockFields& f) {
  Bytes p = ClockUuid();
  p.insert(p.end(), {'M', 'D', 'P', 'M'});
  std::vector<std::array<std::uint8_t, 5>> entries = f.otherEntries;
  const std::array<std::uint8_t, 5> zoneYearMonth = {0x18, f.zone, f.yearHigh, f.yearLow, f.month};
  const std::array<std::uint8_t, 5> dayTime = {0x19, f.day, f.hour, f.minute, f.second};
  if (f.dayTimeFirst) {
    entries.insert(entries.end(), {dayTime, zoneYearMonth});
  } else {
    entries.insert(entries.end(), {zoneYearMonth, dayTime});
  }
  p.push_back(static_cast<std::uint8_t>(entries.size() + f.countMore));
  for (const auto& e : entries) p.insert(p.end(), e.begin(), e.end());
  return p;
}

// Closed captions under the clock's UUID.
inline Bytes Ga94Payload() {
  Bytes p = ClockUuid();
  p.insert(p.end(), {'G', 'A', '9', '4', 0x03, 0xC1, 0xFF, 0xFC, 0x94, 0x2C, 0xFF});
  return p;
}

// User data under another UUID, as encoders write their settings, size bytes.
inline Bytes EncoderUserData(std::size_t size) {
  Bytes p = {0xDC, 0x45, 0xE9, 0xBD, 0xE6, 0xD9, 0x48, 0xB7,
             0x96, 0x2C, 0xD8, 0x20, 0xD9, 0x23, 0xEE, 0xEF};
  for (std::size_t i = 0; p.size() < size; ++i) {
    p.push_back(static_cast<std::uint8_t>('a' + i % 26));
  }
  return p;
}

struct SeiPayload {
  std::uint32_t type = 5;
  Bytes payload;
};

// An RBSP with emulation prevention: 03 put in wherever two zero bytes are
// followed by a byte of 0 to 3.
inline Bytes Escaped(const Bytes& rbsp) {
  Bytes out;
  int zeros = 0;
  for (std::uint8_t b : rbsp) {
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

// A NAL unit with a four-byte start code.
inline Bytes NalUnit(std::uint8_t header, const Bytes& rbsp) {
  Bytes unit = {0, 0, 0, 1, header};
  const Bytes escaped = Escaped(rbsp);
  unit.insert(unit.end(), escaped.begin(), escaped.end());
  return unit;
}

// A number of an SEI message header: 0xFF for each whole 255, then the rest.
inline void PutSeiNumber(Bytes& to, std::uint32_t value) {
  for (; value >= 255; value -= 255) to.push_back(0xFF);
  to.push_back(static_cast<std::uint8_t>(value));
}

inline Bytes SeiRbsp(const std::vector<SeiPayload>& messages) {
  Bytes rbsp;
  for (const SeiPayload& m : messages) {
    PutSeiNumber(rbsp, m.type);
    PutSeiNumber(rbsp, static_cast<std::uint32_t>(m.payload.size()));
    rbsp.insert(rbsp.end(), m.payload.begin(), m.payload.end());
  }
  rbsp.push_back(0x80);
  return rbsp;
}

// An SEI NAL unit holding the messages in order.
inline Bytes SeiUnit(const std::vector<SeiPayload>& messages) {
  return NalUnit(0x06, SeiRbsp(messages));
}

// An H.264 elementary stream, access unit by access unit: a delimiter, the
// parameter sets in the first, the SEI units given, then a slice whose data
// holds many zero bytes (escaped).
class H264StreamBytes {
 public:
  // zeroOneIn: one slice byte in so many is zero (compressed pictures hold
  // about one in 256; more zeros try the start code search harder).
  explicit H264StreamBytes(std::uint32_t seed = 5, unsigned zeroOneIn = 3)
      : random_(seed), zeroOneIn_(zeroOneIn) {}

  H264StreamBytes& AccessUnit(const std::vector<Bytes>& seiUnits = {},
                              std::size_t sliceBytes = 400) {
    Bytes unit = NalUnit(0x09, {0xF0});
    const bool first = units.empty();
    if (first) {
      const Bytes sps = NalUnit(0x67, {0x64, 0x00, 0x28, 0xAC, 0xD9, 0x40, 0x78, 0x02, 0x27, 0xE5,
                                       0xC0, 0x44, 0x00, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x03,
                                       0x00, 0xC8, 0x3C, 0x60, 0xC6, 0x58});
      const Bytes pps = NalUnit(0x68, {0xEB, 0xE3, 0xCB, 0x22, 0xC0});
      unit.insert(unit.end(), sps.begin(), sps.end());
      unit.insert(unit.end(), pps.begin(), pps.end());
    }
    for (const Bytes& sei : seiUnits) unit.insert(unit.end(), sei.begin(), sei.end());
    Bytes slice = {0x88, 0x84};
    for (std::size_t i = 0; i < sliceBytes; ++i) {
      slice.push_back(random_() % zeroOneIn_ == 0 ? 0 : static_cast<std::uint8_t>(random_()));
    }
    slice.push_back(0x80);
    const Bytes sliceUnit = NalUnit(first ? 0x65 : 0x41, slice);
    unit.insert(unit.end(), sliceUnit.begin(), sliceUnit.end());
    units.push_back(unit);
    return *this;
  }

  Bytes Joined() const {
    Bytes all;
    for (const Bytes& u : units) all.insert(all.end(), u.begin(), u.end());
    return all;
  }

  std::vector<Bytes> units;  // each access unit's bytes

 private:
  std::mt19937 random_;
  unsigned zeroOneIn_;
};

// How the transport stream is put together.
struct MuxOptions {
  std::size_t packetSize = 188;       // or 192, with a 4-byte arrival time before each packet
  std::uint8_t videoType = 0x1B;      // stream type of the video in the program map
  bool audio = true;                  // an audio stream listed first, its packets between
                                      // the video's
  bool videoListed = true;            // false: the map lists the audio only
  bool boundedPes = false;            // PES_packet_length given where the payload fits it
  std::size_t pesHeaderStuffing = 0;  // bytes of stuffing in each PES header
  std::size_t firstAdaptation = 0;    // an adaptation field of this many bytes in each unit's
                                      // first packet, which can push its PES header into the next
  std::size_t maxPesPayload = 0;      // where not 0, each access unit is cut into PES packets
                                      // of at most this many bytes
  std::size_t moreProgramInfo = 0;    // descriptors of about this many bytes more in the
                                      // program map, which then spans packets
};

constexpr std::uint16_t kMapPid = 0x0100;
constexpr std::uint16_t kVideoPid = 0x1011;
constexpr std::uint16_t kAudioPid = 0x1100;

class TransportStreamBytes {
 public:
  explicit TransportStreamBytes(MuxOptions options) : o_(options) {}

  // The tables, then each access unit, in PES packets of its own.
  Bytes Mux(const std::vector<Bytes>& accessUnits) {
    Section(0x0000, AssociationSection());
    Section(kMapPid, MapSection());
    for (const Bytes& unit : accessUnits) {
      const std::size_t piece = o_.maxPesPayload == 0 ? unit.size() : o_.maxPesPayload;
      for (std::size_t at = 0; at < unit.size(); at += piece) {
        Pes(Bytes(unit.begin() + static_cast<std::ptrdiff_t>(at),
                  unit.begin() + static_cast<std::ptrdiff_t>(std::min(unit.size(), at + piece))));
        if (o_.audio) Audio();
      }
    }
    return bytes_;
  }

  static std::uint32_t Crc32(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t b : data) {
      crc ^= static_cast<std::uint32_t>(b) << 24;
      for (int i = 0; i < 8; ++i) crc = crc & 0x80000000 ? crc << 1 ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
  }

 private:
  // One packet: payload (at most 184 bytes less the adaptation field), with
  // an adaptation field of adaptation bytes, or stuffing to fill the packet.
  void Packet(std::uint16_t pid, bool unitStart, const std::uint8_t* payload, std::size_t size,
              std::size_t adaptation = 0) {
    std::uint8_t& cc = counters_[pid];
    if (o_.packetSize == 192) {
      const std::uint32_t arrival = 0x40000000u | packets_ * 1234u;
      bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(arrival >> 24),
                                   static_cast<std::uint8_t>(arrival >> 16),
                                   static_cast<std::uint8_t>(arrival >> 8),
                                   static_cast<std::uint8_t>(arrival)});
    }
    ++packets_;
    if (size + adaptation < 184) adaptation = 184 - size;
    const bool hasAdaptation = adaptation > 0;
    bytes_.insert(bytes_.end(), {0x47, static_cast<std::uint8_t>((unitStart ? 0x40 : 0) | pid >> 8),
                                 static_cast<std::uint8_t>(pid & 0xFF),
                                 static_cast<std::uint8_t>((hasAdaptation ? 0x30 : 0x10) | cc)});
    cc = (cc + 1) & 0x0F;
    if (hasAdaptation) {
      bytes_.push_back(static_cast<std::uint8_t>(adaptation - 1));
      if (adaptation > 1) {
        bytes_.push_back(0x00);
        bytes_.insert(bytes_.end(), adaptation - 2, 0xFF);
      }
    }
    bytes_.insert(bytes_.end(), payload, payload + size);
  }

  // Fills packets with data, the first with unitStart and firstAdaptation.
  void Packets(std::uint16_t pid, const Bytes& data, std::size_t firstAdaptation) {
    std::size_t at = 0;
    bool first = true;
    do {
      const std::size_t adaptation = first ? firstAdaptation : 0;
      const std::size_t n = std::min(184 - adaptation, data.size() - at);
      Packet(pid, first, data.data() + at, n, adaptation);
      at += n;
      first = false;
    } while (at < data.size());
  }

  void Section(std::uint16_t pid, Bytes section) {
    const std::uint32_t crc = Crc32(section);
    section.insert(section.end(), {static_cast<std::uint8_t>(crc >> 24),
                                   static_cast<std::uint8_t>(crc >> 16),
                                   static_cast<std::uint8_t>(crc >> 8),
                                   static_cast<std::uint8_t>(crc)});
    Bytes payload = {0x00};  // pointer field
    payload.insert(payload.end(), section.begin(), section.end());
    payload.resize((payload.size() + 183) / 184 * 184, 0xFF);
    Packets(pid, payload, 0);
  }

  static void SetLength(Bytes& section) {
    const std::size_t length = section.size() - 3 + 4;  // and the CRC
    section[1] = static_cast<std::uint8_t>(0xB0 | length >> 8);
    section[2] = static_cast<std::uint8_t>(length & 0xFF);
  }

  Bytes AssociationSection() const {
    Bytes s = {0x00, 0, 0, 0x00, 0x01, 0xC1, 0x00, 0x00,
               0x00, 0x00, 0xE0, 0x1F,  // the network information table
               0x00, 0x01, static_cast<std::uint8_t>(0xE0 | kMapPid >> 8), kMapPid & 0xFF};
    SetLength(s);
    return s;
  }

  Bytes MapSection() const {
    Bytes s = {0x02, 0, 0, 0x00, 0x01, 0xC1, 0x00, 0x00,
               static_cast<std::uint8_t>(0xE0 | kVideoPid >> 8), kVideoPid & 0xFF,
               0xF0, 0x06, 0x05, 0x04, 'H', 'D', 'M', 'V'};  // program_info: a registration
    for (std::size_t more = o_.moreProgramInfo; more > 0;) {
      const std::size_t n = std::min<std::size_t>(more, 200);
      s.push_back(0x88);
      s.push_back(static_cast<std::uint8_t>(n));
      s.insert(s.end(), n, 0x5A);
      more -= n;
    }
    const std::size_t infoLength = s.size() - 12;
    s[10] = static_cast<std::uint8_t>(0xF0 | infoLength >> 8);
    s[11] = static_cast<std::uint8_t>(infoLength & 0xFF);
    if (o_.audio) {
      s.insert(s.end(), {0x81, static_cast<std::uint8_t>(0xE0 | kAudioPid >> 8), kAudioPid & 0xFF,
                         0xF0, 0x03, 0x81, 0x01, 0x00});
    }
    if (o_.videoListed) {
      s.insert(s.end(), {o_.videoType, static_cast<std::uint8_t>(0xE0 | kVideoPid >> 8),
                         kVideoPid & 0xFF, 0xF0, 0x00});
    }
    SetLength(s);
    return s;
  }

  void Pes(const Bytes& es) {
    const std::size_t headerData = 5 + o_.pesHeaderStuffing;
    const std::size_t length = 3 + headerData + es.size();
    const std::size_t lengthField = o_.boundedPes && length <= 0xFFFF ? length : 0;
    Bytes pes = {0x00, 0x00, 0x01, 0xE0, static_cast<std::uint8_t>(lengthField >> 8),
                 static_cast<std::uint8_t>(lengthField & 0xFF), 0x80, 0x80,
                 static_cast<std::uint8_t>(headerData), 0x21, 0x00, 0x07, 0xD8, 0x61};
    pes.insert(pes.end(), o_.pesHeaderStuffing, 0xFF);
    pes.insert(pes.end(), es.begin(), es.end());
    Packets(kVideoPid, pes, o_.firstAdaptation);
  }

  // An audio packet whose bytes look like sync bytes and SEI start codes.
  void Audio() {
    Bytes pes = {0x00, 0x00, 0x01, 0xBD, 0x00, 0x00, 0x80,
                 0x80, 0x05, 0x21, 0x00, 0x07, 0xD8, 0x61};
    ClockFields otherYear;
    otherYear.yearLow = 0x01;
    const Bytes sei = SeiUnit({{5, MdpmPayload(otherYear)}});
    while (pes.size() < 184) pes.insert(pes.end(), sei.begin(), sei.end());
    pes.resize(184);
    pes[100] = 0x47;
    Packets(kAudioPid, pes, 0);
  }

  MuxOptions o_;
  Bytes bytes_;
  std::uint32_t packets_ = 0;
  std::array<std::uint8_t, 0x2000> counters_{};
};

inline Bytes TransportStream(const std::vector<Bytes>& accessUnits, MuxOptions options = {}) {
  return TransportStreamBytes(options).Mux(accessUnits);
}

}  // namespace vidmend::testing
