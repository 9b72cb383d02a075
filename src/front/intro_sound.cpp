/*
 * The constructor loads the sample, so start() has no file to read.
 */
#include "front/intro_sound.h"

#include "app/media/sound.h"

IntroSound::IntroSound() : orc(load_sound("orc.wav")) {}
void IntroSound::start() { play_once(orc.get()); }
void IntroSound::stop() { stop_sound(orc.get()); }
