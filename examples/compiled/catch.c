// CATCH, a small game on the runtime library: a ball falls in one of five
// lanes; LEFT and RIGHT move the paddle one lane a press; a ball caught
// scores one and beeps, a ball missed ends the game with a buzz. The best
// score is kept in the cartridge's EEPROM. START starts a game.
//
// Held at power-on, Z selects the self-test mode: the game is played by
// scripted presses (n64run --press), and after the game it prints the
// score and the best and ends the run with test_exit. The balls fall in
// lanes 2, 0, 3, 1, 4, 2, ... (three to the right each time), 36 frames
// each, so a script can be written by hand:
//
//     n64run --press Z@0 --press START@5 --press @7 CATCH.V64
//
// catches the first ball and misses the second.

u32 saved[2];       // EEPROM block 0: the mark below and the best score
u32 pad;
u32 pressed;        // the buttons that went down this frame
u32 present;        // an EEPROM answered
u32 selftest;
u32 state;          // 0 title, 1 playing, 2 game over
u32 score;
u32 best;
u32 paddle;         // its lane, 0 to 4
u32 lane;           // the ball's lane
u32 y;              // the ball's top line
u32 wait;           // frames since the game ended

void main() {
    video_init(0);
    sounds_init();
    controller_read(&pad);
    if (pad >> 29 & 1) {
        selftest = 1;
    }
    load_best();
    paddle = 2;
frame:
    controller_pressed(&pressed);
    if (state & 1 ^ 1) {
        if (pressed >> 28 & 1) {
            start_game();
        }
    }
    if (state & 1) {
        step();
    }
    draw();
    video_swap();
    if (state > 1) {
        wait += 1;
        if (selftest) {
            finish();
        }
    }
    goto frame;
}

// The best score from the EEPROM; 0 when it holds none of ours.
void load_best() {
    best = 0;
    eeprom_present(&present);
    if (present) {
        eeprom_read(0, &saved);
        best = saved[1];
        if (saved[0] ^ 1128350787) {
            best = 0;
        }
    }
    debug_print("best ");
    debug_hex(best);
    debug_print("
");
}

void save_best() {
    saved[0] = 1128350787;          // "CATC"
    saved[1] = best;
    if (present) {
        eeprom_write(0, &saved);
    }
}

void start_game() {
    state = 1;
    score = 0;
    paddle = 2;
    lane = 2;
    y = 40;
    wait = 0;
}

// One frame of play: the paddle, then the ball.
void step() {
    if (pressed >> 25 & 1) {
        if (paddle > 0) {
            paddle -= 1;
        }
    }
    if (pressed >> 24 & 1) {
        if (paddle < 4) {
            paddle += 1;
        }
    }
    y += 4;
    if (y > 181) {
        land();
    }
}

// The ball reaches the paddle's line: caught in its lane, else missed.
void land() {
    if (lane ^ paddle) {
        state = 2;
        sound(1);
        debug_print("miss
");
        if (score > best) {
            best = score;
            save_best();
        }
    }
    if (state & 1) {
        score += 1;
        sound(0);
        debug_print("catch ");
        debug_hex(score);
        debug_print("
");
        lane += 3;
        if (lane > 4) {
            lane -= 5;
        }
        y = 40;
    }
}

// The whole picture, into the buffer drawn into; the field's inside is
// cleared each frame, the rest drawn over itself.
void draw() {
    fill_rect(0, 8, 320, 8, 1);
    draw_text(8, 8, "SCORE", 65535);
    draw_number(56, 8, score, 10, 65535);
    draw_text(232, 8, "BEST", 65535);
    draw_number(272, 8, best, 10, 65535);
    fill_rect(58, 38, 204, 2, 65535);
    fill_rect(58, 200, 204, 2, 65535);
    fill_rect(58, 40, 2, 160, 65535);
    fill_rect(260, 40, 2, 160, 65535);
    fill_rect(60, 40, 200, 160, 1);
    fill_rect(64 + paddle * 40, 190, 32, 6, 1985);
    if (state & 1) {
        fill_rect(76 + lane * 40, y, 8, 8, 63489);
    }
    if (state < 1) {
        draw_text(140, 90, "CATCH", 65535);
        draw_text(116, 110, "PRESS START", 65535);
    }
    if (state > 1) {
        draw_text(124, 90, "GAME OVER", 63489);
        draw_text(116, 110, "PRESS START", 65535);
    }
}

// Self-test: 20 frames after the game, so its last sound has played,
// the result on the debug channel and the end of the run.
void finish() {
    if (wait > 20) {
        debug_print("score ");
        debug_hex(score);
        debug_print(" best ");
        debug_hex(best);
        debug_print("
");
        test_exit(0);
    }
}
