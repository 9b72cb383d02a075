// The loop that ties an animated screen to g_ticks: run every pending logic
// tick, draw once if any ran, and with nothing pending sleep until the timer
// counts the next tick or the window is closed. A screen supplies only its
// step, its drawing and its end tests.
#pragma once

class TickScreen {
 public:
  virtual ~TickScreen() = default;
  // Called at the start of every pass, before its steps, e.g. to freeze the
  // input the whole pass reads.
  virtual void begin_pass() {}
  // One sixtieth of a second of the screen's logic.
  virtual void step() = 0;
  // Checked after a batch of steps and before drawing: true leaves the loop
  // without drawing that batch.
  virtual bool ended_by_ticks() const { return false; }
  // Draw the frame (into g_back_buffer or the screen) and show it.
  virtual void draw() = 0;
  // Called after the drawing stage of every pass, e.g. to read input.
  virtual void after_draw() {}
  // Checked at the end of every pass.
  virtual bool finished() const = 0;
  // A paused screen's passes run no step and draw nothing, and the ticks
  // that come meanwhile are dropped: it goes on from where it stopped.
  virtual bool paused() const { return false; }
  // Nothing on the screen moves until something happens: its loop sleeps
  // with no time limit, and no timer of its own wakes it.
  virtual bool still() const { return false; }
};

// How long the loop of `active` may sleep between two passes with nothing
// pending: a still screen until something wakes it, others a slice at most.
int loop_wait_ms(const TickScreen& active);

// One pass: the pending ticks, then a frame if any ran. Returns the number of
// steps run; the loop ends when `ended` is set or the screen is finished. A
// pass that begins paused runs its input stage alone.
int run_tick_pass(TickScreen& screen, bool& ended);
// Sets g_ticks to 0 (optionally waiting for a fresh tick) and runs passes
// until the screen ends, sleeping between passes while no tick is pending.
// Throws CloseRequested when the window is closed.
void run_tick_loop(TickScreen& screen, bool wait_for_fresh_tick);
