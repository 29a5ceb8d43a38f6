#!/usr/bin/env bash
# Checks that each layer of the core builds only on itself and the layers
# below it, in the order of the README's table "The core's layers":
#   - every #include "<layer>/..." in core/<layer>/ names that layer or a
#     lower one, and every folder of core/ is in the table;
#   - inside a layer folder, the file units (a name.h with its name.cpp)
#     include one another in no loop;
#   - given a build folder, the same for calls, read from the core's object
#     files with nm: no object uses a symbol that only an object of a higher
#     layer defines, and the objects of one folder call one another in no
#     loop. A class declared low but partly defined high, or a loop hidden by
#     a declaration in another file, shows there and not in the includes.
#   scripts/check_layers.sh [--root <tree>] [build folder, e.g. build/release]
# Prints each fault and exits 1 when there is one; 2 when it cannot check.
# The tree is this checkout unless --root names another (the script's test).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=$here
if [ "${1:-}" = --root ]; then
  root=$(cd "$2" && pwd)
  shift 2
fi
core=$root/core

# Loops known and not yet taken apart: each is the kind of loop (include or
# call), a folder and the units of one loop, sorted ("call playback: a b c"),
# as the check prints them. Such a loop is reported without failing; an entry
# that matches no loop any more fails, so that it goes once the loop is gone
# (a call loop only where the calls were checked).
known_loops=()
# The list is this checkout's own.
[ "$root" = "$here" ] || known_loops=()

if [ ! -f "$root/README.md" ]; then
  echo "check_layers: $root/README.md not found" >&2
  exit 2
