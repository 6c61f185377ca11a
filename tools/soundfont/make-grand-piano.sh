#!/bin/sh
# Rebuilds the preview SoundFont "Grand Piano.sf3" of the factory content from the acoustic
# grand piano preset (bank 0, preset 0) of Debian's fluid-soundfont-gm (FluidR3 GM, MIT).
# Only Debian's tools do the work: polyphone splits the SoundFont into one SFZ per preset and
# converts the piano back into a one-preset SF2, sf3convert compresses it (Ogg Vorbis).
#
#   tools/soundfont/make-grand-piano.sh [output folder]
#
# Needs: apt-get install --no-install-recommends fluid-soundfont-gm polyphone sf3convert
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../resources/factory/data/sounds"}
source_sf2=/usr/share/sounds/sf2/FluidR3_GM.sf2

for tool in polyphone sf3convert; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
[ -f "$source_sf2" ] || { echo "missing $source_sf2 (package fluid-soundfont-gm)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sfz" "$work/sf2" "$work/runtime"
chmod 700 "$work/runtime"

# polyphone is a Qt application: run it without a display.
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" HOME="$work"

# One SFZ per preset, each name prefixed by its preset number (config "100").
polyphone -3 -i "$source_sf2" -d "$work/sfz" -c 100
piano="$work/sfz/FluidR3_GM/000_Yamaha Grand Piano.sfz"
[ -f "$piano" ] || { echo "preset 0 not found in the SFZ export" >&2; exit 1; }

polyphone -1 -i "$piano" -d "$work/sf2" -o "Grand Piano"

# A fixed Ogg serial number keeps the output reproducible.
mkdir -p "$out"
sf3convert -z -S 1 "$work/sf2/Grand Piano.sf2" "$out/Grand Piano.sf3"
cp /usr/share/doc/fluid-soundfont-gm/copyright "$out/Grand Piano licence.txt"
ls -l "$out/Grand Piano.sf3"
