/*
 * Passes the command line to ProtocolChoice::main and returns its result as exit status.
 */
#include "ostrel/protocol/ProtocolChoice.h"

int main(int argc, char** argv) {
    return ostrel::ProtocolChoice::main(argc, argv);
}
