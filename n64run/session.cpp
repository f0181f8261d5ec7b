#include "session.h"

#include <cstring>

namespace {

uint32_t read_word(const Session* s, const N64RunFrame* frame, uint32_t address) {
    uint32_t physical = address & 0x1FFFFFFF;
    if (frame && physical + 4 <= frame->rdram_size) {
        uint32_t w;
        memcpy(&w, frame->rdram + physical, 4);
        return w;
    }
    return s->read_device(address);
}

// The screens --compare-screen REF@FRAME looks at, as the frame begins.
void take_screens_at_frame(Session* s, const N64RunFrame& frame, uint64_t n) {
    const std::vector<ScreenCompare>& compares = s->options->compares;
    s->screens.resize(compares.size());
    for (size_t i = 0; i < compares.size(); i++) {
        if (compares[i].at_end || compares[i].frame != n) continue;
        ScreenTaken& t = s->screens[i];
        t.taken = capture_picture(frame, &t.picture, &t.error);
    }
}

// The others see the picture of the end; one whose frame never came says so.
void take_screens_at_end(Session* s) {
    const std::vector<ScreenCompare>& compares = s->options->compares;
    s->screens.resize(compares.size());
    for (size_t i = 0; i < compares.size(); i++) {
        ScreenTaken& t = s->screens[i];
        if (compares[i].at_end) {
            t = s->end_screen;
        } else if (!t.taken && t.error.empty()) {
            t.error = "the run ended at frame " + std::to_string(s->frames.load()) + ", before frame " +
                      std::to_string(compares[i].frame);
        }
    }
}

// Takes what the run found and stops the core; the caller holds end_lock.
void end_run_locked(Session* s, const N64RunFrame* frame, Ending ending, uint32_t code = 0) {
    if (s->ended) return;
    s->ending = ending;
    s->exit_code = code;
    if (ending == Ending::CRASHED) {
        const uint32_t record = 0x80000000u | CRASH_RECORD_ADDRESS;
        s->crash_ra = read_word(s, frame, record + 4 * 31);
        s->crash_cause = read_word(s, frame, record + 0x80);
        s->crash_epc = read_word(s, frame, record + 0x84);
        s->crash_bad_address = read_word(s, frame, record + 0x88);
    }
    for (const WordCheck& e : s->options->expects) s->expect_found.push_back(read_word(s, frame, e.address));
    for (const DumpRange& d : s->options->dumps) {
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < d.count; i++) words.push_back(read_word(s, frame, d.address + 4 * i));
        s->dump_words.push_back(std::move(words));
    }
    bool screen_at_end = !s->options->screenshot.empty();
    for (const ScreenCompare& c : s->options->compares) screen_at_end = screen_at_end || c.at_end;
    if (screen_at_end) {
        ScreenTaken& t = s->end_screen;
        if (frame) t.taken = capture_picture(*frame, &t.picture, &t.error);
        else t.error = "no frame was shown before the run ended";
    }
    take_screens_at_end(s);
    if (read_word(s, frame, 0x80000000u | OPEN_LINE_ADDRESS) != 0) s->end_line();
    s->ended = true;
    s->stop();
}

}  // namespace

void apply_presses(Session* s, uint64_t frame) {
    const std::vector<Press>& presses = s->options->presses;
    bool changed = false;
    uint16_t buttons = 0;
    while (s->next_press < presses.size() && presses[s->next_press].frame <= frame) {
        buttons = presses[s->next_press++].buttons;
        changed = true;
    }
    if (changed) s->hold(buttons);
    const std::vector<StickAt>& sticks = s->options->sticks;
    changed = false;
    StickAt stick{0, 0, 0};
    while (s->next_stick < sticks.size() && sticks[s->next_stick].frame <= frame) {
        stick = sticks[s->next_stick++];
        changed = true;
    }
    if (changed) s->stick(stick.x, stick.y);
}

void on_frame(const N64RunFrame* frame, void* context) {
    Session* s = static_cast<Session*>(context);
    // The whole frame under the lock: the screens it takes are the ones an
    // ending on the watcher's or gdb's thread completes.
    std::lock_guard<std::mutex> guard(s->end_lock);
    if (s->ended) return;
    uint64_t n = ++s->frames;
    if (s->shown_frames) *s->shown_frames = n;
    if (n == 1 && s->frame_started) s->frame_started();
    take_screens_at_frame(s, *frame, n);
    apply_presses(s, n);
    const Options& o = *s->options;
    uint32_t mark = read_word(s, frame, 0x80000000u | EXIT_MARK_ADDRESS);
    if (mark == EXIT_MARK || mark == CRASH_MARK)
        end_run_locked(s, frame, mark == EXIT_MARK ? Ending::TEST_EXIT : Ending::CRASHED,
                       read_word(s, frame, 0x80000000u | EXIT_CODE_ADDRESS));
    else if (o.until_given && read_word(s, frame, o.until.address) == o.until.value)
        end_run_locked(s, frame, Ending::UNTIL);
    else if ((o.frames_given || !o.until_given) && n >= o.frames)
        end_run_locked(s, frame, o.until_given ? Ending::UNTIL_MISSED : Ending::FRAMES);
    else if (s->timed_out || past_deadline(s, std::chrono::steady_clock::now()))
        end_run_locked(s, frame, Ending::TIMEOUT);
}

void on_sound(const N64RunSound* sound, void* context) {
    Session* s = static_cast<Session*>(context);
    // The core keeps 8 MiB of RDRAM (the expansion pak's 4 MiB included).
    if (!s->ended && !s->options->audio.empty()) record_sound(*sound, 0x800000, &s->recording);
}

void check_without_frame(Session* s) {
    const Options& o = *s->options;
    // Under the lock, so a run that has ended (and may be releasing its
    // memory) is never read.
    std::lock_guard<std::mutex> guard(s->end_lock);
    if (s->ended || !s->running) return;
    uint32_t mark = read_word(s, nullptr, 0x80000000u | EXIT_MARK_ADDRESS);
    if (mark == EXIT_MARK || mark == CRASH_MARK)
        end_run_locked(s, nullptr, mark == EXIT_MARK ? Ending::TEST_EXIT : Ending::CRASHED,
                       read_word(s, nullptr, 0x80000000u | EXIT_CODE_ADDRESS));
    else if (o.until_given && read_word(s, nullptr, o.until.address) == o.until.value)
        end_run_locked(s, nullptr, Ending::UNTIL);
    else if (s->timed_out)
        end_run_locked(s, nullptr, Ending::TIMEOUT);
}

void end_on_request(Session* s, Ending ending) {
    std::lock_guard<std::mutex> guard(s->end_lock);
    if (s->ended) return;
    if (s->running) {
        end_run_locked(s, nullptr, ending);
        return;
    }
    s->ending = ending;
    s->ended = true;
    s->stop();
}

bool past_deadline(const Session* s, std::chrono::steady_clock::time_point now) {
    if (s->held_nanoseconds) now -= std::chrono::nanoseconds(s->held_nanoseconds());
    return now >= s->deadline;
}
