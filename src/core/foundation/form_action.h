#pragma once

#include "core/foundation/enum_text.h"

// The actions a user invokes on forms, lines and search results (menus, buttons, row actions).
PONTUM_ENUM(FormAction, add, addHeader, save, delete_, duplicate, duplicateHeader, print, share, export_, pinToDock,
            navigateToPost, onChange, view, fetch, read, resetEntity, updateEntity, navigate, syncRestApiWithServer,
            onDuplicate, onPrint)
