#!/usr/bin/env bash
# velomark-setup.exe under Wine with a high-contrast theme's colours set in the prefix (black,
# then white), as a low-vision user sees it: on the welcome, location and finished pages every
# label's text stands out from its fill by a contrast ratio of at least 4.5:1, read from the
# screen's pixels. With the ordinary theme the title keeps its blue. Wine answers "off" to the
# system's high-contrast flag whatever the colours, so these runs show the rule that reads the
# colours themselves.
#   wine_contrast.sh LOCALE SETUP_EXE PROBE_EXE
set -euo pipefail
LOCALE=$1
SETUP_EXE=$2
PROBE_EXE=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/gui_lib.sh"
source "$here/wine_lib.sh"

# Each visible label's text against its fill, from a screenshot of the whole screen: the fill is
# the box's commonest colour, the text its pixel that differs most from it. Prints one line per
# label ("ratio text"); fails below 4.5:1. With "blue", the title must also be drawn blue.
check_labels() {  # check_labels PAGE [blue]
  local page=$1 want_blue=${2:-} shot=$WORK/screen.png boxes
  import -window root "$shot"
  boxes=$(wine_run 'C:\wine-probe.exe' labels "$CAPTION" 2>/dev/null | tr -d '\r')
  [ -n "$boxes" ] || fail "$page: the probe found no label"
  printf '%s\n' "$boxes" >"$WORK/boxes"
  python3 - "$shot" "$page" "$want_blue" "$WORK/boxes" <<'EOF' || fail "$page: a label can't be read"
import subprocess, sys
from collections import Counter
shot, page, want_blue, boxes = sys.argv[1:5]
def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = map(linear, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b
def ratio(a, b):
    la, lb = luminance(a) + 0.05, luminance(b) + 0.05
    return max(la, lb) / min(la, lb)
failed = False
for line in open(boxes, encoding="utf-8"):
    geometry, text = line.rstrip("\n").split("\t", 1)
    x, y, w, h = map(int, geometry.split())
    raw = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                          "rgb:-"], check=True, capture_output=True).stdout
    pixels = [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]
    fill = Counter(pixels).most_common(1)[0][0]
    text_colour = max(pixels, key=lambda p: ratio(p, fill))
    best = ratio(text_colour, fill)
    print(f"{page}: {best:5.2f}:1 {text_colour} on {fill} {text!r}")
    if best < 4.5:
        failed = True
    if want_blue and text == "VelomarkV1.511":
        r, g, b = text_colour
        if not (b > 180 and r < 80 and g < 80):
            print(f"{page}: the title is not blue: {text_colour}")
            failed = True
sys.exit(1 if failed else 0)
EOF
}

walk_the_wizard() {  # walk_the_wizard THEME [blue]
  local theme=$1
  clean_prefix
  start_wine_setup velomark-setup.exe
  wait_for_texts $'Button\t下一步'
  sleep 0.3  # for the X server to show the last drawing
  check_labels "$theme, the welcome page" "${2:-}"
  [ "$theme" = ordinary ] && { key Escape; wait_for_setup; return; }
  key Return
  wait_for_texts $'Button\t安装'
  sleep 0.3
  check_labels "$theme, the location page"
  key Return
  wait_for_texts $'Static\t您已成功安装'
  sleep 0.3
  check_labels "$theme, the finished page"
  key space
  wait_for_setup
}

start_xvfb
start_wine
walk_the_wizard ordinary blue
set_high_contrast_colours black
walk_the_wizard high-contrast-black
set_high_contrast_colours white
walk_the_wizard high-contrast-white blue
echo "$LOCALE: 3 passed, 0 failed"
