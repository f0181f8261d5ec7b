/*
 * Turns a text file into argument lists and runs them one after another through a callback.
 * read_batch splits each line into words and keeps its line number, which run_batch puts into the
 * output prefix. A failing run does not stop the later ones; only an interrupting signal does.
 */
#include "batch.h"

#include <cstdio>

#include "signals.h"
#include "whole_file.h"

bool read_batch(const std::string& path, std::vector<BatchRun>* runs, std::string* error) {
    std::string text;
    if (!read_whole_file_saying(path, "batch file " + path, &text, error)) return false;
    int line = 0;
    std::string line_text;
    for (size_t at = 0; next_text_line(text, &at, &line_text);) {
        line++;
        BatchRun run{line, {}};
        size_t i = 0;
        while (i < line_text.size()) {
            char c = line_text[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                i++;
                continue;
            }
            std::string word;
            bool quoted = false;
            while (i < line_text.size() && (quoted || (line_text[i] != ' ' && line_text[i] != '\t' && line_text[i] != '\r'))) {
                // Quotes toggle inside a word and are dropped, so a"b c"d gives the single word ab
                // cd, and "" gives an empty argument.
                if (line_text[i] == '"') quoted = !quoted;
                else word += line_text[i];
                i++;
            }
            if (quoted) {
                *error = path + ":" + std::to_string(line) + ": a quote is not closed";
                return false;
            }
            run.args.push_back(word);
        }
        // An empty first word is fine here: index 0 of an empty string reads as NUL, so the line
        // is kept.
        if (!run.args.empty() && run.args[0][0] != '#') runs->push_back(run);
    }
    return true;
}

int run_batch(const std::vector<BatchRun>& runs, int (*run_one)(int argc, char** argv, const std::string& prefix)) {
    int worst = 0;
    for (const BatchRun& run : runs) {
        if (interrupting_signal() != 0) return 130;
        // argv needs writable strings, so each run gets a copy and the caller's list stays
        // unchanged.
        std::vector<std::string> words = run.args;
        std::string program = "n64run";
        std::vector<char*> argv{program.data()};
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // Built by appending: GCC 12 warns wrongly about a literal added to a temporary string.
        std::string prefix = "[";
        prefix += std::to_string(run.line);
        prefix += "] ";
        // The closing null pointer is not counted in argc.
        int status = run_one(static_cast<int>(argv.size() - 1), argv.data(), prefix);
        if (status != 0) {
            fprintf(stderr, "%sn64run: the run ended with status %d\n", prefix.c_str(), status);
            fflush(stderr);
        }
        if (status > worst) worst = status;
    }
    // Catches a signal that came during the last run, after the check at the loop's top.
    return interrupting_signal() != 0 ? 130 : worst;
}
