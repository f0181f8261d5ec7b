// n64run's options: every one takes its value as the next argument, they
// may stand before or after the image (as GNU programs allow; a lone "--"
// ends them), and numbers are written as in C (0x80300000, 16, 017).
#include "options.h"

#include "closest_name.h"
#include "option_table.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "symbols.h"

// Built by appending: GCC 12 warns wrongly about a literal added to a
// temporary string.
std::string quote(const std::string& text) {
    std::string q = "'";
    q += text;
    q += "'";
    return q;
}

// The text always has eight digits, so 16 becomes 0x00000010; with the prefix and the ending zero
// it takes 11 of the 16 bytes.
std::string hex_word(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

namespace {

// A name is kept as text: the symbol map is read once the image is known.
bool read_address(const std::string& text, uint32_t* address, std::string* name, std::string* error) {
    *address = 0;
    // For a name the address stays 0 and true is returned without a range check. main.cpp calls
    // resolve_address_names after parsing, and the address must not be used before that.
    if (!is_number_text(text)) {
        *name = text;
        return true;
    }
    if (!read_number(text, address)) {
        *error = quote(text) + " is not a number";
        return false;
    }
    return check_word_address(text, *address, error);
}

// Splits at the first '='. "score+4=0x10" leaves the name "score+4" and the value 16, while
// "0x80300000=5" fills the address at once and leaves the name as it was.
bool read_check(const std::string& text, WordCheck* check, std::string* error) {
    size_t eq = text.find('=');
    if (eq == std::string::npos) {
        *error = quote(text) + " is not ADDR=VALUE";
        return false;
    }
    if (!read_address(text.substr(0, eq), &check->address, &check->name, error)) return false;
    if (!read_number(text.substr(eq + 1), &check->value)) {
        *error = quote(text.substr(eq + 1)) + " is not a 32-bit number";
        return false;
    }
    return true;
}

bool read_dump(const std::string& text, DumpRange* dump, std::string* error) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        *error = quote(text) + " is not ADDR:COUNT";
        return false;
    }
    if (!read_address(text.substr(0, colon), &dump->address, &dump->name, error)) return false;
    std::string count = text.substr(colon + 1);
    // A count of 0 is refused here, for names and numbers alike, since check_dump_count tests only
    // the upper bound.
    if (!read_number(count, &dump->count) || dump->count == 0) {
        *error = quote(count) + " is not a word count from 1 to the end of the segment";
        return false;
    }
    // With a name the address is still 0, so the end of the range can't be judged yet; only a
    // numeric address has its count checked here.
    return !dump->name.empty() || check_dump_count(count, *dump, error);
}

