#!/usr/bin/env bash
# Fails when a subsystem folder includes a header of a folder above it, other
# than through the interface headers listed here and in README.md ("Layout of
# the code"). Usage: check-layering.sh [source root]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# Lowest first; a folder may include the folders before it.
layers=(platform foundation render hud scene track train traffic game activity editor)

# "<folder> <header>": the ways a folder reaches into a folder above it.
interfaces=(
  "render scene/RenderLink.h"
  "scene traffic/SceneLink.h"
  "track traffic/TrackObjectControl.h"
  "track train/TrackLink.h"
  # The world holds the track network; spline objects are tracks.
  "scene track/Track.h"
  "scene track/TrackJoint.h"
  "scene track/SwitchJoint.h"
  "scene track/TrackPosition.h"
  "scene track/TerrainTrackObject.h"
  "scene track/TrackRecord.h"
  # Cabs and the automatic driver read signals and services.
  "train traffic/Signal.h"
  "train traffic/SignalState.h"
  "train traffic/TrackCursor.h"
  "train traffic/Block.h"
  "train traffic/Control.h"
  "train traffic/AiService.h"
  "train traffic/ServiceOrder.h"
)

present=()
for folder in "${layers[@]}"; do
  [ -d "$folder" ] && present+=("$folder")
done
[ ${#present[@]} -gt 0 ] || exit 0

# One grep over every folder, one awk over its hits ("file:line:text").
{ grep -rnE --include='*.h' --include='*.cpp' --include='*.c' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' "${present[@]}" || true; } |
awk -v layers="${layers[*]}" -v interfaces="$(printf '%s\n' "${interfaces[@]}")" '
  BEGIN {
    n = split(layers, names, " ")
    for (i = 1; i <= n; i++) rank[names[i]] = i
    n = split(interfaces, entries, "\n")
    for (i = 1; i <= n; i++) if (entries[i] != "") allowed[entries[i]] = 1
    status = 0
  }
  {
    colon = index($0, ":")
    file = substr($0, 1, colon - 1)
    rest = substr($0, colon + 1)
    colon = index(rest, ":")
    line = substr(rest, 1, colon - 1)
    text = substr(rest, colon + 1)
    folder = file
    sub(/\/.*/, "", folder)
    # The first quoted name on the line.
    start = index(text, "\"")
    header = substr(text, start + 1)
    header = substr(header, 1, index(header, "\"") - 1)
    target = header
    sub(/\/.*/, "", target)
    if (!(target in rank) || rank[target] <= rank[folder]) next
    if ((folder " " header) in allowed) next
    print file ":" line ": " folder "/ includes " header " from " target "/, a folder above it"
    status = 1
  }
  END { exit status }
'
