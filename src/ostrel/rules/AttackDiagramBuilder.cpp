#include "ostrel/rules/AttackDiagramBuilder.h"

// The builder is small enough to live in its header, where the search inlines it.
