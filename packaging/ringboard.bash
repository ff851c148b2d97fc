# bash completion for ringboard and ringboard-backend

_ringboard() {
    local cur prev words cword
    _init_completion || return

    local common="--help --version --data-dir --seed --step --backend --verbose"
    local picture="--ads --msaa --no-edge-filter --screenshot --frames --scenario --debug"
    local command="" w
    for w in "${words[@]:1:cword-1}"; do
        case "$w" in
            autoplay|scenario|simulate) command="$w"; break ;;
        esac
    done

    case "$prev" in
        --data-dir) _filedir -d; return ;;
        --screenshot) _filedir png; return ;;
        --scenario) _filedir json; return ;;
        --plot) _filedir svg; return ;;
        --json|--out) _filedir json; return ;;
        --csv) _filedir csv; return ;;
        --ads) COMPREPLY=($(compgen -W "simulate none" -- "$cur")); return ;;
        --msaa) COMPREPLY=($(compgen -W "0 2 4 8" -- "$cur")); return ;;
        --level)
            local content="${RINGBOARD_CONTENT_DIR:-/usr/share/ringboard/content}"
            COMPREPLY=($(compgen -W "$(cd "$content/levels" 2>/dev/null && ls *.json 2>/dev/null | sed 's/\.json$//')" -- "$cur"))
            return ;;
        --seed|--step|--backend|--frames|--levels|--runs|--jobs) return ;;
    esac

    local options
    case "$command" in
        autoplay) options="$common --levels --level --json" ;;
        scenario) options="$common --ads --out" ;;
        simulate) options="$common --levels --runs --jobs --plot --json --csv --check" ;;
        *) options="$common $picture" ;;
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ -z "$command" ]]; then
        COMPREPLY=($(compgen -W "autoplay scenario simulate" -- "$cur"))
    elif [[ "$command" == scenario ]]; then
        _filedir json
    fi
}
complete -F _ringboard ringboard

_ringboard_backend() {
    local cur prev words cword
    _init_completion || return
    case "$prev" in
        --db) _filedir 'sqlite3'; return ;;
        --configs|--consent) _filedir json; return ;;
        --cert|--key) _filedir pem; return ;;
        --host|--port|--app|--country|--max-body|--fail-rate|--delay|--drop|--seed) return ;;
    esac
    local options
    options="$(ringboard-backend --help 2>/dev/null | grep -o -- '--[a-z-]*' | sort -u)"
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
}
complete -F _ringboard_backend ringboard-backend
