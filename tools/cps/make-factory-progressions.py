#!/usr/bin/env python3
"""Writes the factory chord-progression files (".cps") from the chord lists below.

Each file holds the original section (the chords as written) and the voiced section: the
original run through the same voicing the plug-in applies to a new progression whose chords
all have a dedicated bass (raise to the top octaves, move the basses near note 42, lower the
upper notes while each chord's second note stays at least 6 above its bass).

Two kinds of lists: PROGRESSIONS gives every chord as MIDI notes; CHORD_PROGRESSIONS gives chord
symbols ("Am7", "Fsus4:0.5"), which are spelled out here: the bass is the root between notes 36
and 47, the upper voices a close position above note 52, each chord's inversion chosen for the
smallest movement from the chord before, round the loop. A symbol may name its bass ("C/E", an
inversion, or "Cm7/G", a pedal); without one the chord stands in root position.

--stats prints the figures of the whole set instead of writing it: how many distinct cycles of chords
it holds (counted from the key, from any chord of the loop), how many progressions share their chords
and key with another, are built only from the major key's I, IV, V and vi (a minor key's from its
relative major), hold an inversion, or change the chord every half bar, and how many are in each
metre. --table prints the README's table rows of the progressions written from chord symbols.

usage: tools/cps/make-factory-progressions.py [OUTPUT_FOLDER]
       tools/cps/make-factory-progressions.py --stats
       tools/cps/make-factory-progressions.py --table
"""
import os
import sys

SCALES = {"Major": 0, "Minor": 1, "Harmonic Minor": 4}
NOTES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]

