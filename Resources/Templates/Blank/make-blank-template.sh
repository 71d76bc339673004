#!/bin/sh
# Writes "Blank (with Styles).tftemplate" beside this script with the application's own
# template writer (Application/Misc/MakeBlankTemplate.cpp): one empty A4 page and two
# named styles of every style type beside the defaults. Fonts come from the tests' font
# configuration, so the thumbnails are the same on every machine.
#
#     Resources/Templates/Blank/make-blank-template.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target tf_make_blank_template >/dev/null
FONTCONFIG_FILE="$root/tests/fixtures/fonts.conf" TF_RESOURCES_DIR="$root/Resources" \
    "$build/bin/tf_make_blank_template" "$here/Blank (with Styles).tftemplate"
