#pragma once

#include "core/search/post_form_builder.h"

// The post override of the running app: the rules' override controller for the new document,
// which fetches the related lines, renames the selected values and fills the interface values of
// the post target.
class ControllerPostOverride : public PostOverride {
public:
    QCoro::Task<std::optional<std::vector<Value>>> override(std::shared_ptr<FormHeader> document,
                                                            std::optional<Value> mappedRowData, Value selection,
                                                            std::shared_ptr<EntityDefinition> sourceDefinition) override;
};
