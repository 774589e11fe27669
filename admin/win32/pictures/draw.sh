#!/bin/sh
# Draws the program's pictures with ImageMagick; the results are committed beside this script.
# The tool-bar pictures are 16 x 16 on magenta, the colour the tool bar takes as transparent.
set -e
cd "$(dirname "$0")"
# The program's icon: a pole display, a dark face with two green rows.
for s in 16 32 48; do
  r=$((s / 16))
  convert -size ${s}x${s} xc:none -fill '#282830' \
    -draw "roundrectangle 0,$((s * 3 / 16)) $((s - 1)),$((s * 13 / 16)) $r,$r" -fill '#00c85a' \
    -draw "rectangle $((s * 3 / 16)),$((s * 5 / 16)) $((s * 13 / 16)),$((s * 7 / 16))" \
    -draw "rectangle $((s * 3 / 16)),$((s * 9 / 16)) $((s * 10 / 16)),$((s * 11 / 16))" display-$s.png
done
convert display-16.png display-32.png display-48.png display.ico
rm -f display-16.png display-32.png display-48.png
# "Добавить": a green cross; "Удалить": a red saltire.
convert -size 16x16 xc:'#ff00ff' -stroke '#008000' -strokewidth 3 -draw 'line 8,2 8,13' -draw 'line 2,8 13,8' \
  +antialias -type TrueColor BMP3:add.bmp
convert -size 16x16 xc:'#ff00ff' -stroke '#c80000' -strokewidth 3 -draw 'line 3,3 12,12' -draw 'line 12,3 3,12' \
  +antialias -type TrueColor BMP3:remove.bmp
# The host field's button: a magnifying glass.
convert -size 16x16 xc:none -fill none -stroke '#282878' -strokewidth 2 -draw 'circle 6,6 6,2' \
  -draw 'line 9,9 14,14' search.ico
