// Start-up's own work, without its deliberate waits (the splash, the fades):
// loading and checking "gfx.dat", building the image table, reading the score
// file and making the intro's grey palette; each alone and all together.
// Reads the built data from ZIRK_RUN_DIR; the file is in the page cache after
// the first run, as it is for a player who starts the game again.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/media/datafile_load.h"
#include "app/media/grey_ramp.h"
#include "app/media/images.h"
#include "store/high_scores.h"

namespace {

const char* const DATAFILE_PATH = ZIRK_RUN_DIR "/gfx.dat";
const char* const DEFAULT_NAME = "Gamer";
constexpr int DEFAULT_SCORE = 10;

// A full score file of our own, so the benchmark never touches a player's.
class ScoreFile {
 public:
  ScoreFile() : path_(ZIRK_BENCH_DIR "/startup-bench-hiscores.bin") {
    reset_high_scores(DEFAULT_NAME, DEFAULT_SCORE);
    save_high_scores(path_.c_str());
  }
  ~ScoreFile() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

DATAFILE* load_or_fail(benchmark::State& run) {
  std::string problem;
  DATAFILE* data = load_checked_datafile(DATAFILE_PATH, problem);
  if (!data) run.SkipWithError(problem.c_str());
  return data;
}

void release(DATAFILE* data) {
  free_images();
  unload_datafile(data);
  g_data = nullptr;
  g_font = nullptr;
}

void BM_LoadCheckedDatafile(benchmark::State& run) {
  for (auto _ : run) {
    DATAFILE* data = load_or_fail(run);
    if (!data) break;
    run.PauseTiming();
    unload_datafile(data);
    run.ResumeTiming();
  }
}
BENCHMARK(BM_LoadCheckedDatafile)->Unit(benchmark::kMillisecond);

// The first half of the load above: the file unpacked for the check.
void BM_ReadDatafileBytes(benchmark::State& run) {
  std::vector<unsigned char> bytes;
  for (auto _ : run) {
    const std::string problem = read_datafile_bytes(DATAFILE_PATH, bytes);
    if (!problem.empty()) {
      run.SkipWithError(problem.c_str());
      break;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadDatafileBytes)->Unit(benchmark::kMillisecond);

void BM_BuildImageTable(benchmark::State& run) {
  g_data = load_or_fail(run);
  if (!g_data) return;
  for (auto _ : run) {
    load_images();
    run.PauseTiming();
    free_images();
    run.ResumeTiming();
  }
  release(g_data);
}
BENCHMARK(BM_BuildImageTable)->Unit(benchmark::kMillisecond);

void BM_LoadScoreFile(benchmark::State& run) {
  ScoreFile file;
  for (auto _ : run) {
    reset_high_scores(DEFAULT_NAME, DEFAULT_SCORE);
    benchmark::DoNotOptimize(load_high_scores(file.path()));
  }
}
BENCHMARK(BM_LoadScoreFile)->Unit(benchmark::kMicrosecond);

void BM_GreyRamp(benchmark::State& run) {
  PALETTE palette = {};
  for (auto _ : run) {
    make_grey_ramp(palette);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GreyRamp)->Unit(benchmark::kMicrosecond);

// What the main flow does between the splash and the intro, in its order.
void BM_StartUpWork(benchmark::State& run) {
  ScoreFile file;
  for (auto _ : run) {
    g_data = load_or_fail(run);
    if (!g_data) break;
    load_images();
    reset_high_scores(DEFAULT_NAME, DEFAULT_SCORE);
    load_high_scores(file.path());
    make_grey_ramp(data_palette(OBJ_INTRO_PALETTE));
    run.PauseTiming();
    release(g_data);
    run.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpWork)->Unit(benchmark::kMillisecond);

}  // namespace
