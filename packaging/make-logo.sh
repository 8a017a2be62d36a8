#!/bin/sh
# Draws the engine's logo, packaging/ostrel.png: 100 by 50 pixels, the size xboard expects of
# a plugin logo. Needs ImageMagick and the DejaVu fonts; run from the repository's top folder.
set -eu
convert -size 100x50 xc:'#2b3a55' \
    -fill '#e8d9b5' -draw 'rectangle 4,5 23,24' -draw 'rectangle 24,25 43,44' \
    -fill '#8a6d4b' -draw 'rectangle 24,5 43,24' -draw 'rectangle 4,25 23,44' \
    -font DejaVu-Sans -pointsize 34 -fill '#f4f1ea' -stroke '#111' -strokewidth 1 \
    -gravity NorthWest -annotate +6+2 '♞' \
    -stroke none -font DejaVu-Sans-Bold -pointsize 15 -fill '#f4f1ea' -annotate +48+15 'ostrel' \
    -strip -define png:exclude-chunks=date,time -colors 32 PNG8:packaging/ostrel.png
