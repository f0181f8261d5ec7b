// The compiler's state, and its program-start state.
#include <cstring>

#include "karvel.h"

const TableInfo table_info[TABLE_COUNT] = {
    {16, 8192, "labels"},
    {32, 16384, "gotos"},
    {64, 16384, "procedures"},
    {96, 16384, "calls"},
    {128, 16384, "variables"},
    {160, 16384, "variable references"},
};

CompilerState compiler;

namespace {

// Whether a run has used the state since the program started. The state
// starts zero with the program; clearing its tables before the first run
// would only fault in pages (the string pool's 16 KiB) that a run may never
// use. This is the reset's own memory, not part of a run's state.
bool state_used = false;

}  // namespace

void karvel_reset() {
    CompilerState& c = compiler;
    c.source_handle = c.code_handle = c.table_handle = 0;
    c.source_window = c.code_window = c.table_window = nullptr;
    if (state_used) {
        std::memset(c.keyword_table, 0, sizeof c.keyword_table);
        std::memset(c.param_table, 0, sizeof c.param_table);
        std::memset(c.if_stack, 0, sizeof c.if_stack);
        std::memset(c.string_table, 0, sizeof c.string_table);
        std::memset(c.string_pool, 0, sizeof c.string_pool);
        std::memset(c.statement_token, 0, sizeof c.statement_token);
    }
    state_used = true;
    c.general_only = false;
    c.source_name = "";
    c.source_size = c.source_pos = 0;
    c.end_of_source = false;
    c.cr_presented = false;
    c.statement_start = 0;
    c.source_page_bytes = nullptr;
    c.source_page_start = c.source_page_length = 0;
    c.listing_enabled = false;
    c.listing_marks.clear();
    c.code_pos = 0;
    c.code_fast_bytes = nullptr;
    c.code_fast_start = c.code_fast_room = 0;
    c.code_full = false;
    c.padding = false;
    c.pending_bytes = 0;
    c.object_kind = 'S';
    c.keyword_count = 0;
    std::memset(c.table_count, 0, sizeof c.table_count);
    for (RecordTable& t : c.record_tables) t.handle = 0;
    c.param_count = c.saved_param_count = 0;
    c.string_count = c.first_function_string = 0;
    c.string_pool_length = 0;
    c.line_count = c.error_count = c.warning_count = 0;
    c.code_size = 0;
    c.found_index = 0;
    c.current_type = 0;
    c.expr_mode = c.target_reg = 0;
    c.arg_offset = 0;
    c.last_arg = c.has_params = c.indexed_target = c.indexed_operand = false;
    c.compound_op = 0;
    c.target_reported = false;
    c.block_depth = 0;
    c.index_nesting = 0;
    std::memset(c.block_kind, 0, sizeof c.block_kind);
    c.do_block_closed = c.do_tail = false;
    c.pool_reported = false;
    c.saved_source_pos = 0;
    c.rest_quiet = c.statement_quiet = false;
    c.operand_pos = 0;
    // goto_pos_high, goto_source_pos and goto_resolved: each entry is set
    // when its goto is appended, before anything reads it.
    // Sized for a small program; they grow with the names, so a short
    // source does not touch the memory of full tables.
    name_index_init(c.var_index, 256);
    name_index_init(c.label_index, 256);
    source_lines_reset(c.source_lines);
    std::memset(c.once_done, 0, sizeof c.once_done);
    c.console_line_number = DecimalCache{};
    c.measured_name = nullptr;
    c.measured_length = 0;
    c.object_block_used = 0;
    c.object_file = nullptr;
    c.parens_close_pos = c.parens_text_pos = NO_POSITION;
    c.parens_text_length = 0;
    c.defined_params.clear();
    c.pending_calls.clear();
}
