#include "core/form/form_header_bloc.h"
#include "ui/kit/panel.h"
