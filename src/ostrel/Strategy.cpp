#include "ostrel/Strategy.h"

namespace ostrel {

Strategy::~Strategy() = default;

}  // namespace ostrel
