#!/usr/bin/env python3
"""Writes the chord progressions that the drones are checked over besides the factory ones: each
with two chords or more from outside the key back to back (a Neapolitan before the dominant,
borrowed chords, chromatic mediants, secondary dominants in a row, inversions), in 4/4, in 3/4 and
in 6/8 with chords of half a bar. The 6/8 ones change the chord on the tick where the pulses of the
drones end at half speed, from a chord a pulse moves under to one it does not (and back); the flat
sixth in G major (A-flat major) moves both the tonic and the fifth onto C, the one tone it shares
with the key. They are spelled out and voiced as tools/cps/make-factory-progressions.py does the
factory ones, into this script's folder, one ".cps" file each.

usage: tests/tools/outside-key-progressions/make-progressions.py [OUTPUT_FOLDER]
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FACTORY_SCRIPT = os.path.join(HERE, "..", "..", "..", "tools", "cps", "make-factory-progressions.py")

# name: (key, scale, chord symbols[, metre]), as in the factory script.
PROGRESSIONS = {
    "4 bars Minor neapolitan inverted dominant": ("C", "Minor", "Cm Db/F G/B Cm"),
    "4 bars Minor neapolitan dominant seventh": ("E", "Minor", "Em F/A B7/D# Em"),
    "4 bars Minor neapolitan root dominant": ("A", "Minor", "Am Bb/D E Am"),
    "4 bars Minor inverted secondary dominants": ("A", "Minor", "Am D/F# E/G# Am"),
    "4 bars Major borrowed from minor": ("G", "Major", "G Cm Eb F"),
    "4 bars Major chromatic mediants": ("F", "Major", "F A Db F"),
    "4 bars Major secondary dominants in a row": ("D", "Major", "D F#7 B7 E7:0.5 A7:0.5"),
    "4 bars Major chromatic half bars": ("E", "Major", "E:0.5 G:0.5 C:0.5 B:0.5 E:0.5 G:0.5 C:0.5 B7:0.5"),
    "8 bars Minor waltz neapolitan": ("G", "Minor", "Gm:2 Ab/C:2 D7/F#:2 Gm:2", (3, 4)),
    "4 bars Major waltz flat six": ("G", "Major", "G Ab C D", (3, 4)),
    "8 bars Major waltz flat six flat three": ("G", "Major", "G:2 Ab:2 Eb:2 D:2", (3, 4)),
    "8 bars Major waltz borrowed chords": ("G", "Major", "G Ab/C D7 G Em Ab C D", (3, 4)),
    "4 bars Major six-eight secondary dominant half bars": ("G", "Major", "G:0.5 Em:0.5 E/G#:0.5 C:0.5 F#:1 D:0.5 G:0.5",
                                                            (6, 8)),
    "4 bars Major six-eight tritone half bars": ("G", "Major", "G:0.5 C:0.5 Am:0.5 D:0.5 F#:0.5 C:0.5 D/F#:0.5 G:0.5",
                                                 (6, 8)),
    "4 bars Major six-eight flat six half bars": ("G", "Major", "G:0.5 Em:0.5 Ab:0.5 C:0.5 D:1 G:1", (6, 8)),
    "4 bars Minor six-eight neapolitan half bars": ("A", "Minor", "Am:0.5 F:0.5 Bb:0.5 E/G#:0.5 Dm:1 E:0.5 Am:0.5",
                                                    (6, 8)),
}


def main():
    spec = importlib.util.spec_from_file_location("factory_progressions", FACTORY_SCRIPT)
    factory = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(factory)
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(folder, exist_ok=True)
    for name, (key, scale, symbols, *metre) in sorted(PROGRESSIONS.items()):
        metre = metre[0] if metre else (4, 4)
        bar = factory.bar_ticks(metre)
        chords, tick = [], 0
        for length, notes in factory.spell_out(symbols):
            chords.append((tick, tick + int(length * bar), notes))
            tick += int(length * bar)
        original = factory.section(key, scale, chords, metre)
        voiced = factory.section(key, scale, factory.voice(chords), metre)
        with open(os.path.join(folder, name + ".cps"), "w", newline="") as f:
            f.write(original + "^" + voiced)
        print(name)


if __name__ == "__main__":
    main()
