#include "ostrel/Evaluator.h"

namespace ostrel {

Evaluator::~Evaluator() = default;

}  // namespace ostrel
