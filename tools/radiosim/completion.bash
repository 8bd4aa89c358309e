# bash completion for kb300-radiosim                         -*- shell-script -*-
# The options are read from kb300-radiosim --help, so that they follow the
# program: an option followed by a value name takes a value, PATH a serial
# device, FILE a file, anything else (N, MS, P) a number.

_kb300_radiosim()
{
    if ! declare -F _init_completion >/dev/null; then
        compopt -o default  # no bash-completion: file names only
        COMPREPLY=()
        return
    fi
    local cur prev words cword
    _init_completion || return

    local help
    help=$("${words[0]}" --help 2>/dev/null) || return
    local value
    value=$(awk -v option="$prev" '$1 == option && $2 ~ /^[A-Z]+$/ { print $2 }' <<<"$help")
    case $value in
        PATH)
            COMPREPLY=($(compgen -W "$(compgen -G '/dev/ttyS*'; compgen -G '/dev/ttyUSB*'
                compgen -G '/dev/ttyACM*'; compgen -G '/dev/serial/by-id/*')" -- "$cur"))
            # Any other device by its path.
            [[ ${#COMPREPLY[@]} -eq 0 && $cur == */* ]] && _filedir
            return
            ;;
        FILE)
            _filedir
            return
            ;;
        ?*)
            return  # a number
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(awk '$1 ~ /^--/ { print $1 }' <<<"$help")" -- "$cur"))
    fi
}
complete -F _kb300_radiosim kb300-radiosim
