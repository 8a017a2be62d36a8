/*
 * Defines the destructor out of line, so Itanium-ABI compilers emit the vtable once, here.
 */
#include "ostrel/search/ThinkingOutput.h"

namespace ostrel {

ThinkingOutput::~ThinkingOutput() = default;

}  // namespace ostrel
