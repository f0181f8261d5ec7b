/*
 * Works on argv with the help of a program's option table, which tells which options are followed
 * by a value. The check for unknown options only reads argv, while the two take functions cut what
 * they find out of it and lower argc, so later calls see the shortened list. All three step over
 * the values of the table's options, so a value that looks like an option is not mistaken for one.
 * An option missing from the table is taken to have no value.
 */
#include "option_table.h"

#include <cstring>
#include <string_view>

#include "closest_name.h"
#include "quiet_console.h"

std::string usage_line(const char* program, const OptionSpec* options, size_t count, const char* operands) {
    std::string line = "Usage: ";
    line += program;
    for (size_t i = 0; i < count; i++) {
        line += " [";
        line += options[i].name;
        if (options[i].value) {
            line += ' ';
            line += options[i].value;
        }
        line += ']';
    }
    line += ' ';
    line += operands;
    return line;
}

namespace {

const OptionSpec* find_option(const char* arg, const OptionSpec* options, size_t count) {
    for (size_t i = 0; i < count; i++)
        if (std::strcmp(arg, options[i].name) == 0 || (options[i].other_name && std::strcmp(arg, options[i].other_name) == 0))
            return &options[i];
    return nullptr;
}

// A lone "-" counts as a plain argument, not as an option.
bool is_option_word(const char* arg) { return arg[0] == '-' && arg[1] != 0; }

}  // namespace

bool report_unknown_option(int argc, char** argv, const char* program, const OptionSpec* options, size_t count,
                           const char* operands) {
    // Scanning goes on past the first file, which is how an option standing behind it is noticed.
    const char* first_file = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) return false;
        if (!is_option_word(arg)) {
            if (!first_file) first_file = arg;
            continue;
        }
        if (const OptionSpec* o = find_option(arg, options, count)) {
            // The options are taken only in front of the files: one behind
            // them would be read as a file name, and one without its value
            // would take none.
            std::string problem;
            // The order matters: an option that is both behind a file and without its value gets
            // the message about its place.
            if (first_file)
                problem = std::string(program) + ": option " + arg + " stands after the file '" + first_file +
                          "': put the options first";
            else if (o->value && i + 1 >= argc)
                problem = std::string(program) + ": option " + arg + " needs a value";
            if (!problem.empty()) {
                print_problem_text(problem);
                print_problem_text(usage_line(program, options, count, operands));
                return true;
            }
            if (o->value) i++;
            continue;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "--version") == 0) continue;
        // An option written with its value joined by '=' is looked up by
        // its name alone.
        std::string_view name(arg);
        ClosestName closest;
        // For "--listng=out.txt" only "--listng" is compared, since the value would make every
        // name look distant. Without a '=', find gives npos and substr keeps the whole word.
        closest.word = name.substr(0, name.find('='));
        for (size_t k = 0; k < count; k++) {
            closest.consider(options[k].name);
            if (options[k].other_name) closest.consider(options[k].other_name);
        }
        closest.consider("--help");
        closest.consider("--version");
        std::string problem = std::string(program) + ": unknown option '" + arg + "'";
        if (closest.found()) problem += " (did you mean " + closest.best + "?)";
        print_problem_text(problem);
        print_problem_text(usage_line(program, options, count, operands));
        return true;
    }
    return false;
}

bool take_flag(int& argc, char** argv, const char* name, const char* other_name, const OptionSpec* options,
               size_t count) {
    bool taken = false;
    for (int i = 1; i < argc && is_option_word(argv[i]);) {
        if (std::strcmp(argv[i], name) == 0 || (other_name && std::strcmp(argv[i], other_name) == 0)) {
            // The shift also moves the null pointer at argv[argc], so the shortened list still
            // ends in null. The index stays put, because the next argument now stands at i; this
            // way repeated flags are all removed.
            for (int j = i; j + 1 <= argc; j++) argv[j] = argv[j + 1];
            argc--;
            taken = true;
            continue;
        }
        const OptionSpec* o = find_option(argv[i], options, count);
        i += o && o->value ? 2 : 1;
    }
    return taken;
}

// Only the first occurrence is taken; a second one stays in argv. The value is a pointer into the
// original argument strings, not a copy.
bool take_value(int& argc, char** argv, const char* name, const char** value, const OptionSpec* options,
                size_t count) {
    *value = nullptr;
    for (int i = 1; i < argc && is_option_word(argv[i]);) {
        if (std::strcmp(argv[i], name) == 0) {
            if (i + 1 >= argc) return false;  // left in place: the argument count reports it
            *value = argv[i + 1];
            // Closes a gap of two: "prog -o x a" with argc 4 becomes "prog a" with argc 2, the
            // ending null included.
            for (int j = i; j + 2 <= argc; j++) argv[j] = argv[j + 2];
            argc -= 2;
            return true;
        }
        const OptionSpec* o = find_option(argv[i], options, count);
        i += o && o->value ? 2 : 1;
    }
    return false;
}
