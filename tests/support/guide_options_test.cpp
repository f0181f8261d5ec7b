// The options a program reads, against what a newcomer reads about them:
// its --help, the README's table of programs and its guide. Each program's
// usage line is made from the table of options it parses, so an option
// added to the table and forgotten in a text shows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"

namespace {

std::string repository_file(const std::string& name) { return read_text(std::string(TEST_SOURCE_DIR) + "/../" + name); }

// "-q" and "--listing" out of "Usage: mixor [-g] [--listing FILE] [-q] SRC DEST".
std::vector<std::string> usage_options(const std::string& usage) {
    std::vector<std::string> options;
    for (size_t at = usage.find("[-"); at != std::string::npos; at = usage.find("[-", at + 1)) {
        size_t end = usage.find_first_of(" ]", at);
        options.push_back(usage.substr(at + 1, end - at - 1));
    }
    return options;
}

// True when text holds option as a word of its own: not the start of a
// longer option ("--deps" inside "--deps-target").
bool names_option(const std::string& text, const std::string& option) {
    for (size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        char before = at == 0 ? ' ' : text[at - 1];
        char after = at + option.size() < text.size() ? text[at + option.size()] : ' ';
        bool starts = before == ' ' || before == '`' || before == '[' || before == '(' || before == '\n';
        bool ends = after == ' ' || after == '`' || after == ']' || after == ',' || after == ')' || after == '\n';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

TEST(GuideOptions, EveryOptionOfAProgramIsInItsHelpTheReadmeAndItsGuide) {
    struct Program {
        const char* name;
        const char* guide;
        bool usage_in_readme;  // the README's table shows the whole usage line
    } programs[] = {
        {"mixor", "docs/assembler.md", true}, {"karvel", "docs/language.md", true},
        {"vantor", "docs/linker.md", true},   {"sumtik", "docs/checksum.md", true},
        {"n64dump", "docs/n64dump.md", true}, {"n64run", "docs/n64run.md", false},
    };
    const std::string readme = repository_file("README.md");
    for (const Program& p : programs) {
        if (!tools_built({p.name})) continue;
        ToolResult wrong = run_tool(tool_path(p.name), {"--no-such-option"}, "", true);
        std::string usage = wrong.errors.substr(wrong.errors.find('\n') + 1);
        usage = usage.substr(0, usage.find('\n'));
        ASSERT_EQ(usage.rfind("Usage: ", 0), 0u) << p.name << ": " << wrong.errors;
        std::vector<std::string> options = usage_options(usage);
        ASSERT_FALSE(options.empty()) << usage;
        const std::string help = run_tool(tool_path(p.name), {"--help"}).output;
        const std::string guide = repository_file(p.guide);
        // The README's row starts with the program's usage as --help gives it.
        std::string synopsis = help.substr(7, help.find('\n') - 7);
        EXPECT_NE(readme.find("| `" + synopsis + "` |"), std::string::npos) << p.name << ": " << synopsis;
        if (p.usage_in_readme) EXPECT_EQ(synopsis, usage.substr(7)) << p.name;
        for (const std::string& option : options) {
            EXPECT_NE(help.find("\n  " + option), std::string::npos) << p.name << " --help lacks " << option;
            if (std::string(p.name) == "n64run")
                EXPECT_NE(guide.find("| `" + option), std::string::npos) << p.guide << "'s table lacks " << option;
            else
                EXPECT_TRUE(names_option(guide, option)) << p.guide << " lacks " << option;
        }
    }
}

TEST(GuideOptions, EveryExitStatusOfTheRunnersTableIsInItsHelp) {
    if (!tools_built({"n64run"})) GTEST_SKIP() << "n64run was not built";
    const std::string guide = repository_file("docs/n64run.md");
    const std::string help = run_tool(tool_path("n64run"), {"--help"}).output;
    size_t table = guide.find("| status | meaning |");
    ASSERT_NE(table, std::string::npos);
    std::string statuses = help.substr(help.find("Exit status:"));
    int rows = 0;
    for (size_t at = guide.find("\n| ", table); at != std::string::npos && at < guide.find("\n\n", table);
         at = guide.find("\n| ", at + 1)) {
        std::string status = guide.substr(at + 3, guide.find(' ', at + 3) - at - 3);
        if (status.empty() || status[0] < '0' || status[0] > '9') continue;
        rows++;
        EXPECT_TRUE(names_option(statuses, status)) << "n64run --help lacks exit status " << status;
    }
    EXPECT_GE(rows, 6);
}
