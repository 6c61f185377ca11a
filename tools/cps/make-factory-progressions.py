#!/usr/bin/env python3
"""Writes the factory chord-progression files (".cps") from the chord lists below.

Each file holds the original section (the chords as written) and the voiced section: the
original run through the same voicing the plug-in applies to a new progression whose chords
all have a dedicated bass (raise to the top octaves, move the basses near note 42, lower the
upper notes while each chord's second note stays at least 6 above its bass).

usage: tools/cps/make-factory-progressions.py [OUTPUT_FOLDER]
"""
import os
import sys

BAR = 384
SCALES = {"Major": 0, "Minor": 1, "Harmonic Minor": 4}
NOTES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]

# name: (key, scale, octave shift of the original, [(bars, [notes]), ...]); the lowest note of
# every chord is its bass.
PROGRESSIONS = {
    "2 bars Harmonic Minor dissonant 01": ("A", "Harmonic Minor", 12, [(1, [45, 57, 60, 64, 68]), (1, [40, 56, 59, 62, 65])]),
    "2 bars Major floating 01": ("C", "Major", 12, [(1, [41, 57, 60, 64, 67]), (1, [48, 55, 60, 64])]),
    "2 bars Major floating 02": ("G", "Major", 12, [(1, [36, 55, 59, 62, 64]), (1, [43, 54, 59, 62])]),
    "2 bars Major two chords 01": ("D", "Major", 0, [(1, [38, 54, 57, 62]), (1, [45, 57, 61, 64])]),
    "2 bars Minor dissonant 01": ("E", "Minor", 12, [(1, [40, 54, 55, 59, 62]), (1, [36, 55, 59, 62, 66])]),
    "2 bars Minor harmony 01": ("A", "Minor", 0, [(1, [45, 57, 60, 64]), (1, [41, 55, 60, 65])]),
    "2 bars Minor harmony 02": ("D", "Minor", 12, [(1, [38, 57, 62, 65]), (1, [46, 58, 60, 65])]),
    "2 bars Minor one chord 01": ("C", "Minor", 0, [(2, [36, 51, 55, 58])]),
    "2 bars Minor one chord 02": ("G", "Minor", 12, [(2, [50, 58, 62, 43, 53])]),
    "4 bars Major dissonant 01": ("F", "Major", 12,
                                  [(1, [41, 57, 60, 64]), (1, [38, 57, 60, 64, 65]), (1, [46, 57, 60, 62, 65]), (1, [48, 55, 58, 62, 64])]),
    "4 bars Major dissonant journey 01": ("D#", "Major", 12,
                                          [(1, [39, 55, 58, 62]), (1, [44, 55, 58, 60, 63]), (1, [36, 55, 58, 62, 63]), (1, [46, 56, 58, 62, 65])]),
    "4 bars Minor downwards 01": ("A", "Minor", 12, [(1, [45, 57, 60, 64]), (1, [43, 55, 59, 62]), (1, [41, 57, 60, 65]), (1, [40, 56, 59, 64])]),
    "4 bars Minor jazzy 01": ("D", "Minor", 12, [(1, [38, 53, 57, 60, 64]), (1, [43, 58, 62, 65, 69]), (1, [46, 57, 62, 65]), (1, [45, 55, 61, 64])]),
    "4 bars Minor journey 01": ("A", "Minor", 0, [(1, [45, 57, 60, 64]), (1, [40, 55, 59, 64]), (1, [41, 57, 60, 65]), (1, [43, 55, 59, 62])]),
    "4 bars Minor journey 02": ("E", "Minor", 12, [(1, [40, 55, 59, 64]), (1, [36, 55, 60, 64]), (1, [43, 55, 59, 62]), (1, [38, 57, 62, 66])]),
    "4 bars Minor journey 03": ("F", "Minor", 12, [(1, [41, 56, 60, 65]), (1, [37, 56, 61, 65]), (1, [44, 56, 60, 63]), (1, [39, 55, 58, 63])]),
    "4 bars Minor journey 04": ("B", "Minor", 12, [(1, [47, 59, 62, 66]), (1, [43, 59, 62, 67]), (1, [38, 57, 62, 66]), (1, [45, 57, 61, 64])]),
    "4 bars Minor jumpy ending 01": ("C", "Minor", 12,
                                     [(1, [36, 55, 60, 63]), (1, [44, 56, 60, 63]), (1, [39, 55, 58, 63]), (0.5, [46, 58, 62, 65]), (0.5, [43, 58, 62, 67])]),
    "4 bars Minor jumpy ending 02": ("G", "Minor", 12,
                                     [(1, [43, 58, 62, 67]), (1, [39, 58, 63, 67]), (1, [46, 58, 62, 65]), (0.5, [41, 57, 60, 65]), (0.5, [38, 57, 62, 66])]),
    "4 bars Minor pop 01": ("F#", "Minor", 0, [(1, [42, 57, 61, 66]), (1, [38, 57, 62, 66]), (1, [45, 57, 61, 64]), (1, [40, 56, 59, 64])]),
    "4 bars Minor sad 01": ("D", "Minor", 12, [(1, [38, 57, 62, 65]), (1, [46, 58, 62, 65]), (1, [43, 58, 62, 67]), (1, [45, 57, 60, 64])]),
    "4 bars Minor two chords 01": ("C#", "Minor", 0, [(2, [37, 56, 61, 64]), (2, [45, 57, 59, 64])]),
    "4 bars Minor upwards 01": ("A", "Minor", 12, [(1, [45, 57, 60, 64]), (1, [48, 55, 60, 64]), (1, [50, 57, 62, 65]), (1, [52, 59, 64, 67])]),
    "8 bars Minor journey 01": ("A", "Minor", 12,
                                [(1, [45, 57, 60, 64]), (1, [41, 57, 60, 65]), (1, [48, 55, 60, 64]), (1, [43, 55, 59, 62]),
                                 (1, [45, 57, 60, 64]), (1, [41, 57, 60, 65]), (1, [38, 57, 62, 65]), (1, [40, 56, 59, 64])]),
    "8 bars Minor movement 01": ("E", "Minor", 0,
                                 [(1, [40, 55, 59, 64]), (1, [36, 55, 60, 64]), (1, [43, 55, 59, 62]), (1, [38, 57, 62, 66]),
                                  (1, [40, 55, 59, 64]), (1, [45, 57, 60, 64]), (1, [36, 55, 60, 64]), (1, [47, 57, 63, 66])]),
}


