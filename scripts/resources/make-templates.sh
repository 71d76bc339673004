#!/bin/sh
# Writes the bundled comic and script templates below Resources/ with the application's
# own template writer (Application/Misc/MakeBlankTemplate.cpp); the default blank
# template has its own script beside it (Resources/Templates/Blank). Fonts come from the
# tests' font configuration, so the pictures are the same on every machine.
#
#     scripts/resources/make-templates.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target tf_make_blank_template >/dev/null
make() {
    # make <folder below Resources> <name> <kind>
    mkdir -p "$root/Resources/$1"
    rm -rf "$root/Resources/$1/$2.tftemplate"
    FONTCONFIG_FILE="$root/tests/fixtures/fonts.conf" TF_RESOURCES_DIR="$root/Resources" \
        "$build/bin/tf_make_blank_template" "$root/Resources/$1/$2.tftemplate" "$3"
}
make "Templates/Grids" "Four Panels" grid-4
make "Templates/Grids" "Six Panels" grid-6
make "Templates/Covers and Strips" "Cover" cover
make "Templates/Covers and Strips" "Landscape Strip" strip
make "Scripts/Starters" "Screenplay" script
