// Passing: what this named is in ticks.h, screen.h and fatal_error.h.
#pragma once

#include <allegro.h>

#include "app/fatal_error.h"
#include "app/palette_indices.h"
#include "app/resource.h"
#include "app/screen.h"
#include "app/screen_layout.h"
#include "app/ticks.h"
