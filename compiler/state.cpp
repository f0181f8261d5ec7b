// Every global of the compiler, and their program-start state.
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

EmsHandle source_handle, code_handle, table_handle;
PageWindow source_window, code_window, table_window;

KeywordEntry keyword_table[KEYWORD_ROOM];
ParamSlot param_table[PARAM_ROOM];
uint32_t if_stack[IF_STACK_ROOM];
StringEntry string_table[STRING_ROOM];
uint8_t string_pool[STRING_POOL_SIZE];
char statement_token[NAME_BUFFER + 1];

const char* source_name = "";
uint32_t source_size, source_pos;
bool end_of_source;
bool cr_presented;
uint32_t statement_start;
bool listing_enabled;
std::vector<ListingMark> listing_marks;
uint32_t code_pos;
uint8_t* code_fast_bytes;
uint32_t code_fast_start, code_fast_room;
const uint8_t* source_shown_bytes;
uint32_t source_shown_start, source_shown_length;
bool code_full;
uint16_t pending_bytes;
uint8_t object_kind;
uint16_t keyword_count;
uint16_t table_count[TABLE_COUNT];
RecordTable record_tables[TABLE_COUNT];
uint16_t& label_count = table_count[TABLE_LABELS];
uint16_t& goto_count = table_count[TABLE_GOTOS];
uint16_t& proc_count = table_count[TABLE_PROCS];
uint16_t& call_count = table_count[TABLE_CALLS];
uint16_t& var_count = table_count[TABLE_VARS];
uint16_t& seek_count = table_count[TABLE_SEEKS];
uint16_t param_count, saved_param_count;
uint16_t string_count, first_function_string;
uint32_t string_pool_length;
uint32_t line_count, error_count, warning_count;
uint32_t code_size;
uint16_t found_index;
uint16_t current_type;

uint8_t expr_mode, target_reg;
uint16_t arg_offset;
bool last_arg, has_params, indexed_target, indexed_operand;
uint8_t compound_op;
bool target_reported;
uint32_t block_depth;
int index_nesting;
BlockKind block_kind[IF_STACK_ROOM];
bool do_block_closed, do_tail;
bool pool_reported;
uint32_t saved_source_pos;
bool rest_quiet, statement_quiet;
uint32_t operand_pos;

uint16_t goto_pos_high[16384];
uint32_t goto_source_pos[16384];
bool goto_resolved[16384];

NameIndex var_index;
NameIndex label_index;

void errors_reset();  // errors.cpp keeps its own small state

void karvel_reset() {
    source_handle = code_handle = table_handle = 0;
    source_window = code_window = table_window = nullptr;
    // The tables start zero with the program; clearing them then would only
    // fault in pages (the string pool's 16 KiB) that a run may never use.
    static bool used = false;
    if (used) {
        std::memset(keyword_table, 0, sizeof keyword_table);
        std::memset(param_table, 0, sizeof param_table);
        std::memset(if_stack, 0, sizeof if_stack);
        std::memset(string_table, 0, sizeof string_table);
        std::memset(string_pool, 0, sizeof string_pool);
        std::memset(statement_token, 0, sizeof statement_token);
    }
    used = true;
    source_name = "";
    source_size = source_pos = 0;
    end_of_source = false;
    cr_presented = false;
    statement_start = 0;
    listing_enabled = false;
    listing_marks.clear();
    code_pos = 0;
    code_fast_bytes = nullptr;
    code_fast_start = code_fast_room = 0;
    source_shown_bytes = nullptr;
    source_shown_start = source_shown_length = 0;
    code_full = false;
    pending_bytes = 0;
    object_kind = 'S';
    keyword_count = 0;
    std::memset(table_count, 0, sizeof table_count);
    param_count = saved_param_count = 0;
    string_count = first_function_string = 0;
    string_pool_length = 0;
    line_count = error_count = warning_count = 0;
    code_size = 0;
    found_index = 0;
    current_type = 0;
    expr_mode = target_reg = 0;
    arg_offset = 0;
    last_arg = has_params = indexed_target = indexed_operand = false;
    compound_op = 0;
    target_reported = false;
    block_depth = 0;
    index_nesting = 0;
    std::memset(block_kind, 0, sizeof block_kind);
    do_block_closed = do_tail = false;
    pool_reported = false;
    saved_source_pos = 0;
    rest_quiet = statement_quiet = false;
    operand_pos = 0;
    // goto_pos_high, goto_source_pos and goto_resolved: each entry is set
    // when its goto is appended, before anything reads it.
    for (RecordTable& t : record_tables) t.handle = 0;
    // Sized for a small program; they grow with the names, so a short
    // source does not touch the memory of full tables.
    name_index_init(var_index, 256);
    forget_found_var();
    name_index_init(label_index, 256);
    errors_reset();
}
