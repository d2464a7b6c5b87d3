// Writes datagrams into a capture file (pcap, raw IPv4 frames) so that an
// outside decoder can read what the tests carried.
#ifndef TESTS_RPC_DG_PCAP_H
#define TESTS_RPC_DG_PCAP_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PcapFrame {
  uint16_t from_port, to_port;
  std::vector<uint8_t> payload;
};

inline bool write_pcap(const std::string &path, const std::vector<PcapFrame> &frames) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
  u32(0xa1b2c3d4);
  u16(2);
  u16(4);
  u32(0);
  u32(0);
  u32(65535);
  u32(101);  // raw IP
  uint32_t sec = 1700000000;
  for (const PcapFrame &fr : frames) {
    size_t total = 28 + fr.payload.size();
    std::vector<uint8_t> ip(total);
    ip[0] = 0x45;
    ip[2] = static_cast<uint8_t>(total >> 8);
    ip[3] = static_cast<uint8_t>(total);
    ip[8] = 64;
    ip[9] = 17;  // UDP
    ip[12] = 127;
    ip[15] = 1;
    ip[16] = 127;
    ip[19] = 1;
    uint32_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum += (ip[i] << 8) | ip[i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    ip[10] = static_cast<uint8_t>(~sum >> 8);
    ip[11] = static_cast<uint8_t>(~sum);
    size_t ulen = 8 + fr.payload.size();
    ip[20] = static_cast<uint8_t>(fr.from_port >> 8);
    ip[21] = static_cast<uint8_t>(fr.from_port);
    ip[22] = static_cast<uint8_t>(fr.to_port >> 8);
    ip[23] = static_cast<uint8_t>(fr.to_port);
    ip[24] = static_cast<uint8_t>(ulen >> 8);
    ip[25] = static_cast<uint8_t>(ulen);
    std::copy(fr.payload.begin(), fr.payload.end(), ip.begin() + 28);
    u32(sec++);
    u32(0);
    u32(static_cast<uint32_t>(ip.size()));
    u32(static_cast<uint32_t>(ip.size()));
    fwrite(ip.data(), 1, ip.size(), f);
  }
  return fclose(f) == 0;
}

#endif
