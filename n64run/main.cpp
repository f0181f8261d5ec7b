// n64run: runs a cartridge image headless in the mupen64plus core for a
// number of frames or until a word in RDRAM holds a value, then checks and
// prints words, saves the screen as PNG, and says by its exit status
// whether everything held.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "batch.h"
#include "child_process.h"
#include "core.h"
#include "diagnostics.h"
#include "image.h"
#include "options.h"
#include "screen_compare.h"
#include "output_file.h"
#include "screenshot.h"
#include "session.h"
#include "signals.h"
#include "crash_report.h"
#include "symbols.h"

namespace {

const char USAGE[] = "Usage: n64run [options] IMAGE\n";

const char HELP[] =
    "Usage: n64run [options] IMAGE\n"
    "Runs a cartridge image (V64, Z64 or N64 byte order) in the mupen64plus core,\n"
    "with no window and no sound; the program's debug text goes to stdout.\n"
    "\n"
    "  --frames N             run N frames (vertical interrupts); default 60\n"
    "  --until ADDR=VALUE     stop once the word at ADDR equals VALUE\n"
    "  --timeout S            wall-clock limit in seconds; default 30 (exit 3)\n"
    "  --expect ADDR=VALUE    after the run the word at ADDR must equal VALUE\n"
    "  --dump ADDR:COUNT      after the run print COUNT words from ADDR\n"
    "  --screenshot FILE.png  save the picture the video interface shows\n"
    "  --compare-screen REF.png[@FRAME]  the screen (at the end, or as FRAME\n"
    "                         begins) must equal the picture in REF.png\n"
    "  --tolerance N          per channel, for --compare-screen; default 0\n"
    "  --audio FILE.wav       save what the program played, 16-bit stereo PCM\n"
    "  --save-dir DIR         keep the cartridge's saves (EEPROM, SRAM, pak) in DIR\n"
    "  --save-type TYPE       eeprom4k, eeprom16k, sram or none (not the guess)\n"
    "  --press BUTTONS@FRAME  controller 1 holds BUTTONS (A,B,Z,START,UP,DOWN,LEFT,\n"
    "                         RIGHT,L,R,CUP,CDOWN,CLEFT,CRIGHT) from FRAME on\n"
    "  --stick X,Y@FRAME      controller 1's stick at X,Y (-128 to 127) from FRAME\n"
    "  --require-exit         fail (exit 1) unless the program ends the run with\n"
    "                         test_exit\n"
    "  --symbols MAP          the map of vantor --map, for names in place of\n"
    "                         addresses (score, score+4); default IMAGE's .map\n"
    "  --memory-limit MIB     the emulator's address space; default 2048, 0 none\n"
    "  --gdb PORT             wait for gdb on 127.0.0.1:PORT (0: any free port),\n"
    "                         the program held at its first instruction\n"
    "  --check                say whether the emulator core can be used\n"
    "  --batch FILE           alone: one run per line of FILE (its arguments), the\n"
    "                         core loaded once, each line's output after \"[LINE] \"\n"
    "  --help                 show this text and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Environment: N64RUN_CORE names the core library to load, N64RUN_DATA_DIR\n"
    "the folder of its mupen64plus.ini, N64RUN_CPU its R4300 emulator\n"
    "(interpreter, cached, or recompiler, the default).\n"
    "\n"
    "Exit status: 0 all held, 1 an expectation failed, 2 usage error, unreadable\n"
    "image or no emulator core, 3 timeout, 4 the program crashed, 5 the emulator\n"
    "core crashed, 130 interrupted, or the code given to test_exit.\n";

// Before every line n64run itself writes on stderr: the run's "[LINE] " in
// a batch, else nothing. The emulator's process writes without it (its
// lines are prefixed as they are passed on).
std::string line_prefix;

void fail(const std::string& text) { fprintf(stderr, "%sn64run: %s\n", line_prefix.c_str(), text.c_str()); }

void print_dump(const DumpRange& d, const std::vector<uint32_t>& words) {
    for (uint32_t i = 0; i < words.size(); i += 8) {
        printf("%08X:", d.address + 4 * i);
        for (uint32_t j = i; j < words.size() && j < i + 8; j++) printf(" %08X", words[j]);
        printf("\n");
    }
    fflush(stdout);
}

// The report after the run; returns the exit status.
int report(const Session& s, const SymbolMap& symbols) {
    const Options& o = *s.options;
    for (size_t i = 0; i < o.dumps.size() && i < s.dump_words.size(); i++) print_dump(o.dumps[i], s.dump_words[i]);
    bool held = true;
    for (size_t i = 0; i < o.expects.size() && i < s.expect_found.size(); i++) {
        if (s.expect_found[i] == o.expects[i].value) continue;
        fail("expected " + hex_word(o.expects[i].address) + "=" + hex_word(o.expects[i].value) + ", found " +
             hex_word(s.expect_found[i]));
        held = false;
    }
    if (!o.screenshot.empty()) {
        const Picture& picture = s.end_screen.picture;
        std::string why = s.end_screen.error;
        if (!s.end_screen.taken || !write_png(o.screenshot, picture, &why)) {
            fail("no screenshot: " + why);
            held = false;
        } else {
            // A log shows at a glance whether the screen changed.
            printf("screenshot %s: %u x %u, digest %s\n", o.screenshot.c_str(), picture.width, picture.height,
                   picture_digest(picture).c_str());
            fflush(stdout);
        }
    }
    if (!report_screen_compares(s)) held = false;
    if (!o.audio.empty()) {
        std::string why;
        if (!write_wav(o.audio, s.recording, &why)) {
            fail("no audio: " + why);
            held = false;
        }
    }
    // Saves kept in --save-dir are an output of the run; elsewhere they go
    // with the run's own folder.
    if (!o.save_dir.empty() && !s.save_error.empty()) {
        fail("the save file " + s.save_error + " could not be written");
        held = false;
    }
    switch (s.ending) {
    case Ending::TIMEOUT:
        char seconds[32];
        snprintf(seconds, sizeof seconds, "%g", o.timeout_seconds);
        fail(std::string("timeout: the run did not end within ") + seconds + " seconds");
        return 3;
    case Ending::UNTIL_MISSED:
        fail("the word at " + hex_word(o.until.address) + " did not equal " + hex_word(o.until.value) + " within " +
             std::to_string(o.frames) + " frames");
        return 1;
    case Ending::TEST_EXIT:
        // A code the exit status cannot carry is a failure, never success.
        if (s.exit_code > 255) return 255;
        return s.exit_code == 0 && !held ? 1 : static_cast<int>(s.exit_code);
    case Ending::INTERRUPTED:
        fail("interrupted");
        return 130;
    case Ending::CRASHED:
        fail("the program crashed: " + crash_text(s, symbols));
        return 4;
    case Ending::KILLED:
        fail("ended by gdb (kill)");
        return 130;
    case Ending::NONE:
        if (s.unemulated) {
            fail("the program crashed: " + unemulated_text(s, symbols));
            return 4;
        }
        fail("the emulator stopped before the run ended");
        return 2;
    default:
        break;
    }
    // A run that ends by itself at the frame limit nobody asked for has
    // proved little: it says so, and fails where test_exit was required.
    if (!o.frames_given && !o.until_given) {
        fail("stopped at the default limit of " + std::to_string(o.frames) +
             " frames; give --frames or --until, or end the program with test_exit");
        return o.require_exit || !held ? 1 : 0;
    }
    if (o.require_exit) {
        fail(std::string("the run ended ") +
             (s.ending == Ending::UNTIL ? "by --until" : "after " + std::to_string(o.frames) + " frames") +
             " without test_exit (--require-exit)");
        return 1;
    }
    return held ? 0 : 1;
}

// One run in the emulator's own process: the core is loaded there (unless
// loaded already), so whatever the core does ends that process only.
const char* program_path = "n64run";

struct Emulation {
    const char* argv0;
    const Options* options;
    const std::vector<uint8_t>* cartridge;
    const SymbolMap* symbols;  // for crash reports
};

int emulate(void* context) {
    const Emulation* e = static_cast<const Emulation*>(context);
    line_prefix.clear();
    std::string error;
    if (!open_core(e->argv0, &error)) {
        fail(error);
        return 2;
    }
    if (!boot_checksums_right(*e->cartridge))
        fail("warning: " + e->options->image +
             " has wrong boot checksums (a console would not start it): run sumtik");
    Session session;
    session.options = e->options;
    if (ChildState* state = child_state()) session.shown_frames = &state->frames;
    if (!run_image(*e->cartridge, &session, &error)) {
        fail(error);
        return 2;
    }
    int status = report(session, *e->symbols);
    // A signal after the run ended (a reader of the output that went away
    // while the words were printed) still makes the run interrupted.
    if (interrupting_signal() != 0 && session.ending != Ending::INTERRUPTED) {
        fail("interrupted");
        return 130;
    }
    return status;
}

// "FILE would replace the WHAT" for the first input or earlier output that
// the screenshot, the audio file or a comparison's pictures name; "" when
// none does. (A screenshot that names a reference screen is refused as it is
// read.)
std::string replaced_by_an_output(const Options& o, const SymbolMap& symbols) {
    for (const std::string* output : {&o.screenshot, &o.audio}) {
        if (output->empty()) continue;
        std::vector<std::pair<const std::string*, const char*>> others = {{&o.image, "the image"}};
        if (output == &o.audio) {
            others.push_back({&o.screenshot, "the screenshot"});
            for (const ScreenCompare& c : o.compares) others.push_back({&c.reference, "a reference screen"});
        }
        others.push_back({&symbols.path, "the symbol map"});
        for (const auto& [other, what] : others) {
            if (other->empty() || (*output != *other && !same_file(output->c_str(), other->c_str()))) continue;
            return *output + " would replace " + what;
        }
    }
    // A failed comparison writes its two pictures beside the reference: they
    // are outputs too, and may not take the name of any file of the run.
    std::vector<std::pair<std::string, std::string>> named = {{o.image, "the image"},
                                                              {o.screenshot, "the screenshot"},
                                                              {o.audio, "the audio file"},
                                                              {symbols.path, "the symbol map"}};
    for (const ScreenCompare& c : o.compares) named.push_back({c.reference, "a reference screen"});
    std::vector<std::pair<std::string, const std::string*>> pictures;  // each with its reference
    for (const ScreenCompare& c : o.compares)
        for (const char* what : {"actual", "diff"}) pictures.push_back({beside_reference(c.reference, what), &c.reference});
    auto same = [](const std::string& a, const std::string& b) {
        return !b.empty() && (a == b || same_file(a.c_str(), b.c_str()));
    };
    for (const auto& [picture, reference] : pictures) {
        for (const auto& [other, what] : named)
            if (same(picture, other)) return picture + " would replace " + what;
        // The same reference given twice (two frames) shares its pictures.
        for (const auto& [other, other_reference] : pictures)
            if (*other_reference != *reference && same(picture, other))
                return picture + " would replace the picture of another comparison";
    }
    return "";
}

// One run as the command line (or a line of a batch) gives it: the
// options, the image, the run in its own process, the report.
int run_command_line(int argc, char** argv, const std::string& prefix) {
    line_prefix = prefix;
    Options options;
    std::string error;
    if (!parse_options(argc, argv, &options, &error)) {
        fail(error);
        if (options.unknown_option)
            fprintf(stderr, "%s%s\n", line_prefix.c_str(), full_usage_line().c_str());
        else
            fprintf(stderr, "%s%s", line_prefix.c_str(), USAGE);
        return 2;
    }
    SymbolMap symbols;
    if (!resolve_address_names(&options, &symbols, &error)) {
        fail(error);
        fprintf(stderr, "%s%s", line_prefix.c_str(), USAGE);
        return 2;
    }
    if (!read_references(&options, &error)) {
        fail(error);
        return 2;
    }
    // Refused before the run, so no input and no other output is replaced.
    if (std::string clash = replaced_by_an_output(options, symbols); !clash.empty()) {
        fail(clash + "; nothing was run");
        return 2;
    }
    if (!options.save_dir.empty() && !std::filesystem::is_directory(options.save_dir)) {
        fail("the save folder " + options.save_dir + " does not exist");
        return 2;
    }
    std::vector<uint8_t> cartridge;
    if (!load_image(options.image, &cartridge, &error)) {
        if (interrupting_signal() != 0) {
            fail("interrupted");
            return 130;
        }
        fail(error);
        return 2;
    }
    Emulation emulation{program_path, &options, &cartridge, &symbols};
    return run_in_child(emulate, &emulation, options.memory_limit_mib << 20, prefix);
}

}  // namespace

int main(int argc, char** argv) {
    program_path = argv[0];
    if (standard_option(argc, argv, "n64run", HELP)) return 0;
    if (argc == 2 && strcmp(argv[1], "--check") == 0) {
        std::string why;
        bool ok = open_core(argv[0], &why);
        printf("%s\n", ok ? "available" : why.c_str());
        return ok ? 0 : 2;
    }
    std::string cpu_error;
    if (!r4300_emulator_setting_known(&cpu_error)) {
        fail(cpu_error);
        return 2;
    }
    catch_signals();
    if (argc == 3 && strcmp(argv[1], "--batch") == 0) {
        // The core is loaded here once; each run's process starts with it.
        std::vector<BatchRun> runs;
        std::string error;
        if (!read_batch(argv[2], &runs, &error) || !open_core(argv[0], &error)) {
            fail(error);
            return 2;
        }
        return run_batch(runs, run_command_line);
    }
    return run_command_line(argc, argv, "");
}
