"""The sound as the game mixes it, caught by ALSA's own file plugin on its
null device: in play the library's thread, which mixes, is held asleep
while nothing plays, and let run while a sample plays, so that the whole
sample is mixed while the game goes on."""

import os
import struct
import time

from screens import (COLUMN_PITCH, PLAY, PLAY_BACKGROUND, SCREEN_SIZE, TITLE_PLAY, TOP_BUBBLE_PROBE, case_table,
                     expect, press_to_leave, showing, wait_for_screen)

SOUND_CASES, sound_case = case_table()

# The throw's sample, up.wav: 0.32 s. Its pitch is jittered a little, and
# its first and last moments are near silence.
THROW_SECONDS = 0.32
THROW_HEARD_PART = 0.8
# What the library's thread writes in one call: a fragment of the card's
# buffer, some 23 ms. A quiet second may see the one it was writing as the
# loop took the window.
QUIET_GROWTH_BYTES = 16384
QUIET_SECONDS = 1.0
# Quieter than this is silence: the mixer's rounding.
SILENCE = 4
WAV_HEADER_BYTES = 44
STEP_SECONDS = 0.6


def sound_to_a_file(s):
    """The game's ALSA output goes to a WAV file in the scratch folder."""
    home = os.path.join(s.work, "home")
    os.makedirs(home, exist_ok=True)
    out = os.path.join(s.work, "sound.wav")
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write('pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "wav"\n}\n' % out)
    s.game_env["HOME"] = home
    return out


def size_of(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def audio_format(path):
    with open(path, "rb") as f:
        header = f.read(WAV_HEADER_BYTES)
    expect(header[:4] == b"RIFF" and header[8:16] == b"WAVEfmt ", "no WAV from the file plugin")
    channels, rate, _, _, bits = struct.unpack("<HIIHH", header[22:36])
    expect(bits == 16, "the mixer's output is %d-bit" % bits)
    return channels, rate


def heard_frames(path, start):
    """Frames from byte `start` on in which any channel is louder than
    silence."""
    channels, _ = audio_format(path)
    with open(path, "rb") as f:
        f.seek(max(start, WAV_HEADER_BYTES))
        data = f.read()
    frame = 2 * channels
    data = data[:len(data) - len(data) % frame]
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    return sum(1 for i in range(0, len(samples), channels)
               if any(abs(v) > SILENCE for v in samples[i:i + channels]))


def growth_over(path, seconds):
    before = size_of(path)
    time.sleep(seconds)
    return size_of(path) - before


@sound_case
def in_play_the_sound_is_mixed_only_while_a_sample_plays(s):
    out = sound_to_a_file(s)
    s.start_game()
    s.wait_for_window()
    wait_for_screen(s, TITLE_PLAY, 40)
    expect(size_of(out) > WAV_HEADER_BYTES, "the game never opened the sound device: %s" % s.output_text())
    press_to_leave(s, "space", TITLE_PLAY)
    wait_for_screen(s, PLAY, 20)
    time.sleep(QUIET_SECONDS)
    quiet = growth_over(out, QUIET_SECONDS)
    expect(quiet <= QUIET_GROWTH_BYTES,
           "with nothing playing the mixer still ran in play: %d bytes in %.1f s" % (quiet, QUIET_SECONDS))
    # To the first column with bubbles, then a grab and a throw back.
    steps = 0
    while s.pixel(TOP_BUBBLE_PROBE[0] + steps * COLUMN_PITCH, TOP_BUBBLE_PROBE[1]) == PLAY_BACKGROUND:
        steps += 1
        expect(TOP_BUBBLE_PROBE[0] + steps * COLUMN_PITCH < SCREEN_SIZE, "no column with bubbles to grab")
    for _ in range(steps):
        s.key("Right")
        time.sleep(STEP_SECONDS)
    before_throw = size_of(out)
    s.key("space")
    time.sleep(STEP_SECONDS)
    s.key("space")
    time.sleep(2 * STEP_SECONDS)
    expect(showing(s, PLAY), "the game left play")
    _, rate = audio_format(out)
    heard = heard_frames(out, before_throw)
    wanted = int(THROW_SECONDS * THROW_HEARD_PART * rate)
    expect(heard >= wanted, "the throw's sample was not mixed in play: %d frames heard of %d" % (heard, wanted))
    quiet = growth_over(out, QUIET_SECONDS)
    expect(quiet <= QUIET_GROWTH_BYTES,
           "after the sample the mixer still ran in play: %d bytes in %.1f s" % (quiet, QUIET_SECONDS))
    s.note("heard %d frames of the throw; %d bytes in the quiet second after" % (heard, quiet))
