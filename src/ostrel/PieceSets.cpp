#include "ostrel/PieceSets.h"

// The piece sets are updated at every search node, so all of their code lives in the header.
