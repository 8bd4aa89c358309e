#!/usr/bin/env bash
# Runs a bash completion script over command lines as bash does on Tab at
# their end, and prints the completions of each line, sorted, on one line.
# Usage: tests/support/complete_words.sh SCRIPT LINE...
functions=/usr/share/bash-completion/bash_completion
if [ ! -r "$functions" ]; then
  echo "complete_words.sh needs bash-completion: apt-get install bash-completion" >&2
  exit 1
fi
source "$functions"
source "$1"
shift
for COMP_LINE in "$@"; do
  COMP_POINT=${#COMP_LINE}
  # Readline's words: split at blanks, with ':' and '=' words of their own.
  line=${COMP_LINE//:/ : }
  line=${line//=/ = }
  read -ra COMP_WORDS <<<"$line"
  [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  spec=$(complete -p "${COMP_WORDS[0]}")
  fn=${spec#*-F }
  "${fn%% *}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
done
