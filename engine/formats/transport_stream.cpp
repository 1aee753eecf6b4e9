/*
 * Reads a transport stream in pieces: the first kLayoutBytes are held in head_ until
 * FindPacketLayout tells the packet size, then packets are read straight from the fed bytes where
 * whole and aligned, or assembled in packet_ where they straddle pieces. ReadPacket sends payloads
 * either to the section gatherer, while the association table and then the program map are awaited
 * on tablePid_, or to ReadPes once the map has named videoPid_. A missing sync byte drops any
 * half-gathered section and PES packet. Stop ends the reading, and each later Feed returns true at
 * once.
 */
#include "transport_stream.h"

#include <algorithm>
#include <cstring>

namespace vidmend {
namespace {

constexpr std::uint8_t kSyncByte = 0x47;
constexpr std::size_t kPacketBytes = 188;  // from the sync byte on
constexpr std::uint8_t kAssociationTableId = 0x00;
constexpr std::uint8_t kProgramMapTableId = 0x02;
constexpr std::uint8_t kStreamTypeMpeg2Video = 0x02;
constexpr std::uint8_t kStreamTypeH264 = 0x1B;
constexpr std::size_t kSectionHeader = 3;  // table_id and section_length
constexpr std::size_t kCrcBytes = 4;

// Tried in this order, so the first layout whose sync bytes all line up wins.
constexpr PacketLayout kLayouts[] = {{188, 0}, {192, 4}};

std::uint16_t PidAt(const std::uint8_t* at) {
  // The low 13 bits of two bytes, as a PID is stored.
  return static_cast<std::uint16_t>((at[0] & 0x1F) << 8 | at[1]);
}

std::size_t Length12At(const std::uint8_t* at) {
  // The low nibble of the first byte and all of the second: 0xB0 0x0D gives 13.
  return static_cast<std::size_t>((at[0] & 0x0F) << 8 | at[1]);
}

bool IsVideoStreamId(std::uint8_t streamId) { return (streamId & 0xF0) == 0xE0; }

}  // namespace

const char* CodingName(VideoCoding coding) {
  switch (coding) {
    case VideoCoding::H264: return "H.264";
    case VideoCoding::Mpeg2: return "MPEG-2 video";
    case VideoCoding::Unknown: break;
  }
  return "unknown";
}

std::optional<PacketLayout> FindPacketLayout(std::span<const std::uint8_t> head) {
  for (const PacketLayout& layout : kLayouts) {
    // A 960-byte head gives 5 packets at 192 bytes and, as 960 / 188 rounds down, 5 at 188; a head
    // under two packets passes neither layout.
    const std::size_t packets = std::min(kLayoutPackets, head.size() / layout.packetSize);
    if (packets < 2) continue;
    bool synced = true;
    for (std::size_t i = 0; i < packets && synced; ++i) {
      synced = head[i * layout.packetSize + layout.syncOffset] == kSyncByte;
    }
    if (synced) return layout;
  }
  return std::nullopt;
}

TransportStreamReader::TransportStreamReader(VideoSink sink) : sink_(std::move(sink)) {}

bool TransportStreamReader::Feed(std::span<const std::uint8_t> bytes) {
  // Bytes fed after Stop are not counted in fed_ either.
  if (done_) return true;
  fed_ += bytes.size();
  if (!layout_) {
    ReadHead(bytes);
    // ReadHead advances bytes past what it took into head_, so once the layout is known the rest
    // of this piece goes on to the loop below.
    if (!layout_) return done_;
  }
  const std::size_t size = layout_->packetSize;
  while (!bytes.empty() && !done_) {
    // With no packet pending and a whole one at hand, it is read in place without copying.
    if (packetCount_ == 0 && bytes.size() >= size) {
      if (bytes[layout_->syncOffset] == kSyncByte) {
        ReadPacket(bytes.data());
        bytes = bytes.subspan(size);
      } else {
        // A missing sync byte moves the search on by one byte, so the stream is tried byte by byte
        // until a sync byte sits at syncOffset.
        Resync();
        bytes = bytes.subspan(1);
      }
      continue;
    }
    const std::size_t n = std::min(size - packetCount_, bytes.size());
    std::memcpy(packet_.data() + packetCount_, bytes.data(), n);
    packetCount_ += n;
    bytes = bytes.subspan(n);
    // The piece ended inside a packet; its rest comes with the next Feed.
    if (packetCount_ < size) break;
    if (packet_[layout_->syncOffset] == kSyncByte) {
      ReadPacket(packet_.data());
      packetCount_ = 0;
    } else {
      // The packet is looked for one byte further on.
      Resync();
      std::memmove(packet_.data(), packet_.data() + 1, size - 1);
      // size - 1 bytes stay pending, so a single further byte completes the next candidate packet.
      packetCount_ = size - 1;
    }
  }
  return done_;
}

void TransportStreamReader::ReadHead(std::span<const std::uint8_t>& bytes) {
  // head_ fills up to kLayoutBytes (960); a stream shorter than that is never judged and never
  // read.
  const std::size_t n = std::min(kLayoutBytes - headCount_, bytes.size());
  std::memcpy(head_.data() + headCount_, bytes.data(), n);
  headCount_ += n;
  bytes = bytes.subspan(n);
  if (headCount_ < kLayoutBytes) return;
  layout_ = FindPacketLayout(head_);
  if (!layout_) {
    Stop("no transport stream");
    return;
  }
  // The head is read as the first packets; what follows it is fed on.
  std::span<const std::uint8_t> head(head_);
  // At 188 bytes, 5 whole packets take 940 of the 960 head bytes, and the 20 left begin the
  // pending packet.
  const std::size_t whole = head.size() / layout_->packetSize * layout_->packetSize;
  for (std::size_t at = 0; at < whole && !done_; at += layout_->packetSize) {
    ReadPacket(head_.data() + at);
  }
  packetCount_ = head.size() - whole;
  std::memcpy(packet_.data(), head_.data() + whole, packetCount_);
}

void TransportStreamReader::Resync() {
  // Only the first miss of a run is counted, since synced_ is set again only by a packet read.
  if (synced_) ++lostSync_;
  synced_ = false;
  inPes_ = false;
  // Forgetting the counter keeps the next video packet from being taken for a repeat or a jump.
  videoCounter_ = -1;
  inSection_ = false;
}

void TransportStreamReader::ReadPacket(const std::uint8_t* packet) {
  synced_ = true;
  const std::uint8_t* b = packet + layout_->syncOffset;
  const bool transportError = (b[1] & 0x80) != 0;
  const bool unitStart = (b[1] & 0x40) != 0;
  const std::uint16_t pid = PidAt(b + 1);
  const bool scrambled = (b[3] & 0xC0) != 0;
  const std::uint8_t adaptation = (b[3] >> 4) & 0x03;
  const std::uint8_t counter = b[3] & 0x0F;
  // Packets flagged with an error, scrambled, or whose adaptation_field_control lacks the payload
  // bit are passed over.
  if (transportError || scrambled || (adaptation & 0x01) == 0) return;
  std::size_t start = 4;
  // adaptation_field_length sits at b[4] and does not count itself: a length of 7 puts the payload
  // at offset 12.
  if (adaptation & 0x02) start += 1 + b[4];
  // An adaptation field that fills the packet leaves no payload.
  if (start >= kPacketBytes) return;
  const std::span<const std::uint8_t> payload(b + start, kPacketBytes - start);

  // Once the map is read table_ is None, and from then on only the video PID is followed.
  if (table_ != Table::None && pid == tablePid_) {
    ReadSectionBytes(payload, unitStart);
  } else if (haveVideoPid_ && pid == videoPid_) {
    // A packet sent twice is read once; after a lost one, the PES packet it
    // belonged to is dropped rather than handed on with a hole (where the
    // stream does not announce the jump of the counter).
    const bool discontinuitySignalled = (adaptation & 0x02) && b[4] > 0 && (b[5] & 0x80);
    if (videoCounter_ == counter && !discontinuitySignalled) return;
    // The counter wraps at 16: after 15 the next expected is 0.
    if (videoCounter_ >= 0 && counter != ((videoCounter_ + 1) & 0x0F) &&
        !discontinuitySignalled) {
      // The packet itself still goes to ReadPes, which picks up again only where it starts a new
      // PES packet.
      inPes_ = false;
    }
    videoCounter_ = counter;
    ReadPes(payload, unitStart);
  }
}

// Sections are gathered from the payloads of their PID: a pointer field in a
// payload that begins one tells where, after the end of the one before.
void TransportStreamReader::ReadSectionBytes(std::span<const std::uint8_t> payload,
                                             bool unitStart) {
  // Bytes go into section_ only while a section is open; ReadSection closes it once whole or too
  // long for section_, and the loop then drops what is left of bytes.
  const auto gather = [this](std::span<const std::uint8_t> bytes) {
    while (inSection_ && !bytes.empty()) {
      const std::size_t n = std::min(section_.size() - sectionCount_, bytes.size());
      std::memcpy(section_.data() + sectionCount_, bytes.data(), n);
      sectionCount_ += n;
      bytes = bytes.subspan(n);
      ReadSection();
    }
  };
  if (!unitStart) {
    gather(payload);
    return;
  }
  // pointer_field: how many bytes of this payload still finish the section before the new one
  // begins.
  const std::size_t pointer = payload[0];
  // A pointer running past the payload cannot be followed, so the open section is given up.
  if (1 + pointer > payload.size()) {
    inSection_ = false;
    return;
  }
  // The tail of the earlier section goes in first, while inSection_ still marks it open.
  gather(payload.subspan(1, pointer));
  inSection_ = true;
  sectionCount_ = 0;
  gather(payload.subspan(1 + pointer));
}

// Reads the section gathered once it is whole.
void TransportStreamReader::ReadSection() {
  if (sectionCount_ < kSectionHeader) return;
  // section_length counts the bytes after the three of table_id and itself: a length of 13 gives a
  // 16-byte section.
  const std::size_t total = kSectionHeader + Length12At(section_.data() + 1);
  // A section longer than section_ can hold is given up.
  if (total > section_.size()) {
    inSection_ = false;
    return;
  }
  if (sectionCount_ < total) return;
  inSection_ = false;
  const std::span<const std::uint8_t> section(section_.data(), total);
  if (table_ == Table::Association) {
    ReadAssociation(section);
  } else if (table_ == Table::ProgramMap) {
    ReadProgramMap(section);
  }
}

// The first program that the association table lists leads to its map.
void TransportStreamReader::ReadAssociation(std::span<const std::uint8_t> s) {
  constexpr std::size_t kEntries = 8;
  // Entries begin at byte 8; bit 0 of byte 5 is current_next_indicator, and a table not yet
  // current is passed over.
  if (s[0] != kAssociationTableId || s.size() < kEntries + kCrcBytes || (s[5] & 0x01) == 0) {
    return;
  }
  // Four-byte entries of program_number and PID run up to the CRC.
  for (std::size_t at = kEntries; at + 4 <= s.size() - kCrcBytes; at += 4) {
    const std::uint16_t program = static_cast<std::uint16_t>(s[at] << 8 | s[at + 1]);
    if (program == 0) continue;  // the network information table
    table_ = Table::ProgramMap;
    // From now on sections are gathered from the map's PID, and the association table's PID is no
    // longer watched.
    tablePid_ = PidAt(&s[at + 2]);
    return;
  }
}

// The first H.264 or MPEG-2 video stream that the program's map lists.
void TransportStreamReader::ReadProgramMap(std::span<const std::uint8_t> s) {
  constexpr std::size_t kProgramInfoLength = 10;
  constexpr std::size_t kEntryBytes = 5;
  if (s[0] != kProgramMapTableId || s.size() < kProgramInfoLength + 2 + kCrcBytes ||
      (s[5] & 0x01) == 0) {
    return;
  }
  const std::size_t end = s.size() - kCrcBytes;
  // Entries follow program_info_length bytes of descriptors, which come after the 12 fixed bytes.
  std::size_t at = kProgramInfoLength + 2 + Length12At(&s[kProgramInfoLength]);
  while (at + kEntryBytes <= end) {
    const std::uint8_t type = s[at];
    const std::uint16_t pid = PidAt(&s[at + 1]);
    if (type == kStreamTypeH264 || type == kStreamTypeMpeg2Video) {
      coding_ = type == kStreamTypeH264 ? VideoCoding::H264 : VideoCoding::Mpeg2;
      videoPid_ = pid;
      haveVideoPid_ = true;
      table_ = Table::None;
      return;
    }
    // Each entry is stream_type, PID and ES_info_length, then that many descriptor bytes.
    at += kEntryBytes + Length12At(&s[at + 3]);
  }
  // A current map listing no H.264 or MPEG-2 video ends the reading.
  Stop("no H.264 or MPEG-2 video in the program");
}

// A video PES packet: the fixed header, the header data it announces, then
// the payload, which goes to the sink.
void TransportStreamReader::ReadPes(std::span<const std::uint8_t> payload, bool unitStart) {
  // A unit start opens a new PES packet and drops whatever was left of the one before.
  if (unitStart) {
    inPes_ = true;
    pesHeaderCount_ = 0;
    pesSkip_ = 0;
  }
  if (!inPes_) return;  // the middle of a packet whose start was not seen
  if (pesHeaderCount_ < kPesFixedHeader) {
    const std::size_t n = std::min(kPesFixedHeader - pesHeaderCount_, payload.size());
    std::memcpy(pesHeader_.data() + pesHeaderCount_, payload.data(), n);
    pesHeaderCount_ += n;
    payload = payload.subspan(n);
    if (pesHeaderCount_ < kPesFixedHeader) return;
    const std::uint8_t* h = pesHeader_.data();
    // PES_packet_length counts the bytes after itself; 0 leaves the packet unbounded.
    const std::size_t packetLength = static_cast<std::size_t>(h[4] << 8 | h[5]);
    const std::size_t headerData = h[8];
    // Wants the prefix 00 00 01, a video stream id, the '10' marker bits of an MPEG-2 PES header,
    // and a length that can hold the announced header data.
    if (h[0] != 0 || h[1] != 0 || h[2] != 1 || !IsVideoStreamId(h[3]) ||
        (h[6] & 0xC0) != 0x80 || (packetLength != 0 && packetLength < 3 + headerData)) {
      inPes_ = false;
      return;
    }
    pesSkip_ = headerData;
    pesBounded_ = packetLength != 0;
    // A length of 2000 with 5 bytes of header data leaves 2000 - 3 - 5 = 1992 payload bytes.
    pesPayloadLeft_ = pesBounded_ ? packetLength - 3 - headerData : 0;
  }
  // Header data may run on into later packets, so pesSkip_ carries over to them.
  const std::size_t skip = std::min(pesSkip_, payload.size());
  pesSkip_ -= skip;
  payload = payload.subspan(skip);
  if (pesBounded_) {
    // Bytes past a bounded packet's end are cut off and not handed on.
    payload = payload.first(std::min(pesPayloadLeft_, payload.size()));
    pesPayloadLeft_ -= payload.size();
  }
  // An empty sink_ lets the stream be followed without handing anything on.
  if (!payload.empty() && sink_) sink_(payload);
}

void TransportStreamReader::Stop(std::string problem) {
  // Problem reports problem_, and done_ makes each later Feed return true at once.
  problem_ = std::move(problem);
  done_ = true;
}

}  // namespace vidmend
