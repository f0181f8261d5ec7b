// Instruction emitters: every byte of the output goes through emit_word or
// emit_byte, which keep instruction words on 4-byte boundaries in the code
// store (stored most significant byte first, as the R4300 reads them).
#include "karvel.h"

namespace {

uint8_t* code_byte(uint32_t pos) {
    ems_map(1, static_cast<uint16_t>(pos >> 14), compiler.code_handle);
    // The page stays mapped for writing until the window moves on; whole
    // words may go straight into it while they start on a word boundary.
    bool words_fit = compiler.pending_bytes == 0 && !compiler.code_full && !compiler.listing_enabled && !compiler.general_only;
    compiler.code_fast_bytes = compiler.code_window;
    compiler.code_fast_start = pos & ~0x3FFFu;
    compiler.code_fast_room = words_fit ? EMS_PAGE_SIZE - 3 : 0;
    return compiler.code_window + (pos & 0x3FFF);
}

// False once the code no longer fits its store (reported once).
bool code_room(uint32_t bytes) {
    if (compiler.code_full) return false;
    if (compiler.code_pos + bytes > CODE_CAPACITY) {
        compiler.code_full = true;
        compiler.code_fast_room = 0;
        report_once(ONCE_CODE, "code larger than %u bytes", static_cast<unsigned>(CODE_CAPACITY));
        return false;
    }
    return true;
}

void listing_mark(uint32_t pos) {
    if (compiler.listing_enabled && !compiler.padding) listing_note(compiler.listing_marks, compiler.statement_start, pos);
}

}  // namespace

void emit_word_slow(uint32_t v) {
    if (compiler.pending_bytes != 0) {
        if (!code_room(4 - compiler.pending_bytes)) return;
        compiler.padding = true;
        while (compiler.pending_bytes != 0) emit_byte(0);
        compiler.padding = false;
    }
    if (!code_room(4)) return;
    listing_mark(compiler.code_pos);
    store_be32(code_byte(compiler.code_pos), v);
    compiler.code_pos += 4;
}

void emit_byte(uint8_t b) {
    if (!code_room(1)) return;
    listing_mark(compiler.code_pos);
    *code_byte(compiler.code_pos) = b;
    compiler.pending_bytes = (compiler.pending_bytes + 1) % 4;
    if (compiler.pending_bytes != 0) compiler.code_fast_room = 0;
    compiler.code_pos++;
}

void emit_zero_bytes(uint32_t count) {
    // Whole words where emit_byte would store the same four bytes: on a
    // word boundary, with room for all four and no listing to mark bytes.
    // The general path stores them byte by byte, so that fuzz_cc_paths
    // holds the two to the same object.
    while (count >= 4 && !compiler.general_only && compiler.pending_bytes == 0 && !compiler.listing_enabled &&
           !compiler.code_full && compiler.code_pos + 4 <= CODE_CAPACITY) {
        emit_word(0);
        count -= 4;
    }
    for (uint32_t i = 0; i < count && !compiler.code_full; i++) emit_byte(0);
}


void pad_to_word() {
    compiler.padding = true;
    while (compiler.pending_bytes != 0 && !compiler.code_full) emit_byte(0);
    compiler.padding = false;
}

uint32_t code_word_at(uint32_t pos) {
    if (pos + 4 > CODE_CAPACITY) return 0;
    return load_be32(code_byte(pos));
}

void code_patch_word(uint32_t pos, uint32_t v) {
    if (pos + 4 > CODE_CAPACITY) return;
    store_be32(code_byte(pos), v);
}

void patch_if_branch(uint32_t a) {
    if (compiler.code_full) return;  // positions stopped growing; the run has failed already
    uint32_t off = ((compiler.code_pos - a) >> 2) - 1;
    // The offset field is 16 bits; a longer block would carry into the
    // register field and branch somewhere else entirely.
    if (off > 0x7FFF) report_error("if block longer than 32767 words");
    code_patch_word(a, 0x10080000 + off);
}

void emit_prologue() {
    uint32_t n = compiler.saved_param_count < 4 ? compiler.saved_param_count : 4;
    emit_word(0x27BDFFD8);  // ADDIU sp,sp,-40
    emit_word(0xAFBF0024);  // SW ra,36(sp)
    for (uint32_t i = 0; i < n; i++) emit_sw(REG_A0 + i, static_cast<uint16_t>(FRAME_SIZE + 4 * i), REG_SP);
    emit_word(0xAFB00020);  // SW s0,32(sp)
}

void emit_epilogue() {
    emit_word(0x8FBF0024);  // LW ra,36(sp)
    emit_word(0x8FB00020);  // LW s0,32(sp)
    emit_word(0x27BD0028);  // ADDIU sp,sp,40
}
