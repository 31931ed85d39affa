#include "ui/form/form_page.h"
