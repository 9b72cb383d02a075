#include "play/play_screen.h"

#include <allegro.h>

#include <new>

#include "app/focus_watch.h"
#include "app/images.h"
#include "app/platform/key_presses.h"
#include "app/platform/pad_reader.h"
#include "app/player_choices.h"
#include "app/random.h"
#include "app/sound.h"
#include "app/system.h"
#include "app/waits.h"
#include "board/board.h"
#include "play/control_map.h"
#include "play/game_over.h"
#include "play/opening_wipe.h"
#include "play/play_draw.h"
#include "play/recorded_commands.h"

namespace {

void show_opening(const PlayState& state, const Board& board) {
  BitmapPtr opening(copy_bitmap(g_back_buffer));
  if (!opening) return;
  draw_opening_frame(opening.get(), state, board);
  opening_wipe(opening.get());
}

}  // namespace

DeviceCommands::DeviceCommands(std::uint32_t focus_losses_at_start, ControlMap& map)
    : controls(map), focus_losses_seen(focus_losses_at_start) {
  controls.forget_presses();
}

PlayCommand DeviceCommands::command(const PlayState&, const Board&) {
  controls.poll();
  focus_losses_now = focus_losses();
  read = read_command(controls.presses, controls.pressed);
  read.command.focus_lost = focus_losses_now != focus_losses_seen;
  return read.command;
}

void DeviceCommands::taken(int parts) {
  spend_presses(controls.presses, read, parts);
  if (parts & PART_QUIT_AND_PAUSE) focus_losses_seen = focus_losses_now;
}

void DeviceCommands::pausing() {
  if (look_for_pads && look_for_pad()) controls.use_keys(play_keys(), pad_buttons());
}

PlaySounds::PlaySounds() : pop(load_sound("peng.wav")), throw_(load_sound("up.wav")) {}
void PlaySounds::popped(int) { play_jittered(pop.get(), POP_VOLUME); }
void PlaySounds::threw() { play_jittered(throw_.get(), THROW_VOLUME); }

void PlayScreen::begin_pass() {
  if (paused_) frozen = commands.command(state, board);
}

void PlayScreen::step() {
  // The ticks a pass holds after the one that ended or paused the game are
  // not the game's.
  if (!state.running || paused_ || pause_due) return;
  const PlayCommand command = commands.command(state, board);
  play_tick(state, board, command.next_row, command.next_row_pressed, listener);
  int parts = PART_NEXT_ROW | PART_QUIT_AND_PAUSE;
  const bool command_step = state.running && ready_for_command(state);
  if (command_step) {
    play_command(state, board, command, listener);
    parts |= PART_MOVES_AND_FIRE;
  }
  end_pass(state, command.quit, listener);
  const bool pause_key = takes_press(pause_latch, command.pause, command.pause_pressed);
  if (tick_recorder) tick_recorder->tick_took(taken_command(command, command_step, pause_key));
  if (state.running && (pause_key || command.focus_lost)) pause_due = true;
  commands.taken(parts);
}

void PlayScreen::draw() {
  draw_play_frame(g_back_buffer, state, board);
  present();
}

void PlayScreen::after_draw() {
  if (pause_due) {
    pause_due = false;
    set_paused(true);
    return;
  }
  if (!paused_) return;
  // In a pause the pad's back button gives up, as Esc does.
  end_pass(state, frozen.quit || frozen.back, listener);
  const bool go_on = takes_press(pause_latch, frozen.pause, frozen.pause_pressed);
  if (go_on || !state.running) set_paused(false);
  // Keys pressed during a pause are spent on it.
  commands.taken(ALL_COMMAND_PARTS | PART_EVERY_PRESS_SEEN);
}

void PlayScreen::set_paused(bool on) {
  paused_ = on;
  if (on) commands.pausing();
  show_pause(on);
  if (on)
    resting = std::make_unique<TickTimerStop>();
  else
    resting.reset();
}

void PlayScreen::show_pause(bool on) {
  if (!on) {
    if (last_frame) blit(last_frame.get(), g_back_buffer, 0, 0, 0, 0, last_frame->w, last_frame->h);
    last_frame.reset();
    return;
  }
  // The game-over sequence starts from the back buffer, so it gets the
  // frame back undimmed whichever way the pause ends.
  last_frame.reset(copy_bitmap(g_back_buffer));
  if (!last_frame) throw std::bad_alloc();
  draw_pause(g_back_buffer, data_palette(OBJ_GAME_PALETTE), pause_hint(play_keys()),
             num_joysticks > 0 ? pad_pause_hint(pad_buttons()) : std::string());
  present();
}

void play_ending(BITMAP* picture) {
  wait_while_key_down(KEY_ESC);
  game_over_sequence(picture);
}

int play_game(Recording* recorded) {
  g_ticks.store(0);
  wait_for_tick(g_ticks);
  // A focus lost during the opening wipe pauses the game at its first pass.
  const std::uint32_t focus_losses_at_start = focus_losses();

  const std::uint32_t seed = fresh_game_seed();
  Board board(BOARD_SIZE, seed);
  board.set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
  board.fill_opening();
  PlayState state = start_play_state(g_images[SLOT_BUBBLE_FIRST]->w);
  PlaySounds sounds;

  show_opening(state, board);
  state.row_key_latch = false;
  state.row_period = state.row_timer;

  // The keys may have changed on the options screen since the last game.
  g_controls.use_keys(play_keys(), pad_buttons());
  DeviceCommands player(focus_losses_at_start);
  player.look_for_pads = true;
  PlayScreen game(state, board, sounds, player);
  GameRecorder recorder(seed);
  game.record_into(&recorder);
  run_tick_loop(game, false);
  recorder.recording.score = state.game_score;
  // A game too long to keep leaves an empty recording, which no save keeps.
  if (recorded) *recorded = recorder.too_long ? Recording() : recorder.recording;

  play_ending(g_images[SLOT_GAME_OVER_PICTURE]);
  fade_between(data_palette(OBJ_GAME_PALETTE), g_white_palette, FADE_OUT_SPEED);
  clear_for_handover();
  return state.game_score;
}
