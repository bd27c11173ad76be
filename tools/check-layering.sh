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

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
declare -A allowed
for entry in "${interfaces[@]}"; do allowed[$entry]=1; done

status=0
for folder in "${layers[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    header=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${rest#*:}")
    target=${header%%/*}
    [ -n "${rank[$target]+x}" ] || continue
    [ "${rank[$target]}" -gt "${rank[$folder]}" ] || continue
    [ -n "${allowed["$folder $header"]+x}" ] && continue
    echo "$file:$line: $folder/ includes $header from $target/, a folder above it"
    status=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' "$folder" || true)
done
exit $status
