#include "core/db/store.h"
#include "core/foundation/plain.h"
#include "core/menus/constants.h"
