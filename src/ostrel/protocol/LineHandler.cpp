/*
 * Defines the interface's virtual destructor in this one translation unit.
 */
#include "ostrel/protocol/LineHandler.h"

namespace ostrel {

LineHandler::~LineHandler() = default;

}  // namespace ostrel
