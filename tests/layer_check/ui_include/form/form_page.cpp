#include "ui/form/form_widget.h"
