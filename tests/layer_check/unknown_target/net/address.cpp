#include "core/helpers/address_helper.h"
