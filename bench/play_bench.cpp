// The play screen's costs: one whole frame against a plain screen-sized blit,
// and the rate of headless logic ticks with the bot playing.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/display/screen_copy.h"
#include "app/display/screen_note.h"
#include "board/board.h"
#include "play/play_draw.h"
#include "play/play_screen.h"
#include "play/recorded_commands.h"
#include "sim/bot_player.h"
#include "sim/headless_game.h"
#include "stand_in_art.h"

namespace {

// A board with every visible cell filled: fill, then push rows until full.
void fill_board(Board& board) {
  board.fill_opening();
  for (int i = 0; i < board.rows(); ++i) board.push_row();
  board.update();
}

// A full board under a busy frame: a timer bar, four held bubbles, a score.
struct FullFrame {
  Board board{BOARD_SIZE, 12};
  PlayState state = start_play_state(BUBBLE_SIZE);

  FullFrame() {
    board.set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
    fill_board(board);
    state.row_timer = 500;
    state.held_colour = 2;
    state.held_count = 4;
    state.game_score = 12345;
  }
};

void BM_PlainBlit400(benchmark::State& run) {
  StandInArt art;
  BITMAP* fake_screen = art.own(400, 400, 0);
  for (auto _ : run) {
    blit(g_back_buffer, fake_screen, 0, 0, 0, 0, 400, 400);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainBlit400);

// clear, panels, timer bar, marker, a full board, figure, score, four held
// bubbles, and the copy to the stand-in screen. At n = 1 the frame's tick is
// recorded as the game records it, with the command changing every few
// ticks as a busy player's does.
void BM_FullPlayFrame(benchmark::State& run) {
  const bool recording = run.range(0) != 0;
  StandInArt art;
  BITMAP* fake_screen = art.own(400, 400, 0);
  FullFrame f;
  GameRecorder recorder(1);
  std::uint32_t tick = 0;
  for (auto _ : run) {
    draw_play_frame(g_back_buffer, f.state, f.board);
    if (recording) {
      recorder.tick_took(static_cast<std::uint8_t>((tick++ / 5) % 3));
      // A game is never longer than a recording may hold.
      if (recorder.too_long) recorder = GameRecorder(1);
    }
    blit(g_back_buffer, fake_screen, 0, 0, 0, 0, 400, 400);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullPlayFrame)->Arg(0)->Arg(1);

// The same frame sent as the game sends it to the X11 window, whose rows it
// can read: at n = 1 the rows that differ from the window's, at n > 1 through
// the scaled copy (only the changed rows enlarged, and only their blocks
// compared with the window's). The timer bar moves a pixel every frame, as
// in play. Every picture
// sent is kept, to be sent again when the display is made anew. Scale 5 is
// full screen's on a 3840 x 2160 desktop.
void BM_PlayFrameToWindow(benchmark::State& run) {
  const int n = static_cast<int>(run.range(0));
  StandInArt art;
  BITMAP* window = art.own(400 * n, 400 * n, 0);
  ScaledCopy scaled;
  FullFrame f;
  int frame = 0;
  for (auto _ : run) {
    f.state.row_timer = 500 - frame++ % 400;
    draw_play_frame(g_back_buffer, f.state, f.board);
    BITMAP* picture = picture_to_send(g_back_buffer);
    if (n == 1)
      copy_changed_rows(picture, window);
    else
      scaled.copy(picture, window, n, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlayFrameToWindow)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5);

// Only the enlarging of a whole 400 x 400 frame.
void BM_Enlarge(benchmark::State& run) {
  const int n = static_cast<int>(run.range(0));
  StandInArt art;
  BITMAP* enlarged = art.own(400 * n, 400 * n, 0);
  for (auto _ : run) {
    enlarge(g_back_buffer, enlarged, n);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Enlarge)->Arg(2)->Arg(3)->Arg(5);

// Whole bot games, at n = 1 recorded; the recordings' size is given as the
// bytes of ten minutes of such play.
void BM_BotLogicTicks(benchmark::State& run) {
  const bool recording = run.range(0) != 0;
  long long ticks = 0;
  double bytes = 0;
  unsigned seed = 1;
  for (auto _ : run) {
    BotPlayer bot;
    Recording game;
    ticks += play_headless_game(seed++, bot, 60 * 60 * 60, recording ? &game : nullptr).ticks;
    if (recording) bytes += static_cast<double>(encode_recording(game).size());
  }
  run.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  if (recording) run.counters["bytes_per_ten_minutes"] = bytes * 36000 / static_cast<double>(ticks);
}
BENCHMARK(BM_BotLogicTicks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
