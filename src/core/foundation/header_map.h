#pragma once

#include "core/foundation/ordered_map.h"

#include <QString>

// Request headers as name -> value, in the order they were set. Names are kept as given: the
// back ends' header maps are a shared format whose letter case is part of it.
using HeaderMap = OrderedMap<QString, QString>;
