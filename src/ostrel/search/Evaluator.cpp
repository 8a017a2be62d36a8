/*
 * Gives the abstract scoring interface its destructor body.
 */
#include "ostrel/search/Evaluator.h"

namespace ostrel {

// Kept out of line so GCC and Clang emit the vtable here.
Evaluator::~Evaluator() = default;

}  // namespace ostrel
