// The pad beside the library's driver. The library reads the pad only when
// polled, and keeps only how it stands then: a flick between two polls is
// lost, and its order among the keys with it. So the game opens the pad a
// second time, as every program may, and a thread of its own sleeps on it
// and logs each press into the keys' log the moment it comes (pad_events.h).
// The library still keeps joy[], which says what is held.
#pragma once

// While one lives, the pad's presses are read, once the library has found
// a pad (num_joysticks); its end stops the reading.
class PadReading {
 public:
  PadReading();
  ~PadReading();
  PadReading(const PadReading&) = delete;
  PadReading& operator=(const PadReading&) = delete;
};

// The library finds pads only as it is installed: at the title and in a
// pause the game asks again, quietly, whenever it has none or the one it
// had is gone. True when the pad changed (found, or gone).
bool look_for_pad();

// Whether pad 0's button is down, as the library reads it now.
bool pad_button_held(int button);
