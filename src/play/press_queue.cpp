/*
 * Waiting presses fill the first count_ slots of a fixed array, oldest first and with rising ids.
 * Pushes append and takes close the gaps without reordering, so a lookup can stop at its first
 * match.
 */
#include "play/press_queue.h"

#include <algorithm>

bool is_figure_action(int action) {
  return action == ACTION_LEFT || action == ACTION_RIGHT || action == ACTION_FIRE;
}

bool PressQueue::push(ControlAction action) {
  const bool figure = is_figure_action(action);
  // Room is counted per kind: eight waiting figure presses still leave the other actions their
  // eight, and together they never pass CAPACITY.
  const int same_kind = static_cast<int>(
      std::count_if(presses_.begin(), presses_.begin() + count_,
                    [&](const Press& p) { return is_figure_action(p.action) == figure; }));
  if (same_kind >= FIGURE_PRESSES_KEPT) return false;
  presses_[static_cast<std::size_t>(count_++)] = Press{action, next_id_++};
  return true;
}

const Press* PressQueue::oldest(ControlAction action) const { return oldest_of({action}); }

const Press* PressQueue::oldest_of(std::initializer_list<ControlAction> actions) const {
  // Age decides, not the order of the list, so the presses are the outer loop.
  for (int i = 0; i < count_; ++i)
    for (ControlAction a : actions)
      if (presses_[static_cast<std::size_t>(i)].action == a)
        return &presses_[static_cast<std::size_t>(i)];
  return nullptr;
}

void PressQueue::take(std::uint32_t id) {
  const auto end = presses_.begin() + count_;
  const auto kept =
      std::remove_if(presses_.begin(), end, [&](const Press& p) { return p.id == id; });
  count_ = static_cast<int>(kept - presses_.begin());
}

// Ids start at 1, so NO_PRESS (0) takes nothing.
void PressQueue::take_up_to(std::uint32_t id) {
  const auto end = presses_.begin() + count_;
  const auto kept =
      std::remove_if(presses_.begin(), end, [&](const Press& p) { return p.id <= id; });
  count_ = static_cast<int>(kept - presses_.begin());
}
