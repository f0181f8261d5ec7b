#include "karvel.h"

int main(int argc, char** argv) { return karvel_main(argc, argv); }
