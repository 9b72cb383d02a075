// The presses of the actions of a game that wait for a read, in the one
// order they came, keys and pad alike.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "play/control_actions.h"

// A press of an action, numbered in the order the presses came.
struct Press {
  ControlAction action;
  std::uint32_t id;
};

// The presses that wait for a read, oldest first. Bounded: a press that
// finds no room is dropped, never kept in place of another.
class PressQueue {
 public:
  // Walks and fire presses waiting at most; the other actions, read at
  // every pass, have as much room again of their own.
  static constexpr int FIGURE_PRESSES_KEPT = 8;
  static constexpr int CAPACITY = 2 * FIGURE_PRESSES_KEPT;

  // False when the press was dropped for want of room.
  bool push(ControlAction action);
  // The oldest press of `action`, or null.
  const Press* oldest(ControlAction action) const;
  // The oldest press of any of `actions`, or null.
  const Press* oldest_of(std::initializer_list<ControlAction> actions) const;
  // Takes the press with this id, if it still waits.
  void take(std::uint32_t id);
  // Takes every press up to and including this id.
  void take_up_to(std::uint32_t id);
  void clear() { count_ = 0; }
  int size() const { return count_; }
  const Press& operator[](int i) const { return presses_[static_cast<std::size_t>(i)]; }
  // The id of the newest press ever pushed, 0 before the first.
  std::uint32_t newest_id() const { return next_id_ - 1; }

 private:
  std::array<Press, CAPACITY> presses_{};
  int count_ = 0;
  std::uint32_t next_id_ = 1;
};

// The actions that move the figure or make it grab and throw: the command
// step takes one of their presses at a time.
bool is_figure_action(int action);
