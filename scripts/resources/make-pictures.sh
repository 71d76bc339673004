#!/bin/sh
# Renders the application's own small pictures from their SVG sources.
# Needs rsvg-convert (librsvg2-bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
resources="$here/../../Resources"
rsvg-convert -w 128 -h 128 -o "$resources/question-mark.png" "$here/question-mark.svg"
rsvg-convert -w 16 -h 16 -o "$resources/clipped-indicator.png" "$here/clipped-indicator.svg"
# The folded corner of an archive's icon and the mask that cuts the page's corner away.
rsvg-convert -w 96 -h 96 -o "$resources/corner.png" "$here/corner.svg"
rsvg-convert -w 96 -h 96 -o "$resources/corner-mask.png" "$here/corner-mask.svg"
# The script inspector's tab icon, 17 points square.
rsvg-convert -w 17 -h 17 -o "$resources/ScriptInspectorIcon.png" "$here/script-inspector-icon.svg"
rsvg-convert -w 34 -h 34 -o "$resources/ScriptInspectorIcon@2x.png" "$here/script-inspector-icon.svg"
# The exporter picker's tiles, at 1x and 2x.
for tile in export-pdf export-images export-epub export-cbz; do
  rsvg-convert -w 64 -h 64 -o "$resources/$tile.png" "$here/$tile.svg"
  rsvg-convert -w 128 -h 128 -o "$resources/$tile@2x.png" "$here/$tile.svg"
done
# The stanza icons beside the script (and a dragged fragment's picture), 24 points.
for icon in script-panel:well-panel-down script-caption:script-caption script-balloon:well-balloon-speech-down \
            script-lettering:script-lettering; do
  source=${icon%%:*}
  name=${icon#*:}
  rsvg-convert -w 24 -h 24 -o "$resources/$name.png" "$here/$source.svg"
  rsvg-convert -w 48 -h 48 -o "$resources/$name@2x.png" "$here/$source.svg"
done
