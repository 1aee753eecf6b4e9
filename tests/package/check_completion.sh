#!/usr/bin/env bash
# The shell completions of vidmend-cli, by shell:
#   check_completion.sh bash|zsh COMPLETION_FILE VIDMEND_CLI
# bash: asks the completion what a user's Tab would get; both: every option
# that vidmend-cli --help shows is offered.
set -euo pipefail
shell=$1
completion=$2
cli=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

# The options of vidmend-cli, not those of the checksum tool that its help
# shows in an example.
help_options=$("$cli" --help | sed 's/xxh128sum -c//' | grep -oE '(^|[ ,])--?[A-Za-z][-A-Za-z]*' | tr -d ' ,' | sort -u)
[[ -n $help_options ]] || fail "no options in --help"

case $shell in
  bash)
    # shellcheck source=/dev/null
    source "$completion"
    # What Tab completes the last word of a command line to, as bash splits
    # it (with '=' a word break, as by default).
    complete_line() {
      COMP_WORDS=("$@")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMPREPLY=()
      _vidmend_cli
      printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
    }
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir "$scratch/card" "$scratch/copies"
    touch "$scratch/cards.txt"
    failures=0
    check() {
      local expected=$1
      shift
      local got
      got=$(complete_line vidmend-cli "$@")
      if [[ $got == "$expected" ]]; then
        echo "ok: vidmend-cli $* -> $got"
      else
        echo "FAIL: vidmend-cli $* -> '$got', expected '$expected'" >&2
        failures=$((failures + 1))
      fi
    }
    layouts='1 2 3 4 dd-mm-yyyy mm-dd-yyyy yyyy-mm-dd yyyymmdd'
    check "$layouts" --date-folders = ''
    check 'yyyy-mm-dd yyyymmdd' --date-folders = y
    check '--date-folders=dd-mm-yyyy' --date-folders=dd
    # A short option takes no '=' (-d=2 would be a layout "=2"): the layout
    # attaches to -d directly, and that is what -d completes to.
    check '' -d = ''
    check '-d -d1 -d2 -d3 -d4 -ddd-mm-yyyy -dmm-dd-yyyy -dyyyy-mm-dd -dyyyymmdd' -d
    check '-dyyyy-mm-dd -dyyyymmdd' -dy
    check '--on-error=' --on
    check 'abort ask ignore' --on-error = ''
    check 'ignore' --on-error = i
    check '--on-error=abort --on-error=ask' --on-error=a
    check '--keep-both --keep-parts' --ke
    check 'auto file sidecar stream' --time-from = ''
    check 'sidecar stream' --time-from s
    check '16:9 4:3 sidecar' --aspect = ''
    check '--aspect=4:3' --aspect=4
    check 'mpg' -e ''
    check "$scratch/card $scratch/copies" "$scratch/c"
    check "$scratch/card $scratch/cards.txt $scratch/copies" --check "$scratch/c"
    check "$scratch/card $scratch/cards.txt $scratch/copies" --checksums "$scratch/c"
    ((failures == 0)) || fail "$failures completions differ"
    offered=$(complete_line vidmend-cli - | tr ' ' '\n' | sed 's/=$//' | sort -u)
    ;;
  zsh)
    command -v zsh >/dev/null || fail "no zsh: run scripts/setup.sh"
    zsh -n "$completion" || fail "zsh cannot read $completion"
    offered=$(grep -oE -- '--?[A-Za-z][-A-Za-z]*' "$completion" | sort -u)
    ;;
  *) fail "unknown shell $shell" ;;
esac

missing=()
for option in $help_options; do
  grep -qxF -- "$option" <<<"$offered" || missing+=("$option")
done
((${#missing[@]} == 0)) || fail "the $shell completion lacks ${missing[*]}"
echo "the $shell completion offers every option of --help"
