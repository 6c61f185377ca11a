#!/usr/bin/env python3
"""Writes the factory chord-progression files (".cps") from the chord lists below.

Each file holds the original section (the chords as written) and the voiced section: the
original run through the same voicing the plug-in applies to a new progression whose chords
all have a dedicated bass (raise to the top octaves, move the basses near note 42, lower the
upper notes while each chord's second note stays at least 6 above its bass).

Two kinds of lists: PROGRESSIONS gives every chord as MIDI notes; CHORD_PROGRESSIONS gives chord
symbols ("Am7", "Fsus4:0.5"), which are spelled out here: the bass is the root between notes 36
and 47, the upper voices a close position above note 52, each chord's inversion chosen for the
smallest movement from the chord before, round the loop. Chords stand in root position: the
factory patches take a chord's bass for its root.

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

# name: (key, scale, chord symbols); a symbol lasts one bar unless ":BARS" follows it.
CHORD_PROGRESSIONS = {
    # Major: pop and trance loops
    "2 bars Major pop feel good 01": ("G", "Major", "G C"),
    "2 bars Major pop sunny 01": ("C", "Major", "C Am"),
    "4 bars Major pop anthem 01": ("C", "Major", "C G Am F"),
    "4 bars Major pop anthem 02": ("G", "Major", "G C Em D"),
    "4 bars Major pop feel good 01": ("D", "Major", "D Bm G A"),
    "4 bars Major trance euphoric 01": ("C", "Major", "C F Am G"),
    "4 bars Major trance uplifting 01": ("E", "Major", "A B C#m E"),
    "4 bars Major progressive rise 01": ("A", "Major", "A C#m D E"),
    "4 bars Major tropical house breeze 01": ("F", "Major", "F Am Dm C"),
    "8 bars Major pop journey 01": ("C", "Major", "C G Am Em F C F G"),
    "8 bars Major pop canon 01": ("D", "Major", "D A Bm F#m G D Em A"),
    "8 bars Major trance sunrise 01": ("D", "Major", "D:2 A:2 Bm:2 G:2"),
    # Major: house and deep-house sevenths
    "2 bars Major deep house glow 01": ("G", "Major", "Gmaj7 Cmaj7"),
    "2 bars Major disco groove 01": ("D", "Major", "Dmaj7 Em7"),
    "2 bars Major house piano 01": ("F", "Major", "F C"),
    "4 bars Major house piano 01": ("F", "Major", "F Dm7 Bbmaj7 C"),
    "4 bars Major house soulful 01": ("C", "Major", "Cmaj7 Am7 Dm7 G7"),
    "4 bars Major deep house sevenths 01": ("C", "Major", "Fmaj7 Em7 Dm7 Cmaj7"),
    "4 bars Major deep house warm 01": ("D#", "Major", "Ebmaj7 Fm7 Gm7 Fm7"),
    "4 bars Major future bass bright 01": ("D", "Major", "Dmaj7 A Bm7 Gmaj7"),
    "8 bars Major house piano 01": ("F", "Major", "F Am7 Bbmaj7 C F Dm7 Bbmaj7 C7sus4"),
    "8 bars Major deep house sevenths 01": ("G", "Major", "Gmaj7 Em7 Am7 D7 Bm7 Em7 Cmaj7 D7sus4"),
    "8 bars Major house soulful 01": ("C", "Major", "Cmaj7 Em7 Fmaj7 G Am7 Em7 Fmaj7 G7sus4"),
    "8 bars Major future bass 01": ("C", "Major", "Cmaj7 Em7 Am7 Fmaj7 Cmaj7 Em7 Fmaj7 G6"),
    # Major: borrowed and suspended chords
    "2 bars Major progressive suspended 01": ("D", "Major", "D Asus4"),
    "4 bars Major cinematic lydian 01": ("C", "Major", "C D F C"),
    "4 bars Major pop bittersweet 01": ("C", "Major", "C Am Fm G"),
    "4 bars Major trance suspended 01": ("G", "Major", "G Dsus4 Em Csus2"),
    "4 bars Major house suspended 01": ("A#", "Major", "Bb Gm7 Ebmaj7 Fsus4:0.5 F:0.5"),
    # Minor: trance, progressive and melodic techno
    "2 bars Minor melodic techno hypnotic 01": ("G", "Minor", "Gm7 Eb"),
    "4 bars Minor trance euphoric 01": ("A", "Minor", "Am F C G"),
    "4 bars Minor progressive epic 01": ("D", "Minor", "Dm C Bb C"),
    "4 bars Minor melodic techno dark 01": ("E", "Minor", "Em Am C Bm"),
    "4 bars Minor progressive suspended 01": ("E", "Minor", "Em Csus2 G Dsus4"),
    "4 bars Harmonic Minor trance drama 01": ("A", "Harmonic Minor", "Am F Dm E"),
    "8 bars Minor progressive anthem 01": ("G", "Minor", "Gm Eb Bb F Gm Eb Cm D"),
    "8 bars Minor melodic techno slow 01": ("C", "Minor", "Cm:2 Ab:2 Eb:2 Bb:2"),
    "8 bars Minor trance anthem 01": ("A", "Minor", "Am F C G Am F Dm E"),
    # Minor: deep-house sevenths and ninths
    "2 bars Minor deep house nine 01": ("E", "Minor", "Em9 Am9"),
    "4 bars Minor deep house sevenths 01": ("D", "Minor", "Dm7 Bbmaj7 Gm7 Am7"),
    "4 bars Minor deep house late night 01": ("C", "Minor", "Cm7 Fm9 Abmaj7 Bb6"),
}

PITCH_CLASSES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
# Chord qualities as intervals above the root. The upper voices of a triad hold all three tones;
# of a larger chord, every tone but the root, which the bass plays.
QUALITIES = {
    "": [0, 4, 7], "m": [0, 3, 7], "dim": [0, 3, 6], "sus2": [0, 2, 7], "sus4": [0, 5, 7],
    "6": [0, 4, 7, 9], "m6": [0, 3, 7, 9], "7": [0, 4, 7, 10], "maj7": [0, 4, 7, 11], "m7": [0, 3, 7, 10],
    "7sus4": [0, 5, 7, 10], "add9": [0, 4, 7, 2], "madd9": [0, 3, 7, 2],
    "maj9": [0, 4, 7, 11, 2], "m9": [0, 3, 7, 10, 2], "9": [0, 4, 7, 10, 2],
}
LOWEST_BASS, LOWEST_UPPER, CENTRE = 36, 53, 64


def pitch_class(name):
    pc = PITCH_CLASSES[name[0]]
    for accidental in name[1:]:
        pc += {"#": 1, "b": -1}[accidental]
    return pc % 12


def parse_symbol(symbol):
    """(bars, bass pitch class, upper pitch classes) of a symbol like "Bbmaj7:0.5"."""
    text, _, bars = symbol.partition(":")
    size = 2 if len(text) > 1 and text[1] in "#b" else 1
    root, quality = pitch_class(text[:size]), text[size:]
    if quality not in QUALITIES:
        raise ValueError("unknown chord quality in " + symbol)
    intervals = QUALITIES[quality]
    upper = sorted({(root + i) % 12 for i in (intervals if len(intervals) == 3 else intervals[1:])})
    return float(bars) if bars else 1, root, upper


def close_positions(classes):
    """Every close position of the pitch classes whose lowest note is in the upper voices' octave."""
    result = []
    for low in range(LOWEST_UPPER, LOWEST_UPPER + 12):
        if low % 12 in classes:
            notes = [low + (pc - low) % 12 for pc in classes]
            result.append(sorted(notes))
    return result


