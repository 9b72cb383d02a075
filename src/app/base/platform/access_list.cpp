#include "app/base/platform/access_list.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {

const char* const ACCESS_ATTRIBUTE = "system.posix_acl_access";
// The layout: a 32-bit version, then 8 bytes per entry (a 16-bit tag, 16-bit
// permissions, a 32-bit id), every number little-endian.
constexpr std::uint32_t LAYOUT_VERSION = 2;
constexpr std::size_t HEADER_BYTES = 4;
constexpr std::size_t ENTRY_BYTES = 8;
constexpr unsigned PERMISSION_BITS = ACCESS_READ | ACCESS_WRITE | ACCESS_EXECUTE;
// A list grows by one entry per user or group named; a few hundred is
// already far more than a folder of the game's ever has.
constexpr std::size_t MAX_LIST_BYTES = std::size_t{64} * 1024;
// The list may change between asking its size and reading it.
constexpr int SIZE_TRIES = 4;

struct TagCode {
  unsigned code;
  AccessTag tag;
};
constexpr TagCode TAG_CODES[] = {
    {0x01, AccessTag::OWNER}, {0x02, AccessTag::USER}, {0x04, AccessTag::OWNING_GROUP},
    {0x08, AccessTag::GROUP}, {0x10, AccessTag::MASK}, {0x20, AccessTag::OTHERS},
};

std::uint32_t little_endian(const unsigned char* bytes, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

bool decode(const std::vector<unsigned char>& bytes, std::vector<AccessEntry>* entries) {
  if (bytes.size() < HEADER_BYTES || (bytes.size() - HEADER_BYTES) % ENTRY_BYTES != 0) return false;
  if (little_endian(bytes.data(), 4) != LAYOUT_VERSION) return false;
  entries->clear();
  for (std::size_t at = HEADER_BYTES; at < bytes.size(); at += ENTRY_BYTES) {
    const unsigned code = little_endian(&bytes[at], 2);
    const unsigned permissions = little_endian(&bytes[at + 2], 2);
    const TagCode* found = nullptr;
    for (const TagCode& known : TAG_CODES)
      if (known.code == code) found = &known;
    if (!found || (permissions & ~PERMISSION_BITS) != 0) return false;
    entries->push_back({found->tag, permissions, little_endian(&bytes[at + 4], 4)});
  }
  return true;
}

}  // namespace

AccessListRead read_access_list(const char* path, std::vector<AccessEntry>* entries) {
  entries->clear();
  for (int i = 0; i < SIZE_TRIES; ++i) {
    const ssize_t size = lgetxattr(path, ACCESS_ATTRIBUTE, nullptr, 0);
    if (size < 0)
      return errno == ENODATA || errno == ENOTSUP ? AccessListRead::NONE
                                                  : AccessListRead::UNREADABLE;
    if (static_cast<std::size_t>(size) > MAX_LIST_BYTES) return AccessListRead::UNREADABLE;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    const ssize_t got = lgetxattr(path, ACCESS_ATTRIBUTE, bytes.data(), bytes.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0)
      return errno == ENODATA || errno == ENOTSUP ? AccessListRead::NONE
                                                  : AccessListRead::UNREADABLE;
    bytes.resize(static_cast<std::size_t>(got));
    return decode(bytes, entries) ? AccessListRead::READ : AccessListRead::UNREADABLE;
  }
  return AccessListRead::UNREADABLE;
}
