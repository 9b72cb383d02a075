/*
 * Loads two samples at construction and plays one per event, whatever the pop count.
 */
#include "play/play_sounds.h"

#include "app/media/sound.h"

PlaySounds::PlaySounds() : pop(load_sound("peng.wav")), throw_(load_sound("up.wav")) {}
void PlaySounds::popped(int) { play_jittered(pop.get(), POP_VOLUME); }
void PlaySounds::threw() { play_jittered(throw_.get(), THROW_VOLUME); }
