// libFuzzer target: the recording check. Whatever it takes must write back to
// the same bytes and expand to exactly its ticks; nothing may crash or hang
// it. An input whose first byte is odd gets a good check sum put in its last
// four bytes first, so that the fuzzer reaches the checks of the fields
// behind the sum and not only the sum.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size > RECORDING_CHECK_BYTES && (data[0] & 1U)) {
    const std::size_t body = size - RECORDING_CHECK_BYTES;
    const std::uint32_t crc = crc32_of(data, body);
    for (std::size_t i = 0; i < RECORDING_CHECK_BYTES; ++i)
      bytes[body + i] = static_cast<char>((crc >> (8 * i)) & 0xFFU);
  }
  Recording r;
  if (!decode_recording(bytes, &r).empty()) return 0;
  if (encode_recording(r) != bytes) std::abort();
  if (r.tick_commands().size() != r.ticks) std::abort();
  return 0;
}
