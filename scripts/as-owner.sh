# Sourced by the commands, in the checkout. Root in a checkout that belongs
# to another user (sudo, cron) goes on as that user once what needs root is
# done: whatever root wrote into it (build trees, locks, node_modules) would
# be root's, and the owner's own runs would fail on it. Root's own checkout
# (CI clones and runs as root) stays root's.
#   others_checkout
# Whether root runs here in a checkout that belongs to another user (the real
# user id: the one that setpriv gives up).
#   as_owner LABEL COMMAND [ARGS...]
# Replaces this shell with COMMAND run as the checkout's owner, saying so
# after "LABEL: " unless LABEL is empty; returns at once for anyone else.
# setpriv execs COMMAND in this process, so a signal meant for the command
# still reaches it.
others_checkout() {
  owner=$(stat -c %u .)
  [ "$(id -ru)" -eq 0 ] && [ "$owner" -ne 0 ]
}
as_owner() {
  label=$1
  shift
  others_checkout || return 0
  # The owner's name, home and groups, where the machine knows the uid; else
  # no home, and the checkout's group.
  entry=$(getent passwd "$owner") || entry=""
  IFS=: read -r name _ _ group _ home _ <<EOF
$entry
EOF
  if [ -n "$entry" ]; then
    who=$name
    ids="--reuid=$owner --regid=$group --init-groups"
    set -- HOME="$home" USER="$name" LOGNAME="$name" "$@"
  else
    who="uid $owner"
    ids="--reuid=$owner --regid=$(stat -c %g .) --clear-groups"
    set -- -u HOME -u USER -u LOGNAME "$@"
  fi
  # Root's temporary folder may be closed to the owner.
  if [ -n "${TMPDIR:-}" ] && ! setpriv $ids test -w "$TMPDIR" -a -x "$TMPDIR"; then
    set -- -u TMPDIR "$@"
  fi
  [ -z "$label" ] || echo "$label: this checkout is $who's: going on as $who, so that everything in it stays theirs"
  # Root's folders for caches and the like are not the owner's.
  exec setpriv $ids env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
    -u XDG_STATE_HOME -u XDG_RUNTIME_DIR "$@"
}
