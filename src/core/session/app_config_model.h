#pragma once

#include "core/metadata/menu_form_field.h"

#include <vector>

// The fields of the Settings form, one per stored setting in form order, and the two fields of
// the configuration import form. Only the values that a setting names are set on a field; every
// other attribute keeps its default.
struct AppConfigModel {
    AppConfigModel();

    std::vector<MenuFormField> formFields;
    std::vector<MenuFormField> importFormFields;

    // The address the configuration export and import fields start with (an installation setting).
    [[nodiscard]] static QString defaultConfigAddress();
};