// A stick coordinate: a decimal number from -128 to 127.
bool read_axis(const std::string& text, int8_t* axis) {
    // Index of the first digit: 1 after a minus sign, else 0. It also serves below as the sign
    // flag.
    size_t digits = text.size() > 0 && text[0] == '-' ? 1 : 0;
    // Refuses an empty text and a lone "-". Three digits at most keep v within 999, so the sum
    // can't overflow.
    if (text.size() == digits || text.size() > digits + 3) return false;
    int v = 0;
    for (size_t i = digits; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    // The sign is applied before the range test because the range is uneven: "-128" passes and
    // "128" does not.
    if (digits) v = -v;
    if (v < -128 || v > 127) return false;
    *axis = static_cast<int8_t>(v);
    return true;
}

// Takes the text apart at the last '@' and the first ','. In "10,-128@90" the comma is at 2 and
// the '@' at 7, so x is "10", y is the 4 characters from 3 on, and the frame is 90.
bool read_stick(const std::string& text, StickAt* stick, std::string* error) {
    size_t at = text.rfind('@');
    size_t comma = text.find(',');
    // The comma must come before the '@'; otherwise the length at - comma - 1 used below would
    // wrap round.
    if (at == std::string::npos || comma == std::string::npos || comma > at) {
        *error = quote(text) + " is not X,Y@FRAME";
        return false;
    }
    if (!read_number(text.substr(at + 1), &stick->frame)) {
        *error = quote(text.substr(at + 1)) + " is not a frame number";
        return false;
    }
    if (!read_axis(text.substr(0, comma), &stick->x) || !read_axis(text.substr(comma + 1, at - comma - 1), &stick->y)) {
        *error = quote(text.substr(0, at)) + " is not a stick position X,Y from -128 to 127";
        return false;
    }
    return true;
}

// Gathers the named buttons into one word: "A,START@90" gives 0x8000 | 0x1000 = 0x9000 from frame
// 90. The frame is read first, so a bad frame is reported before a bad button.
bool read_press(const std::string& text, Press* press, std::string* error) {
    size_t at = text.rfind('@');
    if (at == std::string::npos) {
        *error = quote(text) + " is not BUTTONS@FRAME";
        return false;
    }
    if (!read_number(text.substr(at + 1), &press->frame)) {
        *error = quote(text.substr(at + 1)) + " is not a frame number";
        return false;
    }
    press->buttons = 0;
    std::string list = text.substr(0, at);
    size_t start = 0;
    // An empty list ("@120") skips the loop and leaves no button held, which is how a release is
    // written. The test is <= so that a trailing comma, as in "A,", yields one more, empty name,
    // which button_bit doesn't know and which is therefore refused.
    while (!list.empty() && start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string name = list.substr(start, comma - start);
        uint16_t bit = button_bit(name);
        if (bit == 0) {
            *error = quote(name) + " is not a button (A B Z START UP DOWN LEFT RIGHT L R CUP CDOWN CLEFT CRIGHT)";
            return false;
        }
        press->buttons |= bit;
        // After the last name comma equals the list's size, so start passes it and the loop ends.
        start = comma + 1;
    }
    return true;
}

// The value of an option that names a file or a folder, which may not be empty.
bool read_name(const std::string& option, const std::string& value, const char* what, std::string* name,
               std::string* error) {
    *name = value;
    if (!value.empty()) return true;
    *error = option + " needs " + what;
    return false;
}

// --press and --stick entries stay in frame order; for one frame the last
// one given counts.
template <typename Entry>
void insert_by_frame(std::vector<Entry>* entries, const Entry& entry) {
    // Passes entries of the same frame too, so a later one lands behind them. With frames 10 and
    // 30 held, another 10 goes in at index 1. The list must already be in order, which holds as
    // long as entries are added only through here.
    size_t at = 0;
    while (at < entries->size() && (*entries)[at].frame <= entry.frame) at++;
    entries->insert(entries->begin() + static_cast<long>(at), entry);
}

// Every option, in the order of the help text; the one without a value
// that stands with an image is handled before the table is looked at.
const OptionSpec OPTIONS[] = {{"--frames", nullptr, "N"},
                              {"--until", nullptr, "ADDR=VALUE"},
                              {"--timeout", nullptr, "S"},
                              {"--expect", nullptr, "ADDR=VALUE"},
                              {"--dump", nullptr, "ADDR:COUNT"},
                              {"--screenshot", nullptr, "FILE.png"},
                              {"--compare-screen", nullptr, "REF.png[@FRAME]"},
                              {"--tolerance", nullptr, "N"},
                              {"--audio", nullptr, "FILE.wav"},
                              {"--save-dir", nullptr, "DIR"},
                              {"--save-type", nullptr, "TYPE"},
                              {"--press", nullptr, "BUTTONS@FRAME"},
                              {"--stick", nullptr, "X,Y@FRAME"},
                              {"--require-exit", nullptr, nullptr},
                              {"--symbols", nullptr, "MAP"},
                              {"--memory-limit", nullptr, "MIB"},
                              {"--gdb", nullptr, "PORT"},
                              {"--check", nullptr, nullptr},
                              {"--batch", nullptr, "FILE"}};
// Counted from the table, so the usage line keeps up when an option is added.
constexpr size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];

}  // namespace

