/*
 * Turns keys and joystick inputs into logical actions, each with a held state and numbered presses
 * that wait in a queue. A ControlMap resolves its joystick inputs to flags once, when it is built,
 * so it must be built after the drivers are installed. Each poll then rewrites pressed from
 * scratch but only appends to presses, which wait there until a reader takes them by id or
 * forget_presses clears them.
 */
#include "play/control_map.h"

#include <allegro.h>

#include <algorithm>
#include <iterator>

#include "app/platform/key_presses.h"

// Built before main runs, when no joystick driver is installed, so it has no joystick input until
// set_up_controls replaces it.
ControlMap g_controls;

namespace {

constexpr int DEFAULT_JOYSTICK = 0;
constexpr int DEFAULT_STICK = 0;
constexpr int HORIZONTAL_AXIS = 0;
constexpr int VERTICAL_AXIS = 1;
// The axis flags: d1 is left or up, d2 right or down.
constexpr int NEGATIVE_DIRECTION = 0;
constexpr int POSITIVE_DIRECTION = 1;

constexpr bool HELD_COUNTS = true;
constexpr bool PRESSES_ONLY = false;

// Adding a key is one row here.
constexpr KeyRow KEY_ROWS[] = {
    {ACTION_UP, KEY_UP, HELD_COUNTS},
    {ACTION_DOWN, KEY_DOWN, HELD_COUNTS},
    {ACTION_LEFT, KEY_LEFT, HELD_COUNTS},
    {ACTION_RIGHT, KEY_RIGHT, HELD_COUNTS},
    {ACTION_FIRE, KEY_SPACE, HELD_COUNTS},
    {ACTION_ENTER, KEY_ENTER, HELD_COUNTS},
    {ACTION_M, KEY_M, HELD_COUNTS},
    {ACTION_I, KEY_I, HELD_COUNTS},
    {ACTION_ESC, KEY_ESC, HELD_COUNTS},
    {ACTION_NEXT_ROW, KEY_0, HELD_COUNTS},
    {ACTION_PAUSE, KEY_P, HELD_COUNTS},
    // key[KEY_PAUSE] turns over at every press: only its presses count.
    {ACTION_PAUSE, KEY_PAUSE, PRESSES_ONLY},
};

ControlBinding default_binding(int action) {
  switch (action) {
    case ACTION_UP:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, VERTICAL_AXIS, NEGATIVE_DIRECTION);
    case ACTION_DOWN:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, VERTICAL_AXIS, POSITIVE_DIRECTION);
    case ACTION_LEFT:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, HORIZONTAL_AXIS, NEGATIVE_DIRECTION);
    case ACTION_RIGHT:
      return ControlBinding(DEFAULT_JOYSTICK, DEFAULT_STICK, HORIZONTAL_AXIS, POSITIVE_DIRECTION);
    case ACTION_FIRE:
    case ACTION_ENTER:
    case ACTION_M:
    case ACTION_I:
    // The button is the distance from ACTION_FIRE, so these five must stay together and in order
    // in the enum: ACTION_M is 6 - 4 = button 2.
    case ACTION_ESC: return ControlBinding(DEFAULT_JOYSTICK, action - ACTION_FIRE);  // buttons 0..4
    default: return ControlBinding();
  }
}

// The flag Allegro keeps for the bound input, or null when this joystick
// lacks it: such an action answers to its key alone.
int* joystick_flag(const ControlBinding& b) {
  if (b.joystick < 0 || b.joystick >= num_joysticks) return nullptr;
  JOYSTICK_INFO& j = joy[b.joystick];
  if (b.stick != -1) {
    if (b.stick >= j.num_sticks || b.axis >= j.stick[b.stick].num_axis) return nullptr;
    JOYSTICK_AXIS_INFO& a = j.stick[b.stick].axis[b.axis];
    if (b.direction_or_button == NEGATIVE_DIRECTION) return &a.d1;
    if (b.direction_or_button == POSITIVE_DIRECTION) return &a.d2;
    return nullptr;
  }
  if (b.direction_or_button < 0 || b.direction_or_button >= j.num_buttons) return nullptr;
  return &j.button[b.direction_or_button].b;
}

}  // namespace

const KeyRow* key_rows_begin() { return std::begin(KEY_ROWS); }
const KeyRow* key_rows_end() { return std::end(KEY_ROWS); }

int action_of_key(int scancode) {
  for (const KeyRow& row : KEY_ROWS)
    if (row.scancode == scancode) return row.action;
  return ACTION_COUNT;
}

