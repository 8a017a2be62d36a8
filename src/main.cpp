#include "ostrel/WinBoardOstrel.h"

int main(int argc, char** argv) {
    return ostrel::WinBoardOstrel::main(argc, argv);
}