// Base 0 gives the C notation: "16" is 16, "0x10" is 16 and "017" is 15. *value is written only on
// success, so a default held there survives a bad text.
bool read_number(const std::string& text, uint32_t* value) {
    // strtoull would accept a sign or a leading space, and would negate a value in unsigned
    // arithmetic, so these are turned away first.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = strtoull(text.c_str(), &end, 0);
    // The whole text must be used ("12x" stops at the x). The 64-bit result lets 0x100000000 be
    // seen as too large instead of being cut to 0.
    if (*end != '\0' || errno != 0 || v > 0xFFFFFFFFull) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

// RDRAM and the devices are reached through the two unmapped segments;
// the word must be aligned as the R4300 needs.
bool check_word_address(const std::string& shown, uint32_t address, std::string* error) {
    // 0xBFFFFFFC is the last whole word below 0xC0000000. An address such as 0x80000002 is in
    // range but refused for its low bits.
    if (address >= 0x80000000u && address <= 0xBFFFFFFCu && (address & 3) == 0) return true;
    *error = "address '" + shown + "' is not a word address from 0x80000000 to 0xBFFFFFFC";
    // When the user gave a name, the message also shows the address it stands for, as the name
    // alone would not explain the refusal.
    if (!is_number_text(shown))
        *error = "address '" + shown + "' (" + hex_word(address) + ") is not a word address from 0x80000000 to 0xBFFFFFFC";
    return false;
}

// The address must have passed check_word_address, or the subtraction could wrap. From 0xBFFFFFF0
// there are 0x10 bytes left, so at most 4 words. Dividing the room, instead of multiplying the
// count, keeps a huge count from overflowing.
bool check_dump_count(const std::string& count, const DumpRange& dump, std::string* error) {
    if (dump.count <= (0xC0000000u - dump.address) / 4) return true;
    *error = quote(count) + " is not a word count from 1 to the end of the segment";
    return false;
}

std::string full_usage_line() { return usage_line("n64run", OPTIONS, OPTION_COUNT, "IMAGE"); }

// The bits must agree with the shifts in GetKeys of input_plugin.cpp: A is bit 15 there and 0x8000
// here. Names match in capitals only, and 0 means no such button, so no entry may have the value
// 0.
uint16_t button_bit(const std::string& name) {
    static const struct {
        const char* name;
        uint16_t bit;
    } BUTTONS[] = {{"A", 0x8000},    {"B", 0x4000},     {"Z", 0x2000},     {"START", 0x1000}, {"UP", 0x0800},
                   {"DOWN", 0x0400}, {"LEFT", 0x0200},  {"RIGHT", 0x0100}, {"L", 0x0020},     {"R", 0x0010},
                   {"CUP", 0x0008},  {"CDOWN", 0x0004}, {"CLEFT", 0x0002}, {"CRIGHT", 0x0001}};
    for (const auto& b : BUTTONS)
        if (name == b.name) return b.bit;
    return 0;
}

// Walks the arguments once and stops at the first problem, with the reason in *error. Options may
// be partly filled by then, so the caller must not run with them after false. Checks that involve
// several arguments wait until the loop is over, because options and image may come in any order.
bool parse_options(int argc, char** argv, Options* options, std::string* error) {
    std::vector<const char*> images;
    bool options_end = false;
    // A step of 2 covers an option and its value. Each argument that stands alone takes one back
    // from i before continuing, so the net step is 1.
    for (int i = 1; i < argc; i += 2) {
        // Only a double dash marks an option, so "-x" counts as an image name. After a lone "--"
        // everything does, even a second "--".
        if (options_end || strncmp(argv[i], "--", 2) != 0) {
            images.push_back(argv[i--]);
            continue;
        }
        if (strcmp(argv[i], "--") == 0) {
            options_end = true;
            i--;
            continue;
        }
        std::string name = argv[i];
        // The options without a value.
        if (name == "--require-exit") {
            options->require_exit = true;
            i--;
            continue;
        }
        if (name == "--check") {
            // main takes it when it stands alone.
            *error = "option --check stands alone: n64run --check";
            return false;
        }
        bool known = false;
        // Only options with a value count as known here; the ones without were dealt with above.
        for (const OptionSpec& o : OPTIONS) known |= name == o.name && o.value;
        if (!known) {
            ClosestName closest;
            closest.word = name;
            // The search for a near name covers the whole table, including options without a
            // value.
            for (const OptionSpec& o : OPTIONS) closest.consider(o.name);
            *error = "unknown option " + quote(name);
            if (closest.found()) *error += " (did you mean " + closest.best + "?)";
            // Makes main.cpp print the full usage line instead of the short one.
            options->unknown_option = true;
            return false;
        }
        // The next argument is taken as the value whatever it looks like, even if it starts with
        // "--"; only the end of the command line is refused.
        if (i + 1 >= argc) {
            *error = "option " + name + " needs a value";
            return false;
        }
        std::string value = argv[i + 1];
        bool ok = true;
        if (name == "--frames") {
            ok = read_number(value, &options->frames) && options->frames > 0;
            if (!ok) *error = quote(value) + " is not a frame count of at least 1";
            // Lets the report tell a limit the user chose from the default one, which alone proves
            // little.
            options->frames_given = true;
        } else if (name == "--until") {
            ok = read_check(value, &options->until, error);
            options->until_given = true;
        } else if (name == "--timeout") {
            char* end = nullptr;
            double s = strtod(value.c_str(), &end);
            // Written so that odd results of strtod fail too: "nan" is not above 0 and "inf" is
            // over 86400, the number of seconds in a day.
            ok = !value.empty() && *end == '\0' && s > 0 && s <= 86400;
            if (!ok) *error = quote(value) + " is not a number of seconds above 0";
            options->timeout_seconds = s;
        } else if (name == "--expect") {
            WordCheck check;
            ok = read_check(value, &check, error);
            // Added even when ok is false; that does no harm, as the false return below ends the
            // parsing.
            options->expects.push_back(check);
        } else if (name == "--dump") {
            DumpRange dump;
            ok = read_dump(value, &dump, error);
            options->dumps.push_back(dump);
        } else if (name == "--screenshot") {
            ok = read_name(name, value, "a file name", &options->screenshot, error);
        } else if (name == "--audio") {
            ok = read_name(name, value, "a file name", &options->audio, error);
        } else if (name == "--compare-screen") {
            ScreenCompare compare;
            compare.reference = value;
            // REF.png@90: at frame 90. An '@' not followed by a number is
            // part of the file name.
            size_t at = value.rfind('@');
            uint32_t frame = 0;
            if (at != std::string::npos && at + 1 < value.size() && value[at + 1] >= '0' && value[at + 1] <= '9') {
                ok = read_number(value.substr(at + 1), &frame) && frame > 0;
                if (!ok) *error = quote(value.substr(at + 1)) + " is not a frame of at least 1";
                compare.reference = value.substr(0, at);
                compare.at_end = false;
                compare.frame = frame;
            }
            // Catches both an empty value and one like "@90", where nothing is left before the
            // '@'.
            if (ok && compare.reference.empty()) {
                ok = false;
                *error = "--compare-screen needs a file name";
            }
            options->compares.push_back(compare);
        } else if (name == "--tolerance") {
            ok = read_number(value, &options->tolerance) && options->tolerance <= 255;
            if (!ok) *error = quote(value) + " is not a tolerance from 0 to 255";
            // Remembered because --tolerance may come before its --compare-screen; the check that
            // they go together waits until after the loop.
            options->tolerance_given = true;
        } else if (name == "--symbols") {
            ok = read_name(name, value, "a file name", &options->symbols, error);
        } else if (name == "--save-dir") {
            ok = read_name(name, value, "a folder name", &options->save_dir, error);
        } else if (name == "--save-type") {
            static const struct {
                const char* name;
                SaveType type;
            } TYPES[] = {{"eeprom4k", SaveType::EEPROM4K},
                         {"eeprom16k", SaveType::EEPROM16K},
                         {"sram", SaveType::SRAM},
                         {"none", SaveType::NONE}};
            ok = false;
            for (const auto& t : TYPES)
                if (value == t.name) {
                    options->save_type = t.type;
                    ok = true;
                }
            if (!ok) *error = quote(value) + " is not a save type (eeprom4k eeprom16k sram none)";
        } else if (name == "--press") {
            Press press;
            ok = read_press(value, &press, error);
            // Inserted only when read whole, since the place in the list depends on the frame.
            if (ok) insert_by_frame(&options->presses, press);
        } else if (name == "--stick") {
            StickAt stick;
            ok = read_stick(value, &stick, error);
            if (ok) insert_by_frame(&options->sticks, stick);
        } else if (name == "--memory-limit") {
            uint32_t mib = 0;
            ok = read_number(value, &mib) && mib <= 1048576;
            if (!ok) *error = quote(value) + " is not a number of MiB from 0 (no limit) to 1048576";
            options->memory_limit_mib = mib;
        } else if (name == "--gdb") {
            uint32_t port = 0;
            // Port 0 is allowed and asks for any free port. The bound also makes the conversion to
            // int below exact.
            ok = read_number(value, &port) && port <= 65535;
            if (!ok) *error = quote(value) + " is not a port number (0 to 65535)";
            options->gdb_port = static_cast<int>(port);
        } else {
            // --batch, which main takes when it stands alone with its file.
            *error = "option " + name + " stands alone: n64run " + name + " FILE";
            // Reached by an option the table lists with a value but no branch above handles, which
            // is --batch alone. A new option with a value needs its own branch before this one, or
            // it would get this message.
            return false;
        }
        if (!ok) return false;
    }
    // Exactly one image is needed; none and several get different messages.
    if (images.size() != 1) {
        *error = images.empty() ? "no image named" : "only one image can be run";
        return false;
    }
    options->image = images[0];
    if (options->tolerance_given && options->compares.empty()) {
        *error = "--tolerance is for --compare-screen, which is not given";
        return false;
    }
    return true;
}
