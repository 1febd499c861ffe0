#pragma once

// Integer identifiers of the executable's own resources (the icons go by name).
#define GRABLET_MANIFEST_ID 1
