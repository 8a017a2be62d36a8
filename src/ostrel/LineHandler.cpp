/*
 * Defines LineHandler's destructor out of line, with the compiler's default body.
 */
#include "ostrel/LineHandler.h"

namespace ostrel {

LineHandler::~LineHandler() = default;

}  // namespace ostrel