fi
layers=$(awk '
  /^## / { in_table = ($0 == "## The core'"'"'s layers") }
  in_table && /^\| `core\/[a-z_]+\/` \|/ { split($0, cell, "`"); name = cell[2]; sub(/^core\//, "", name); sub(/\/$/, "", name); print name }
' "$root/README.md")
if [ "$(printf '%s\n' "$layers" | grep -c .)" -lt 2 ]; then
  echo "check_layers: no table of layers found in README.md (section \"The core's layers\")" >&2
  exit 2
fi

faults=0
fault() { echo "$1"; faults=1; }

for dir in "$core"/*/; do
  name=$(basename "$dir")
  # A here-string, not a pipe: grep -q leaves at the first match, and a
  # writer still writing then dies of SIGPIPE, which pipefail reports.
  grep -qx "$name" <<<"$layers" || fault "core/$name/ is not in the README's table of layers"
done
for name in $layers; do
  [ -d "$core/$name" ] || fault "core/$name/ is in the README's table of layers but does not exist"
done

# Reads "from to" edges between the units of each folder (fields: folder,
# from, to) and prints each loop: "loop <folder> <members sorted>|<a -> b -> a>".
find_loops='
function visit(v,    i, w, s, member, count) {
  index_of[v] = low[v] = ++counter
  stack[++top] = v; on_stack[v] = 1
  for (i = 1; i <= degree[v]; i++) {
    w = successor[v, i]
    if (!(w in index_of)) { visit(w); if (low[w] < low[v]) low[v] = low[w] }
    else if (on_stack[w] && index_of[w] < low[v]) low[v] = index_of[w]
  }
  if (low[v] != index_of[v]) return
  count = 0
  do { w = stack[top--]; on_stack[w] = 0; member[++count] = w; component[w] = v } while (w != v)
  if (count > 1) report(v, member, count)
}
function report(root, member, count,    i, j, t, list, path) {
  for (i = 2; i <= count; i++)
    for (j = i; j > 1 && member[j - 1] > member[j]; j--) { t = member[j]; member[j] = member[j - 1]; member[j - 1] = t }
  split(member[1], part, SUBSEP); list = part[2]
  for (i = 2; i <= count; i++) { split(member[i], part, SUBSEP); list = list " " part[2] }
  print "loop " part[1] " " list "|" cycle_through(member[1], root)
}
# The shortest way round from the start through the loop, as "a -> b -> a".
function cycle_through(start, root,    queue, head, tail, v, w, i, seen, came_from, path) {
  head = 1; tail = 0; queue[++tail] = start; seen[start] = 1
  while (head <= tail) {
    v = queue[head++]
    for (i = 1; i <= degree[v]; i++) {
      w = successor[v, i]
      if (component[w] != root) continue
      if (w == start) {
        split(start, part, SUBSEP); path = part[2]
        for (; v != start; v = came_from[v]) { split(v, part, SUBSEP); path = part[2] " -> " path }
        split(start, part, SUBSEP); return part[2] " -> " path
      }
      if (!(w in seen)) { seen[w] = 1; came_from[w] = v; queue[++tail] = w }
    }
  }
}
{
  v = $1 SUBSEP $2; w = $1 SUBSEP $3
  if (!((v, w) in edge)) { edge[v, w] = 1; successor[v, ++degree[v]] = w }
  node[v] = node[w] = 1
}
END { for (v in node) if (!(v in index_of)) visit(v) }
'

# Each loop found, as "kind|folder|members|cycle"; matched against the known ones.
loops=()
take_loops() {
  local kind=$1 line folder members
  while IFS= read -r line; do
    line=${line#loop }
    folder=${line%% *}
    members=${line#* }
    loops+=("$kind|$folder|${members%%|*}|${members#*|}")
  done
}

# --- includes ---
rank_table=$(printf '%s\n' $layers | awk '{ print $1, NR }')
include_lines=$(cd "$core" && grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- */*.h */*.cpp || true)
include_report=$(printf '%s\n' "$include_lines" | awk -v ranks="$rank_table" '
  BEGIN { n = split(ranks, r, "\n"); for (i = 1; i <= n; i++) { split(r[i], f, " "); rank[f[1]] = f[2] } }
  NF {
    file = $0; sub(/:.*/, "", file)
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    split(file, p, "/"); from = p[1]; unit = p[2]; sub(/\.[^.]*$/, "", unit)
    if (split(target, q, "/") != 2 || !(q[1] in rank)) next
    to = q[1]; to_unit = q[2]; sub(/\.h$/, "", to_unit)
    if (!(from in rank)) next
    if (rank[to] > rank[from]) print "up core/" file " includes " target " (" to " is above " from ")"
    else if (to == from && to_unit != unit) print "edge " from " " unit " " to_unit
  }')
while IFS= read -r line; do
  if [ -n "$line" ]; then fault "$line"; fi
done < <(grep '^up ' <<<"$include_report" | cut -d' ' -f2- || true)
take_loops include < <(grep '^edge ' <<<"$include_report" | cut -d' ' -f2- | awk "$find_loops")

# --- calls ---
build=${1:-}
objects=()
if [ -n "$build" ]; then
  # The build lists the core's objects (core/CMakeLists.txt): a folder may
  # also hold those of files moved or removed since.
  list=$build/core/core_objects.txt
  if [ ! -f "$list" ]; then
    echo "check_layers: $list not found (configure the build first)" >&2
    exit 2
  fi
  while IFS= read -r object; do
    [ -z "$object" ] && continue
    if [ ! -f "$object" ]; then
      echo "check_layers: $object not found (build it first)" >&2
      exit 2
    fi
    objects+=("$object")
  done <"$list"
  # "<layer>/<file>.o: symbol type ...", the layer being the object's folder.
  symbols=$(nm -A -P "${objects[@]}" | sed -E 's|^[^:]*/([a-z_]+/[^/:]+\.o): |\1: |')
  call_report=$(awk -v ranks="$rank_table" '
    BEGIN { n = split(ranks, r, "\n"); for (i = 1; i <= n; i++) { split(r[i], f, " "); rank[f[1]] = f[2] } }
    {
      object = $1; sub(/:$/, "", object); symbol = $2; type = $3
      if (type == "U") { uses[++used] = object; used_symbol[used] = symbol }
      # Strong definitions only: inline and template code (W, V, u) is
      # defined again in each object that uses it.
      else if (type ~ /^[TDBRC]$/ && !(symbol in defined_by)) defined_by[symbol] = object
    }
    END {
      for (i = 1; i <= used; i++) {
        object = uses[i]; symbol = used_symbol[i]
        if (!(symbol in defined_by)) continue
        owner = defined_by[symbol]
        split(object, p, "/"); split(owner, q, "/")
        if (!(p[1] in rank) || !(q[1] in rank) || object == owner) continue
        unit = p[2]; sub(/\.cpp\.o$/, "", unit); owner_unit = q[2]; sub(/\.cpp\.o$/, "", owner_unit)
        if (rank[q[1]] > rank[p[1]]) {
          pair = object " " owner
          if (!(pair in shown)) {
            shown[pair] = 1
            print "up core/" p[1] "/" unit ".cpp uses " symbol " of core/" q[1] "/" owner_unit ".cpp (" q[1] " is above " p[1] ")"
          }
        } else if (p[1] == q[1]) print "edge " p[1] " " unit " " owner_unit
      }
    }' <<<"$symbols")
  # c++filt turns the symbols' linker names back into C++.
  while IFS= read -r line; do
    if [ -n "$line" ]; then fault "$line"; fi
  done < <(grep '^up ' <<<"$call_report" | cut -d' ' -f2- | c++filt || true)
  take_loops calls < <(grep '^edge ' <<<"$call_report" | cut -d' ' -f2- | awk "$find_loops")
fi

# --- loops, known or not ---
declare -A known_used=()
for loop in "${loops[@]}"; do
  IFS='|' read -r kind folder members cycle <<<"$loop"
  kind=${kind/calls/call}
  known=no
  for entry in "${known_loops[@]}"; do
    if [ "$entry" = "$kind $folder: $members" ]; then known=yes; known_used[$entry]=1; fi
  done
  message="core/$folder/: its units $kind one another in a loop: $cycle (all of: $members)"
  if [ $known = yes ]; then echo "known: $message"; else fault "$message"; fi
done
for entry in "${known_loops[@]}"; do
  if [ -z "$build" ] && [ "${entry%% *}" = call ]; then continue; fi
  [ -n "${known_used[$entry]:-}" ] || fault "known loop \"$entry\" is no longer there: remove it from known_loops in $0"
done

echo "layers, bottom up: $(echo $layers)"
if [ -z "$build" ]; then
  echo "includes checked; calls not checked (give a build folder)"
else
  echo "includes checked; calls checked in ${#objects[@]} object files"
fi
if [ $faults -ne 0 ]; then
  echo "FAILED: a layer reaches above itself or a folder loops" >&2
  exit 1
fi
echo "OK"
