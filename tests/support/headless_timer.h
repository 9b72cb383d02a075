// Allegro's own timer thread in a run without a display, for the tests of
// what starts and stops the logic timer. The display-less system driver has
// no timer driver, nor the mutexes a timer needs: the Unix ones are lent to
// it for as long as this lives, with the library's timer thread.
#pragma once

#include <allegro.h>
#include <allegro/platform/aintunix.h>

class HeadlessTimer {
 public:
  HeadlessTimer() : saved(*system_driver) {
    system_driver->timer_drivers = drivers;
    system_driver->create_mutex = _unix_create_mutex;
    system_driver->destroy_mutex = _unix_destroy_mutex;
    system_driver->lock_mutex = _unix_lock_mutex;
    system_driver->unlock_mutex = _unix_unlock_mutex;
    installed = install_timer() == 0;
  }
  ~HeadlessTimer() {
    remove_timer();
    *system_driver = saved;
  }
  HeadlessTimer(const HeadlessTimer&) = delete;
  HeadlessTimer& operator=(const HeadlessTimer&) = delete;

  bool installed = false;

 private:
  static _DRIVER_INFO* drivers() {
    static _DRIVER_INFO list[] = {{TIMERDRV_UNIX_PTHREADS, &timerdrv_unix_pthreads, TRUE},
                                  {0, nullptr, FALSE}};
    return list;
  }
  SYSTEM_DRIVER saved;
};
