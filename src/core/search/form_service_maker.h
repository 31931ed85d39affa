#pragma once

#include "core/search/search_openers.h"

// Makes the form service of a form the search engine opens: a FormHeaderService for the path, the
// instance and, when given, the entity definition.
class SearchFormServiceMaker : public FormServiceMaker {
public:
    [[nodiscard]] std::shared_ptr<FormHeaderServiceInterface> make(const FormServiceParams &params) override;

    // Installs the process's one maker for the search engine (SearchOpeners::setFormServices).
    static void install();
};
