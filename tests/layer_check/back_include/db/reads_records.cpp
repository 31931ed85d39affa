#include "core/metadata/record.h"
