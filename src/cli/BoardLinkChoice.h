#pragma once

#include "link/BoardLink.h"

// The link the command line talks through: the same component as the window's.
using CliBoardLink = BoardLink;
