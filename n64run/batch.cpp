#include "batch.h"

#include <cstdio>

#include "signals.h"

bool read_batch(const std::string& path, std::vector<BatchRun>* runs, std::string* error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open batch file " + path;
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        *error = "cannot read batch file " + path;
        return false;
    }
    int line = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line++;
        BatchRun run{line, {}};
        size_t i = start;
        while (i < end) {
            char c = text[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                i++;
                continue;
            }
            std::string word;
            bool quoted = false;
            while (i < end && (quoted || (text[i] != ' ' && text[i] != '\t' && text[i] != '\r'))) {
                if (text[i] == '"') quoted = !quoted;
                else word += text[i];
                i++;
            }
            if (quoted) {
                *error = path + ":" + std::to_string(line) + ": a quote is not closed";
                return false;
            }
            run.args.push_back(word);
        }
        if (!run.args.empty() && run.args[0][0] != '#') runs->push_back(run);
        start = end + 1;
    }
    return true;
}

int run_batch(const std::vector<BatchRun>& runs, int (*run_one)(int argc, char** argv, const std::string& prefix)) {
    int worst = 0;
    for (const BatchRun& run : runs) {
        if (interrupting_signal() != 0) return 130;
        std::vector<std::string> words = run.args;
        std::string program = "n64run";
        std::vector<char*> argv{program.data()};
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // Built by appending: GCC 12 warns wrongly about a literal added to a temporary string.
        std::string prefix = "[";
        prefix += std::to_string(run.line);
        prefix += "] ";
        int status = run_one(static_cast<int>(argv.size() - 1), argv.data(), prefix);
        if (status != 0) {
            fprintf(stderr, "%sn64run: the run ended with status %d\n", prefix.c_str(), status);
            fflush(stderr);
        }
        if (status > worst) worst = status;
    }
    return interrupting_signal() != 0 ? 130 : worst;
}
