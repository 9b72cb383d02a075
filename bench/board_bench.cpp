// The board's costs: single update passes in mid-resolution, a whole
// throw-to-stable chain reaction, the row push, and drawing a full board next
// to the library's own sprite and blit costs.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/base/resource.h"
#include "board/board.h"

namespace {

constexpr int SIZE = 10;
constexpr int BATCH = 64;
constexpr int MASK = 0;
constexpr int BACKGROUND = 250;
constexpr int BOARD_X = 40;
constexpr int BOARD_Y = 4;

std::vector<std::int32_t> cells_from_rows(const std::vector<std::string>& rows) {
  std::vector<std::int32_t> cells(SIZE * SIZE, 0);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) cells[c + r * SIZE] = rows[r][c] - '0';
  return cells;
}

// A throw of colour 1 into column 1 sets off three bursts: the 1s, then the
// 2-2-2 that the fall brings together, then the 3-3-3; stable after 106 ticks.
const std::vector<std::int32_t>& chain_position() {
  static const auto cells = cells_from_rows({"34", "34", "25", "21", "11", "2", "3", "4"});
  return cells;
}
constexpr int CHAIN_COLUMN = 1;
constexpr int CHAIN_COLOUR = 1;

std::unique_ptr<Board> seeded_board() { return std::make_unique<Board>(SIZE, 1); }

// Boards of the chain reaction brought to the tick before a pass, so that the
// timed update is the pass itself: 5 before the burst pass, 17 before a
// moving pass, 23 before the landing pass that re-tests and marks.
void BM_UpdatePass(benchmark::State& state) {
  const int ticks_before = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Board>> boards;
  for (int i = 0; i < BATCH; ++i) boards.push_back(seeded_board());
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& board : boards) {
      board->load_cells(chain_position());
      board->throw_bubbles(CHAIN_COLUMN, CHAIN_COLOUR, 1);
      for (int t = 0; t < ticks_before; ++t) board->update();
    }
    state.ResumeTiming();
    for (auto& board : boards) benchmark::DoNotOptimize(board->update());
  }
  state.counters["per_update"] = benchmark::Counter(
      BATCH, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdatePass)->ArgName("ticks_before")->Arg(5)->Arg(17)->Arg(23);

// The tick the play screen runs on a board at rest.
void BM_UpdateStable(benchmark::State& state) {
  auto board = seeded_board();
  board->fill_opening();
  for (auto _ : state) benchmark::DoNotOptimize(board->update());
}
BENCHMARK(BM_UpdateStable);

// Throw, then every update until the board is stable and no longer busy.
void BM_ChainReactionCycle(benchmark::State& state) {
  auto board = seeded_board();
  int ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    board->load_cells(chain_position());
    state.ResumeTiming();
    board->throw_bubbles(CHAIN_COLUMN, CHAIN_COLOUR, 1);
    ticks = 0;
    do {
      ++ticks;
    } while (!board->update() || board->is_busy());
    benchmark::DoNotOptimize(board->take_score_gain());
    benchmark::DoNotOptimize(board->take_pop_count());
  }
  if (board->popped_total() != 10 * static_cast<int>(state.iterations()))
    state.SkipWithError("not a chain of ten pops");
  state.counters["ticks"] = ticks;
}
BENCHMARK(BM_ChainReactionCycle);

// After the first pushes every column is full, so each push shifts the most
// cells it ever shifts: this is the push's ceiling.
void BM_PushRow(benchmark::State& state) {
  auto board = seeded_board();
  board->fill_opening();
  for (auto _ : state) benchmark::DoNotOptimize(board->push_row());
}
BENCHMARK(BM_PushRow);

// Drawing: bubbles shaped like the game's, a disc on the mask colour.
struct DrawScene {
  DrawScene()
      : board(seeded_board()),
        target(create_bitmap_ex(8, 400, 400)),
        source(create_bitmap_ex(8, 400, 400)) {
    for (int k = 0; k < 5; ++k) {
      bubbles[k].reset(create_bitmap_ex(8, 32, 32));
      clear_to_color(bubbles[k].get(), MASK);
      circlefill(bubbles[k].get(), 15, 15, 15, 6 + k);
      pointers[k] = bubbles[k].get();
    }
    board->set_bubble_images(pointers);
    std::vector<std::int32_t> full(SIZE * SIZE);
    for (int i = 0; i < SIZE * SIZE; ++i) full[i] = 1 + (i * 7 + i / SIZE) % 5;
    board->load_cells(full);
    clear_to_color(target.get(), BACKGROUND);
    clear_to_color(source.get(), 3);
  }
  std::unique_ptr<Board> board;
  BitmapPtr target;
  BitmapPtr source;
  BitmapPtr bubbles[5];
  BITMAP* pointers[5] = {};
};

void BM_DrawFullBoard(benchmark::State& state) {
  DrawScene scene;
  for (auto _ : state) {
    scene.board->draw(scene.target.get(), BOARD_X, BOARD_Y);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawFullBoard);

// The same 100 sprites at the same places, issued directly from a list made
// beforehand.
void BM_DrawSpritesDirectly(benchmark::State& state) {
  DrawScene scene;
  struct Sprite {
    BITMAP* image;
    int x, y;
  };
  std::vector<Sprite> sprites;
  for (int r = 0; r < SIZE; ++r)
    for (int c = 0; c < SIZE; ++c)
      sprites.push_back({scene.pointers[scene.board->cell_at(c, r) - 1], BOARD_X + c * 32,
                         BOARD_Y + r * 32 + scene.board->column_offset(c)});
  for (auto _ : state) {
    for (const Sprite& s : sprites) draw_sprite(scene.target.get(), s.image, s.x, s.y);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawSpritesDirectly);

// One plain blit of the whole 400 x 400 picture: the unit of both ratios.
void BM_BlitFullScreen(benchmark::State& state) {
  DrawScene scene;
  for (auto _ : state) {
    blit(scene.source.get(), scene.target.get(), 0, 0, 0, 0, 400, 400);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitFullScreen);

}  // namespace
