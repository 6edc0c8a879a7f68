#pragma once

#include "cli/ComPortLink.h"

// The link the command line talks through.
using CliBoardLink = ComPortLink;