def movement(a, b):
    """Semitones the voices move from a to b, nearest note to nearest note both ways."""
    if len(a) == len(b):
        return sum(abs(x - y) for x, y in zip(a, b))
    return sum(min(abs(x - y) for y in b) for x in a) + sum(min(abs(x - y) for x in a) for y in b)


def roughness(notes):
    """A position's cost of its own: neighbouring voices a semitone apart, and its distance from the centre."""
    seconds = sum(1 for x, y in zip(notes, notes[1:]) if y - x == 1)
    return 8 * seconds + abs(sum(notes) / len(notes) - CENTRE) / 2


def spell_out(symbols):
    """[(bars, [bass, upper notes...]), ...] of a list of chord symbols, led smoothly round the loop."""
    chords = [parse_symbol(s) for s in symbols.split()]
    best = None
    for first in close_positions(chords[0][2]):
        uppers, cost = [first], roughness(first)
        for _, _, classes in chords[1:]:
            step = min(close_positions(classes), key=lambda c: (movement(uppers[-1], c) + roughness(c), c))
            cost += movement(uppers[-1], step) + roughness(step)
            uppers.append(step)
        cost += movement(uppers[-1], first)
        if best is None or cost < best[0]:
            best = (cost, uppers)
    return [(bars, [LOWEST_BASS + (bass - LOWEST_BASS) % 12] + upper)
            for (bars, bass, _), upper in zip(chords, best[1])]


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
    lists = dict(PROGRESSIONS)
    for name, (key, scale, symbols) in CHORD_PROGRESSIONS.items():
        lists[name] = (key, scale, 0, spell_out(symbols))
    for name, (key, scale, lift, bars) in sorted(lists.items()):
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
