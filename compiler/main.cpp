#include "diagnostics.h"
#include "karvel.h"

int main(int argc, char** argv) {
    buffer_console();
    return karvel_main(argc, argv);
}