bool is_figure_action(int action) {
  return action == ACTION_LEFT || action == ACTION_RIGHT || action == ACTION_FIRE;
}

// Each kind of press has eight places of its own, so the count stays within CAPACITY: with eight
// figure presses waiting a ninth ACTION_FIRE is refused, while ACTION_PAUSE can still go in. A
// refused press uses up no id.
bool PressQueue::push(ControlAction action) {
  const bool figure = is_figure_action(action);
  const int same_kind = static_cast<int>(
      std::count_if(presses_.begin(), presses_.begin() + count_,
                    [&](const Press& p) { return is_figure_action(p.action) == figure; }));
  if (same_kind >= FIGURE_PRESSES_KEPT) return false;
  presses_[static_cast<std::size_t>(count_++)] = Press{action, next_id_++};
  return true;
}

const Press* PressQueue::oldest(ControlAction action) const { return oldest_of({action}); }

// The outer loop runs over the presses, so age decides and not the order of `actions`. The pointer
// is into the queue's own array, where a later take may move another press into its place.
const Press* PressQueue::oldest_of(std::initializer_list<ControlAction> actions) const {
  for (int i = 0; i < count_; ++i)
    for (ControlAction a : actions)
      if (presses_[static_cast<std::size_t>(i)].action == a)
        return &presses_[static_cast<std::size_t>(i)];
  return nullptr;
}

// remove_if closes the gap and keeps the order, so the queue stays oldest first; an id that no
// longer waits changes nothing.
void PressQueue::take(std::uint32_t id) {
  const auto end = presses_.begin() + count_;
  const auto kept =
      std::remove_if(presses_.begin(), end, [&](const Press& p) { return p.id == id; });
  count_ = static_cast<int>(kept - presses_.begin());
}

void PressQueue::take_up_to(std::uint32_t id) {
  const auto end = presses_.begin() + count_;
  const auto kept =
      std::remove_if(presses_.begin(), end, [&](const Press& p) { return p.id <= id; });
  count_ = static_cast<int>(kept - presses_.begin());
}

ControlBinding::ControlBinding() : joystick(-1), stick(-1), axis(-1), direction_or_button(-1) {}

ControlBinding::ControlBinding(int joystick_index, int stick_index, int axis_index, int direction)
    : joystick(joystick_index),
      stick(stick_index),
      axis(axis_index),
      direction_or_button(direction) {}

ControlBinding::ControlBinding(int joystick_index, int button)
    : joystick(joystick_index), stick(-1), axis(-1), direction_or_button(button) {}

// joy_was starts at zero, so an input found active at the first poll counts as a press.
ControlMap::ControlMap(const KeyLatch& latch) : pressed(), reader(latch), joy_was() {
  for (int i = 0; i < ACTION_COUNT; ++i) {
    const ControlBinding wanted = default_binding(i);
    joy_flag[i] = joystick_flag(wanted);
    binding[i] = joy_flag[i] ? wanted : ControlBinding();
  }
}

void ControlMap::poll() {
  // Comes first because Allegro refreshes the flags behind joy_flag only in this call.
  poll_joystick();
  for (int i = 0; i < ACTION_COUNT; ++i) pressed[i] = 0;
  for (const KeyRow& row : KEY_ROWS)
    if (row.held_counts && key[row.scancode]) pressed[row.action] = 1;
  for (int scancode = reader.next(); scancode != 0; scancode = reader.next()) {
    const int action = action_of_key(scancode);
    if (action != ACTION_COUNT) presses.push(static_cast<ControlAction>(action));
  }
  for (int i = 0; i < ACTION_COUNT; ++i) {
    // Only the change from inactive to active makes a press: flags 0, 1, 1, 0, 1 over five polls
    // give two. joy_was is updated whether or not the queue had room.
    const int joy_now = joy_flag[i] ? *joy_flag[i] : 0;
    if (joy_now && !joy_was[i]) presses.push(static_cast<ControlAction>(i));
    joy_was[i] = joy_now;
    if (!pressed[i]) pressed[i] = joy_now;
  }
}

void ControlMap::forget_presses() {
  reader.forget_presses();
  presses.clear();
  // Takes the current flags as already seen, so a button still down makes no press until it is
  // released and pushed again.
  for (int i = 0; i < ACTION_COUNT; ++i) joy_was[i] = joy_flag[i] ? *joy_flag[i] : 0;
}

void set_up_controls() { g_controls = ControlMap(); }
