/*
 * Defines the MoveValidator destructor out of line, with default behaviour.
 */
#include "ostrel/MoveValidator.h"

namespace ostrel {

MoveValidator::~MoveValidator() = default;

}  // namespace ostrel
