/*
 * Destroys strategies through their base, leaving the unowned thinking output alive.
 */
#include "ostrel/search/Strategy.h"

namespace ostrel {

Strategy::~Strategy() = default;

}  // namespace ostrel