# name: (key, scale, octave shift of the original, [(bars, [notes]), ...]); the lowest note of
# every chord is its bass.
PROGRESSIONS = {
    "2 bars Harmonic Minor dissonant 01": ("A", "Harmonic Minor", 12, [(1, [45, 57, 60, 64, 68]), (1, [40, 56, 59, 62, 65])]),
    "2 bars Major floating 01": ("C", "Major", 12, [(1, [41, 57, 60, 64, 67]), (1, [48, 55, 60, 64])]),
    "2 bars Major floating 02": ("G", "Major", 12, [(1, [45, 55, 59, 60, 64]), (1, [43, 54, 59, 62])]),
    "2 bars Major two chords 01": ("D", "Major", 0, [(1, [38, 54, 57, 62]), (1, [45, 57, 61, 64])]),
    "2 bars Minor dissonant 01": ("E", "Minor", 12, [(1, [40, 54, 55, 59, 62]), (1, [36, 55, 59, 62, 66])]),
    "2 bars Minor harmony 01": ("A", "Minor", 0, [(1, [45, 57, 60, 64]), (1, [41, 55, 60, 65])]),
    "2 bars Minor harmony 02": ("D", "Minor", 12, [(1, [38, 57, 62, 65]), (1, [46, 58, 60, 65])]),
    "2 bars Minor one chord 01": ("C", "Minor", 0, [(2, [36, 51, 55, 58])]),
    "2 bars Minor one chord 02": ("G", "Minor", 12, [(2, [50, 58, 62, 43, 53])]),
    "4 bars Major dissonant 01": ("F", "Major", 12,
                                  [(1, [41, 57, 60, 64]), (1, [43, 57, 58, 62, 65]), (1, [46, 57, 60, 62, 65]), (1, [48, 55, 58, 62, 64])]),
    "4 bars Major dissonant journey 01": ("D#", "Major", 12,
                                          [(1, [39, 55, 58, 62]), (1, [44, 55, 58, 60, 63]), (1, [41, 55, 56, 60, 63]), (1, [46, 56, 58, 62, 65])]),
    "4 bars Minor downwards 01": ("A", "Minor", 12, [(1, [45, 57, 60, 64]), (1, [43, 55, 59, 62]), (1, [41, 57, 60, 65]), (1, [40, 56, 59, 64])]),
    "4 bars Minor jazzy 01": ("D", "Minor", 12, [(1, [38, 53, 57, 60, 64]), (1, [43, 58, 62, 65, 69]), (1, [46, 57, 62, 65]), (1, [45, 55, 61, 64])]),
    "4 bars Minor journey 01": ("A", "Minor", 0, [(1, [45, 57, 60, 64]), (1, [40, 55, 59, 64]), (1, [41, 57, 60, 65]), (1, [43, 55, 59, 62])]),
    "4 bars Minor journey 02": ("E", "Minor", 12, [(1, [40, 55, 59, 64]), (1, [36, 55, 60, 64]), (1, [43, 55, 59, 62]), (1, [45, 55, 60, 64])]),
    "4 bars Minor journey 03": ("F", "Minor", 12, [(1, [41, 56, 60, 65]), (1, [37, 56, 61, 65]), (1, [46, 58, 61, 65]), (1, [39, 55, 58, 63])]),
    "4 bars Minor journey 04": ("B", "Minor", 12, [(1, [47, 59, 62, 66]), (1, [43, 59, 62, 67]), (1, [40, 55, 59, 64]), (1, [45, 57, 61, 64])]),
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

# name: (key, scale, chord symbols[, metre]); a symbol lasts one bar unless ":BARS" follows it; "/NOTE"
# puts that note in the bass (an inversion, or a pedal). The metre is 4/4 unless given as (numerator,
# denominator): a bar of 3/4 or 6/8 lasts three quarters.
CHORD_PROGRESSIONS = {
    # Major: pop and trance loops
    "2 bars Major pop feel good 01": ("G", "Major", "G:0.5 Bm7:0.5 C:0.5 D/F#:0.5"),
    "2 bars Major pop sunny 01": ("C", "Major", "C:0.5 Em/B:0.5 Am:0.5 C/G:0.5"),
    "4 bars Major pop anthem 01": ("C", "Major", "C:0.5 G/B:0.5 Am:0.5 Em/G:0.5 F:0.5 C/E:0.5 Dm7:0.5 G:0.5"),
    "4 bars Major pop anthem 02": ("G", "Major", "G Bm C D"),
    "4 bars Major pop feel good 01": ("D", "Major", "D Bm7 Em7 A"),
    "4 bars Major pop descending 01": ("G", "Major", "G:0.5 D/F#:0.5 Em:0.5 D:0.5 C:0.5 G/B:0.5 Am7:0.5 D:0.5"),
    "4 bars Major trance euphoric 01": ("C", "Major", "C Em F G"),
    "4 bars Major trance uplifting 01": ("E", "Major", "A B G#m E"),
    "4 bars Major trance suspended 01": ("G", "Major", "G D/F# Am7 Csus2"),
    "4 bars Major progressive rise 01": ("A", "Major", "A C#m D E"),
    "4 bars Major tropical house breeze 01": ("F", "Major", "F Am Dm C"),
    "8 bars Major pop journey 01": ("C", "Major", "C G Am Em F C F G"),
    "8 bars Major pop canon 01": ("D", "Major", "D A Bm F#m G D Em A"),
    "8 bars Major trance sunrise 01": ("D", "Major", "D:2 F#m/C#:2 Bm:2 G A"),
    # Major: house and deep-house sevenths
    "2 bars Major deep house glow 01": ("G", "Major", "Gmaj7 Am7/G"),
    "2 bars Major disco groove 01": ("D", "Major", "Dmaj7 Em7"),
    "2 bars Major house piano 01": ("F", "Major", "F:0.5 Am7:0.5 Bb:0.5 C:0.5"),
    "2 bars Major gospel house 01": ("C", "Major", "C/E:0.5 F:0.5 Dm7:0.5 G7sus4:0.5"),
    "4 bars Major house piano 01": ("F", "Major", "F Dm7 Gm7 C"),
    "4 bars Major house soulful 01": ("C", "Major", "Cmaj7 Am7 Dm7 G7"),
    "4 bars Major deep house sevenths 01": ("C", "Major", "Fmaj7 Em7 Dm7 Cmaj7"),
    "4 bars Major deep house warm 01": ("D#", "Major", "Ebmaj7 Fm7 Gm7 Fm7"),
    "4 bars Major future bass bright 01": ("D", "Major", "Dmaj7 A/C# Bm7 Em7"),
    "8 bars Major house piano 01": ("F", "Major", "F Am7 Bbmaj7 C F Dm7 Bbmaj7 C7sus4"),
    "8 bars Major deep house sevenths 01": ("G", "Major", "Gmaj7 Em7 Am7 D7 Bm7 Em7 Cmaj7 D7sus4"),
    "8 bars Major house soulful 01": ("C", "Major", "Cmaj7 Em7 Fmaj7 G Am7 Em7 Fmaj7 G7sus4"),
    "8 bars Major future bass 01": ("C", "Major", "Cmaj7 Em7 Am7 Fmaj7 Cmaj7 Em7 Fmaj7 G6"),
    "8 bars Major downtempo 01": ("D", "Major", "Dmaj7:2 F#m7/C#:2 Bm7:2 Gmaj7 A/C#"),
    # Major: borrowed and suspended chords
    "2 bars Major progressive suspended 01": ("D", "Major", "D:0.5 Em7:0.5 Asus4:0.5 A:0.5"),
    "4 bars Major cinematic lydian 01": ("C", "Major", "C D F C"),
    "4 bars Major pop bittersweet 01": ("C", "Major", "C Am Fm G"),
    "4 bars Major house suspended 01": ("A#", "Major", "Bb Gm7 Cm7 Fsus4:0.5 F:0.5"),
    # Minor: trance, progressive and melodic techno
    "2 bars Minor melodic techno hypnotic 01": ("G", "Minor", "Gm7 Cm7/G"),
    "4 bars Minor trance euphoric 01": ("A", "Minor", "Am F C G"),
    "4 bars Minor progressive epic 01": ("D", "Minor", "Dm Bb Gm C"),
    "4 bars Minor progressive inversions 01": ("E", "Minor", "Em C/E Am7/G D/F#"),
    "4 bars Minor melodic techno dark 01": ("E", "Minor", "Em Am C Bm"),
    "4 bars Minor progressive suspended 01": ("E", "Minor", "Em Csus2 G/B Am7"),
    "4 bars Harmonic Minor trance drama 01": ("A", "Harmonic Minor", "Am F Dm E"),
    "8 bars Minor progressive anthem 01": ("G", "Minor", "Gm Eb Bb F Gm Eb Cm D"),
    "8 bars Minor melodic techno slow 01": ("C", "Minor", "Cm:2 Ab:2 Fm:2 Gm:2"),
    "8 bars Minor trance anthem 01": ("A", "Minor", "Am F C E/G# Am F Dm7 E"),
    # Minor: deep house, garage, drum and bass and downtempo
    "2 bars Minor deep house nine 01": ("E", "Minor", "Em9 Am9"),
    "2 bars Major garage shuffle 01": ("G#", "Major", "Fm7:0.5 Bbm7:0.5 Eb7:0.5 Abmaj7:0.5"),
    "4 bars Minor deep house sevenths 01": ("D", "Minor", "Dm7 Bbmaj7 Gm7 Am7"),
    "4 bars Minor deep house late night 01": ("C", "Minor", "Cm7 Fm9 Abmaj7 Bb6"),
    "4 bars Minor deep house walk 01": ("A", "Minor", "Am7 Em7/G Fmaj7 Dm7/F"),
    "4 bars Minor drum and bass liquid 01": ("F#", "Minor",
                                             "F#m7:0.5 Dmaj7:0.5 Bm7:0.5 C#m7:0.5 F#m7:0.5 Dmaj7:0.5 E:0.5 C#m/E:0.5"),
    "4 bars Minor downtempo 01": ("C", "Minor", "Cm7 Abmaj7/C Fm7 Gm7"),
    # Waltzes in 3/4 and ballads in 6/8, a chord every two bars
    "8 bars Minor waltz 01": ("A", "Minor", "Am:2 Fmaj7:2 Dm7:2 E7sus4:2", (3, 4)),
    "8 bars Major waltz 01": ("F", "Major", "F:2 C/E:2 Dm7:2 C7sus4:2", (3, 4)),
    "8 bars Minor six-eight ballad 01": ("E", "Minor", "Em:2 Cmaj7:2 Am7:2 B7sus4:2", (6, 8)),
    "8 bars Major six-eight folk 01": ("G", "Major", "G:2 Am7:2 Cadd9:2 D/F#:2", (6, 8)),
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
    """(bars, bass pitch class, upper pitch classes) of a symbol like "Bbmaj7:0.5" or "C/E"."""
    text, _, bars = symbol.partition(":")
    text, _, bass_name = text.partition("/")
    size = 2 if len(text) > 1 and text[1] in "#b" else 1
    root, quality = pitch_class(text[:size]), text[size:]
    if quality not in QUALITIES:
        raise ValueError("unknown chord quality in " + symbol)
    intervals = QUALITIES[quality]
    bass = pitch_class(bass_name) if bass_name else root
    # A triad keeps all three tones above its bass; a larger chord every tone but the bass note.
    tones = {(root + i) % 12 for i in intervals}
    upper = sorted(tones if len(intervals) == 3 else tones - {bass})
    return float(bars) if bars else 1, bass, upper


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


def bar_ticks(metre):
    """Ticks of one bar of the metre (numerator, denominator), 96 a quarter."""
    return metre[0] * 4 * 96 // metre[1]


def section(key, scale, chords, metre=(4, 4)):
    events = []
    for i, (start, end, notes) in enumerate(chords):
        if i > 0:
            events += ["n%d:%d" % (n, start) for n in chords[i - 1][2]]
        events += ["N%d,100:%d" % (n, start) for n in notes]
    last_end = chords[-1][1]
    events += ["n%d:%d" % (n, last_end) for n in chords[-1][2]]
    header = "bpm:120;mt:%d;mb:%d;tpq:96;sRoot:%d;sScale:%d;" % (metre[0], metre[1], NOTES.index(key), SCALES[scale])
    return header + "data:" + "".join(e + "|" for e in events) + ";"


def chord_roots(symbols):
    """The root pitch class of each chord symbol."""
    roots = []
    for symbol in symbols.split():
        text = symbol.partition(":")[0].partition("/")[0]
        roots.append(pitch_class(text[:2] if len(text) > 1 and text[1] in "#b" else text[:1]))
    return roots


def print_stats(lists, roots, metres):
    """The figures of the set: distinct cycles, shared chords and keys, I-IV-V-vi only, inversions,
    half-bar changes, metres."""
    seen, cycles, shared, plain, inverted, halves, some_halves = {}, set(), [], [], [], [], []
    for name, (key, scale, lift, bars) in sorted(lists.items()):
        chords = [(length, min(notes) % 12, frozenset(n % 12 for n in notes)) for length, notes in bars]
        rotations = [tuple(chords[i:] + chords[:i]) for i in range(len(chords))]
        signature = (key, scale, min(rotations))
        if signature in seen:
            shared.append(name + " = " + seen[signature])
        seen.setdefault(signature, name)
        tonic = (NOTES.index(key) + (0 if scale == "Major" else 3)) % 12
        # The cycle in any key: each chord counted from the relative major's tonic.
        degrees = [(length, (bass - tonic) % 12, frozenset((c - tonic) % 12 for c in classes)) for length, bass, classes in chords]
        cycles.add(min(tuple(degrees[i:] + degrees[:i]) for i in range(len(degrees))))
        only = True
        for (length, bass, classes), root in zip(chords, roots[name]):
            degree = (root - tonic) % 12
            third = 4 if (root + 4) % 12 in classes else 3 if (root + 3) % 12 in classes else 0
            only = only and ((degree in (0, 5, 7) and third != 3) or (degree == 9 and third == 3))
        plain += [name] if only else []
        inverted += [name] if any(bass != root for (_, bass, _), root in zip(chords, roots[name])) else []
        halves += [name] if all(length == 0.5 for length, _, _ in chords) else []
        some_halves += [name] if any(length == 0.5 for length, _, _ in chords) else []
    count = len(lists)
    by_metre = {}
    for name in lists:
        metre = "%d/%d" % metres.get(name, (4, 4))
        by_metre[metre] = by_metre.get(metre, 0) + 1
    print("%d progressions" % count)
    print("distinct cycles (chords counted from the key, any rotation): %d" % len(cycles))
    print("sharing chords and key with another: %d %s" % (len(shared), shared))
    print("only I, IV, V and vi: %d (%.1f%%)" % (len(plain), 100.0 * len(plain) / count))
    print("with an inversion: %d" % len(inverted))
    print("two chords a bar throughout: %d; with a chord of half a bar: %d" % (len(halves), len(some_halves)))
    print("metres: %s" % ", ".join("%s %d" % (m, n) for m, n in sorted(by_metre.items())))


def print_table(metres):
    """The README's rows of the progressions written from chord symbols: name, key, metre, chords."""
    for name, (key, scale, symbols, *_) in CHORD_PROGRESSIONS.items():
        key_name = {"A#": "Bb", "D#": "Eb", "G#": "Ab"}.get(key, key)
        chords = []
        for symbol in symbols.split():
            text, _, bars = symbol.partition(":")
            length = {"0.5": " (½)", "": ""}.get(bars, " (%s)" % bars)
            chords.append(text + length)
        print("| %s | %s %s | %d/%d | %s |" % (name, key_name, scale, metres[name][0], metres[name][1], " ".join(chords)))


def main():
    lists = dict(PROGRESSIONS)
    roots = {name: [min(notes) % 12 for _, notes in bars] for name, (_, _, _, bars) in PROGRESSIONS.items()}
    metres = {}
    for name, (key, scale, symbols, *metre) in CHORD_PROGRESSIONS.items():
        lists[name] = (key, scale, 0, spell_out(symbols))
        roots[name] = chord_roots(symbols)
        metres[name] = metre[0] if metre else (4, 4)
    if sys.argv[1:2] == ["--table"]:
        print_table(metres)
        return
    if sys.argv[1:2] == ["--stats"]:
        print_stats(lists, roots, metres)
        return
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "resources", "factory", "data", "chord progressions")
    os.makedirs(folder, exist_ok=True)
    for name, (key, scale, lift, bars) in sorted(lists.items()):
        metre = metres.get(name, (4, 4))
        bar = bar_ticks(metre)
        chords, tick = [], 0
        for length, notes in bars:
            chords.append((tick, tick + int(length * bar), [n + lift for n in notes]))
            tick += int(length * bar)
        original = section(key, scale, chords, metre)
        voiced = section(key, scale, voice(chords), metre)
        with open(os.path.join(folder, name + ".cps"), "w", newline="") as f:
            f.write(original + "^" + voiced)
        print("%-40s %s" % (name, "same" if original == voiced else "voiced"))


if __name__ == "__main__":
    main()
