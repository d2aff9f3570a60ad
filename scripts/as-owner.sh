# Sourced by the commands, in the checkout. Root in a checkout that belongs
# to another user (sudo, cron) goes on as that user once what needs root is
# done: whatever root wrote into it (build trees, locks, node_modules) would
# be root's, and the owner's own runs would fail on it. Root's own checkout
# (CI clones and runs as root) stays root's.
#   others_checkout
# Whether root runs here in a checkout that belongs to another user (the real
# user id: the one that setpriv gives up).
#   owner_ready LABEL
# For root in another user's checkout, says after "LABEL: " that the command
# goes on as its owner, or stops where that cannot work (see owner_of).
#   as_owner LABEL COMMAND [ARGS...]
# Replaces this shell with COMMAND run as the checkout's owner; returns at
# once for anyone else. setpriv execs COMMAND in this process, so a signal
# meant for the command still reaches it.
others_checkout() {
  owner=$(stat -c %u .)
  [ "$(id -ru)" -eq 0 ] && [ "$owner" -ne 0 ]
}
# The owner's name, home and groups, where the machine knows the uid; else
# the checkout's group, and a home of theirs in the checkout's build folder
# (npm and wine need one). An owner who cannot reach or write the checkout
# could run nothing in it: that stops here, in one line after "$1: ".
owner_of() {
  entry=$(getent passwd "$owner") || entry=""
  IFS=: read -r name _ _ group _ home _ <<EOF
$entry
EOF
  if [ -n "$entry" ]; then
    who=$name
    ids="--reuid=$owner --regid=$group --init-groups"
  else
    who="uid $owner"
    ids="--reuid=$owner --regid=$(stat -c %g .) --clear-groups"
    home=$PWD/build/home
  fi
  if ! setpriv $ids test -x "$PWD" -a -w "$PWD"; then
    echo "$1: this checkout is $who's, and $who cannot reach or write $PWD: run the command as $who, or move the checkout where $who can reach it" >&2
    exit 1
  fi
}
owner_ready() {
  others_checkout || return 0
  owner_of "$1"
  known=", so that everything in it stays theirs"
  [ -n "$entry" ] || known=" (whom this machine does not know) with build/home as home$known"
  echo "$1: this checkout is $who's: going on as $who$known"
}
as_owner() {
  label=$1
  shift
  others_checkout || return 0
  owner_of "$label"
  if [ -n "$entry" ]; then
    set -- HOME="$home" USER="$name" LOGNAME="$name" "$@"
  else
    # Made as the owner, so that it is theirs.
    setpriv $ids mkdir -p "$home" || exit 1
    set -- -u USER -u LOGNAME HOME="$home" "$@"
  fi
  # Root's temporary folder may be closed to the owner.
  if [ -n "${TMPDIR:-}" ] && ! setpriv $ids test -w "$TMPDIR" -a -x "$TMPDIR"; then
    set -- -u TMPDIR "$@"
  fi
  # Root's folders for caches and the like are not the owner's.
  exec setpriv $ids env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
    -u XDG_STATE_HOME -u XDG_RUNTIME_DIR "$@"
}
