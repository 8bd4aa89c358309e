/*
 * Turns the command line's tree of subcommands, options and positional arguments into a bash
 * script. Three builders each walk the tree and write shell functions that look up a key and
 * answer by REPLY or by their exit status; the fixed walker text, with its placeholders filled in,
 * calls those functions by name. The function names and the form of a value's spec therefore have
 * to agree between the builders and the walker. Table keys and replies pass through Quote, so the
 * shell takes them literally.
 */
#include "cli/bash_completion.h"

#include <CLI/CLI.hpp>

#include <string_view>
#include <utility>
#include <vector>

#include "cli/completion_tree.h"

namespace kb::cli {
namespace {

// What every program's script does with the tables made for it: walk the
// words typed so far, then complete the word under the cursor. @FN@ is the
// prefix of the script's functions, @PROGRAM@ the program's name.
constexpr std::string_view kWalker = R"bash(# Adds the completions of $cur for a value: $1 is its kind and fixed words.
@FN@_values()
{
    local -a fixed
    read -ra fixed <<<"$1"
    local kind=${fixed[0]} word
    fixed=("${fixed[@]:1}")
    for word in "${fixed[@]}"; do
        # A file name follows a word such as "sim:".
        if [[ $word == *: && $cur == "$word"* ]]; then
            cur=${cur#"$word"}
            _filedir
            COMPREPLY=("${COMPREPLY[@]/#/"$word"}")
            cur=$word$cur
            __ltrim_colon_completions "$cur"
            return
        fi
    done
    COMPREPLY+=($(compgen -W "${fixed[*]}" -- "$cur"))
    case $kind in
        files) _filedir ;;
        files:*) _filedir "${kind#files:}" ;;
        directories) _filedir -d ;;
        devices)
            COMPREPLY+=($(compgen -W "$(compgen -G '/dev/ttyS*'; compgen -G '/dev/ttyUSB*'
                compgen -G '/dev/ttyACM*'; compgen -G '/dev/serial/by-id/*')" -- "$cur"))
            # Any other device by its path.
            [[ ${#COMPREPLY[@]} -eq 0 && $cur == */* ]] && _filedir
            ;;
    esac
    [[ ${#COMPREPLY[@]} -eq 1 && $COMPREPLY == *: ]] && compopt -o nospace
    __ltrim_colon_completions "$cur"
}

@FN@()
{
    if ! declare -F _init_completion >/dev/null; then
        compopt -o default  # no bash-completion: file names only
        COMPREPLY=()
        return
    fi
    local cur prev words cword split
    _init_completion -s -n : || return

    # The subcommand, an option still waiting for its value, the number of
    # positional arguments, and whether "--" ended the options.
    local command='' option='' count=0 rest='' i word REPLY
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ -n $option ]]; then
            option=''
        elif [[ -n $rest || $word != -* ]]; then
            if [[ -z $command && -z $rest && $count -eq 0 ]] && @FN@_is_command "$word"; then
                command=$word
            else
                ((count++))
            fi
        elif [[ $word == -- ]]; then
            rest=1
        elif [[ $word == -? || ($word == --* && $word != *=*) ]]; then
            @FN@_option_value "$command" "$word" && option=$word
        fi
    done

    if [[ $split == true ]]; then
        option=$prev
    fi
    if [[ -n $option ]]; then
        @FN@_option_value "$command" "$option" && @FN@_values "$REPLY"
        return
    fi
    if [[ -z $rest && $cur == -* ]]; then
        @FN@_options "$command"
        COMPREPLY=($(compgen -W "$REPLY" -- "$cur"))
        return
    fi
    if [[ -z $command && -z $rest && $count -eq 0 ]]; then
        @FN@_commands
        COMPREPLY=($(compgen -W "$REPLY" -- "$cur"))
    fi
    @FN@_positional "$command" "$count" && @FN@_values "$REPLY"
}
complete -F @FN@ @PROGRAM@
)bash";

// The search goes on behind each match in the source text, so a replacement that itself contains
// the searched text is not replaced again; Quote relies on this. The searched text must not be
// empty, or the position would never advance.
std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (std::size_t at = 0;;) {
    std::size_t next = text.find(from, at);
    out += text.substr(at, next - at);
    if (next == std::string_view::npos) return out;
    out += to;
    at = next + from.size();
  }
}

// Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(std::string_view word) { return "'" + Replace(word, "'", "'\\''") + "'"; }

std::string Join(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : std::string(separator)) + w;
  return out;
}

// A value as the script's tables give it: its kind, then its fixed words.
std::string Spec(const ValueCompletion& value) {
  std::string kind = "words";
  // When several flags are set, devices win over directories, and directories over files.
  if (value.devices) {
    kind = "devices";
  } else if (value.directories) {
    kind = "directories";
  } else if (value.files) {
    // Extensions such as a and b give "files:a|b"; the walker cuts off "files:" and hands the rest
    // to _filedir as its pattern.
    kind = value.extensions.empty() ? "files" : "files:" + Join(value.extensions, "|");
  }
  // The walker splits the spec at blanks and takes the first field as the kind, so a fixed word
  // cannot itself contain a blank.
  return value.words.empty() ? kind : kind + " " + Join(value.words, " ");
}

// The rows of a case statement that sets REPLY: the patterns of each reply,
// in the order the replies first come.
using CaseRows = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A reply seen before gets the pattern added to its row, so values with the same spec share one
// line of the case statement. Patterns must arrive already quoted, since they are written out as
// they are.
void AddCase(CaseRows& rows, std::string pattern, const std::string& reply) {
  for (auto& [r, patterns] : rows) {
    if (r == reply) {
      patterns.push_back(std::move(pattern));
      return;
    }
  }
  rows.push_back({reply, {std::move(pattern)}});
}

constexpr std::size_t kLineWidth = 100;

// The patterns of a case row, continued on further lines as they fill up.
std::string Patterns(const std::vector<std::string>& patterns) {
  std::string out = "        ", line;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    std::string next = patterns[i] + (i + 1 < patterns.size() ? "|" : ")");
    // The 8 is the indent and the 1 the backslash that continues the line, so the patterns on a
    // line may fill 91 columns. A single longer pattern is not split; it gets a line of its own.
    if (!line.empty() && 8 + line.size() + next.size() + 1 > kLineWidth) {
      out += line + "\\\n        ";
      line.clear();
    }
    line += next;
  }
  return out + line;
}

