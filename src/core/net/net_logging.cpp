#include "core/net/net_logging.h"

Q_LOGGING_CATEGORY(lcNet, "pontum.net")