def voice(chords):
    """The plug-in's voicing of chords that all have a dedicated bass."""
    top = max(n for _, _, notes in chords for n in notes)
    raise_by = 12 * ((127 - top) // 12)
    chords = [(s, e, [n + raise_by for n in notes]) for s, e, notes in chords]

    basses = [min(notes) for _, _, notes in chords]
    average = sum(basses) // len(basses)
    c0 = average % 12 + 12 * (42 // 12)
    best, chosen = 1000, c0
    for c in (c0, c0 + 12, c0 - 12):
        if abs(42 - c) < best:
            best, chosen = abs(42 - c), c
    shift = chosen - average
    while min(basses) + shift < 0:
        shift += 12
    while max(basses) + shift > 127:
        shift -= 12
    chords = [(s, e, [n + shift if n == min(notes) else n for n in notes]) for s, e, notes in chords]

    offset = -1000
    for _, _, notes in chords:
        distinct = sorted(set(notes))
        if len(distinct) >= 2:
            low, second = distinct[0], distinct[1]
            m = 0
            while second - 12 * (m + 1) >= low + 6:
                m += 1
            offset = max(offset, -12 * m)
    return [(s, e, [n if n == min(notes) else n + offset for n in notes]) for s, e, notes in chords]


def section(key, scale, chords):
    events = []
    for i, (start, end, notes) in enumerate(chords):
        if i > 0:
            events += ["n%d:%d" % (n, start) for n in chords[i - 1][2]]
        events += ["N%d,100:%d" % (n, start) for n in notes]
    last_end = chords[-1][1]
    events += ["n%d:%d" % (n, last_end) for n in chords[-1][2]]
    header = "bpm:120;mt:4;mb:4;tpq:96;sRoot:%d;sScale:%d;" % (NOTES.index(key), SCALES[scale])
    return header + "data:" + "".join(e + "|" for e in events) + ";"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "resources", "factory", "data", "chord progressions")
    os.makedirs(folder, exist_ok=True)
    for name, (key, scale, lift, bars) in PROGRESSIONS.items():
        chords, tick = [], 0
        for length, notes in bars:
            chords.append((tick, tick + int(length * BAR), [n + lift for n in notes]))
            tick += int(length * BAR)
        original = section(key, scale, chords)
        voiced = section(key, scale, voice(chords))
        with open(os.path.join(folder, name + ".cps"), "w", newline="") as f:
            f.write(original + "^" + voiced)
        print("%-40s %s" % (name, "same" if original == voiced else "voiced"))


if __name__ == "__main__":
    main()
