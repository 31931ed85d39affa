#include "core/foundation/plain.h"
#include <QString>
