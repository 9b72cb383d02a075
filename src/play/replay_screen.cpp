/*
 * Runs a recorded game through the ordinary play screen, with the recording supplying the
 * commands. watch_replay sets up board and state, then hands a ReplayScreen to the tick loop
 * between two fades. Each pass turns the viewer's input into leaving or speed, and the steps
 * advance the game until the viewer leaves or the commands run out.
 */
#include "play/replay_screen.h"

#include <allegro.h>

#include "app/display/screen.h"
#include "app/input/pad_codes.h"
#include "app/input/platform/key_presses.h"
#include "app/input/platform/pad_reader.h"
#include "app/loop/waits.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "board/board.h"
#include "play/play_draw.h"
#include "play/play_sounds.h"

namespace {

constexpr int LABEL_RIGHT_MARGIN = 4;
constexpr int LABEL_Y = 360;

// A demo makes no sound.
class Silence : public PlayListener {};

}  // namespace

ReplayScreen::ReplayScreen(ReplayKind replay_kind, PlayState& game_state, Board& game_board,
                           PlayListener& events, ReplayCommands& source)
    : kind(replay_kind),
      state(game_state),
      board(game_board),
      commands(source),
      game(game_state, game_board, events, source) {}

ViewerInput ReplayScreen::viewer_input() {
  ViewerInput in;
  if (kind == ReplayKind::WATCH) {
    bool back = false;
    // Reads on to the end of the queue even after a back press, so no old press is left for a
    // later pass.
    for (int code = pad_presses.next(); code != 0; code = pad_presses.next())
      back = back || code == pad_button_code(PAD_BACK_BUTTON);
    // On a pad, B leaves and A held plays faster.
    in.leave = key_down(KEY_ESC) || back;
    in.fast = key_down(KEY_SPACE) || pad_button_held(PAD_ACCEPT_BUTTON);
  } else {
    in.leave = activity.changed();
  }
  return in;
}

void ReplayScreen::begin_pass() {
  const ViewerInput in = viewer_input();
  // Leaving sticks once asked for, while fast lasts only as long as its key or button is held.
  left_ = left_ || in.leave;
  fast = in.fast;
  game.begin_pass();
}

void ReplayScreen::step() {
  if (left_) return;
  if (!state.running || commands.exhausted()) {
    // Once the game is over a step only counts down: hold goes from 60 to 0 in sixty steps, and
    // finished() waits for that unless the viewer leaves.
    if (hold > 0) --hold;
    return;
  }
  // A game given up in a pause ends with the recording, not at a tick of
  // its own: a fast pass stops there too, short of its four.
  for (int i = 0; i < (fast ? FAST_REPLAY_TICKS : 1) && !commands.exhausted(); ++i) game.step();
}

void ReplayScreen::draw() {
  draw_play_frame(g_back_buffer, state, board);
  draw_replay_label(g_back_buffer, kind == ReplayKind::DEMO ? DEMO_LABEL : REPLAY_LABEL);
  if (kind == ReplayKind::WATCH) draw_replay_keys(g_back_buffer);
  present();
}

bool ReplayScreen::finished() const {
  return left_ || ((!state.running || commands.exhausted()) && hold <= 0);
}

void draw_replay_label(BITMAP* target, const char* label) {
  // A background of -1 makes Allegro draw the letters alone and keep the frame behind them.
  textout_right_ex(target, g_font, label, target->w - LABEL_RIGHT_MARGIN, LABEL_Y, TEXT_COLOUR, -1);
}

void draw_replay_keys(BITMAP* target) {
  textout_centre_ex(target, g_font, REPLAY_KEYS, target->w / 2, target->h - text_height(g_font),
                    LINE_COLOUR, -1);
}

bool watch_replay(const Recording& recording, ReplayKind kind) {
  // The recording's seed goes into the board because its commands were played against the bubbles
  // of that game.
  Board board(BOARD_SIZE, recording.seed);
  board.set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
  board.fill_opening();
  PlayState state = start_play_state(g_images[SLOT_BUBBLE_FIRST]->w);
  state.row_period = state.row_timer;
  ReplayCommands commands(recording);
  Silence silence;
  PlaySounds sounds;
  // The cast gives both branches one type, as Silence and PlaySounds do not convert to each other.
  PlayListener& events = kind == ReplayKind::DEMO ? static_cast<PlayListener&>(silence) : sounds;
  ReplayScreen replay(kind, state, board, events, commands);

  RGB* game_palette = data_palette(OBJ_GAME_PALETTE);
  // Drawn before the fade, so that the palette brings up the first frame and not what was on
  // screen before.
  replay.draw();
  fade_between(g_white_palette, game_palette, FADE_IN_SPEED);
  run_tick_loop(replay, true);
  fade_between(game_palette, g_white_palette, replay.left() ? FADE_IN_SPEED : FADE_OUT_SPEED);
  clear_for_handover();
  return replay.left();
}