std::string CaseText(const CaseRows& rows) {
  std::string out;
  for (const auto& [reply, patterns] : rows) out += Patterns(patterns) + " REPLY=" + Quote(reply) + " ;;\n";
  return out;
}

std::string Function(std::string_view comment, const std::string& name, std::string_view body) {
  return "# " + std::string(comment) + "\n" + name + "()\n{\n" + std::string(body) + "}\n\n";
}

// The final row makes the function fail for an unknown key, and the walker acts on that status: an
// option that fails the lookup is taken as a flag, so the next word is not its value. REPLY is
// local to the walker's main function, and bash's dynamic scoping lets these functions set it
// there.
std::string Lookup(std::string_view comment, const std::string& name, std::string_view subject,
                   const CaseRows& rows) {
  return Function(comment, name,
                  "    case " + std::string(subject) + " in\n" + CaseText(rows) +
                      "        *) return 1 ;;\n    esac\n");
}

std::string CommandFunctions(const std::vector<CommandCompletion>& tree, const std::string& fn) {
  std::vector<std::string> shown, all;
  // The tree's first entry is not offered as a subcommand, though the option and positional tables
  // do cover it. Hidden subcommands are left out of the offer but still recognized, so their
  // options complete once the name has been typed.
  for (std::size_t i = 1; i < tree.size(); ++i) {
    if (tree[i].shown) shown.push_back(tree[i].name);
    all.push_back(Quote(tree[i].name));
  }
  // With no subcommands the case row would have an empty pattern, which is a bash syntax error, so
  // the function then just fails.
  std::string is_command = all.empty() ? "    return 1\n"
                                       : "    case $1 in\n        " + Join(all, "|") +
                                             ") return 0 ;;\n    esac\n    return 1\n";
  return Function("REPLY: the subcommands to offer.", fn + "_commands",
                  "    REPLY=" + Quote(Join(shown, " ")) + "\n") +
         Function("Succeeds when $1 names a subcommand.", fn + "_is_command", is_command);
}

