#!/usr/bin/env python3
"""How long after the show asks for its music the music reaches the sound
server, at its start and at its end (the drift over the song).

Runs a player command (media_dump play DATA_DIR, natively or under Wine) that
prints a line "play" the moment it has asked for the music (where the show
starts its clock when the device does not say when it is heard), while
recording the PulseAudio sink's monitor with parec. The recording's clock is the time each block of it was read
(the earliest bound over the reads near an event), the play call's the time
its line arrived. At the start: the music's first loud sample, found in the
reference decode (raw S16 stereo, media_dump pcm) and in the recording. At
the end: where two seconds of the recording just before its last loud sample
lie in the reference (a player that skips to keep up has left some out).

  tools/measure/audio_latency.py --reference linux.raw [--monitor null.monitor] -- PLAYER...

With --pause, the player pauses the music (media_dump play DATA_DIR SECONDS)
and prints "pause"; what is measured is how long the music goes on being
heard after that line.

Prints the two offsets in ms (positive: sound after the picture) and exits 1
when either is outside --limit ms (default 40), 2 when it cannot measure.
"""
import argparse
import array
import subprocess
import sys
import threading
import time

RATE = 44100
BLOCK_FRAMES = 256


def now():
    return time.clock_gettime(time.CLOCK_MONOTONIC)


class Recorder:
    """The sink's monitor recorded with parec on a thread of its own, from
    construction to stop(): its bytes (raw S16 stereo) and, at each read,
    (the time read, frames recorded so far). time_of(frame) is when a frame
    of it was recorded: the earliest bound over the reads near it."""

    def __init__(self, monitor):
        self.process = subprocess.Popen(['parec', '--raw', '--latency-msec=5', '--format=s16le', '--rate=%d' % RATE,
                                         '--channels=2', '-d', monitor], stdout=subprocess.PIPE, bufsize=0)
        self.data = bytearray()
        self.reads = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._record)
        self._thread.start()

    def _record(self):
        while not self._stop.is_set():
            block = self.process.stdout.read(4 * BLOCK_FRAMES)
            if not block:
                break
            self.data.extend(block)
            self.reads.append((now(), len(self.data) // 4))

    def stop(self):
        self._stop.set()
        self.process.terminate()
        self._thread.join()

    def samples(self):
        recorded = array.array('h')
        recorded.frombytes(bytes(self.data[:len(self.data) // 4 * 4]))
        return recorded

    def time_of(self, frame):
        near = [t - n / RATE for t, n in self.reads if abs(n - frame) < 2 * RATE]
        return min(near) + frame / RATE if near else None


def loud_frames(samples, threshold):
    """First and last frame with a sample above threshold, or None."""
    first = next((i // 2 for i, v in enumerate(samples) if abs(v) > threshold), None)
    if first is None:
        return None
    last = len(samples) - 1
    while abs(samples[last]) <= threshold:
        last -= 1
    return first, last // 2


def envelope(samples, first, frames, block):
    """Sum of absolute left-channel samples per block of frames."""
    return [sum(abs(samples[2 * (first + b * block + i)]) for i in range(0, block, 4))
            for b in range(frames // block)]


def locate(recorded, first, frames, reference, guess):
    """The reference frame where recorded[first:first + frames] lies, searched
    within 5 s of guess: 10 ms blocks of the envelope, then frame by frame."""
    block = RATE // 100
    total = len(reference) // 2
    rec_env = envelope(recorded, first, frames, block)
    lo = max(0, guess - 5 * RATE)
    hi = min(total - frames - block, guess + 5 * RATE)
    if hi <= lo:
        return None
    ref_env = envelope(reference, lo, hi - lo + frames, block)
    n = len(rec_env)
    best = min(range(len(ref_env) - n + 1), key=lambda k: sum(abs(a - b) for a, b in zip(rec_env, ref_env[k:k + n])))
    coarse = lo + best * block
    window = 2048
    mid = first + frames // 2
    candidates = range(max(0, coarse + frames // 2 - block), min(total - window, coarse + frames // 2 + block))
    fine = min(candidates, key=lambda r: sum(abs(recorded[2 * (mid + i)] - reference[2 * (r + i)]) for i in range(0, window, 2)))
    return fine - frames // 2


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--reference', required=True)
    parser.add_argument('--monitor', default='null.monitor')
    parser.add_argument('--threshold', type=int, default=300)
    parser.add_argument('--limit', type=float, default=40.0)
    parser.add_argument('--pause', action='store_true', help='measure the sound heard after the player\'s "pause"')
    parser.add_argument('player', nargs='+')
    args = parser.parse_args()

    reference = array.array('h')
    with open(args.reference, 'rb') as f:
        reference.frombytes(f.read())
    song = loud_frames(reference, args.threshold)
    if song is None:
        print('the reference decode is silent')
        return 2

    recorder = Recorder(args.monitor)
    time.sleep(1.0)
    player = subprocess.Popen(args.player, stdout=subprocess.PIPE, text=True, bufsize=1)
    play_at = pause_at = None
    for line in player.stdout:
        if play_at is None and line.startswith('play'):
            play_at = now()
        if pause_at is None and line.rstrip() == 'pause':
            pause_at = now()
        print('player: ' + line.rstrip())
    player.wait()
    time.sleep(0.5)
    recorder.stop()
    if play_at is None or not recorder.reads:
        print('the player never said "play", or nothing was recorded')
        return 2
    time_of = recorder.time_of
    recorded = recorder.samples()
    if args.pause:
        if pause_at is None:
            print('the player never said "pause"')
            return 2
        heard = loud_frames(recorded, args.threshold)
        if heard is None:
            print('no sound was recorded')
            return 2
        after = (time_of(heard[1]) - pause_at) * 1000
        print('music heard until %+.1f ms from the pause' % after)
        return 0 if after <= args.limit else 1
    start = max(0, int((play_at - time_of(0)) * RATE) - RATE // 10)
    heard = loud_frames(recorded[2 * start:], args.threshold)
    if heard is None:
        print('no sound was recorded after the play call')
        return 2
    offsets = []
    first = (time_of(start + heard[0]) - play_at - song[0] / RATE) * 1000
    offsets.append(first)
    print('first loud sample of the music (%.3f s into it): heard %+.1f ms from where the picture is' %
          (song[0] / RATE, first))
    seg_end = start + heard[1] - RATE
    seg = seg_end - 2 * RATE
    where = locate(recorded, seg, 2 * RATE, reference, song[1] - (heard[1] - (seg - start)))
    if where is None:
        print('the end of the recording is not found in the music')
        return 2
    last = (time_of(seg) - play_at - where / RATE) * 1000
    offsets.append(last)
    print('music %.3f s into it: heard %+.1f ms from where the picture is' % (where / RATE, last))
    return 0 if all(abs(o) <= args.limit for o in offsets) else 1


if __name__ == '__main__':
    sys.exit(main())
