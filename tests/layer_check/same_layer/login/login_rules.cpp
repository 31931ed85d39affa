#include "core/rules/rule.h"
