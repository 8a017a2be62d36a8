/*
 * Gives the abstract validator's virtual destructor its one out-of-line definition.
 */
#include "ostrel/rules/MoveValidator.h"

namespace ostrel {

MoveValidator::~MoveValidator() = default;

}  // namespace ostrel
