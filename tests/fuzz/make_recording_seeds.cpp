// Writes a few valid recordings as the recording fuzzer's first inputs.
//   make_recording_seeds <seed folder>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "store/recording.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_recording_seeds <seed folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (int n = 0; n < 4; ++n) {
    Recording r;
    r.seed = 1000U + static_cast<unsigned>(n);
    r.score = 10 * n;
    std::strcpy(r.name, n % 2 ? "ANNA" : "ABCDEFGHIJKLMNO");
    const std::uint8_t commands[] = {0,
                                     REC_LEFT,
                                     REC_FIRE | REC_FIRE_PRESSED,
                                     REC_RIGHT,
                                     REC_NEXT_ROW | REC_NEXT_ROW_PRESSED,
                                     REC_PAUSE};
    for (int i = 0; i < 40 * (n + 1); ++i) r.add_tick(commands[(i / (n + 3)) % 6]);
    if (n == 3) r.add_tick(REC_QUIT);
    // Every file starts with 'Z', an even byte: the fuzzer keeps their sums.
    const std::string bytes = encode_recording(r);
    std::ofstream out(folder + "/recording_" + std::to_string(n), std::ios::binary);
    out << bytes;
    if (!out) {
      std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
      return 1;
    }
  }
  return 0;
}