std::string OptionFunctions(const std::vector<CommandCompletion>& tree, const std::string& fn) {
  CaseRows offered, values;
  for (const CommandCompletion& command : tree) {
    std::vector<std::string> names;
    for (const OptionCompletion& option : command.options) {
      if (option.shown) names.insert(names.end(), option.names.begin(), option.names.end());
      if (!option.value) continue;
      // The key is the subcommand, a blank and the option, matched against "$1 $2"; for an empty
      // command name it starts with the blank. Each spelling gets its own key, and hidden options
      // are included, so the walker still knows that they take a value.
      for (const std::string& n : option.names) AddCase(values, Quote(command.name + " " + n), Spec(*option.value));
    }
    AddCase(offered, Quote(command.name), Join(names, " "));
  }
  return Lookup("REPLY: the options of subcommand $1 (\"\" for none) to offer.", fn + "_options", "$1",
                offered) +
         Lookup("REPLY: the value of option $2 of subcommand $1: its kind (words, files,\n"
                "# files:EXT|EXT, directories or devices), then its fixed words. Fails for\n"
                "# a flag.",
                fn + "_option_value", "\"$1 $2\"", values);
}

std::string PositionalFunction(const std::vector<CommandCompletion>& tree, const std::string& fn) {
  // Repeating arguments collect in a table of their own. Added straight to rows, a wildcard could
  // join an earlier row with the same reply and match before a later numbered one.
  CaseRows rows, repeated;
  for (const CommandCompletion& command : tree) {
    const auto& positionals = command.positionals;
    for (std::size_t i = 0; i < positionals.size(); ++i)
      AddCase(rows, Quote(command.name + " " + std::to_string(i)), Spec(positionals[i]));
    // After every numbered row, so that it takes only what comes past them.
    if (command.last_repeats) AddCase(repeated, Quote(command.name + " ") + "*", Spec(positionals.back()));
  }
  // For a subcommand x with two positionals, the last repeating, 'x 0' and 'x 1' match first and
  // 'x '* then takes 'x 2' and up. The star stands outside the quotes so that bash treats it as a
  // wildcard. A repeating command must have at least one positional, as its spec comes from the
  // last.
  rows.insert(rows.end(), repeated.begin(), repeated.end());
  return Lookup("REPLY: positional argument $2 (from 0) of subcommand $1, as above.\n"
                "# Fails past the last.",
                fn + "_positional", "\"$1 $2\"", rows);
}

// A bash name for the program's functions.
std::string FunctionPrefix(const std::string& program) {
  // Characters other than letters and digits become underscores: a-b gives _a_b. The cast is
  // needed because std::isalnum is undefined for negative char values.
  std::string out = "_";
  for (char c : program) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

}  // namespace

std::string BashCompletion(const CLI::App& app) {
  std::vector<CommandCompletion> tree = CompletionTree(app);
  std::string fn = FunctionPrefix(app.get_name());
  std::string script = "# bash completion for " + app.get_name() +
                       "                              -*- shell-script -*-\n"
                       "# Made by '" +
                       app.get_name() + " completion bash' from the program's own command line.\n\n";
  script += CommandFunctions(tree, fn) + OptionFunctions(tree, fn) + PositionalFunction(tree, fn);
  // Only the walker has placeholders to fill; the tables before it were built with the prefix
  // already in their names.
  return script + Replace(Replace(kWalker, "@FN@", fn), "@PROGRAM@", app.get_name());
}

}  // namespace kb::cli
